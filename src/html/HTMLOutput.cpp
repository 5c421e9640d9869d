#include "html/HTMLOutput.h"

#include <stdexcept>

namespace pennaro {

THTMLOutput::THTMLOutput(std::ostream& stream) : stream_(stream) { buffer_.reserve(2 * kChunkSize); }

void THTMLOutput::Flush() {
  if (buffer_.empty()) return;
  stream_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  if (!stream_) throw std::runtime_error("Cannot write the HTML file");
}

}  // namespace pennaro
