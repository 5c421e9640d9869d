/*
 * Builds the substitutes a style collection hands out for an index outside it, answers the style
 * sheet's lookups and fills the initial sheet. Each substitute starts as a copy of entry 0, or of
 * a default entry in an empty collection, and the text and paragraph ones then override fields to
 * stand out. The collection keeps its substitute once made, so later changes to entry 0 do not
 * reach it.
 */
#include "document/DVStyle.h"

#include "platform/Graphics.h"

namespace pennaro {

std::unique_ptr<TFontInfo> MakeInvalidStyle(const TFontInfos& styles) {
  auto style = styles.Count() > 0 ? std::make_unique<TFontInfo>(styles[0]) : std::make_unique<TFontInfo>();
  style->Color = clWhite;
  style->BackColor = clRed;
  return style;
}

std::unique_ptr<TParaInfo> MakeInvalidStyle(const TParaInfos& styles) {
  auto style = styles.Count() > 0 ? std::make_unique<TParaInfo>(styles[0]) : std::make_unique<TParaInfo>();
  style->SpaceBefore = 1;
  style->SpaceAfter = 1;
  style->LeftIndent = 1;
  style->RightIndent = 1;
  style->Border.Style = TDVBorderStyle::dvbSingle;
  style->Border.Color = clRed;
  style->Border.Width = 2;
  style->Border.BorderOffsets = {1, 1, 1, 1};
  return style;
}

std::unique_ptr<TDVListInfo> MakeInvalidStyle(const TDVListInfos& styles) {
  return styles.Count() > 0 ? std::make_unique<TDVListInfo>(styles[0]) : std::make_unique<TDVListInfo>();
}

CodePage TDVStyle::GetStyleCodePage(int styleNo) const {
  if (styleNo < 0) return DefCodePage;
  // A number past the end raises nothing: the collection answers with its substitute, and that
  // entry's Charset is used.
  return CodePageOfCharset(TextStyles[styleNo].Charset, DefCodePage);
}

int TDVStyle::FindMatchingStyle(int base, const TParaInfo& style, TDVParaInfoProperties mask) const {
  const TDVParaInfoProperties ignored = kAllParaInfoProperties - mask;
  // Trying base first lets a paragraph keep its style number when an equal style stands earlier in
  // the list. A base outside the list, such as -1, is skipped.
  if (ParaStyles.IsValidIndex(base) && EqualsIgnoring(ParaStyles[base], style, ignored)) return base;
  for (int i = 0; i < ParaStyles.Count(); ++i) {
    if (i != base && EqualsIgnoring(ParaStyles[i], style, ignored)) return i;
  }
  return -1;
}

const TBitmap& TDVStyle::InvalidPicture() const { return InvalidPictureImage(); }

std::unique_ptr<TDVStyle> CreateInitialStyleSheet() {
  auto sheet = std::make_unique<TDVStyle>();
  struct TextStyleRow {
    const char* name;
    TFontStyles style;
    TColor color;
    bool jump;
  };
  // The order of the rows fixes the style numbers: "Normal text" becomes 0, the entry the invalid
  // text style is copied from.
  const TextStyleRow textStyles[] = {
      {"Normal text", {}, clWindowText, false},
      {"Heading", {TFontStyle::fsBold}, clBlue, false},
      {"Subheading", {TFontStyle::fsBold}, clNavy, false},
      {"Keywords", {TFontStyle::fsItalic}, clMaroon, false},
      {"Jump 1", {TFontStyle::fsUnderline}, clGreen, true},
      {"Jump 2", {TFontStyle::fsUnderline}, clGreen, true},
  };
  for (const TextStyleRow& row : textStyles) {
    TFontInfo& f = sheet->TextStyles.Add();
    f.StyleName = row.name;
    f.FontName = "Arial";
    f.Style = row.style;
    f.Color = row.color;
    f.Jump = row.jump;
  }
  sheet->ParaStyles.Add().StyleName = "Paragraph Style";
  TParaInfo& centered = sheet->ParaStyles.Add();
  centered.StyleName = "Centered";
  centered.Alignment = TDVAlignment::dvaCenter;
  return sheet;
}

}  // namespace pennaro
