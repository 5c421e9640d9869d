#include "html/HTMLOutput.h"

#include <algorithm>
#include <stdexcept>

namespace pennaro {

namespace {
// A small article fits without growing; a long one grows to about a chunk and stays there.
constexpr std::size_t kFirstCapacity = 16 * 1024;
}  // namespace

THTMLOutput::THTMLOutput(std::ostream& stream) : stream_(stream) { Grow(0); }

void THTMLOutput::Grow(std::size_t n) {
  const std::size_t capacity = std::max({kFirstCapacity, 2 * capacity_, size_ + n});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void THTMLOutput::Flush() {
  if (size_ == 0) return;
  stream_.write(data_.get(), static_cast<std::streamsize>(size_));
  size_ = 0;
  if (!stream_) throw std::runtime_error("Cannot write the HTML file");
}

}  // namespace pennaro
