/*
 * Collects the bytes of a save in one growing buffer and hands them to a stream or a file
 * descriptor in large pieces. Writing flushes once the chunk size is reached; whatever is left at
 * the end goes out only through a call of Flush.
 */
#include "html/HTMLOutput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace pennaro {

namespace {
// A small article fits without growing; a long one grows to about a chunk and stays there.
constexpr std::size_t kFirstCapacity = 16 * 1024;
}  // namespace

THTMLOutput::THTMLOutput(std::ostream& stream) : stream_(&stream) { Grow(0); }

THTMLOutput::THTMLOutput(int fileDescriptor) : fd_(fileDescriptor) { Grow(0); }

void THTMLOutput::Grow(std::size_t n) {
  // Doubling keeps copies rare, and the last term covers a large request: with 10000 bytes held in
  // 16384, asking for 40000 gives 50000.
  const std::size_t capacity = std::max({kFirstCapacity, 2 * capacity_, size_ + n});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void THTMLOutput::Flush() {
  if (size_ == 0) return;
  const std::size_t size = size_;
  // Reset before writing, so after an exception these bytes are gone and a later Flush does not
  // send them twice.
  size_ = 0;
  if (stream_) {
    stream_->write(data_.get(), static_cast<std::streamsize>(size));
    if (!*stream_) throw std::runtime_error("Cannot write the HTML file");
    return;
  }
  for (std::size_t done = 0; done < size;) {
    // A descriptor may accept only part of the bytes, so the loop goes on from where the last
    // write stopped.
    const ssize_t n = ::write(fd_, data_.get() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("Cannot write the HTML file");
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace pennaro
