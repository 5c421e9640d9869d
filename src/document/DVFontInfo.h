/*
 * Describes a text style as public data with defaults: flag enums wrapped in EnumSet, a base class
 * with most of the formatting fields, and TFontInfo, which adds a few more and the comparison.
 * TDVFontInfoProperty names what that comparison can skip; some entries stand for a whole field,
 * others for one flag inside a set. A new field has no effect on equality until IsEqual tests it.
 */
#pragma once
// Text styles: the formatting every run of text refers to by number.
#include <cstdint>
#include <string>

#include "document/DVStyleEntry.h"
#include "document/EnumSet.h"
#include "platform/Colors.h"

namespace pennaro {

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = EnumSet<TFontStyle>;

enum class TDVFontStyleEx : std::uint8_t { dvfsOverline, dvfsAllCaps };
using TDVFontStylesEx = EnumSet<TDVFontStyleEx>;

enum class TDVUnderlineType : std::uint8_t {
  dvutNormal, dvutThick, dvutDouble, dvutDotted, dvutThickDotted, dvutDashed, dvutThickDashed,
  dvutLongDashed, dvutThickLongDashed, dvutDashDotted, dvutThickDashDotted, dvutDashDotDotted,
  dvutThickDashDotDotted
};

enum class TDVHoverEffect : std::uint8_t { dvheUnderline };
using TDVHoverEffects = EnumSet<TDVHoverEffect>;

enum class TDVProtectOption : std::uint8_t {
  dvprStyleProtect, dvprStyleSplitProtect, dvprModifyProtect, dvprDeleteProtect,
  dvprConcateProtect, dvprDVFInsertProtect, dvprDoNotAutoSwitch, dvprParaStartProtect,
  dvprSticking, dvprSticking2, dvprSticking3, dvprStickToTop, dvprStickToBottom
};
using TDVProtectOptions = EnumSet<TDVProtectOption>;

enum class TDVTextOption : std::uint8_t { dvteoHTMLCode, dvteoRTFCode };
using TDVTextOptions = EnumSet<TDVTextOption>;

// A single value, not a set, so a style cannot be subscript and superscript at once. VShift is a
// separate field, compared on its own.
enum class TDVSubSuperScriptType : std::uint8_t { dvsssNormal, dvsssSubscript, dvsssSuperScript };

// These two share name and value with the Windows GDI macros, so those macros must not be defined
// when this header is read.
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t SYMBOL_CHARSET = 2;
inline constexpr std::uint16_t crJump = 101;

// The properties a text style comparison can take into account or skip.
enum class TDVFontInfoProperty : std::uint8_t {
  // Bold, italic, underline and strikeout are separate entries although they share the Style
  // field, so a caller can ignore one and still compare the others.
  dvfiFontName, dvfiSize, dvfiCharset, dvfiUnicode, dvfiBold, dvfiItalic, dvfiUnderline,
  dvfiStrikeout, dvfiOverline, dvfiAllCaps, dvfiSubSuperScriptType, dvfiVShift, dvfiColor,
  dvfiBackColor, dvfiJump, dvfiHoverBackColor, dvfiHoverColor, dvfiHoverUnderline,
  dvfiJumpCursor, dvfiNextStyleNo, dvfiProtection, dvfiCharScale, dvfiBaseStyleNo, dvfiBiDiMode,
  dvfiCharSpacing, dvfiHTMLCode, dvfiRTFCode, dvfiUnderlineType, dvfiUnderlineColor,
  dvfiHoverUnderlineColor, dvfiCustom
};
using TDVFontInfoProperties = EnumSet<TDVFontInfoProperty>;
// Relies on dvfiCustom being the last enumerator: a property added after it would fall outside
// this set.
inline constexpr TDVFontInfoProperties kAllFontInfoProperties =
    TDVFontInfoProperties::AllUpTo(TDVFontInfoProperty::dvfiCustom);

class TCustomDVFontInfo : public TCustomDVInfo {
 public:
  std::uint8_t BiDiMode = 0;
  bool Jump = false;
  std::uint16_t JumpCursor = crJump;
  std::string FontName = "Arial";
  int Size = 10;
  TColor Color = clWindowText;
  TColor BackColor = clNone;
  TColor HoverColor = clNone;
  TColor HoverBackColor = clNone;
  TColor UnderlineColor = clNone;
  TColor HoverUnderlineColor = clNone;
  TDVUnderlineType UnderlineType = TDVUnderlineType::dvutNormal;
  // IsEqual looks in this set only for dvheUnderline, under dvfiHoverUnderline; another effect
  // would need a property and a test of its own.
  TDVHoverEffects HoverEffects;
  TFontStyles Style;
  TDVFontStylesEx StyleEx;
  int VShift = 0;
  std::uint8_t Charset = DEFAULT_CHARSET;
  // Compared as a whole under dvfiProtection, so one differing option makes two styles unequal;
  // there is no way to ignore a single option.
  TDVProtectOptions Protection;
  TDVTextOptions Options;
  int CharScale = 100;
  int CharSpacing = 0;
  TDVSubSuperScriptType SubSuperScriptType = TDVSubSuperScriptType::dvsssNormal;

 protected:
  // Protected, so a style object is created through a derived class such as TFontInfo.
  TCustomDVFontInfo() : TCustomDVInfo("Font Style") {}
};

class TFontInfo : public TCustomDVFontInfo {
 public:
  TFontInfo() = default;

  bool Unicode = false;
  // Text styles are numbered from 0, so -1 refers to none.
  int NextStyleNo = -1;
  std::uint32_t ModifiedProperties = 0;

  // Equal on every property except those in ignored. Font names compare without regard to
  // letter case; hover properties and JumpCursor count only when this style is a link.
  bool IsEqual(const TFontInfo& other, TDVFontInfoProperties ignored = {}) const;
};

// ASCII case-insensitive comparison of 8-bit names (font face names, keywords).
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

}  // namespace pennaro
