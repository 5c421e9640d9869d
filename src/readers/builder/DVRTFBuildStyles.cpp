// Text and paragraph styles for what the reader delivers: the run's and the paragraph's values,
// the border conversion, the match through the style index and the styles added when none
// matches.
#include "readers/builder/DVRTFBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace pennaro {

namespace {

// Turns the reader's current character and paragraph properties into style numbers of the
// document. A run is looked up in two caches, then in the style index, and a style is added if
// nothing matches; a paragraph goes through ParagraphValues and the index in the same way. Twips
// become pixels through Scaled before any comparison, so matching works on final values. In
// dvrsUseSpecified mode the configured style numbers are returned without looking at the
// formatting.
TDVTabAlign TabAlign(std::uint8_t rtfAlign) {
  switch (rtfAlign) {
    case 1:
    case 3: return TDVTabAlign::dvtaRight;
    case 2: return TDVTabAlign::dvtaCenter;
    default: return TDVTabAlign::dvtaLeft;
  }
}

std::string TabLeader(std::uint8_t rtfLeader) {
  switch (rtfLeader) {
    case 1: return ".";
    // One ANSI byte, the middle dot in Windows-1252, and not UTF-8.
    case 2: return "\xB7";
    case 3: return "-";
    case 4: return "_";
    case 5: return "=";
    default: return {};
  }
}

// Style, width and internal width of the main border side; w is Width x ppi / 1440.
struct ConvertedBorder {
  TDVBorderStyle Style = TDVBorderStyle::dvbNone;
  int Width = 0;
  int InternalWidth = 0;
};

// Reduces an RTF border kind to a document style, a line width and a gap. Kind 0 gives no border,
// and a kind without a case of its own becomes a single line.
ConvertedBorder ConvertBorder(const TDVRTFBorderSide& side, bool rightOrBottom, int ppi) {
  // The division by 1440 is left to round, so a width is rounded once and not twice. At 96 pixels
  // per inch a Width of 15 gives w = 1440, which is 1 pixel.
  const std::int64_t w = std::int64_t(side.Width) * ppi;  // w x 1440
  auto round = [&](std::int64_t num, std::int64_t den) { return RTFRoundDiv(num, den * 1440); };
  // The same kind has its thick line on opposite faces for left or top and for right or bottom, so
  // t1 and t2 change places.
  const TDVBorderStyle t1 = rightOrBottom ? TDVBorderStyle::dvbThickInside : TDVBorderStyle::dvbThickOutside;
  const TDVBorderStyle t2 = rightOrBottom ? TDVBorderStyle::dvbThickOutside : TDVBorderStyle::dvbThickInside;
  ConvertedBorder b;
  int W = 0;
  switch (side.Kind) {
    case 0: return b;
    case 2: b = {TDVBorderStyle::dvbSingle, round(2 * w, 1), 0}; break;
    case 7: b = {TDVBorderStyle::dvbSingle, 1, 0}; break;
    case 4:
    case 22: W = round(w, 1); b = {TDVBorderStyle::dvbDouble, W, 2 * W - 1}; break;
    case 11: W = round(w, 1); b = {TDVBorderStyle::dvbTriple, W, 2 * W - 1}; break;
    // A Width of 90 at 96 pixels per inch gives W = 8640 / 4320 = 2 and a gap of 3.
    case 14: W = round(w, 3); b = {TDVBorderStyle::dvbTriple, W, 2 * W - 1}; break;
    case 17: W = round(w, 2); b = {TDVBorderStyle::dvbTriple, W, 3 * W - 1}; break;
    case 20: b = {TDVBorderStyle::dvbTriple, 1, round(w, 1)}; break;
    case 12: W = round(w, 2); b = {t1, W, W + (W + 1) / 2}; break;
    // A Width of 40 at 96 pixels per inch gives W = 1 + 1 = 2 and a gap of 2 + 3 / 2 = 3, the
    // inner division dropping its fraction.
    case 13: W = round(3 * w, 8) + 1; b = {t2, W, W + (W + 1) / 2}; break;
    case 15: W = round(w, 2); b = {t1, W, 2 * W + (W + 1) / 2}; break;
    case 16: W = round(w, 2); b = {t2, W, 2 * W + (W + 1) / 2}; break;
    case 18: b = {t1, 1, round(w, 1) + 1}; break;
    case 19: b = {t2, 1, round(w, 1) + 1}; break;
    default: b = {TDVBorderStyle::dvbSingle, round(w, 1), 0}; break;  // 1, 3, 5, 6, 8-10, 21, 23-27
  }
  return b;
}

// Room the border takes beside the text: the line widths and gaps, minus 1.
int BorderRoom(const ConvertedBorder& b) {
  // A double border of width 2 and gap 3 takes 2 * 2 + 3 - 1 = 6. A single line of width 1 takes
  // 0, and no border gives -1.
  const int W = b.Width, I = b.InternalWidth;
  switch (b.Style) {
    case TDVBorderStyle::dvbSingle: return W - 1;
    case TDVBorderStyle::dvbDouble: return 2 * W + I - 1;
    case TDVBorderStyle::dvbTriple: return 3 * W + 2 * I - 1;
    case TDVBorderStyle::dvbThickInside:
    case TDVBorderStyle::dvbThickOutside: return 3 * W + I - 1;
    case TDVBorderStyle::dvbNone: break;
  }
  return -1;
}

// A missing border, a missing side and a side of kind 0 all count as absent.
bool SidePresent(const TDVRTFParaBorder* border, int index) {
  return border && border->Side[static_cast<std::size_t>(index)] &&
         border->Side[static_cast<std::size_t>(index)]->Kind != 0;
}

}  // namespace

