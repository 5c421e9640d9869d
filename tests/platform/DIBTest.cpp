#include "platform/DIB.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "PictureData.h"

namespace pennaro {
namespace {

using testing::BitmapFile;
using testing::Bytes;
using testing::ColorTable;
using testing::InfoHeader;
using testing::PictureFixture;

using testing::PixelsOf;
using testing::Rows;

// The pixels written by tests/data/pictures/make-pictures.py.
const Rows kRgb24 = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x123456}};
const Rows kPal8 = {{0x000000, 0xFF8000, 0x0080FF, 0xFFFFFF, 0x000000},
                    {0xFF8000, 0xFF8000, 0xFF8000, 0xFF8000, 0xFF8000},
                    {0xFFFFFF, 0x0080FF, 0xFF8000, 0x000000, 0xFFFFFF}};

TEST(DIB, BitmapFilesDecodeToTheirPixels) {
  const struct {
    const char* file;
    const Rows* pixels;
  } cases[] = {{"rgb24.bmp", &kRgb24}, {"pal8.bmp", &kPal8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = PictureFixture(c.file);
    ASSERT_FALSE(file.empty());
    auto b = DecodeBitmapFile(file);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(*b), *c.pixels);

    // In-memory pictures carry a data offset of 0: the bits follow the colour table.
    std::string zeroOffset = file;
    zeroOffset.replace(10, 4, std::string(4, '\0'));
    b = DecodeBitmapFile(zeroOffset);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(*b), *c.pixels);

    // The same DIB without its file header.
    b = DecodePackedDIB(std::string_view(file).substr(14));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(*b), *c.pixels);
  }
}

TEST(DIB, DataOffsetPastTheColourTableIsHonoured) {
  // Two gap bytes between the header and the bits, as some writers leave.
  const std::string info = InfoHeader(1, 1, 24).str();
  const std::string withGap =
      Bytes().u8('B').u8('M').u32(0).u32(0).u32(14 + 40 + 2).raw(info).u16(0xEEEE).u8(0x03).u8(0x02).u8(0x01).u8(0)
          .str();
  auto b = DecodeBitmapFile(withGap);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Pixel(0, 0), 0x010203u);
}

struct DIBCase {
  const char* name;
  std::string info;  // header, masks, colour table
  std::string bits;
  TDIBColorUsage usage;
  Rows pixels;  // top row first
};

