#include "platform/DIB.h"

#include <array>
#include <bit>
#include <cstddef>
#include <limits>
#include <vector>

namespace pennaro {

namespace {

// Colours here are 0x00RRGGBB, as TBitmap keeps them.
constexpr std::array<std::uint32_t, 20> kDefaultPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
    0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

constexpr std::array<std::uint32_t, 16> kStandard16 = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t BI_ALPHABITFIELDS = 6;

std::uint32_t U8(std::string_view d, std::size_t i) { return static_cast<unsigned char>(d[i]); }
std::uint32_t U16(std::string_view d, std::size_t i) { return U8(d, i) | (U8(d, i + 1) << 8); }
std::uint32_t U32(std::string_view d, std::size_t i) { return U16(d, i) | (U16(d, i + 2) << 16); }
std::uint32_t RGB(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; }

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  std::uint32_t Get(std::uint32_t pixel) const {
    if (max == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
  }
};

struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // always positive
  bool topDown = false;
  int bpp = 0;
  bool bitFields = false;
  bool runLength = false;              // BI_RLE8 or BI_RLE4, by bpp
  std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue
  std::size_t infoBytes = 0;           // header, masks and colour table
  std::vector<std::uint32_t> palette;  // 1 << bpp entries for indexed depths
};

// Reads the info header, its masks and its colour table. False when any part is missing or the
// header describes something this decoder does not take.
bool ParseInfo(std::string_view info, TDIBColorUsage usage, Layout& l) {
  if (info.size() < 4) return false;
  const std::uint32_t headerSize = U32(info, 0);
  std::size_t pos = 0;
  std::uint64_t colorCount = 0;
  bool core = false;
  std::uint32_t compression = BI_RGB;
  if (headerSize == 12) {
    if (info.size() < 12) return false;
    core = true;
    l.width = U16(info, 4);
    l.height = U16(info, 6);
    l.bpp = int(U16(info, 10));
    if (l.bpp != 1 && l.bpp != 4 && l.bpp != 8 && l.bpp != 24) return false;
    if (l.bpp <= 8) colorCount = 1u << l.bpp;
    pos = 12;
  } else if (headerSize >= 40 && headerSize != 64 && headerSize <= 1024) {
    // 64 is the OS/2 2.x header, whose compression codes differ; it is not taken.
    if (info.size() < headerSize) return false;
    l.width = static_cast<std::int32_t>(U32(info, 4));
    const std::int32_t h = static_cast<std::int32_t>(U32(info, 8));
    if (h == std::numeric_limits<std::int32_t>::min()) return false;
    l.topDown = h < 0;
    l.height = h < 0 ? -std::int64_t{h} : h;
    l.bpp = int(U16(info, 14));
    compression = U32(info, 16);
    colorCount = U32(info, 32);
    if (l.bpp != 1 && l.bpp != 4 && l.bpp != 8 && l.bpp != 16 && l.bpp != 24 && l.bpp != 32) return false;
    if (l.bpp <= 8 && colorCount == 0) colorCount = 1u << l.bpp;
    pos = headerSize;
  } else {
    return false;
  }
  if (l.width <= 0 || l.height <= 0) return false;

  if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
    if (l.bpp != 16 && l.bpp != 32) return false;
    l.bitFields = true;
    if (headerSize >= 52) {
      l.masks[0] = U32(info, 40);
      l.masks[1] = U32(info, 44);
      l.masks[2] = U32(info, 48);
    } else {
      const std::size_t maskBytes = compression == BI_ALPHABITFIELDS ? 16 : 12;
      if (info.size() - pos < maskBytes) return false;
      l.masks[0] = U32(info, pos);
      l.masks[1] = U32(info, pos + 4);
      l.masks[2] = U32(info, pos + 8);
      pos += maskBytes;
    }
  } else if (compression == BI_RLE8 || compression == BI_RLE4) {
    // Run-length bitmaps are always stored bottom-up.
    if (l.bpp != (compression == BI_RLE8 ? 8 : 4) || l.topDown) return false;
    l.runLength = true;
  } else if (compression != BI_RGB) {
    return false;  // JPEG and PNG compressions
  }