// Converts twips to pixels: 720 twips at 96 pixels per inch give 48. The 64-bit parameter keeps
// the product from overflowing for 32-bit input.
int TDVRTFBuilder::Scaled(std::int64_t twips) const { return RTFRoundDiv(twips * pixelsPerInch_, 1440); }

// Returns the style number for the current run. The lookup by generation comes first, as it needs
// no key; the lookup by key can still find equal formatting reached under another generation.
int TDVRTFBuilder::TextStyleForRun(bool unicode, bool isProtected) {
  switch (settings_.TextStyleMode) {
    case TDVReaderStyleMode::dvrsUseSpecified: return settings_.TextStyleNo();
    case TDVReaderStyleMode::dvrsUseClosest:
    case TDVReaderStyleMode::dvrsAddIfNeeded: break;
  }
  const TDVRTFFontList& fonts = reader_->FontTable();
  const TDVRTFCharProperties& cp = reader_->RTFState().CharProps;
  const bool jump = InHyperlink();
  // A font name override goes past both caches, so neither may be relied on to tell such runs
  // apart.
  if (!cp.FontNameOverride.empty()) return MatchTextStyle(unicode, isProtected, jump);
  const int flags = (unicode ? 1 : 0) | (isProtected ? 2 : 0) | (jump ? 4 : 0);
  // The font count is part of the lookup because a font number beyond the table stands for font 0,
  // and would name another font once the table has grown.
  int styleNo = runStyles_.FindByGeneration(cp.Generation, fonts.Count(), flags);
  if (styleNo >= 0) return styleNo;
  const TDVRTFRunKey key = TDVRTFRunStyleCache::KeyOf(cp, fonts.Count(), unicode, isProtected, jump);
  styleNo = runStyles_.Find(key);
  if (styleNo < 0) {
    styleNo = MatchTextStyle(unicode, isProtected, jump);
    runStyles_.Add(key, styleNo);
  }
  // Also reached after a hit by key, so the next run of this generation is found at the first
  // step.
  runStyles_.AddByGeneration(cp.Generation, fonts.Count(), flags, styleNo);
  return styleNo;
}