std::vector<DIBCase> DecodingCases() {
  std::vector<DIBCase> cases;
  // 1 bit, 10 pixels wide: the row crosses a byte and is padded to 4 bytes; bottom-up.
  cases.push_back({"1bpp",
                   InfoHeader(10, 2, 1).raw(ColorTable({0x000000, 0xFFFFFF})).str(),
                   Bytes().u8(0x00).u8(0x40).u16(0).u8(0xAA).u8(0x80).u16(0).str(),
                   TDIBColorUsage::RGBColors,
                   {{0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF}}});
  // 4 bits, odd width, a palette shorter than 16 entries: indexes past it are black.
  cases.push_back({"4bpp",
                   InfoHeader(3, 1, 4, 0, 3).raw(ColorTable({0x111111, 0x222222, 0x333333})).str(),
                   Bytes().u8(0x21).u8(0x90).u16(0).str(),
                   TDIBColorUsage::RGBColors,
                   {{0x333333, 0x222222, 0x000000}}});
  // 8 bits, top-down.
  cases.push_back({"8bpp top-down",
                   InfoHeader(2, -2, 8, 0, 2).raw(ColorTable({0xABCDEF, 0x123456})).str(),
                   Bytes().u8(0).u8(1).u16(0).u8(1).u8(1).u16(0).str(),
                   TDIBColorUsage::RGBColors,
                   {{0xABCDEF, 0x123456}, {0x123456, 0x123456}}});
  // 16 bits without masks: 5-5-5.
  cases.push_back({"16bpp 555",
                   InfoHeader(2, 1, 16).str(),
                   Bytes().u16(0x7C00).u16(0x03FF).str(),
                   TDIBColorUsage::RGBColors,
                   {{0xFF0000, 0x00FFFF}}});
  // 16 bits with 5-6-5 masks after the 40-byte header.
  cases.push_back({"16bpp bit fields",
                   InfoHeader(2, 1, 16, 3).u32(0xF800).u32(0x07E0).u32(0x001F).str(),
                   Bytes().u16(0x07E0).u16(0x8410).str(),
                   TDIBColorUsage::RGBColors,
                   {{0x00FF00, 0x848284}}});
  // 24 bits, bottom-up, width 1: rows padded to 4 bytes.
  cases.push_back({"24bpp",
                   InfoHeader(1, 2, 24).str(),
                   Bytes().u8(0x01).u8(0x02).u8(0x03).u8(0).u8(0x0A).u8(0x0B).u8(0x0C).u8(0).str(),
                   TDIBColorUsage::RGBColors,
                   {{0x0C0B0A}, {0x030201}}});
  // 32 bits without masks: blue, green, red, unused.
  cases.push_back({"32bpp",
                   InfoHeader(2, 1, 32).str(),
                   Bytes().u32(0xFF112233).u32(0x00445566).str(),
                   TDIBColorUsage::RGBColors,
                   {{0x112233, 0x445566}}});
  // 32 bits, a 108-byte header carrying its own masks (red in the low byte here).
  {
    Bytes info = InfoHeader(1, 1, 32, 3, 0, 40);
    info.u32(0x000000FF).u32(0x0000FF00).u32(0x00FF0000).u32(0xFF000000).zeros(108 - 56);
    std::string s = info.str();
    s[0] = char(108);
    cases.push_back({"32bpp v4 masks", s, Bytes().u32(0x00332211).str(), TDIBColorUsage::RGBColors,
                     {{0x112233}}});
  }
  // The 12-byte core header with a 3-byte colour table (4 bits, always 16 entries).
  {
    Bytes info;
    info.u32(12).u16(2).u16(1).u16(1).u16(4);
    for (int i = 0; i < 16; ++i) info.u8(i).u8(i * 2).u8(i * 3);  // blue, green, red
    cases.push_back({"core header", info.str(), Bytes().u8(0x0F).u8(0).u16(0).str(), TDIBColorUsage::RGBColors,
                     {{0x000000, 0x2D1E0F}}});
  }
  // A colour table of 16-bit palette indexes (default palette: 13 red, 19 white).
  cases.push_back({"palette indexes",
                   InfoHeader(2, 1, 8, 0, 2).u16(13).u16(19).str(),
                   Bytes().u8(0).u8(1).u16(0).str(),
                   TDIBColorUsage::PaletteIndexes,
                   {{0xFF0000, 0xFFFFFF}}});
  return cases;
}

TEST(DIB, DecodesEveryDepthAndHeader) {
  for (const DIBCase& c : DecodingCases()) {
    SCOPED_TRACE(c.name);
    auto b = DecodeDIB(c.info, c.bits, c.usage);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(*b), c.pixels);
    // Packed, and as a file with a data offset of 0, give the same (files use RGB tables).
    b = DecodePackedDIB(c.info + c.bits, c.usage);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(*b), c.pixels);
    if (c.usage == TDIBColorUsage::RGBColors) {
      b = DecodeBitmapFile(BitmapFile(c.info + c.bits, 0));
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(PixelsOf(*b), c.pixels);
    }
  }
}

TEST(DIB, TheLastRowMayLackItsPadding) {
  // 24 bits, width 1, two rows: 4 + 3 bytes.
  auto b = DecodeDIB(InfoHeader(1, 2, 24).str(), Bytes().u8(1).u8(2).u8(3).u8(0).u8(4).u8(5).u8(6).str());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Pixel(0, 0), 0x060504u);
  EXPECT_EQ(b->Pixel(0, 1), 0x030201u);
}