  const std::size_t entrySize = usage == TDIBColorUsage::PaletteIndexes ? 2 : core ? 3 : 4;
  if (colorCount > (info.size() - pos) / entrySize) return false;
  if (l.bpp <= 8) {
    l.palette.assign(std::size_t{1} << l.bpp, 0);
    const std::size_t n = std::min<std::uint64_t>(colorCount, l.palette.size());
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t e = pos + i * entrySize;
      if (usage == TDIBColorUsage::PaletteIndexes) {
        const std::uint32_t index = U16(info, e);
        l.palette[i] = index < kDefaultPalette.size() ? kDefaultPalette[index] : kDefaultPalette[0];
      } else {
        l.palette[i] = RGB(U8(info, e + 2), U8(info, e + 1), U8(info, e));
      }
    }
  }
  l.infoBytes = pos + static_cast<std::size_t>(colorCount) * entrySize;
  return true;
}

// Row length and the bytes the rows need: every row but the last in full, the last up to its
// final pixel (some writers leave out its padding). False when the bits are too short.
bool RowsFit(std::int64_t width, std::int64_t height, int bpp, std::int64_t alignBits, std::size_t have,
             std::size_t& stride) {
  const std::int64_t rowBits = width * bpp;  // width < 2^31, bpp <= 32: no overflow
  const std::int64_t strideBytes = (rowBits + alignBits - 1) / alignBits * (alignBits / 8);
  const std::int64_t lastRow = (rowBits + 7) / 8;
  if (strideBytes <= 0 || std::uint64_t(strideBytes) > have) return false;
  if (std::uint64_t(height - 1) > (have - std::uint64_t(lastRow)) / std::uint64_t(strideBytes)) return false;
  stride = static_cast<std::size_t>(strideBytes);
  return true;
}

// Decodes one row of bits into 0x00RRGGBB pixels.
void DecodeRow(std::string_view bits, std::size_t at, int width, int bpp, const std::uint32_t* palette,
               const Channel* ch, std::uint32_t* out) {
  switch (bpp) {
    case 1:
    case 4:
    case 8: {
      const int perByte = 8 / bpp;
      const std::uint32_t mask = (1u << bpp) - 1;
      for (int x = 0; x < width; ++x) {
        const std::uint32_t byte = U8(bits, at + std::size_t(x / perByte));
        const int shift = 8 - bpp * (x % perByte + 1);
        out[x] = palette[(byte >> shift) & mask];
      }
      break;
    }
    case 16:
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = U16(bits, at + std::size_t(x) * 2);
        out[x] = RGB(ch[0].Get(p), ch[1].Get(p), ch[2].Get(p));
      }
      break;
    case 24:
      for (int x = 0; x < width; ++x) {
        const std::size_t i = at + std::size_t(x) * 3;
        out[x] = RGB(U8(bits, i + 2), U8(bits, i + 1), U8(bits, i));
      }
      break;
    case 32:
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = U32(bits, at + std::size_t(x) * 4);
        out[x] = RGB(ch[0].Get(p), ch[1].Get(p), ch[2].Get(p));
      }
      break;
  }
}

// Run-length bits (BI_RLE8, BI_RLE4): runs of one index, absolute runs, and escapes for the end of
// a line, the end of the bitmap and a jump ahead. Pixels no run reaches keep colour 0; data that
// ends early leaves the rest so.
std::unique_ptr<TBitmap> DecodeRunLength(const Layout& l, std::string_view bits) {
  // A few bytes can describe a huge picture; refuse sizes the data cannot plausibly fill.
  constexpr std::int64_t kMaxPixels = std::int64_t{64} * 1024 * 1024;
  const std::int64_t pixels = l.width * l.height;
  if (pixels > kMaxPixels || pixels > std::int64_t(bits.size()) * 2048 + 65536) return nullptr;
  const int w = static_cast<int>(l.width);
  const int h = static_cast<int>(l.height);
  const bool rle4 = l.bpp == 4;
  auto bitmap = std::make_unique<TBitmap>(w, h, l.palette[0]);
  auto put = [&](int x, int row, std::uint32_t index) {
    if (x < w && row < h) bitmap->SetPixel(x, h - 1 - row, l.palette[index & (rle4 ? 0x0F : 0xFF)]);
  };
  int x = 0;
  int row = 0;
  std::size_t i = 0;
  while (i + 1 < bits.size() && row < h) {
    const std::uint32_t count = U8(bits, i);
    const std::uint32_t value = U8(bits, i + 1);
    i += 2;
    if (count > 0) {  // a run: one index, or two alternating ones for 4 bits
      for (std::uint32_t k = 0; k < count; ++k, ++x)
        put(x, row, rle4 ? (k % 2 == 0 ? value >> 4 : value) : value);
    } else if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // jump right and up
      if (i + 1 >= bits.size()) break;
      x += static_cast<int>(U8(bits, i));
      row += static_cast<int>(U8(bits, i + 1));
      i += 2;
    } else {  // absolute: value indexes follow, padded to a 16-bit boundary
      const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
      if (bytes > bits.size() - i) break;
      for (std::uint32_t k = 0; k < value; ++k, ++x) {
        const std::uint32_t byte = U8(bits, i + (rle4 ? k / 2 : k));
        put(x, row, rle4 ? (k % 2 == 0 ? byte >> 4 : byte) : byte);
      }
      i += bytes + (bytes % 2);
    }
  }
  return bitmap;
}

