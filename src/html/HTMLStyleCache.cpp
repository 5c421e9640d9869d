/*
 * Builds font tags, paragraph start tags and code page facts on demand and hands out references to
 * the kept results. BeginSave raises a save number; a text style whose entry carries an older
 * number is compared with its stored key at its first use and rebuilt only if it differs.
 * Paragraph entries have no save number and are compared each time. BeginSave must run before the
 * first TextStyle call, because number 0 marks an entry never checked.
 */
#include "html/HTMLStyleCache.h"

#include "html/HTMLFontTags.h"

namespace pennaro {

namespace {

// Left alignment and other BiDi modes add no attribute, so such a paragraph gets a plain "<div>".
std::string ParagraphStartTag(const TParaInfo& para) {
  std::string tag = "<div";
  switch (para.Alignment) {
    case TDVAlignment::dvaRight: tag += " align=right"; break;
    case TDVAlignment::dvaCenter: tag += " align=center"; break;
    case TDVAlignment::dvaJustify: tag += " align=justify"; break;
    default: break;
  }
  switch (para.BiDiMode) {
    case 1: tag += " dir=LTR"; break;  // dvbdLeftToRight
    case 2: tag += " dir=RTL"; break;  // dvbdRightToLeft
    default: break;
  }
  return tag + ">";
}

// The entry of index, made empty on first need.
template <typename Entry>
Entry& Slot(std::vector<std::unique_ptr<Entry>>& entries, int index, int count) {
  const auto at = static_cast<std::size_t>(index);
  // Needs index < count. With 3 slots, index 5 and count 8 the table grows to 8 slots, but only
  // slot 5 gets an entry.
  if (at >= entries.size()) entries.resize(static_cast<std::size_t>(count));
  if (!entries[at]) entries[at] = std::make_unique<Entry>();
  return *entries[at];
}

}  // namespace

THTMLStyleCache::TextKey THTMLStyleCache::TextKey::Of(const TFontInfo& f) {
  return TextKey{f.FontName, f.Size, f.Color, f.VShift, f.Style, f.Options, f.SubSuperScriptType, f.Charset, f.Jump};
}

// Must compare every field that Of copies; one left out here would let a changed style keep its
// old tags. The name comes last, as the costliest comparison.
bool THTMLStyleCache::TextKey::Matches(const TFontInfo& f) const {
  return Size == f.Size && Color == f.Color && VShift == f.VShift && Style == f.Style && Options == f.Options &&
         SubSuperScriptType == f.SubSuperScriptType && Charset == f.Charset && Jump == f.Jump &&
         FontName == f.FontName;
}

THTMLStyleCache& THTMLStyleCache::Of(const TDVStyle& style) {
  // The cast gives null for an empty pointer as well as for data of another type; both are
  // replaced by a new cache.
  if (auto* cache = dynamic_cast<THTMLStyleCache*>(style.HTMLWriterData.get())) return *cache;
  auto cache = std::make_unique<THTMLStyleCache>(style);
  THTMLStyleCache& made = *cache;
  style.HTMLWriterData = std::move(cache);
  return made;
}

void THTMLStyleCache::BeginSave() {
  ++save_;
  const TFontInfo& base = style_.TextStyles[0];
  if (baseMade_ && base_.Matches(base) && defCodePage_ == style_.DefCodePage) return;
  // Every relative tag and code page depends on these.
  base_ = TextKey::Of(base);
  defCodePage_ = style_.DefCodePage;
  baseMade_ = true;
  // An entry's own key may still match although style 0 changed, so made is cleared to force the
  // rebuild. The entries themselves stay, which keeps references to them valid.
  for (const auto& entry : text_)
    if (entry) entry->made = false;
  substituteText_.made = false;
  for (const bool utf8 : {false, true})
    bodyOpen_[utf8] = GetFontOpenTags(style_, 0, THTMLFontTagMode::Absolute, utf8);
  bodyClose_ = GetFontCloseTags(style_, 0, THTMLFontTagMode::Absolute);
}

const std::string& THTMLStyleCache::BodyOpenTags(bool utf8) { return bodyOpen_[utf8]; }

const std::string& THTMLStyleCache::BodyCloseTags() { return bodyClose_; }

const THTMLTextStyleFacts& THTMLStyleCache::CheckedTextStyle(int textStyleNo) {
  const bool valid = style_.TextStyles.IsValidIndex(textStyleNo);
  TextEntry& entry = valid ? Slot(text_, textStyleNo, style_.TextStyles.Count()) : substituteText_;
  if (entry.checkedInSave != save_) {
    // A bad number gets here with the substitute entry, and the style list is still indexed with
    // that number.
    if (!entry.made || !entry.key.Matches(style_.TextStyles[textStyleNo])) Make(entry, textStyleNo);
    entry.checkedInSave = save_;
  }
  return entry.facts;
}

void THTMLStyleCache::Make(TextEntry& entry, int textStyleNo) {
  const TFontInfo& f = style_.TextStyles[textStyleNo];
  THTMLTextStyleFacts& facts = entry.facts;
  entry.key = TextKey::Of(f);
  facts.HTMLCode = f.Options.Contains(TDVTextOption::dvteoHTMLCode);
  // With both options set, HTML code wins and the style is not excluded.
  facts.Excluded = f.Options.Contains(TDVTextOption::dvteoRTFCode) && !facts.HTMLCode;
  facts.Jump = f.Jump;
  facts.TextCodePage = style_.GetStyleCodePage(textStyleNo);
  // The pointer stays good while codePages_ grows, because the facts are allocated one by one and
  // none is removed.
  facts.CodePageFacts = &CodePageFacts(facts.TextCodePage);
  for (const bool utf8 : {false, true})
    facts.open_[utf8] = THTMLTag(GetFontOpenTags(style_, textStyleNo, THTMLFontTagMode::RelativeToBase, utf8));
  facts.Close = THTMLTag(GetFontCloseTags(style_, textStyleNo, THTMLFontTagMode::RelativeToBase));
  entry.made = true;
}

const THTMLTag& THTMLStyleCache::CheckedParagraphTag(int paraNo) {
  const bool valid = style_.ParaStyles.IsValidIndex(paraNo);
  ParagraphEntry& entry = valid ? Slot(paragraphs_, paraNo, style_.ParaStyles.Count()) : substituteParagraph_;
  return Tag(entry, style_.ParaStyles[paraNo]);
}

const THTMLTag& THTMLStyleCache::Tag(ParagraphEntry& entry, const TParaInfo& para) {
  // A new entry never matches, even for the default alignment and mode, because made is still
  // false.
  if (!entry.Matches(para)) {
    entry.tag = THTMLTag(ParagraphStartTag(para));
    entry.alignment = para.Alignment;
    entry.biDiMode = para.BiDiMode;
    entry.made = true;
  }
  return entry.tag;
}

const THTMLCodePageFacts& THTMLStyleCache::CodePageFacts(CodePage cp) {
  // A linear search, done for each non-empty text in a UTF-8 save that is pure ASCII; the list
  // holds one entry per code page met.
  for (const auto& [page, facts] : codePages_)
    if (page == cp) return *facts;
  auto facts = std::make_unique<THTMLCodePageFacts>();
  // Not every code page keeps ASCII as it is (symbol fonts, some East Asian ones): ask once.
  std::string ascii(128, '\0');
  for (int i = 0; i < 128; ++i) ascii[i] = static_cast<char>(i);
  facts->AsciiUnchanged = AnsiToUtf8(ascii, cp) == ascii;
  // May be null, for a code page that cannot be converted byte by byte.
  facts->ByteForms = THTMLByteForms::Make(cp);
  codePages_.emplace_back(cp, std::move(facts));
  return *codePages_.back().second;
}

}  // namespace pennaro
