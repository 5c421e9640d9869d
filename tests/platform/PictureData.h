#pragma once
// Helpers for picture tests: reading the fixtures of tests/data/pictures and building bitmap
// headers byte by byte.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace pennaro::testing {

inline std::string PictureFixture(const std::string& name) {
  std::ifstream in(std::string(PENNARO_TEST_DATA_DIR) + "/pictures/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian byte builder.
class Bytes {
 public:
  Bytes& u8(std::uint32_t v) {
    s_.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  Bytes& u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  Bytes& raw(const std::string& b) {
    s_ += b;
    return *this;
  }
  Bytes& zeros(std::size_t n) {
    s_.append(n, '\0');
    return *this;
  }
  const std::string& str() const { return s_; }
  std::size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

// A 40-byte info header.
inline Bytes InfoHeader(std::int32_t width, std::int32_t height, int bpp, std::uint32_t compression = 0,
                        std::uint32_t colorsUsed = 0, std::uint32_t headerSize = 40) {
  Bytes b;
  b.u32(headerSize).i32(width).i32(height).u16(1).u16(bpp).u32(compression).u32(0).i32(2835).i32(2835)
      .u32(colorsUsed).u32(0);
  if (headerSize > 40) b.zeros(headerSize - 40);
  return b;
}

// RGBQUAD entries from 0xRRGGBB values.
inline std::string ColorTable(const std::vector<std::uint32_t>& colors) {
  Bytes b;
  for (std::uint32_t c : colors) b.u8(c).u8(c >> 8).u8(c >> 16).u8(0);
  return b.str();
}

// A bitmap file around a packed DIB; the data offset as given (0 as pictures in documents carry it).
inline std::string BitmapFile(const std::string& packedDib, std::uint32_t dataOffset) {
  return Bytes().u8('B').u8('M').u32(14 + packedDib.size()).u32(0).u32(dataOffset).raw(packedDib).str();
}

// The pixels of a bitmap, top row first, for comparing with a table of expected rows.
using Rows = std::vector<std::vector<std::uint32_t>>;
inline Rows PixelsOf(const TBitmap& b) {
  Rows rows(std::size_t(b.Height()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) rows[std::size_t(y)].push_back(b.Pixel(x, y));
  return rows;
}

}  // namespace pennaro::testing
