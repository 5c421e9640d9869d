// Text runs: 8-bit and Unicode runs become text items (or tab items) in the style found for them.
#include "readers/builder/DVRTFBuilder.h"

#include "platform/CodePages.h"

namespace pennaro {

namespace {

// Each tab becomes spaces: bytes or UTF-16LE units.
std::string ReplaceTabsBySpaces(const std::string& bytes, bool unicode, int spaces) {
  const std::size_t unit = unicode ? 2 : 1;
  const std::string space = unicode ? std::string(" \0", 2) : std::string(" ");
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i + unit <= bytes.size(); i += unit) {
    if (bytes[i] == '\t' && (!unicode || bytes[i + 1] == '\0'))
      for (int n = 0; n < spaces; ++n) out += space;
    else
      out.append(bytes, i, unit);
  }
  return out;
}

}  // namespace

TDVRTFPosition TDVRTFBuilder::AdjustedPosition(TDVRTFPosition position) const {
  return settings_.LineBreaksAsParagraphs && position == rtf_pos_LineBreak ? rtf_pos_ParaBreak : position;
}

int TDVRTFBuilder::ParaNoFor(TDVRTFPosition position) {
  if (position == rtf_pos_ParaBreak) return ParaStyleForParagraph();
  if (current_ == &target_) return insertionIndex_ > 0 ? target_.GetItem(insertionIndex_ - 1).ParaNo : 0;
  return current_->ItemCount() > 0 ? current_->GetItem(current_->ItemCount() - 1).ParaNo : 0;
}

CodePage TDVRTFBuilder::RunCodePage() const {
  const TDVRTFFontList& fonts = reader_->FontTable();
  const std::int32_t fontNo = reader_->RTFState().CharProps.FontNo;
  if (fonts.Empty()) return CP_ACP;
  const std::size_t index =
      fontNo >= 0 && static_cast<std::size_t>(fontNo) < fonts.Count() ? static_cast<std::size_t>(fontNo) : 0;
  if (fonts[index].CodePage != 0) return fonts[index].CodePage;
  return CodePageOfCharset(fonts[index].CharsetCode, reader_->CodePage());
}

void TDVRTFBuilder::NewText(const std::string& text, TDVRTFPosition position) {
  InsertRun(text, false, position, settings_.UnicodeMode == TDVReaderUnicode::dvruOnlyUnicode);
}

void TDVRTFBuilder::NewUnicodeText(const std::u16string& text, TDVRTFPosition position) {
  if (settings_.SkipHiddenText && reader_->RTFState().CharProps.Hidden) return;
  if (settings_.UnicodeMode == TDVReaderUnicode::dvruMixed) {
    // 8-bit text must be in the code page its text style is read with, which for a font of the
    // default character set is the style sheet's, whatever code page the file declares.
    std::string ansi;
    if (EncodeExactly(text, RunCodePages().Style, ansi)) {
      InsertRunAsIs(ansi, false, position, false);
      return;
    }
  }
  InsertRunAsIs(PackUtf16LE(text), true, position, true);
}

CodePage TDVRTFBuilder::BytesCodePage() const {
  const TDVRTFFontList& fonts = reader_->FontTable();
  if (fonts.Empty()) return reader_->CodePage();
  const std::int32_t fontNo = reader_->RTFState().CharProps.FontNo;
  const std::size_t index =
      fontNo >= 0 && static_cast<std::size_t>(fontNo) < fonts.Count() ? static_cast<std::size_t>(fontNo) : 0;
  const std::uint8_t charset = fonts[index].CharsetCode;
  // OEM text arrives converted already, into the code page its style is read with.
  if (charset == 254) return AnsiStyleCodePage();
  if (fonts[index].CodePage != 0) return fonts[index].CodePage;  // \cpg says it outright
  return CodePageOfCharset(charset, reader_->CodePage());
}

const TDVRTFBuilder::TDVRTFRunCodePages& TDVRTFBuilder::FindRunCodePages() {
  const TDVRTFFontList& fonts = reader_->FontTable();
  const TDVRTFCharProperties& cp = reader_->RTFState().CharProps;
  const std::size_t count = fonts.Count();
  auto& memo = runCodePages_;
  const std::uint8_t charset =
      count == 0 ? 0 : fonts[cp.FontNo >= 0 && static_cast<std::size_t>(cp.FontNo) < count ? cp.FontNo : 0].CharsetCode;
  if (memo.valid && cp.FontNameOverride.empty() && memo.fontNo == cp.FontNo && memo.fontCount == count &&
      memo.charset == charset && memo.fileCodePage == reader_->CodePage()) {
    memo.generation = cp.Generation;
    return memo.pages;
  }
  memo.pages.Bytes = BytesCodePage();
  memo.pages.Style = AnsiStyleCodePage();
  memo.pages.Differ = ResolveCodePage(memo.pages.Bytes) != ResolveCodePage(memo.pages.Style);
  // A font name from outside the table (a field's symbol font) is not part of the key.
  memo.valid = cp.FontNameOverride.empty();
  memo.generation = cp.Generation;
  memo.fontNo = cp.FontNo;
  memo.fontCount = count;
  memo.charset = charset;
  memo.fileCodePage = reader_->CodePage();
  return memo.pages;
}