// Builds the wanted style from the reader's state, searches for it and adds it if the index has
// none. Styles may be added, so references into TextStyles should not be held across a call.
int TDVRTFBuilder::MatchTextStyle(bool unicode, bool isProtected, bool jump) {
  const TDVRTFFontList& fonts = reader_->FontTable();
  const TDVRTFCharProperties& cp = reader_->RTFState().CharProps;

  TFontInfo run;
  // Without a font table only the font is unknown: the document's default (style 0's) stands in.
  if (!cp.FontNameOverride.empty()) {
    run.FontName = cp.FontNameOverride;
  } else if (fonts.Empty()) {
    run.FontName = style_.TextStyles[0].FontName;
  } else {
    // A font number outside the table falls back to font 0; RunCharset does the same, so name and
    // charset come from one entry.
    const std::size_t fontNo =
        cp.FontNo >= 0 && static_cast<std::size_t>(cp.FontNo) < fonts.Count() ? static_cast<std::size_t>(cp.FontNo) : 0;
    run.FontName = fonts[fontNo].FaceName;
  }
  // Cut before the search, so the name looked for is the same as the name stored in an added
  // style.
  if (run.FontName.size() > kMaxFontNameLength) run.FontName.resize(kMaxFontNameLength);
  run.Charset = RunCharset();
  // Size must not be 0, as VShift is divided by it below.
  run.Size = cp.Size == 0 ? 1 : cp.Size;
  run.Color = cp.Color;
  run.BackColor = cp.BackColor;
  run.Style = TFontStyles::FromBits(cp.StyleFlags & 0x0F);
  run.CharScale = cp.CharScale;
  run.CharSpacing = Scaled(cp.Spacing);
  run.StyleEx.Set(TDVFontStyleEx::dvfsAllCaps, (cp.CapsFlags & rtf_caps_AllCaps) != 0);
  // Values outside the known range become 0 before the cast, here and for the underline kind.
  run.SubSuperScriptType = static_cast<TDVSubSuperScriptType>(cp.SubSuper <= 2 ? cp.SubSuper : 0);
  // The shift becomes relative to the font size: VShift 12 at Size 24 gives 600 / 24 = 25.
  run.VShift = RTFRoundDiv(std::int64_t(cp.VShift) * 50, run.Size);
  if (isProtected) run.Protection.Include(TDVProtectOption::dvprDoNotAutoSwitch);
  run.UnderlineType = static_cast<TDVUnderlineType>(cp.UnderlineKind <= 12 ? cp.UnderlineKind : 0);
  run.UnderlineColor = cp.UnderlineColor;
  run.Unicode = unicode;
  run.Jump = jump;

  // A run inside a hyperlink passes false whatever the setting is.
  const bool jumpEither = !run.Jump && settings_.UseHypertextStyles;
  const int found = styleIndex_.FindTextStyle(style_, run, jumpEither);
  if (found >= 0) return found;

  // Each value set in run above is copied here one by one. A new property needs a line in both
  // places, or the added style would differ from the one searched for.
  TFontInfo& added = style_.TextStyles.Add();
  added.Standard = false;
  added.Jump = run.Jump;
  added.Unicode = unicode;
  added.Style = run.Style;
  added.Size = run.Size;
  added.Color = run.Color;
  added.BackColor = run.BackColor;
  added.FontName = run.FontName;
  added.Charset = run.Charset;
  added.CharScale = run.CharScale;
  added.CharSpacing = run.CharSpacing;
  added.SubSuperScriptType = run.SubSuperScriptType;
  added.VShift = run.VShift;
  added.StyleEx = run.StyleEx;
  added.UnderlineType = run.UnderlineType;
  added.UnderlineColor = run.UnderlineColor;
  added.Protection = run.Protection;
  return style_.TextStyles.Count() - 1;
}

std::uint8_t TDVRTFBuilder::RunCharset() const {
  const TDVRTFFontList& fonts = reader_->FontTable();
  const TDVRTFCharProperties& cp = reader_->RTFState().CharProps;
  // These two override names force the symbol charset; with another override the charset still
  // comes from the font table.
  if (cp.FontNameOverride == "Symbol" || cp.FontNameOverride == "Wingdings") return SYMBOL_CHARSET;
  if (fonts.Empty()) return style_.TextStyles[0].Charset;
  const std::size_t fontNo =
      cp.FontNo >= 0 && static_cast<std::size_t>(cp.FontNo) < fonts.Count() ? static_cast<std::size_t>(cp.FontNo) : 0;
  const std::uint8_t charset = fonts[fontNo].CharsetCode;
  return charset == 254 ? 0 : charset;  // OEM text arrives converted to the ANSI code page
}

// Gives the code page for the run's ANSI text, choosing between the specified style, style 0 and
// the run's charset as the style choice does.
CodePage TDVRTFBuilder::AnsiStyleCodePage() const {
  if (settings_.TextStyleMode == TDVReaderStyleMode::dvrsUseSpecified)
    return style_.GetStyleCodePage(settings_.TextStyleNo());
  if (reader_->FontTable().Empty()) return style_.GetStyleCodePage(0);
  return CodePageOfCharset(RunCharset(), style_.DefCodePage);
}

namespace {

// 1-9 for "heading 1" ... "heading 9" in any case, 1 for "Title", 0 for any other name.
std::uint8_t HeadingLevelOfName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Folds ASCII letters only, so the result does not depend on the locale. The word compared with
  // must already be in lower case.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  auto is = [&](std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (lower(text[i]) != word[i]) return false;
    return true;
  };
  if (is(name, "title")) return 1;
  // The exact length keeps name[8] in range and rejects longer numbers: "Heading 3" gives 3,
  // "heading 10" gives 0.
  if (name.size() == 9 && is(name.substr(0, 8), "heading ") && name[8] >= '1' && name[8] <= '9')
    return static_cast<std::uint8_t>(name[8] - '0');
  return 0;
}

