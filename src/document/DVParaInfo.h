#pragma once
// Paragraph styles with their borders, backgrounds and tab stops.
#include <cstdint>
#include <string>
#include <vector>

#include "document/DVStyleEntry.h"
#include "document/EnumSet.h"
#include "platform/Colors.h"

namespace pennaro {

struct TDVRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TDVRect&) const = default;
};

struct TDVBooleanRect {
  bool Left = true, Top = true, Right = true, Bottom = true;
  bool operator==(const TDVBooleanRect&) const = default;
};

enum class TDVBorderStyle : std::uint8_t {
  dvbNone, dvbSingle, dvbDouble, dvbTriple, dvbThickInside, dvbThickOutside
};

struct TDVBorder {
  TColor Color = clWindowText;
  TDVBorderStyle Style = TDVBorderStyle::dvbNone;
  int Width = 1;
  int InternalWidth = 1;  // gap between the lines of double and triple borders
  TDVBooleanRect VisibleBorders;
  TDVRect BorderOffsets;  // distance between text and border

  bool Visible() const { return Style != TDVBorderStyle::dvbNone; }
};

struct TDVBackgroundRect {
  TColor Color = clNone;
  TDVRect BorderOffsets;  // how far the background extends beyond the text
};

enum class TDVTabAlign : std::uint8_t { dvtaLeft, dvtaRight, dvtaCenter };

struct TDVTabInfo {
  int Position = 0;  // pixels
  TDVTabAlign Align = TDVTabAlign::dvtaLeft;
  std::string Leader;  // fill character, empty for none
  bool operator==(const TDVTabInfo&) const = default;
};
using TDVTabInfos = std::vector<TDVTabInfo>;

enum class TDVLineSpacingType : std::uint8_t { dvlsPercent, dvlsSpaceBetween };
enum class TDVAlignment : std::uint8_t { dvaLeft, dvaRight, dvaCenter, dvaJustify };

enum class TDVParaOption : std::uint8_t {
  dvpaoNoWrap, dvpaoReadOnly, dvpaoStyleProtect, dvpaoDoNotWantReturns, dvpaoKeepLinesTogether,
  dvpaoKeepWithNext, dvpaoWidowOrphanControl,
  dvpaoTextBox  // a paragraph of a text box: a block of its own beside the text around it
};
using TDVParaOptions = EnumSet<TDVParaOption>;

// The properties a paragraph style comparison can take into account or skip.
enum class TDVParaInfoProperty : std::uint8_t {
  dvpiFirstIndent, dvpiLeftIndent, dvpiRightIndent, dvpiSpaceBefore, dvpiSpaceAfter,
  dvpiAlignment, dvpiNextParaNo, dvpiDefStyleNo, dvpiLineSpacing, dvpiLineSpacingType,
  dvpiBackground_Color, dvpiBackground_BO_Left, dvpiBackground_BO_Top, dvpiBackground_BO_Right,
  dvpiBackground_BO_Bottom, dvpiBorder_Color, dvpiBorder_Style, dvpiBorder_Width,
  dvpiBorder_InternalWidth, dvpiBorder_BO_Left, dvpiBorder_BO_Top, dvpiBorder_BO_Right,
  dvpiBorder_BO_Bottom, dvpiBorder_Vis_Left, dvpiBorder_Vis_Top, dvpiBorder_Vis_Right,
  dvpiBorder_Vis_Bottom, dvpiNoWrap, dvpiReadOnly, dvpiStyleProtect, dvpiDoNotWantReturns,
  dvpiKeepLinesTogether, dvpiKeepWithNext, dvpiTabs, dvpiBiDiMode, dvpiCustom
};
using TDVParaInfoProperties = EnumSet<TDVParaInfoProperty>;
inline constexpr TDVParaInfoProperties kAllParaInfoProperties =
    TDVParaInfoProperties::AllUpTo(TDVParaInfoProperty::dvpiCustom);

class TCustomDVParaInfo : public TCustomDVInfo {
 public:
  int FirstIndent = 0;  // relative to LeftIndent, may be negative
  int LeftIndent = 0;
  int RightIndent = 0;
  int SpaceBefore = 0;
  int SpaceAfter = 0;
  int LineSpacing = 100;
  TDVLineSpacingType LineSpacingType = TDVLineSpacingType::dvlsPercent;
  TDVAlignment Alignment = TDVAlignment::dvaLeft;
  TDVBorder Border;
  TDVBackgroundRect Background;
  TDVParaOptions Options;
  std::uint8_t BiDiMode = 0;
  // 1-9 for a heading of that level (from its style's name or outline level), 0 for body text.
  std::uint8_t HeadingLevel = 0;

 protected:
  TCustomDVParaInfo() : TCustomDVInfo("Paragraph Style") {}
};

class TParaInfo : public TCustomDVParaInfo {
 public:
  TParaInfo() = default;

  TDVTabInfos Tabs;
  int NextParaNo = -1;
  int DefStyleNo = -1;  // text style of items with dvikDefaultTextStyle; -1 means style 0
  std::uint32_t ModifiedProperties1 = 0;
  std::uint32_t ModifiedProperties2 = 0;
};

// Compares two paragraph styles property by property, skipping those in ignored.
// StyleTemplateId, HeadingLevel and both ModifiedProperties sets always count.
bool EqualsIgnoring(const TParaInfo& a, const TParaInfo& b, TDVParaInfoProperties ignored);

}  // namespace pennaro
