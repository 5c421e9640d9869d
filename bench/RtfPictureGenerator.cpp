#include "RtfPictureGenerator.h"

#include <cstdint>

namespace pennaro::bench {
namespace {

// JPEG bytes: start of image, a JFIF segment, a baseline frame header of the given size, then
// filler that stands for the entropy-coded data, and the end marker.
std::string FakeJpeg(std::size_t bytes, int width, int height, std::uint64_t seed) {
  std::string j = "\xFF\xD8";
  j += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  j += std::string("\xFF\xC0\x00\x11\x08", 5);
  j.push_back(static_cast<char>(height >> 8));
  j.push_back(static_cast<char>(height & 0xFF));
  j.push_back(static_cast<char>(width >> 8));
  j.push_back(static_cast<char>(width & 0xFF));
  j += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  std::uint64_t x = seed;
  while (j.size() + 2 < bytes) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    j.push_back(static_cast<char>(x >> 24));
  }
  j += "\xFF\xD9";
  return j;
}

void AppendHexLines(std::string& out, const std::string& data) {
  static const char* const kDigits = "0123456789abcdef";
  std::size_t column = 0;
  for (const char ch : data) {
    const auto b = static_cast<unsigned char>(ch);
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
    column += 2;
    if (column == 128) {
      out += "\r\n";
      column = 0;
    }
  }
}

}  // namespace

std::string MakePictureHeavyRtf(std::size_t bytes, int pictures) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
      "{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}\r\n";
  const std::string paragraph =
      "\\pard\\plain\\f1\\fs20 A paragraph of running text with {\\b bold} and {\\i italic} words "
      "between the pictures of the article.\\par\r\n";
  rtf += paragraph;
  // Hex doubles the bytes and adds two line-end bytes per 64 bytes of data.
  const std::size_t perPicture = bytes / std::size_t(pictures > 0 ? pictures : 1) * 64 / 130;
  for (int i = 0; i < pictures; ++i) {
    rtf += "\\pard\\qc{\\pict\\jpegblip\\picw42333\\pich31750\\picwgoal24000\\pichgoal18000\r\n";
    AppendHexLines(rtf, FakeJpeg(perPicture, 1600, 1200, 0x9E3779B97F4A7C15ull + std::uint64_t(i)));
    rtf += "}\\par\r\n";
    rtf += paragraph;
  }
  rtf += "}";
  return rtf;
}

}  // namespace pennaro::bench
