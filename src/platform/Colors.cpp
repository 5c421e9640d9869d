#include "platform/Colors.h"

#include <array>

namespace pennaro {

namespace {

constexpr TColor Hex(std::uint32_t rrggbb) {
  return RGBColor(std::uint8_t(rrggbb >> 16), std::uint8_t(rrggbb >> 8), std::uint8_t(rrggbb));
}

// The standard Windows scheme, by system colour index (written #rrggbb for reading).
constexpr std::array<TColor, 31> kStandardScheme = {
    Hex(0xc8c8c8),  // 0 scroll bar
    Hex(0x000000),  // 1 desktop background
    Hex(0x99b4d1),  // 2 active caption
    Hex(0xbfcddb),  // 3 inactive caption
    Hex(0xf0f0f0),  // 4 menu
    Hex(0xffffff),  // 5 window
    Hex(0x646464),  // 6 window frame
    Hex(0x000000),  // 7 menu text
    Hex(0x000000),  // 8 window text
    Hex(0x000000),  // 9 caption text
    Hex(0xb4b4b4),  // 10 active border
    Hex(0xf4f7fc),  // 11 inactive border
    Hex(0xababab),  // 12 application work space
    Hex(0x0078d7),  // 13 highlight
    Hex(0xffffff),  // 14 highlight text
    Hex(0xf0f0f0),  // 15 button face
    Hex(0xa0a0a0),  // 16 button shadow
    Hex(0x6d6d6d),  // 17 grey text
    Hex(0x000000),  // 18 button text
    Hex(0x000000),  // 19 inactive caption text
    Hex(0xffffff),  // 20 button highlight
    Hex(0x696969),  // 21 3D dark shadow
    Hex(0xe3e3e3),  // 22 3D light
    Hex(0x000000),  // 23 tooltip text
    Hex(0xffffe1),  // 24 tooltip background
    Hex(0x000000),  // 25 (unused index)
    Hex(0x0066cc),  // 26 hot-tracked item
    Hex(0xb9d1ea),  // 27 active caption gradient
    Hex(0xd7e4f2),  // 28 inactive caption gradient
    Hex(0x3399ff),  // 29 menu highlight
    Hex(0xf0f0f0),  // 30 menu bar
};

}  // namespace

TColor ColorToRGB(TColor color) {
  if (!IsSystemColor(color)) return color;
  std::uint32_t index = color & 0xFF;
  return index < kStandardScheme.size() ? kStandardScheme[index] : clBlack;
}

}  // namespace pennaro
