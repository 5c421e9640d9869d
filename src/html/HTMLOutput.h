#pragma once
// The byte sink of an HTML save: WriteStr and WriteLine (CR LF), buffered in large pieces so that
// the many small strings of a document cost no stream call each.
#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace pennaro {

// A short piece of markup made once and written often (a style's font tags, a paragraph start
// tag), kept with kSlack zero bytes after it so that it is written with one fixed-size copy.
class THTMLTag {
 public:
  static constexpr std::size_t kSlack = 64;
  THTMLTag() : bytes_(kSlack, '\0') {}
  explicit THTMLTag(std::string_view s) : bytes_(s), size_(s.size()) { bytes_.append(kSlack, '\0'); }

  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Writes the tag at o, which has room for size() + kSlack bytes; returns its end.
  char* CopyTo(char* o) const {
    // Whole halves of the slack, then only size() bytes count: most tags take one fixed copy.
    constexpr std::size_t kHalf = kSlack / 2;
    std::memcpy(o, bytes_.data(), kHalf);
    if (size_ > kHalf) {
      if (size_ <= kSlack)
        std::memcpy(o + kHalf, bytes_.data() + kHalf, kHalf);
      else
        std::memcpy(o + kHalf, bytes_.data() + kHalf, size_ - kHalf);
    }
    return o + size_;
  }

 private:
  std::string bytes_;
  std::size_t size_ = 0;
};

class THTMLOutput {
 public:
  explicit THTMLOutput(std::ostream& stream);
  // Writes to an open file descriptor (not closed here).
  explicit THTMLOutput(int fileDescriptor);
  THTMLOutput(const THTMLOutput&) = delete;
  THTMLOutput& operator=(const THTMLOutput&) = delete;

  void WriteStr(std::string_view s) {
    if (s.empty()) return;
    std::memcpy(Room(s.size()), s.data(), s.size());
    size_ += s.size();
    FlushIfFull();
  }
  void WriteLine(std::string_view s = {}) {
    char* o = Room(s.size() + 2);
    if (!s.empty()) std::memcpy(o, s.data(), s.size());
    std::memcpy(o + s.size(), "\r\n", 2);
    size_ += s.size() + 2;
    FlushIfFull();
  }

  void WriteTag(const THTMLTag& tag) { Commit(tag.CopyTo(Room(tag.size() + THTMLTag::kSlack))); }

  // For writers that build their text in place (escaping): Room(n) gives space for n bytes at the
  // end of what is written, Commit(end) keeps the bytes up to end and flushes when full.
  char* Room(std::size_t n) {
    if (capacity_ - size_ < n) Grow(n);
    return data_.get() + size_;
  }
  void Commit(const char* end) {
    size_ = static_cast<std::size_t>(end - data_.get());
    FlushIfFull();
  }

  void FlushIfFull() {
    if (size_ >= kChunkSize) Flush();
  }
  // Hands the buffer to the stream; throws std::runtime_error when the stream refuses it.
  void Flush();

 private:
  static constexpr std::size_t kChunkSize = 1 << 16;
  void Grow(std::size_t n);

  std::ostream* stream_ = nullptr;  // else fd_
  int fd_ = -1;
  // Not a std::string: room is taken in large pieces and filled in place, never zero-filled first.
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace pennaro
