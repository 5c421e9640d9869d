#pragma once
// Run and paragraph formatting as WordprocessingML states it (each value set or not), read from
// the children of rPr and pPr, layered as styles inherit, and written as RTF control words.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "readers/docx/DocxXml.h"

namespace pennaro {

struct TDocxRunProps {
  static constexpr std::int32_t kUnset = INT32_MIN;
  std::int8_t Bold = -1, Italic = -1, Strike = -1, Caps = -1, Hidden = -1;
  std::int8_t Underline = -1;  // 0 none, 1 single, 2 double, 3 dotted, 4 dashed
  std::int8_t VertAlign = -1;  // 0 baseline, 1 superscript, 2 subscript
  std::int32_t HalfPoints = kUnset;
  std::int32_t Color = kUnset;      // 0xRRGGBB; -1 automatic
  std::int32_t Highlight = kUnset;  // 0xRRGGBB; -1 none
  std::int32_t Shading = kUnset;    // 0xRRGGBB; -1 none
  std::string Font;                 // a font name; empty when unset
  std::int8_t FontTheme = -1;       // 0 minor, 1 major theme font

  // Every value set in over replaces this one's.
  void Apply(const TDocxRunProps& over);
};

struct TDocxParaProps {
  static constexpr std::int32_t kUnset = INT32_MIN;
  std::int8_t Align = -1;  // 0 left, 1 right, 2 centre, 3 justified
  std::int32_t Left = kUnset, Right = kUnset, FirstLine = kUnset;  // twips; FirstLine negative: hanging
  std::int32_t Before = kUnset, After = kUnset;
  std::int32_t Line = kUnset;
  std::int8_t LineExact = -1;  // 0 auto (240ths of a line), 1 exact, 2 at least
  std::int8_t Outline = -1;    // 0-8 heading level, 9 body text
  std::int32_t NumId = kUnset, Level = kUnset;
  std::int8_t KeepNext = -1, PageBreakBefore = -1;

  void Apply(const TDocxParaProps& over);
};

// Whether an on/off element is on: no value, or any value but 0, false, off.
bool DocxOn(const TDocxAttributes& attributes);
// A number attribute (w:val by default); fallback when absent or not a number. Values are clamped
// to +-2^30.
std::int32_t DocxNumber(std::string_view text, std::int32_t fallback);
// A colour "RRGGBB"; -1 for "auto" and values that are not one.
std::int32_t DocxColor(std::string_view text);

// Reads one child element of rPr into props; false when it is not a run property.
bool ReadRunProperty(std::string_view name, const TDocxAttributes& attributes, TDocxRunProps& props);
// Reads one child element of pPr (or of its numPr) into props; false when it is not one.
bool ReadParaProperty(std::string_view name, const TDocxAttributes& attributes, TDocxParaProps& props);

}  // namespace pennaro