// Run-length bits: runs, absolute runs (padded to 16 bits), end of line, a jump, end of bitmap.
// Rows are stored bottom-up; pixels nothing reaches keep colour 0.
TEST(DIB, RunLengthBitmapsDecode) {
  const std::uint32_t K = 0x000000, R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
  const std::string palette = ColorTable({K, R, G, B});
  const struct {
    const char* name;
    int bpp;
    std::uint32_t compression;
    std::string bits;
    Rows pixels;  // top row first
  } cases[] = {
      {"8 bits", 8, 1,
       Bytes()
           .u8(2).u8(1).u8(0).u8(3).u8(3).u8(2).u8(1).u8(0)  // RR, absolute B G R + pad
           .u8(0).u8(0)                                      // end of line 0
           .u8(0).u8(2).u8(1).u8(1)                          // jump 1 right, 1 up: row 2, x 1
           .u8(1).u8(3)                                      // B
           .u8(0).u8(1)                                      // end of bitmap
           .str(),
       {{K, B, K, K, K}, {K, K, K, K, K}, {R, R, B, G, R}}},
      {"4 bits", 4, 2,
       Bytes()
           .u8(5).u8(0x12)                     // R G R G R
           .u8(0).u8(0)                        // end of line
           .u8(0).u8(3).u8(0x32).u8(0x10)      // absolute B G R + pad to 16 bits
           .u8(0).u8(1)
           .str(),
       {{K, K, K, K, K}, {B, G, R, K, K}, {R, G, R, G, R}}},
      {"cut short", 8, 1, Bytes().u8(3).u8(2).u8(0).u8(9).u8(1).str(), {{K, K, K, K, K}, {K, K, K, K, K}, {G, G, G, K, K}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string info = InfoHeader(5, 3, c.bpp, c.compression, 4).raw(palette).str();
    auto b = DecodeDIB(info, c.bits);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(*b), c.pixels);
    b = DecodeBitmapFile(BitmapFile(info + c.bits, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(*b), c.pixels);
  }
}

TEST(DIB, MalformedHeadersAreRejected) {
  const std::string bits(64, '\x11');
  const struct {
    const char* name;
    std::string info;
    bool packedToo = true;  // false where the bits would complete the header
  } cases[] = {
      {"empty", ""},
      {"header size 13", InfoHeader(1, 1, 24, 0, 0, 13).str()},
      {"OS/2 2.x header", InfoHeader(1, 1, 24, 0, 0, 64).str()},
      {"header longer than the data", InfoHeader(1, 1, 24).str().substr(0, 39), false},
      {"2 bits per pixel", InfoHeader(1, 1, 2).str()},
      {"0 bits per pixel", InfoHeader(1, 1, 0).str()},
      {"run-length 8 on 4 bits", InfoHeader(1, 1, 4, 1).raw(ColorTable({0})).str()},
      {"run-length 4 on 8 bits", InfoHeader(1, 1, 8, 2).raw(ColorTable({0})).str()},
      {"run-length top-down", InfoHeader(1, -1, 8, 1).raw(ColorTable({0})).str()},
      {"run-length forged size", InfoHeader(0x7FFF, 0x7FFF, 8, 1).raw(ColorTable({0})).str()},
      {"embedded JPEG", InfoHeader(1, 1, 0, 4).str()},
      {"bit fields on 24 bits", InfoHeader(1, 1, 24, 3).u32(0xFF).u32(0xFF00).u32(0xFF0000).str()},
      {"bit fields without masks", InfoHeader(1, 1, 16, 3).str(), false},
      {"width 0", InfoHeader(0, 1, 24).str()},
      {"negative width", InfoHeader(-1, 1, 24).str()},
      {"height 0", InfoHeader(1, 0, 24).str()},
      {"smallest height", InfoHeader(1, std::numeric_limits<std::int32_t>::min(), 24).str()},
      {"colour table missing", InfoHeader(1, 1, 8).str()},
      {"forged colour count", InfoHeader(1, 1, 8, 0, 0xFFFFFFFF).raw(ColorTable({0, 0})).str()},
      // Sizes no data can fill: rejected before anything is allocated.
      {"forged width", InfoHeader(0x7FFFFFFF, 1, 32).str()},
      {"forged height", InfoHeader(1, 0x7FFFFFFF, 32).str()},
      {"forged both", InfoHeader(0x7FFFFFFF, -0x7FFFFFFF, 1).raw(ColorTable({0, 0})).str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeDIB(c.info, bits), nullptr);
    if (c.packedToo) {
      EXPECT_EQ(DecodePackedDIB(c.info + bits), nullptr);
    }
  }
}

TEST(DIB, BitmapFileNeedsItsMagicAndHeader) {
  const std::string good = PictureFixture("rgb24.bmp");
  std::string badMagic = good;
  badMagic[1] = 'A';
  EXPECT_EQ(DecodeBitmapFile(badMagic), nullptr);
  EXPECT_EQ(DecodeBitmapFile("BM"), nullptr);
  EXPECT_EQ(DecodeBitmapFile(""), nullptr);
  // A data offset beyond the end falls back to the computed one.
  std::string farOffset = good;
  farOffset.replace(10, 4, Bytes().u32(0x7FFFFFF0).str());
  auto b = DecodeBitmapFile(farOffset);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PixelsOf(*b), kRgb24);
}

TEST(DIB, EveryTruncationIsRejectedAndMutationsNeverReadOutOfBounds) {
  for (const char* name : {"rgb24.bmp", "pal8.bmp"}) {
    SCOPED_TRACE(name);
    const std::string file = PictureFixture(name);
    // Both fixtures end in a row of 9 or 5 bytes padded by 3, which may be missing.
    const std::size_t lastPadding = 3;
    for (std::size_t n = 0; n < file.size(); ++n) {
      // Copies, so that the sanitizer sees reads past the exact end.
      const std::string cut = file.substr(0, n);
      if (n < file.size() - lastPadding) {
        EXPECT_EQ(DecodeBitmapFile(cut), nullptr) << n;
      } else {
        EXPECT_NE(DecodeBitmapFile(cut), nullptr) << n;
      }
    }
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
      std::string m = file;
      const int changes = 1 + int(rng() % 4);
      for (int k = 0; k < changes; ++k) m[rng() % m.size()] = static_cast<char>(rng());
      if (rng() % 3 == 0) m.resize(rng() % m.size());
      auto b = DecodeBitmapFile(m);
      if (b != nullptr) {
        EXPECT_LE(std::size_t(b->Width()) * std::size_t(b->Height()), m.size() * 8);
      }
    }
  }
}

