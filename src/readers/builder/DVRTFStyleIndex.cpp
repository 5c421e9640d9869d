/*
 * Turns the compared properties of a style into a byte string and finds styles by that string in
 * two hash maps. Each keyed search first syncs the maps with the sheet, then checks the hit
 * against the live style with the full match rules. A hit that fails the check is reported inside
 * the class as -2, which leads to one rebuild and a second try. Keys and match rules must
 * therefore cover the same properties. The searches share one scratch string, so an index object
 * cannot serve two threads at once.
 */
#include "readers/builder/DVRTFStyleIndex.h"

#include "readers/builder/DVRTFMatchKey.h"

#include <cstring>

namespace pennaro {

namespace {

// Options a matching paragraph style must not have: every flag the match does not compare.
constexpr TDVParaOptions kComparedParaOptions{TDVParaOption::dvpaoKeepLinesTogether,
                                              TDVParaOption::dvpaoKeepWithNext, TDVParaOption::dvpaoTextBox};

// Every property the text match compares, and the overline flag, which a match must not have.
void TextKey(const TFontInfo& f, std::string& key) {
  key.clear();
  AppendLowerName(key, f.FontName);
  // The zero byte ends the variable-length name, so its last letters cannot run into the bytes of
  // the size.
  key.push_back('\0');
  Put(key, f.Size);
  Put(key, f.Color);
  Put(key, f.BackColor);
  Put(key, static_cast<std::uint8_t>(f.Style.Bits()));
  Put(key, f.Charset);
  Put(key, f.CharScale);
  Put(key, f.CharSpacing);
  Put(key, static_cast<std::uint8_t>(f.StyleEx.Bits()));
  Put(key, f.SubSuperScriptType);
  Put(key, f.VShift);
  Put(key, static_cast<std::uint16_t>(f.Protection.Bits()));
  Put(key, f.UnderlineType);
  Put(key, f.UnderlineColor);
  Put(key, f.Unicode);
  // Jump is part of the key, which is why a search that accepts either value has to look up twice.
  Put(key, f.Jump);
}

// The properties the paragraph match compares for equality (line spacing is checked per
// candidate); the border part is empty for a style without a border.
void ParaKey(const TParaInfo& p, std::string& key) {
  key.clear();
  Put(key, p.Alignment);
  Put(key, p.HeadingLevel);
  Put(key, p.LeftIndent);
  Put(key, p.RightIndent);
  Put(key, p.FirstIndent);
  Put(key, p.SpaceBefore);
  Put(key, p.SpaceAfter);
  Put(key, p.Background.Color);
  Put(key, static_cast<std::uint8_t>(p.Options.Bits()));
  const TDVBorder& b = p.Border;
  Put(key, b.Style);
  // A borderless style may still hold a width or colour; leaving them out keeps such leftovers
  // from separating styles that match alike.
  if (b.Style != TDVBorderStyle::dvbNone) {
    Put(key, b.Width);
    Put(key, b.Color);
    // The match ignores the inner width of a single border, so the key holds 0 for it: single
    // borders with inner widths 1 and 3 share a key.
    Put(key, b.Style == TDVBorderStyle::dvbSingle ? 0 : b.InternalWidth);
    Put(key, b.VisibleBorders);
    Put(key, b.BorderOffsets);
    Put(key, p.Background.BorderOffsets);
  }
  // The count goes first and each leader ends with a zero byte, so tab lists of different shape
  // cannot produce the same bytes.
  Put(key, p.Tabs.size());
  for (const TDVTabInfo& tab : p.Tabs) {
    Put(key, tab.Position);
    Put(key, tab.Align);
    key.append(tab.Leader);
    key.push_back('\0');
  }
}

// A paragraph that sets no line spacing accepts any style. Otherwise the percents must be equal or
// both at most 99: 80 matches 95, but 99 does not match 100. Such a range test cannot be expressed
// as key equality.
bool LineSpacingMatches(const TParaInfo& style, const TDVRTFParaQuery& q) {
  if (!q.LineSpacingMult) return true;
  if (style.LineSpacingType == TDVLineSpacingType::dvlsSpaceBetween)
    return style.LineSpacing < 2 && q.LineSpacingPercent <= 100;
  return q.LineSpacingPercent == style.LineSpacing || (q.LineSpacingPercent <= 99 && style.LineSpacing <= 99);
}

}  // namespace

// A property added here must also go into TextKey and into the probe of LookUpText, or hits will
// fail this check and cause a rebuild at each search.
bool TextStyleMatches(const TFontInfo& s, const TFontInfo& run, bool jumpEither) {
  return SameTextIgnoringCase(s.FontName, run.FontName) && s.Size == run.Size && s.Color == run.Color &&
         s.BackColor == run.BackColor && s.Style == run.Style && s.Charset == run.Charset &&
         s.CharScale == run.CharScale && s.CharSpacing == run.CharSpacing && s.StyleEx == run.StyleEx &&
         s.SubSuperScriptType == run.SubSuperScriptType && s.VShift == run.VShift &&
         s.Protection == run.Protection && s.UnderlineType == run.UnderlineType &&
         s.UnderlineColor == run.UnderlineColor && s.Unicode == run.Unicode && (jumpEither || s.Jump == run.Jump);
}

bool ParaStyleMatches(const TParaInfo& s, const TDVRTFParaQuery& q, bool tabsCompared) {
  const TParaInfo& p = q.Values;
  if (s.Alignment != p.Alignment || s.HeadingLevel != p.HeadingLevel || s.LeftIndent != p.LeftIndent || s.RightIndent != p.RightIndent ||
      s.FirstIndent != p.FirstIndent || s.SpaceBefore != p.SpaceBefore || s.SpaceAfter != p.SpaceAfter ||
      s.Background.Color != p.Background.Color)
    return false;
  // The style may carry no flag outside the three compared ones, and must agree with the paragraph
  // on those three.
  if ((s.Options - kComparedParaOptions) != TDVParaOptions{} ||
      (s.Options & kComparedParaOptions) != (p.Options & kComparedParaOptions))
    return false;
  if (!LineSpacingMatches(s, q)) return false;
  if (tabsCompared && s.Tabs != p.Tabs) return false;
  if (!q.HasBorder) return s.Border.Style == TDVBorderStyle::dvbNone;
  const TDVBorder& a = s.Border;
  const TDVBorder& b = p.Border;
  return a.Style == b.Style && a.Width == b.Width && a.Color == b.Color &&
         (a.Style == TDVBorderStyle::dvbSingle || a.InternalWidth == b.InternalWidth) &&
         a.VisibleBorders == b.VisibleBorders && a.BorderOffsets == b.BorderOffsets &&
         s.Background.BorderOffsets == b.BorderOffsets;
}

// Zeroing the counts before the call matters: with the sheet set and both counts 0, the test in
// Sync cannot ask for another rebuild, so the two functions do not call each other endlessly.
void TDVRTFStyleIndex::Rebuild(const TDVStyle& sheet) {
  sheet_ = &sheet;
  textCount_ = paraCount_ = 0;
  text_.clear();
  para_.clear();
  Sync(sheet);
}

// Only styles past the counts are indexed. Another sheet or a smaller count forces a rebuild; an
// edit in place goes unnoticed here and shows up when a hit is checked.
void TDVRTFStyleIndex::Sync(const TDVStyle& sheet) {
  if (sheet_ != &sheet || sheet.TextStyles.Count() < textCount_ || sheet.ParaStyles.Count() < paraCount_) {
    Rebuild(sheet);
    return;
  }
  for (; textCount_ < sheet.TextStyles.Count(); ++textCount_) {
    TextKey(sheet.TextStyles[textCount_], key_);
    // try_emplace keeps the first entry: if styles 2 and 7 have the same key, 2 stays.
    text_.try_emplace(key_, textCount_);
  }
  for (; paraCount_ < sheet.ParaStyles.Count(); ++paraCount_) {
    ParaKey(sheet.ParaStyles[paraCount_], key_);
    // All indexes are kept, as styles under one key can still differ in line spacing.
    para_[key_].push_back(paraCount_);
  }
}

// Returns the style's index, -1 when the key is unknown, or -2 when the indexed style no longer
// matches its key.
int TDVRTFStyleIndex::LookUpText(const TDVStyle& sheet, const TFontInfo& run, bool jump) {
  TFontInfo probe;
  probe.FontName = run.FontName;
  probe.Size = run.Size;
  probe.Color = run.Color;
  probe.BackColor = run.BackColor;
  probe.Style = run.Style;
  probe.Charset = run.Charset;
  probe.CharScale = run.CharScale;
  probe.CharSpacing = run.CharSpacing;
  probe.StyleEx = run.StyleEx;
  probe.SubSuperScriptType = run.SubSuperScriptType;
  probe.VShift = run.VShift;
  probe.Protection = run.Protection;
  probe.UnderlineType = run.UnderlineType;
  probe.UnderlineColor = run.UnderlineColor;
  probe.Unicode = run.Unicode;
  probe.Jump = jump;
  TextKey(probe, key_);
  const auto found = text_.find(key_);
  if (found == text_.end()) return -1;
  return TextStyleMatches(sheet.TextStyles[found->second], probe, false) ? found->second : -2;
}

int TDVRTFStyleIndex::FindTextStyle(const TDVStyle& sheet, const TFontInfo& run, bool jumpEither) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    Sync(sheet);
    int result = LookUpText(sheet, run, run.Jump);
    if (jumpEither && result != -2) {
      // The lower of the two hits wins: 5 for the run's own Jump and 3 for the opposite gives 3. A
      // stale hit on either side spoils the comparison and forces the rebuild.
      const int other = LookUpText(sheet, run, !run.Jump);
      if (other == -2) result = -2;
      else if (other >= 0 && (result < 0 || other < result)) result = other;
    }
    if (result != -2) return result;
    Rebuild(sheet);  // a style changed in place
  }
  return -1;
}

int TDVRTFStyleIndex::LookUpPara(const TDVStyle& sheet, const TDVRTFParaQuery& q) {
  ParaKey(q.Values, key_);
  const auto found = para_.find(key_);
  if (found == para_.end()) return -1;
  // The indexes ascend, so the first one with fitting line spacing is the lowest match. If that
  // one fails the full check, the keys are out of date.
  for (int index : found->second) {
    const TParaInfo& style = sheet.ParaStyles[index];
    if (!LineSpacingMatches(style, q)) continue;
    return ParaStyleMatches(style, q, true) ? index : -2;
  }
  return -1;
}

int TDVRTFStyleIndex::FindParaStyle(const TDVStyle& sheet, const TDVRTFParaQuery& q) {
  if (sheet.SpacesInTab > 0) {
    // Tabs are not compared then: the keys do not apply.
    for (int i = 0; i < sheet.ParaStyles.Count(); ++i)
      if (ParaStyleMatches(sheet.ParaStyles[i], q, false)) return i;
    return -1;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    Sync(sheet);
    const int result = LookUpPara(sheet, q);
    if (result != -2) return result;
    Rebuild(sheet);
  }
  return -1;
}

}  // namespace pennaro
