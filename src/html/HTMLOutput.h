#pragma once
// The byte sink of an HTML save: WriteStr and WriteLine (CR LF), buffered in large pieces so that
// the many small strings of a document cost no stream call each.
#include <ostream>
#include <string>
#include <string_view>

namespace pennaro {

class THTMLOutput {
 public:
  explicit THTMLOutput(std::ostream& stream);
  THTMLOutput(const THTMLOutput&) = delete;
  THTMLOutput& operator=(const THTMLOutput&) = delete;

  void WriteStr(std::string_view s) {
    buffer_.append(s);
    FlushIfFull();
  }
  void WriteLine(std::string_view s = {}) {
    buffer_.append(s);
    buffer_.append("\r\n", 2);
    FlushIfFull();
  }

  // For writers that build their text in place (escaping): append to Buffer(), then FlushIfFull().
  std::string& Buffer() { return buffer_; }
  void FlushIfFull() {
    if (buffer_.size() >= kChunkSize) Flush();
  }
  // Hands the buffer to the stream; throws std::runtime_error when the stream refuses it.
  void Flush();

 private:
  static constexpr std::size_t kChunkSize = 1 << 16;
  std::ostream& stream_;
  std::string buffer_;
};

}  // namespace pennaro
