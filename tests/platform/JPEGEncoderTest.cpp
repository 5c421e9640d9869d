/*
 * Encodes small bitmaps with EncodeJPEG and checks the result twice: by the marker bytes in the
 * returned string, and by the pixels that DecodeJPEG gives back. The pixels are compared with
 * NearColor, as lossy compression does not keep exact values. An empty bitmap has to raise
 * EInvalidGraphic.
 */
#include <gtest/gtest.h>

#include <string>

#include "PictureCodecs.h"
#include "platform/Graphics.h"
#include "platform/JPEGEncoder.h"

namespace pennaro {
namespace {

using testing::DecodeJPEG;
using testing::NearColor;

// The first quantisation table's first value (the luminance DC step), 0 when there is none.
int FirstQuantisationValue(const std::string& jpeg) {
  // The scan starts behind the two-byte start marker. After FF DB come two length bytes and one
  // byte for precision and table number, so the first value lies 5 bytes past the FF.
  for (std::size_t i = 2; i + 5 < jpeg.size(); ++i)
    if (std::uint8_t(jpeg[i]) == 0xFF && std::uint8_t(jpeg[i + 1]) == 0xDB) return std::uint8_t(jpeg[i + 5]);
  return 0;
}

TEST(JPEGEncoder, EncodesABaselineColourFileThatDecodesToTheBitmap) {
  // Four flat quadrants of 32 x 16 pixels.
  TBitmap bitmap(64, 32);
  const std::uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFF00}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) bitmap.SetPixel(x, y, colours[y / 16][x / 32]);
  const std::string bytes = EncodeJPEG(bitmap);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
  EXPECT_NE(bytes.find("\xFF\xC0", 2), std::string::npos) << "a baseline frame header";
  EXPECT_EQ(bytes.find("\xFF\xC2", 2), std::string::npos) << "no progressive frame";
  // Quality 90 scales the standard luminance table by 0.2: its first step 16 becomes 3.
  EXPECT_EQ(FirstQuantisationValue(bytes), 3);

  const testing::DecodedJPEG decoded = DecodeJPEG(bytes);
  ASSERT_TRUE(decoded.bitmap);
  EXPECT_FALSE(decoded.progressive);
  EXPECT_EQ(decoded.components, 3);
  ASSERT_EQ(decoded.bitmap->Width(), 64);
  ASSERT_EQ(decoded.bitmap->Height(), 32);
  // The points keep away from x = 32 and y = 16, where neighbouring colours may bleed. (44, 22)
  // reads colours[1][1], yellow.
  for (auto [x, y] : {std::pair{4, 4}, {60, 4}, {4, 28}, {60, 28}, {20, 10}, {44, 22}})
    EXPECT_TRUE(NearColor(decoded.bitmap->Pixel(x, y), colours[y / 16][x / 32]))
        << x << "," << y << ": " << std::hex << decoded.bitmap->Pixel(x, y);

  TJPEGImage image;
  EXPECT_TRUE(image.LoadFromBytes(bytes)) << "the engine's own JPEG class reads the file";
  EXPECT_EQ(image.Width(), 64);
}

TEST(JPEGEncoder, OddSizesAndOnePixel) {
  // 17 and 3 are no multiples of the 8-pixel block, so edge blocks need padding; the pixel checked
  // lies next to it.
  for (auto [w, h] : {std::pair{1, 1}, {17, 3}, {3, 17}}) {
    const TBitmap bitmap(w, h, 0x808080);
    const testing::DecodedJPEG decoded = DecodeJPEG(EncodeJPEG(bitmap));
    ASSERT_TRUE(decoded.bitmap);
    EXPECT_EQ(decoded.bitmap->Width(), w);
    EXPECT_EQ(decoded.bitmap->Height(), h);
    EXPECT_TRUE(NearColor(decoded.bitmap->Pixel(w - 1, h - 1), 0x808080));
  }
}

TEST(JPEGEncoder, AnEmptyBitmapIsAnError) {
  EXPECT_THROW(EncodeJPEG(TBitmap()), EInvalidGraphic);
}

}  // namespace
}  // namespace pennaro
