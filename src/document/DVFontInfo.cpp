/*
 * Decides whether two text styles count as the same, with a caller-supplied set of properties left
 * out of the comparison. The general properties are tested first, then the link-only ones, then
 * the template fields and the style name, and the first group with a difference that counts ends
 * the test. Font names go through the case-insensitive helper defined here.
 */
#include "document/DVFontInfo.h"

#include <algorithm>

namespace pennaro {

// The four-iterator std::equal returns false when the lengths differ, so neither string is read
// past its end; two empty strings are equal.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  // Folds only A to Z, adding 32: 'A' (65) becomes 'a' (97). Other bytes pass unchanged whatever
  // the locale, so an accented letter in a name must match byte for byte.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

bool TFontInfo::IsEqual(const TFontInfo& o, TDVFontInfoProperties ignored) const {
  using P = TDVFontInfoProperty;
  // The second argument is worked out before the call, so an ignored property is still compared
  // and its result then dropped.
  auto differs = [&](P p, bool different) { return !ignored.Contains(p) && different; };
  auto styleBit = [](const TFontInfo& f, TFontStyle s) { return f.Style.Contains(s); };
  auto styleExBit = [](const TFontInfo& f, TDVFontStyleEx s) { return f.StyleEx.Contains(s); };
  auto option = [](const TFontInfo& f, TDVTextOption s) { return f.Options.Contains(s); };

  // Style, StyleEx and Options are tested flag by flag because each flag has its own property.
  // With dvfiBold ignored, bold italic equals italic but still differs from plain, through
  // dvfiItalic. A flag added to one of these sets goes unnoticed until it gets a test here.
  if (differs(P::dvfiFontName, !SameTextIgnoringCase(FontName, o.FontName)) ||
      differs(P::dvfiSize, Size != o.Size) || differs(P::dvfiCharset, Charset != o.Charset) ||
      differs(P::dvfiUnicode, Unicode != o.Unicode) ||
      differs(P::dvfiBold, styleBit(*this, TFontStyle::fsBold) != styleBit(o, TFontStyle::fsBold)) ||
      differs(P::dvfiItalic,
              styleBit(*this, TFontStyle::fsItalic) != styleBit(o, TFontStyle::fsItalic)) ||
      differs(P::dvfiUnderline,
              styleBit(*this, TFontStyle::fsUnderline) != styleBit(o, TFontStyle::fsUnderline)) ||
      differs(P::dvfiStrikeout,
              styleBit(*this, TFontStyle::fsStrikeOut) != styleBit(o, TFontStyle::fsStrikeOut)) ||
      differs(P::dvfiOverline, styleExBit(*this, TDVFontStyleEx::dvfsOverline) !=
                                   styleExBit(o, TDVFontStyleEx::dvfsOverline)) ||
      differs(P::dvfiAllCaps, styleExBit(*this, TDVFontStyleEx::dvfsAllCaps) !=
                                  styleExBit(o, TDVFontStyleEx::dvfsAllCaps)) ||
      differs(P::dvfiSubSuperScriptType, SubSuperScriptType != o.SubSuperScriptType) ||
      differs(P::dvfiVShift, VShift != o.VShift) || differs(P::dvfiColor, Color != o.Color) ||
      differs(P::dvfiBackColor, BackColor != o.BackColor) || differs(P::dvfiJump, Jump != o.Jump) ||
      differs(P::dvfiNextStyleNo, NextStyleNo != o.NextStyleNo) ||
      differs(P::dvfiProtection, Protection != o.Protection) ||
      differs(P::dvfiCharScale, CharScale != o.CharScale) ||
      differs(P::dvfiBaseStyleNo, BaseStyleNo != o.BaseStyleNo) ||
      differs(P::dvfiBiDiMode, BiDiMode != o.BiDiMode) ||
      differs(P::dvfiCharSpacing, CharSpacing != o.CharSpacing) ||
      differs(P::dvfiHTMLCode, option(*this, TDVTextOption::dvteoHTMLCode) !=
                                   option(o, TDVTextOption::dvteoHTMLCode)) ||
      differs(P::dvfiRTFCode, option(*this, TDVTextOption::dvteoRTFCode) !=
                                  option(o, TDVTextOption::dvteoRTFCode)) ||
      differs(P::dvfiUnderlineType, UnderlineType != o.UnderlineType) ||
      differs(P::dvfiUnderlineColor, UnderlineColor != o.UnderlineColor)) {
    return false;
  }
  // Hover colours and the link cursor only mean something on a link.
  if (Jump &&
      (differs(P::dvfiHoverBackColor, HoverBackColor != o.HoverBackColor) ||
       differs(P::dvfiHoverColor, HoverColor != o.HoverColor) ||
       differs(P::dvfiHoverUnderline, HoverEffects.Contains(TDVHoverEffect::dvheUnderline) !=
                                          o.HoverEffects.Contains(TDVHoverEffect::dvheUnderline)) ||
       differs(P::dvfiHoverUnderlineColor, HoverUnderlineColor != o.HoverUnderlineColor) ||
       differs(P::dvfiJumpCursor, JumpCursor != o.JumpCursor))) {
    return false;
  }
  // Neither field has a TDVFontInfoProperty, so ignored cannot switch them off: a difference here
  // makes the styles unequal even when kAllFontInfoProperties is passed.
  if (StyleTemplateId != o.StyleTemplateId || ModifiedProperties != o.ModifiedProperties) return false;
  // Style names use plain ==, without the case folding of font names, and count only when
  // kCompareStyleNames is set.
  return !kCompareStyleNames || StyleName == o.StyleName;
}

}  // namespace pennaro