TEST(DIB, DeviceDependentBitmapsFromRawBits) {
  const struct {
    const char* name;
    int width, height, planes, bpp;
    std::string bits;
    Rows pixels;
  } cases[] = {
      // Monochrome: 1 is white; each row padded to 16 bits.
      {"1 bit", 3, 2, 1, 1, Bytes().u8(0xA0).u8(0).u8(0x40).u8(0).str(),
       {{0xFFFFFF, 0, 0xFFFFFF}, {0, 0xFFFFFF, 0}}},
      // 24 bits, width 2: six bytes per row, where four-byte rows would need eight.
      {"24 bits", 2, 2, 1, 24, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C",
       {{0x030201, 0x060504}, {0x090807, 0x0C0B0A}}},
      // Four planes of one bit make 4 bits per pixel: the 16 standard colours.
      {"4 planes", 2, 1, 4, 1, Bytes().u8(0x9F).u8(0).str(), {{0xFF0000, 0xFFFFFF}}},
      // 8 bits: the static colours of the system palette sit at both ends.
      {"8 bits", 4, 1, 1, 8, Bytes().u8(0).u8(9).u8(246).u8(255).str(),
       {{0x000000, 0xA6CAF0, 0xFFFBF0, 0xFFFFFF}}},
      {"16 bits", 1, 1, 1, 16, Bytes().u16(0x001F).str(), {{0x0000FF}}},
      {"32 bits", 1, 1, 1, 32, Bytes().u32(0x00ABCDEF).str(), {{0xABCDEF}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = DecodeDDB(c.width, c.height, c.planes, c.bpp, c.bits);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PixelsOf(*b), c.pixels);
  }
}

TEST(DIB, DeviceDependentBitmapsRejectBadShapes) {
  const std::string bits(16, '\0');
  EXPECT_EQ(DecodeDDB(0, 1, 1, 1, bits), nullptr);
  EXPECT_EQ(DecodeDDB(1, -1, 1, 1, bits), nullptr);
  EXPECT_EQ(DecodeDDB(1, 1, 0, 1, bits), nullptr);
  EXPECT_EQ(DecodeDDB(1, 1, 1, 3, bits), nullptr);     // no such depth
  EXPECT_EQ(DecodeDDB(1, 1, 3, 1, bits), nullptr);     // 3 planes of 1 bit
  EXPECT_EQ(DecodeDDB(9, 2, 1, 1, std::string(3, '\0')), nullptr);  // needs 2 + 2 bytes
  EXPECT_EQ(DecodeDDB(4, 4, 1, 32, bits.substr(0, 15)), nullptr);  // one byte short
  EXPECT_EQ(DecodeDDB(0x7FFFFFFF, 0x7FFFFFFF, 1, 32, bits), nullptr);
  EXPECT_EQ(DecodeDDB(1, 1, 0x7FFFFFFF, 0x7FFFFFFF, bits), nullptr);
}

}  // namespace
}  // namespace pennaro
