// GIF pictures: the first frame decoded with its transparency, into the PNG image's pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PictureData.h"
#include "platform/Graphics.h"

namespace pennaro {
namespace {

using testing::PictureFixture;

std::vector<std::uint32_t> Pixels(const TPNGImage& image) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) out.push_back(image.Pixel(x, y));
  return out;
}

constexpr std::uint32_t kRed = 0xFFD02020, kGreen = 0xFF20D020, kBlue = 0xFF2020D0, kYellow = 0xFFFFFF00;

TEST(GIFImage, DecodesTheFirstFrameWithItsTransparency) {
  TPNGImage gif;
  ASSERT_TRUE(gif.LoadGIFFromBytes(PictureFixture("tiny.gif")));
  EXPECT_EQ(gif.Kind(), TGraphicKind::PNGImage);
  ASSERT_EQ(gif.Width(), 3);
  ASSERT_EQ(gif.Height(), 2);
  EXPECT_EQ(Pixels(gif), (std::vector<std::uint32_t>{kRed, kGreen, 0, kBlue, kRed, kGreen}));
  // Transparent pixels take the page colour when written.
  EXPECT_EQ(gif.ToBitmap(clBlack)->Pixel(2, 0), 0x000000u);
  EXPECT_EQ(gif.ToBitmap(clWhite)->Pixel(2, 0), 0xFFFFFFu);
}

TEST(GIFImage, AnInterlacedFrameOnALargerScreen) {
  TPNGImage gif;
  ASSERT_TRUE(gif.LoadGIFFromBytes(PictureFixture("framed.gif")));
  ASSERT_EQ(gif.Width(), 4);
  ASSERT_EQ(gif.Height(), 6);
  // Rows 0 to 4 of the frame in colours 0 to 4, in columns 1 and 2 from row 1; the screen
  // around the frame is transparent, and the second frame (all blue) is not read.
  const std::uint32_t colour[] = {kRed, kGreen, kBlue, 0xFFFFFFFF, kYellow};
  std::vector<std::uint32_t> expected(24, 0);
  for (int row = 0; row < 5; ++row)
    for (int x = 1; x <= 2; ++x) expected[static_cast<std::size_t>((row + 1) * 4 + x)] = colour[row];
  EXPECT_EQ(Pixels(gif), expected);
}

TEST(GIFImage, RejectsDamagedDataAndPicturesAboveThePixelCap) {
  const std::string good = PictureFixture("tiny.gif");
  // A screen of 65535 x 65535 (4.3 billion pixels) around the same frame.
  std::string huge = good;
  huge[6] = huge[7] = huge[8] = huge[9] = '\xFF';
  std::string noColours = good;
  noColours[10] = 0;  // no global colour table: the frame's indexes have no colours
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not a GIF", "\x89PNG\r\n\x1a\n"},
      {"signature only", "GIF89a"},
      {"cut inside the image data", good.substr(0, good.size() - 6)},
      {"cut before the image", good.substr(0, 0x2C)},
      {"a trailer and no image", good.substr(0, 0x25) + ";"},
      {"a screen above the pixel cap", huge},
      {"no colour table", noColours},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGImage gif;
    ASSERT_TRUE(gif.LoadGIFFromBytes(good));  // a failed load also drops what was there
    EXPECT_FALSE(gif.LoadGIFFromBytes(c.bytes));
    EXPECT_TRUE(gif.Empty());
  }
}

}  // namespace
}  // namespace pennaro
