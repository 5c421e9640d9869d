#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "PictureCodecs.h"
#include "PictureData.h"
#include "platform/Colors.h"
#include "platform/Graphics.h"

namespace pennaro {
namespace {

using testing::EncodePNG;
using testing::PictureFixture;

// A PNG signature and one IHDR chunk (with a correct CRC) of the given size, and nothing else.
std::string HeaderOnlyPNG(std::uint32_t width, std::uint32_t height) {
  auto be32 = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  const std::string body = "IHDR" + be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + body + be32(static_cast<std::uint32_t>(crc));
}

// A complete black-and-white PNG (one bit per pixel, so it stays small) of the given size.
std::string OneBitPNG(std::uint32_t width, std::uint32_t height) {
  auto be32 = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto chunk = [&be32](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
  };
  const std::string raw(std::size_t(height) * (1 + (width + 7) / 8), '\0');  // filter 0, black rows
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 1);
  packed.resize(size);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be32(width) + be32(height) + std::string("\x01\x00\x00\x00\x00", 5)) +
         chunk("IDAT", packed) + chunk("IEND", "");
}

TEST(PNGImage, DecodesTheFixture) {
  TPNGImage png;
  ASSERT_TRUE(png.LoadFromBytes(PictureFixture("tiny.png")));
  EXPECT_EQ(png.Kind(), TGraphicKind::PNGImage);
  ASSERT_EQ(png.Width(), 2);
  ASSERT_EQ(png.Height(), 2);
  EXPECT_EQ(png.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(png.Pixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(png.Pixel(0, 1), 0xFF0000FFu);
  EXPECT_EQ(png.Pixel(1, 1), 0xFFFFFFFFu);
}

// 16-bit colours as stored: the high byte of each (libpng would take the values for linear light
// and give (232, 99, 100) for (208, 32, 32)).
TEST(PNGImage, SixteenBitColoursAsStored) {
  struct Case {
    const char* file;
    std::vector<std::uint32_t> pixels;
  };
  const Case cases[] = {
      {"rgb16.png", {0xFFD02020, 0xFF0080FF}},
      // Half transparent: the alpha its high byte too, the colour not premultiplied.
      {"rgba16.png", {0x80D02020}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TPNGImage png;
    ASSERT_TRUE(png.LoadFromBytes(PictureFixture(c.file)));
    ASSERT_EQ(png.Width() * png.Height(), static_cast<int>(c.pixels.size()));
    for (int x = 0; x < png.Width(); ++x) EXPECT_EQ(png.Pixel(x, 0), c.pixels[static_cast<std::size_t>(x)]) << x;
  }
}

TEST(PNGImage, BlendsTransparentPixelsOverTheBackground) {
  // Opaque red, fully transparent, half-transparent blue, quarter-opaque green.
  const std::vector<std::uint32_t> argb = {0xFFFF0000, 0x00123456, 0x800000FF, 0x4000FF00};
  TPNGImage png;
  ASSERT_TRUE(png.LoadFromBytes(EncodePNG(2, 2, argb)));
  struct Case {
    TColor background;
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
      {clWhite, {0xFF0000, 0xFFFFFF, 0x7F7FFF, 0xBFFFBF}},
      {clNone, {0xFF0000, 0xFFFFFF, 0x7F7FFF, 0xBFFFBF}},   // no colour: white
      {clWindow, {0xFF0000, 0xFFFFFF, 0x7F7FFF, 0xBFFFBF}},  // the standard scheme's white
      {clRed, {0xFF0000, 0xFF0000, 0x7F0080, 0xBF4000}},
      {clBlack, {0xFF0000, 0x000000, 0x000080, 0x004000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    const std::unique_ptr<TBitmap> bitmap = png.ToBitmap(c.background);
    ASSERT_EQ(bitmap->Width(), 2);
    ASSERT_EQ(bitmap->Height(), 2);
    EXPECT_EQ(bitmap->Pixels(), c.expected);
  }
}

TEST(PNGImage, RejectsWhatLibpngRejectsAndPicturesAboveThePixelCap) {
  const std::string good = EncodePNG(3, 2, std::vector<std::uint32_t>(6, 0xFF336699), false);
  std::string badCrc = good;
  badCrc[29] ^= 0x01;  // inside the IHDR CRC
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not a PNG", "GIF89a......"},
      {"signature only", std::string("\x89PNG\r\n\x1a\n", 8)},
      {"cut inside the image data", good.substr(0, good.size() - 20)},
      {"damaged header checksum", badCrc},
      {"header without image data", HeaderOnlyPNG(3, 2)},
      {"a whole picture above the pixel cap", OneBitPNG(8001, 5000)},
      {"huge sides", HeaderOnlyPNG(0x7FFFFFFF, 0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGImage png;
    ASSERT_TRUE(png.LoadFromBytes(good));  // a failed load also drops what was there
    EXPECT_FALSE(png.LoadFromBytes(c.bytes));
    EXPECT_TRUE(png.Empty());
  }
  EXPECT_GT(std::int64_t{8001} * 5000, TPNGImage::MaxPixels);
  TPNGImage small;
  ASSERT_TRUE(small.LoadFromBytes(OneBitPNG(9, 3))) << "the one-bit maker makes PNGs that decode";
  EXPECT_EQ(small.Pixel(8, 2), 0xFF000000u);
}

}  // namespace
}  // namespace pennaro