// An outline level 0-8 is a heading of level 1-9; 9 and above is body text.
std::uint8_t HeadingLevelOfOutline(std::int32_t outlineLevel) {
  return outlineLevel >= 0 && outlineLevel <= 8 ? static_cast<std::uint8_t>(outlineLevel + 1) : 0;
}

}  // namespace

// The paragraph's own outline level decides first, then that of its style, and the style's name
// last. A given level of 9 or above ends the search with 0, so a body text level is not overruled
// by a name such as "Heading 2".
std::uint8_t TDVRTFBuilder::ParagraphHeadingLevel() const {
  const TDVRTFParaProperties& pp = reader_->RTFState().ParaProps;
  if (pp.OutlineLevel >= 0) return HeadingLevelOfOutline(pp.OutlineLevel);
  const TDVRTFStyleSheetEntry* entry = reader_->StyleSheet().FindByNum(pp.StyleNum);
  // An unknown style number, or an entry of another kind, gives no heading.
  if (!entry || entry->StyleKind != 1) return 0;
  if (entry->OutlineLevel >= 0) return HeadingLevelOfOutline(entry->OutlineLevel);
  return HeadingLevelOfName(entry->StyleName);
}

// Converts the paragraph's properties to pixels and document types without changing any style.
// hasBorder is set on every path and tells the caller whether the border values mean anything.
TParaInfo TDVRTFBuilder::ParagraphValues(bool& hasBorder) const {
  const TDVRTFParaProperties& pp = reader_->RTFState().ParaProps;
  TParaInfo p;
  p.HeadingLevel = ParagraphHeadingLevel();
  p.Alignment = static_cast<TDVAlignment>(pp.Alignment <= 3 ? pp.Alignment : 0);
  p.LeftIndent = Scaled(pp.LeftIndent);
  p.RightIndent = Scaled(pp.RightIndent);
  p.SpaceBefore = Scaled(pp.SpaceBefore);
  p.SpaceAfter = Scaled(pp.SpaceAfter);
  p.FirstIndent = Scaled(pp.FirstIndent);
  p.Background.Color = pp.ShadeColor;
  p.Options.Set(TDVParaOption::dvpaoKeepLinesTogether, pp.KeepTogether);
  p.Options.Set(TDVParaOption::dvpaoKeepWithNext, pp.KeepWithNext);
  p.Options.Set(TDVParaOption::dvpaoTextBox, textBoxDepth_ > 0);
  // In 64 bits: \slN takes any 32-bit N, and N x 100 would overflow (the quotient fits).
  if (pp.LineSpacingMult != 0) p.LineSpacing = static_cast<int>(std::int64_t{pp.LineSpacing} * 100 / 240);
  if (pp.Tabs) {
    for (const TDVRTFTab& tab : *pp.Tabs)
      p.Tabs.push_back({Scaled(tab.Position), TabAlign(tab.Align), TabLeader(tab.Leader)});
  }

  const TDVRTFParaBorder* border = pp.Border.get();
  hasBorder = false;
  for (int i = 0; i < 4; ++i) hasBorder = hasBorder || SidePresent(border, i);
  if (!hasBorder) return p;

  // The space of a side counts even if its kind is 0; only a missing side gives 0.
  auto anySpace = [&](int i) {
    const auto& side = border->Side[static_cast<std::size_t>(i)];
    return side ? Scaled(side->Space) : 0;
  };
  const TDVRect offsets{anySpace(0), anySpace(1), anySpace(2), anySpace(3)};
  // The document style has one border look for all sides, so one side must stand for them: top,
  // then left, bottom and right. As some side is present here, falling through to right means that
  // it exists, and the dereference below relies on this.
  const int main = SidePresent(border, 1) ? 1 : SidePresent(border, 0) ? 0 : SidePresent(border, 3) ? 3 : 2;
  const TDVRTFBorderSide& side = *border->Side[static_cast<std::size_t>(main)];
  const ConvertedBorder converted = ConvertBorder(side, main == 2 || main == 3, pixelsPerInch_);
  p.Border.Style = converted.Style;
  p.Border.Width = converted.Width;
  p.Border.InternalWidth = converted.InternalWidth;
  p.Border.Color = side.Color;
  // Sides are numbered left, top, right, bottom, as in the offsets.
  p.Border.VisibleBorders = {SidePresent(border, 0), SidePresent(border, 1), SidePresent(border, 2),
                             SidePresent(border, 3)};
  p.Border.BorderOffsets = offsets;
  p.Background.BorderOffsets = offsets;

  const int room = BorderRoom(converted);
  // Indents and spacing grow where needed so that the border fits between them and the text. A
  // single line of width 2 with an offset of 4 needs 4 + 1 = 5 pixels. This holds for sides
  // without a visible line too.
  p.LeftIndent = std::max(p.LeftIndent, offsets.Left + room);
  p.RightIndent = std::max(p.RightIndent, offsets.Right + room);
  p.SpaceBefore = std::max(p.SpaceBefore, offsets.Top + room);
  p.SpaceAfter = std::max(p.SpaceAfter, offsets.Bottom + room);
  return p;
}