std::unique_ptr<TBitmap> DecodeRows(const Layout& l, std::string_view bits, std::int64_t alignBits) {
  if (l.runLength) return DecodeRunLength(l, bits);
  std::size_t stride = 0;
  if (!RowsFit(l.width, l.height, l.bpp, alignBits, bits.size(), stride)) return nullptr;
  Channel ch[3];
  if (l.bitFields) {
    for (int i = 0; i < 3; ++i) ch[i] = Channel(l.masks[i]);
  } else if (l.bpp == 16) {
    ch[0] = Channel(0x7C00), ch[1] = Channel(0x03E0), ch[2] = Channel(0x001F);
  } else {
    ch[0] = Channel(0xFF0000), ch[1] = Channel(0x00FF00), ch[2] = Channel(0x0000FF);
  }
  const int w = static_cast<int>(l.width);
  const int h = static_cast<int>(l.height);
  auto bitmap = std::make_unique<TBitmap>(w, h, 0);
  for (int row = 0; row < h; ++row) {
    const int y = l.topDown ? row : h - 1 - row;
    DecodeRow(bits, std::size_t(row) * stride, w, l.bpp, l.palette.data(), ch, bitmap->ScanLine(y));
  }
  return bitmap;
}

}  // namespace

std::unique_ptr<TBitmap> DecodeDIB(std::string_view info, std::string_view bits, TDIBColorUsage usage) {
  Layout l;
  if (!ParseInfo(info, usage, l)) return nullptr;
  return DecodeRows(l, bits, 32);
}

std::unique_ptr<TBitmap> DecodePackedDIB(std::string_view dib, TDIBColorUsage usage) {
  Layout l;
  if (!ParseInfo(dib, usage, l)) return nullptr;
  return DecodeRows(l, dib.substr(l.infoBytes), 32);
}

std::unique_ptr<TBitmap> DecodeBitmapFile(std::string_view file) {
  constexpr std::size_t kFileHeader = 14;
  if (file.size() < kFileHeader || file[0] != 'B' || file[1] != 'M') return nullptr;
  const std::string_view dib = file.substr(kFileHeader);
  Layout l;
  if (!ParseInfo(dib, TDIBColorUsage::RGBColors, l)) return nullptr;
  const std::size_t computed = kFileHeader + l.infoBytes;
  const std::size_t offset = U32(file, 10);
  const std::size_t bitsAt = offset >= computed && offset < file.size() ? offset : computed;
  return DecodeRows(l, file.substr(bitsAt), 32);
}

std::unique_ptr<TBitmap> DecodeDDB(int width, int height, int planes, int bitsPerPixel, std::string_view bits) {
  if (width <= 0 || height <= 0 || planes <= 0 || bitsPerPixel <= 0 || planes > 32 || bitsPerPixel > 32)
    return nullptr;
  Layout l;
  l.width = width;
  l.height = height;
  l.topDown = true;
  l.bpp = planes * bitsPerPixel;
  switch (l.bpp) {
    case 1:
      l.palette = {0x000000, 0xFFFFFF};
      break;
    case 4:
      l.palette.assign(kStandard16.begin(), kStandard16.end());
      break;
    case 8:
      // The system palette: its 20 static colours at both ends.
      l.palette.assign(256, 0);
      for (std::size_t i = 0; i < 10; ++i) {
        l.palette[i] = kDefaultPalette[i];
        l.palette[246 + i] = kDefaultPalette[10 + i];
      }
      break;
    case 16:
    case 24:
    case 32:
      break;
    default:
      return nullptr;
  }
  return DecodeRows(l, bits, 16);
}

}  // namespace pennaro
