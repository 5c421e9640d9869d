/*
 * Pins how colour values map to RGB: system colours resolve through one fixed scheme, an index
 * without a colour gives black, and all the other values tested pass through unchanged.
 */
#include "platform/Colors.h"

#include <gtest/gtest.h>

namespace pennaro {
namespace {

TEST(Colors, SystemColoursResolveThroughTheStandardScheme) {
  const std::pair<TColor, TColor> cases[] = {
      {clWindow, 0x00FFFFFF},       {clWindowText, 0x00000000},  {clBtnFace, 0x00F0F0F0},
      {clBtnShadow, 0x00A0A0A0},    {clBtnHighlight, 0x00FFFFFF}, {clHighlight, 0x00D77800},
      {clHighlightText, 0x00FFFFFF}, {clGrayText, 0x006D6D6D},   {clInfoBk, 0x00E1FFFF},
      {clMenuBar, 0x00F0F0F0},
      {0x80000019, clBlack},  // index without a colour
      {0x800000FF, clBlack},  // unknown index
  };
  for (auto [color, rgb] : cases) {
    EXPECT_TRUE(IsSystemColor(color)) << std::hex << color;
    EXPECT_EQ(ColorToRGB(color), rgb) << std::hex << color;
  }
  // Red is the lowest byte and blue the third, so 0x00D77800 splits into red 0x00, green 0x78 and
  // blue 0xD7.
  EXPECT_EQ(GetRValue(ColorToRGB(clHighlight)), 0x00);
  EXPECT_EQ(GetGValue(ColorToRGB(clHighlight)), 0x78);
  EXPECT_EQ(GetBValue(ColorToRGB(clHighlight)), 0xD7);
}

TEST(Colors, OtherValuesAreReturnedUnchanged) {
  // clNone and clDefault are special values, yet they must come back as they are, not as black.
  for (TColor c : {clBlack, clRed, clBlue, clNavy, clWhite, TColor(0x00123456), clNone, clDefault}) {
    EXPECT_FALSE(IsSystemColor(c)) << std::hex << c;
    EXPECT_EQ(ColorToRGB(c), c) << std::hex << c;
  }
}

TEST(Colors, RGBComponents) {
  constexpr TColor c = RGBColor(0x12, 0x34, 0x56);
  static_assert(c == 0x00563412);
  EXPECT_EQ(GetRValue(c), 0x12);
  EXPECT_EQ(GetGValue(c), 0x34);
  EXPECT_EQ(GetBValue(c), 0x56);
  EXPECT_EQ(RGBColor(0xFF, 0, 0), clRed);
  EXPECT_EQ(RGBColor(0, 0, 0xFF), clBlue);
}

}  // namespace
}  // namespace pennaro