// Returns the paragraph style for the current paragraph, adding one when the index finds none. The
// index also gets values that TParaInfo alone does not carry, such as whether there is a border.
int TDVRTFBuilder::ParaStyleForParagraph() {
  switch (settings_.ParaStyleMode) {
    case TDVReaderStyleMode::dvrsUseSpecified: return settings_.ParaStyleNo();
    case TDVReaderStyleMode::dvrsUseClosest:
    case TDVReaderStyleMode::dvrsAddIfNeeded: break;
  }
  const TDVRTFParaProperties& pp = reader_->RTFState().ParaProps;
  TDVRTFParaQuery query;
  query.Values = ParagraphValues(query.HasBorder);
  query.LineSpacingMult = pp.LineSpacingMult != 0;
  // The absolute value is taken in 64 bits, as the smallest 32-bit number has no positive
  // counterpart. A spacing of -360 gives 150.
  query.LineSpacingPercent = static_cast<int>(std::abs(std::int64_t{pp.LineSpacing}) * 100 / 240);
  const int found = styleIndex_.FindParaStyle(style_, query);
  if (found >= 0) return found;

  TParaInfo& added = style_.ParaStyles.Add();
  const TParaInfo& v = query.Values;
  added.Standard = false;
  added.Alignment = v.Alignment;
  added.HeadingLevel = v.HeadingLevel;
  added.FirstIndent = v.FirstIndent;
  added.LeftIndent = v.LeftIndent;
  added.RightIndent = v.RightIndent;
  added.SpaceBefore = v.SpaceBefore;
  added.SpaceAfter = v.SpaceAfter;
  added.LineSpacing = v.LineSpacing;
  added.Background.Color = v.Background.Color;
  added.Options = v.Options;
  added.Tabs = v.Tabs;
  // Without a border the new style keeps its default border and background offsets.
  if (query.HasBorder) {
    added.Border = v.Border;
    added.Background.BorderOffsets = v.Background.BorderOffsets;
  }
  return style_.ParaStyles.Count() - 1;
}

// Returns a style like style 0 but with zero indents and the given alignment. Style 0 itself
// serves if it already fits; otherwise an equal style is searched for before one is added.
int TDVRTFBuilder::PlainParaStyle(TDVAlignment alignment) {
  switch (settings_.ParaStyleMode) {
    case TDVReaderStyleMode::dvrsUseSpecified: return settings_.ParaStyleNo();
    case TDVReaderStyleMode::dvrsUseClosest: return 0;
    case TDVReaderStyleMode::dvrsAddIfNeeded: break;
  }
  // Only the left-aligned result is cached; other alignments are searched for on each call.
  if (alignment == TDVAlignment::dvaLeft && cachedPlainParaStyle_ >= 0) return cachedPlainParaStyle_;
  const TParaInfo& first = style_.ParaStyles[0];
  int result = 0;
  if (!(first.LeftIndent == 0 && first.RightIndent == 0 && first.FirstIndent == 0 && first.Alignment == alignment)) {
    // A copy, so that clearing the indents does not change style 0.
    TParaInfo plain = first;
    plain.LeftIndent = plain.RightIndent = plain.FirstIndent = 0;
    plain.Alignment = alignment;
    result = style_.FindMatchingStyle(0, plain, kAllParaInfoProperties);
    if (result < 0) {
      TParaInfo& added = style_.ParaStyles.Add(plain);
      added.Standard = false;
      result = style_.ParaStyles.Count() - 1;
    }
  }
  if (alignment == TDVAlignment::dvaLeft) cachedPlainParaStyle_ = result;
  return result;
}

int TDVRTFBuilder::PlainTextStyle() const {
  return settings_.TextStyleMode == TDVReaderStyleMode::dvrsUseSpecified ? settings_.TextStyleNo() : 0;
}

}  // namespace pennaro