void TDVRTFBuilder::InsertRun(const std::string& text, bool textIsUnicode, TDVRTFPosition position,
                              bool unicodeStyle) {
  if (settings_.SkipHiddenText && reader_->RTFState().CharProps.Hidden) return;
  if (!textIsUnicode && !unicodeStyle) {
    // A file's own code page (\ansicpg) for fonts of the default character set is not the one
    // their style is read with: the bytes are written again in that one, or the run becomes
    // Unicode text where it cannot hold them.
    const TDVRTFRunCodePages& pages = RunCodePages();
    const CodePage from = pages.Bytes, to = pages.Style;
    if (pages.Differ && !IsAscii(text)) {
      const std::u16string wide = AnsiToUnicode(text, from);
      std::string recoded;
      if (EncodeExactly(wide, to, recoded))
        InsertRunAsIs(recoded, false, position, false);
      else
        InsertRunAsIs(PackUtf16LE(wide), true, position, true);
      return;
    }
  }
  InsertRunAsIs(text, textIsUnicode, position, unicodeStyle);
}

void TDVRTFBuilder::InsertRunAsIs(const std::string& text, bool textIsUnicode, TDVRTFPosition position,
                                  bool unicodeStyle) {
  if (settings_.SkipHiddenText && reader_->RTFState().CharProps.Hidden) return;
  position = AdjustedPosition(position);
  int styleNo = TextStyleForRun(unicodeStyle, false);
  const int paraNo = ParaNoFor(position);

  if (style_.SpacesInTab == 0 && !textIsUnicode && text == "\t") {
    auto tab = NewItem<TDVTabItemInfo>(styleNo);
    tab->ParaNo = paraNo;
    InsertBuiltItem(std::move(tab), {}, position);
    return;
  }

  const bool styleIsUnicode = style_.TextStyles[styleNo].Unicode;
  const bool plain = styleIsUnicode == textIsUnicode && reader_->RTFState().FieldInstruction.empty() &&
                     (style_.SpacesInTab == 0 || text.find('\t') == std::string::npos);
  if (plain) {  // most runs: the text as it came, outside any field
    // The first conditions inline: most runs follow one of another style.
    if (MayJoinPreviousRun(styleNo, position) && JoinPreviousRun(styleNo, styleIsUnicode, 0, {}, text, position)) return;
    auto item = NewItem<TDVTextItemInfo>(styleNo);
    item->SetUnicodeText(styleIsUnicode);
    item->ParaNo = paraNo;
    InsertBuiltItem(std::move(item), text, position);
    return;
  }
  InsertRunConverted(text, textIsUnicode, styleIsUnicode, styleNo, paraNo, position);
}

void TDVRTFBuilder::InsertRunConverted(const std::string& text, bool textIsUnicode, bool styleIsUnicode, int styleNo,
                                       int paraNo, TDVRTFPosition position) {
  // The text as the item keeps it; converted (into converted) only when the forms differ.
  std::string converted;
  if (styleIsUnicode != textIsUnicode) {
    converted = styleIsUnicode ? PackUtf16LE(AnsiToUnicode(text, reader_->FontTable().Empty() ? CP_ACP : RunCodePage()))
                               : UnicodeToAnsi(UnpackUtf16LE(text), style_.GetStyleCodePage(styleNo));
  }
  std::string_view bytes = styleIsUnicode != textIsUnicode ? std::string_view(converted) : std::string_view(text);
  if (style_.SpacesInTab > 0 && bytes.find('\t') != std::string_view::npos) {
    converted = ReplaceTabsBySpaces(std::string(bytes), styleIsUnicode, style_.SpacesInTab);
    bytes = converted;
  }

  int tag = 0;
  const TDVRTFHyperlinkField* field = HyperlinkField();
  if (field) {
    int hookStyle = styleNo;
    std::string itemText(bytes);
    ReadHyperlink(*field, hookStyle, tag, itemText);
    if (hookStyle >= 0) styleNo = hookStyle;
    converted = std::move(itemText);
    bytes = converted;
  }
  const std::string_view hint = field ? std::string_view(field->ScreenTip) : std::string_view();
  if (JoinPreviousRun(styleNo, styleIsUnicode, tag, hint, bytes, position)) return;
  auto item = NewItem<TDVTextItemInfo>(styleNo);
  if (field) item->SetHint(fieldMemo_.screenTip);
  item->SetUnicodeText(styleIsUnicode);  // the form the bytes are in
  item->ParaNo = paraNo;
  item->SetTag(tag);
  InsertBuiltItem(std::move(item), bytes, position);
}

bool TDVRTFBuilder::JoinPreviousRun(int styleNo, bool unicode, int tag, std::string_view hint,
                                    std::string_view bytes, TDVRTFPosition position) {
  // Only where nothing of this load can still change the two items (no table, note, bookmark or
  // page break), at the end of the target, and only what the merge after the load would join.
  if (bytes.empty() || !MayJoinPreviousRun(styleNo, position)) return false;
  if (styleNo < 0 || styleNo == dvikDefaultTextStyle) return false;
  const int last = insertionIndex_ - 1;
  const TCustomDVItemInfo& previous = target_.GetItem(last);
  if (!tableAndNoteStack_.empty() || pendingBookmark_ || pendingPageBreak_ == current_)
    return false;
  if (previous.Tag() != tag || previous.UnicodeText() != unicode || previous.Hint() != hint) return false;
  const TFontInfo& font = style_.TextStyles[styleNo];
  if (font.Protection.Contains(TDVProtectOption::dvprModifyProtect) ||
      font.Protection.Contains(TDVProtectOption::dvprConcateProtect))
    return false;
  if (target_.GetItemText(last).empty()) return false;
  target_.AppendItemText(last, bytes);
  lastNoteReferenceIndex_ = -1;
  lastNoteReferenceDocument_ = nullptr;
  return true;
}

}  // namespace pennaro
