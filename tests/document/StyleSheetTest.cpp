/*
 * Checks the style sheet: its initial contents, the lookup of styles by index, the defaults of
 * added styles, and the comparing and matching of styles. Most tests start from
 * CreateInitialStyleSheet(), which gives six text styles and two paragraph styles, so 6 and 2 are
 * the first free indexes. An index outside a collection yields a conspicuous substitute instead of
 * an error. Comparison works with property sets in two opposite senses: EqualsIgnoring and IsEqual
 * take the properties to leave out, FindMatchingStyle takes the ones that must agree.
 */
#include <gtest/gtest.h>

#include "document/DVStyle.h"

namespace pennaro {
namespace {

using FS = TFontStyle;

// The table holds just what differs between the styles; font, size, charset and the flags are the
// same for all six and are checked with fixed values in the loop. The order matters too, because
// documents refer to styles by index.
TEST(InitialStyleSheet, HasTheSixTextStylesOfTheWindow) {
  struct Row {
    const char* name;
    TFontStyles style;
    TColor color;
    bool jump;
  };
  const Row expected[] = {
      {"Normal text", {}, clWindowText, false},     {"Heading", {FS::fsBold}, clBlue, false},
      {"Subheading", {FS::fsBold}, clNavy, false},  {"Keywords", {FS::fsItalic}, clMaroon, false},
      {"Jump 1", {FS::fsUnderline}, clGreen, true}, {"Jump 2", {FS::fsUnderline}, clGreen, true},
  };
  auto sheet = CreateInitialStyleSheet();
  // Stops the test on a wrong count, since reading past the end would quietly return the
  // substitute style and give misleading failures below.
  ASSERT_EQ(sheet->TextStyles.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const TFontInfo& f = sheet->TextStyles[i];
    EXPECT_EQ(f.StyleName, expected[i].name);
    EXPECT_EQ(f.FontName, "Arial");
    EXPECT_EQ(f.Style, expected[i].style);
    EXPECT_EQ(f.Color, expected[i].color);
    EXPECT_EQ(f.Jump, expected[i].jump);
    EXPECT_EQ(f.Size, 10);
    EXPECT_EQ(f.Charset, DEFAULT_CHARSET);
    EXPECT_EQ(f.BackColor, clNone);
    EXPECT_TRUE(f.Standard);
    EXPECT_FALSE(f.Unicode);
  }
}

TEST(InitialStyleSheet, HasTwoParagraphStylesAndDefaultSettings) {
  auto sheet = CreateInitialStyleSheet();
  ASSERT_EQ(sheet->ParaStyles.Count(), 2);
  EXPECT_EQ(sheet->ParaStyles[0].StyleName, "Paragraph Style");
  EXPECT_EQ(sheet->ParaStyles[0].Alignment, TDVAlignment::dvaLeft);
  EXPECT_EQ(sheet->ParaStyles[1].StyleName, "Centered");
  EXPECT_EQ(sheet->ParaStyles[1].Alignment, TDVAlignment::dvaCenter);
  EXPECT_TRUE(sheet->ParaStyles[1].Tabs.empty());
  // Apart from the alignment, "Centered" is a default paragraph style.
  EXPECT_TRUE(EqualsIgnoring(sheet->ParaStyles[0], sheet->ParaStyles[1],
                             {TDVParaInfoProperty::dvpiAlignment}));
  EXPECT_EQ(sheet->ListStyles.Count(), 0);
  EXPECT_EQ(sheet->Color, clWindow);
  EXPECT_EQ(sheet->SpacesInTab, 0);
  EXPECT_EQ(sheet->DefTabWidth, 48);
  EXPECT_EQ(sheet->DefCodePage, CP_ACP);
  // -1 is outside the valid indexes, so no text style is singled out here.
  EXPECT_EQ(sheet->DefUnicodeStyle, -1);
  // The two note kinds start with different formats, so footnote 1 and endnote i can be told apart
  // in the text.
  EXPECT_EQ(sheet->FootnoteNumbering, TDVSeqType::dvseqDecimal);
  EXPECT_EQ(sheet->EndnoteNumbering, TDVSeqType::dvseqLowerRoman);
  EXPECT_TRUE(sheet->FootnotePageReset);
}

// Covers the first index past the end, a negative one and one far outside. The substitute keeps
// the font, size and name of style 0 and changes the two colors, so text with a broken style
// number stays readable but stands out.
TEST(StyleSheet, BadTextStyleIndexYieldsWhiteOnRedCopyOfStyleZero) {
  auto sheet = CreateInitialStyleSheet();
  for (int index : {6, -1, 1000}) {
    SCOPED_TRACE(index);
    const TFontInfo& f = sheet->TextStyles[index];
    EXPECT_EQ(f.FontName, "Arial");
    EXPECT_EQ(f.Size, 10);
    EXPECT_EQ(f.StyleName, "Normal text");
    EXPECT_EQ(f.Color, clWhite);
    EXPECT_EQ(f.BackColor, clRed);
    // Every bad index leads to the same object, so a reference to it does not identify which index
    // was asked for.
    EXPECT_EQ(&f, &sheet->TextStyles[7]) << "the substitute is made once";
  }
  EXPECT_EQ(sheet->TextStyles.Count(), 6) << "reading never adds";
}

TEST(StyleSheet, BadParagraphStyleIndexYieldsRedFramedCopyOfStyleZero) {
  auto sheet = CreateInitialStyleSheet();
  // Changed before the first bad index is read, to show that the substitute copies style 0 as it
  // is in this sheet and not the constructor defaults.
  sheet->ParaStyles[0].FirstIndent = 7;
  const TParaInfo& p = sheet->ParaStyles[2];
  EXPECT_EQ(p.FirstIndent, 7);
  // The spacing and indents of 1 and the red border of width 2 are put over the copy; FirstIndent
  // is not among the replaced values.
  EXPECT_EQ(p.SpaceBefore, 1);
  EXPECT_EQ(p.SpaceAfter, 1);
  EXPECT_EQ(p.LeftIndent, 1);
  EXPECT_EQ(p.RightIndent, 1);
  EXPECT_EQ(p.Border.Style, TDVBorderStyle::dvbSingle);
  EXPECT_EQ(p.Border.Color, clRed);
  EXPECT_EQ(p.Border.Width, 2);
  EXPECT_EQ(p.Border.BorderOffsets, (TDVRect{1, 1, 1, 1}));
  // A negative index gives the same substitute as one past the end.
  EXPECT_EQ(&p, &sheet->ParaStyles[-5]);
}

// With no style 0 to copy, the substitutes are built on a newly constructed style, which explains
// "Font Style" here instead of "Normal text". The red markings are applied in the same way.
TEST(StyleSheet, SubstitutesOfEmptyCollectionsStartFromConstructorDefaults) {
  TDVStyle sheet;
  EXPECT_EQ(sheet.TextStyles[0].StyleName, "Font Style");
  EXPECT_EQ(sheet.TextStyles[0].BackColor, clRed);
  EXPECT_EQ(sheet.ParaStyles[0].StyleName, "Paragraph Style");
  EXPECT_EQ(sheet.ParaStyles[0].Border.Width, 2);
}

// Add() returns the stored element itself, so the caller fills in the new style through the
// reference. With six styles present the new one gets index 6, an index that would have given the
// substitute before.
TEST(StyleSheet, AddAppendsConstructorDefaultsAtThePreviousCount) {
  auto sheet = CreateInitialStyleSheet();
  TFontInfo& f = sheet->TextStyles.Add();
  EXPECT_EQ(&f, &sheet->TextStyles[6]);
  EXPECT_EQ(f.StyleName, "Font Style");
  EXPECT_EQ(f.FontName, "Arial");
  EXPECT_EQ(f.Color, clWindowText);
  EXPECT_EQ(f.JumpCursor, 101);
  EXPECT_EQ(f.CharScale, 100);
  // These links start at -1, which is no valid index; 0 would point to the first style.
  EXPECT_EQ(f.NextStyleNo, -1);
  EXPECT_EQ(f.BaseStyleNo, -1);
  EXPECT_EQ(f.StyleTemplateId, -1);
  TParaInfo& p = sheet->ParaStyles.Add();
  EXPECT_EQ(&p, &sheet->ParaStyles[2]);
  EXPECT_EQ(p.LineSpacing, 100);
  EXPECT_EQ(p.DefStyleNo, -1);
  EXPECT_EQ(p.Border.Color, clWindowText);
  EXPECT_TRUE(p.Border.VisibleBorders.Left && p.Border.VisibleBorders.Bottom);
  EXPECT_EQ(p.Background.Color, clNone);
}

// A style with a definite charset has its own code page: 204 is the Windows Russian charset, which
// goes with 1251. DefCodePage is set to 1250 so that the two sources give different answers.
TEST(StyleSheet, StyleCodePageFollowsTheCharsetOfTheStyle) {
  auto sheet = CreateInitialStyleSheet();
  sheet->DefCodePage = 1250;
  TFontInfo& cyrillic = sheet->TextStyles.Add();
  cyrillic.Charset = 204;
  EXPECT_EQ(sheet->GetStyleCodePage(0), 1250u) << "DEFAULT_CHARSET takes DefCodePage";
  // The bad index resolves to the copy of style 0, whose charset is DEFAULT_CHARSET, so it too
  // ends at DefCodePage.
  EXPECT_EQ(sheet->GetStyleCodePage(-1), 1250u);
  EXPECT_EQ(sheet->GetStyleCodePage(6), 1251u);
}

// Each case changes one property of a copy; the styles then differ unless that property is ignored.
struct ParaCase {
  // Becomes the last part of the test's name, so it has to be unique in the list and made of
  // letters, digits or underscores.
  const char* name;
  TDVParaInfoProperty property;
  // A plain function pointer is enough because the lambdas capture nothing. The change must move
  // the property away from its constructor default, or the first check of the test fails.
  void (*change)(TParaInfo&);
};

// Holds no state of its own; it ties the cases to the test body below.
class ParaEquality : public testing::TestWithParam<ParaCase> {};

// Three checks pin the property down. The change is noticed when nothing is ignored, it disappears
// when just this property is ignored, and it is still noticed when everything except this property
// is ignored. The last one would fail if the difference were filed under some other property.
TEST_P(ParaEquality, DiffersOnlyWhileThePropertyCounts) {
  TParaInfo a;
  TParaInfo b;
  GetParam().change(b);
  EXPECT_FALSE(EqualsIgnoring(a, b, {}));
  EXPECT_TRUE(EqualsIgnoring(a, b, {GetParam().property}));
  EXPECT_FALSE(EqualsIgnoring(a, b, kAllParaInfoProperties - TDVParaInfoProperties{GetParam().property}));
}

using P = TDVParaInfoProperty;
// Each case must alter one property only. Some defaults decide the value used: the border sides
// start visible, so the change is to false, and line spacing starts at 100, so 150 is a
// difference. A new compared property needs a line here.
INSTANTIATE_TEST_SUITE_P(
    Properties, ParaEquality,
    testing::Values(
        ParaCase{"FirstIndent", P::dvpiFirstIndent, [](TParaInfo& p) { p.FirstIndent = -5; }},
        ParaCase{"LeftIndent", P::dvpiLeftIndent, [](TParaInfo& p) { p.LeftIndent = 5; }},
        ParaCase{"RightIndent", P::dvpiRightIndent, [](TParaInfo& p) { p.RightIndent = 5; }},
        ParaCase{"SpaceBefore", P::dvpiSpaceBefore, [](TParaInfo& p) { p.SpaceBefore = 5; }},
        ParaCase{"SpaceAfter", P::dvpiSpaceAfter, [](TParaInfo& p) { p.SpaceAfter = 5; }},
        ParaCase{"Alignment", P::dvpiAlignment, [](TParaInfo& p) { p.Alignment = TDVAlignment::dvaJustify; }},
        ParaCase{"NextParaNo", P::dvpiNextParaNo, [](TParaInfo& p) { p.NextParaNo = 1; }},
        ParaCase{"DefStyleNo", P::dvpiDefStyleNo, [](TParaInfo& p) { p.DefStyleNo = 3; }},
        ParaCase{"LineSpacing", P::dvpiLineSpacing, [](TParaInfo& p) { p.LineSpacing = 150; }},
        ParaCase{"LineSpacingType", P::dvpiLineSpacingType,
                 [](TParaInfo& p) { p.LineSpacingType = TDVLineSpacingType::dvlsSpaceBetween; }},
        ParaCase{"BackgroundColor", P::dvpiBackground_Color, [](TParaInfo& p) { p.Background.Color = clRed; }},
        ParaCase{"BackgroundLeft", P::dvpiBackground_BO_Left, [](TParaInfo& p) { p.Background.BorderOffsets.Left = 2; }},
        ParaCase{"BackgroundBottom", P::dvpiBackground_BO_Bottom,
                 [](TParaInfo& p) { p.Background.BorderOffsets.Bottom = 2; }},
        ParaCase{"BorderColor", P::dvpiBorder_Color, [](TParaInfo& p) { p.Border.Color = clRed; }},
        ParaCase{"BorderStyle", P::dvpiBorder_Style, [](TParaInfo& p) { p.Border.Style = TDVBorderStyle::dvbDouble; }},
        ParaCase{"BorderWidth", P::dvpiBorder_Width, [](TParaInfo& p) { p.Border.Width = 3; }},
        ParaCase{"BorderInternalWidth", P::dvpiBorder_InternalWidth, [](TParaInfo& p) { p.Border.InternalWidth = 3; }},
        ParaCase{"BorderOffsetTop", P::dvpiBorder_BO_Top, [](TParaInfo& p) { p.Border.BorderOffsets.Top = 3; }},
        ParaCase{"BorderOffsetRight", P::dvpiBorder_BO_Right, [](TParaInfo& p) { p.Border.BorderOffsets.Right = 3; }},
        ParaCase{"BorderVisibleLeft", P::dvpiBorder_Vis_Left, [](TParaInfo& p) { p.Border.VisibleBorders.Left = false; }},
        ParaCase{"BorderVisibleBottom", P::dvpiBorder_Vis_Bottom,
                 [](TParaInfo& p) { p.Border.VisibleBorders.Bottom = false; }},
        ParaCase{"NoWrap", P::dvpiNoWrap, [](TParaInfo& p) { p.Options.Include(TDVParaOption::dvpaoNoWrap); }},
        ParaCase{"KeepWithNext", P::dvpiKeepWithNext,
                 [](TParaInfo& p) { p.Options.Include(TDVParaOption::dvpaoKeepWithNext); }},
        ParaCase{"KeepLinesTogether", P::dvpiKeepLinesTogether,
                 [](TParaInfo& p) { p.Options.Include(TDVParaOption::dvpaoKeepLinesTogether); }},
        ParaCase{"TabAdded", P::dvpiTabs, [](TParaInfo& p) { p.Tabs.push_back({48, TDVTabAlign::dvtaLeft, ""}); }},
        ParaCase{"BiDiMode", P::dvpiBiDiMode, [](TParaInfo& p) { p.BiDiMode = 2; }}),
    [](const testing::TestParamInfo<ParaCase>& info) { return std::string(info.param.name); });

// The lists are equal when they have the same tabs in the same order, each with equal position,
// alignment and leader.
TEST(ParaEqualityRules, TabsCompareElementByElement) {
  TParaInfo a;
  TParaInfo b;
  a.Tabs = {{48, TDVTabAlign::dvtaLeft, ""}, {96, TDVTabAlign::dvtaRight, "."}};
  b.Tabs = a.Tabs;
  EXPECT_TRUE(EqualsIgnoring(a, b, {}));
  b.Tabs[1].Leader = "-";
  EXPECT_FALSE(EqualsIgnoring(a, b, {}));
  // Puts the leader back to "." so that the alignment is the one remaining difference.
  b.Tabs[1] = {96, TDVTabAlign::dvtaCenter, "."};
  EXPECT_FALSE(EqualsIgnoring(a, b, {}));
}

TEST(ParaEqualityRules, WidowControlNamesAndTemplatesFollowTheirOwnRules) {
  TParaInfo a;
  TParaInfo b;
  b.Options.Include(TDVParaOption::dvpaoWidowOrphanControl);
  b.StyleName = "Other";
  EXPECT_TRUE(EqualsIgnoring(a, b, {})) << "widow control and names are not compared";
  b.StyleTemplateId = 4;
  // Even with every listed property ignored the styles differ, so no mask can make styles with
  // different templates equal.
  EXPECT_FALSE(EqualsIgnoring(a, b, kAllParaInfoProperties)) << "template link always counts";
  // Back to the default, so that the next failure to match can come from ModifiedProperties2
  // alone.
  b.StyleTemplateId = -1;
  b.ModifiedProperties2 = 1;
  EXPECT_FALSE(EqualsIgnoring(a, b, kAllParaInfoProperties));
}

// The sheet then holds 0 plain left, 1 centered, 2 indented by 20 and 3 indented by 20 and
// centered. The searches below differ in the base index and in the properties that must agree with
// the wanted style.
TEST(FindMatchingStyle, TriesBaseFirstThenAscending) {
  auto sheet = CreateInitialStyleSheet();
  TParaInfo& indented = sheet->ParaStyles.Add();  // 2
  indented.LeftIndent = 20;
  TParaInfo& indentedCentered = sheet->ParaStyles.Add();  // 3
  indentedCentered.LeftIndent = 20;
  indentedCentered.Alignment = TDVAlignment::dvaCenter;

  TParaInfo wanted;
  wanted.LeftIndent = 20;
  wanted.Alignment = TDVAlignment::dvaCenter;
  const TDVParaInfoProperties indentOnly{P::dvpiLeftIndent};
  const TDVParaInfoProperties indentAndAlign{P::dvpiLeftIndent, P::dvpiAlignment};

  // There is no base to try with -1, so the search goes up from 0. Styles 2 and 3 both have the
  // indent, and the lower index is returned.
  EXPECT_EQ(sheet->FindMatchingStyle(-1, wanted, indentOnly), 2);
  EXPECT_EQ(sheet->FindMatchingStyle(3, wanted, indentOnly), 3) << "base wins when it matches";
  EXPECT_EQ(sheet->FindMatchingStyle(0, wanted, indentOnly), 2) << "base 0 fails, then ascending";
  // Style 2 has the indent but is left aligned, so the search passes over it and stops at 3.
  EXPECT_EQ(sheet->FindMatchingStyle(0, wanted, indentAndAlign), 3);
  // The indent is not in the mask, so style 1 matches although it has none, and it comes before 3.
  EXPECT_EQ(sheet->FindMatchingStyle(0, wanted, {P::dvpiAlignment}), 1);
  // No style is indented by 99; the search reports -1 and adds nothing to the sheet.
  wanted.LeftIndent = 99;
  EXPECT_EQ(sheet->FindMatchingStyle(0, wanted, indentOnly), -1);
  EXPECT_EQ(sheet->FindMatchingStyle(0, wanted, {}), 0) << "an empty mask matches the base";
}

// Does for text styles what ParaEquality does for paragraph styles, as one loop with a trace of
// the property number in place of separately named tests.
TEST(TextStyleEquality, ComparesEachPropertyUnlessIgnored) {
  using F = TDVFontInfoProperty;
  struct Case {
    F property;
    // Has to change the one property named beside it, and to a value other than the constructor
    // default.
    void (*change)(TFontInfo&);
  };
  const Case cases[] = {
      {F::dvfiSize, [](TFontInfo& f) { f.Size = 12; }},
      {F::dvfiCharset, [](TFontInfo& f) { f.Charset = 204; }},
      {F::dvfiUnicode, [](TFontInfo& f) { f.Unicode = true; }},
      {F::dvfiBold, [](TFontInfo& f) { f.Style.Include(FS::fsBold); }},
      {F::dvfiItalic, [](TFontInfo& f) { f.Style.Include(FS::fsItalic); }},
      {F::dvfiUnderline, [](TFontInfo& f) { f.Style.Include(FS::fsUnderline); }},
      {F::dvfiStrikeout, [](TFontInfo& f) { f.Style.Include(FS::fsStrikeOut); }},
      {F::dvfiOverline, [](TFontInfo& f) { f.StyleEx.Include(TDVFontStyleEx::dvfsOverline); }},
      {F::dvfiAllCaps, [](TFontInfo& f) { f.StyleEx.Include(TDVFontStyleEx::dvfsAllCaps); }},
      {F::dvfiSubSuperScriptType, [](TFontInfo& f) { f.SubSuperScriptType = TDVSubSuperScriptType::dvsssSubscript; }},
      {F::dvfiVShift, [](TFontInfo& f) { f.VShift = 30; }},
      {F::dvfiColor, [](TFontInfo& f) { f.Color = clRed; }},
      {F::dvfiBackColor, [](TFontInfo& f) { f.BackColor = clLime; }},
      {F::dvfiJump, [](TFontInfo& f) { f.Jump = true; }},
      {F::dvfiNextStyleNo, [](TFontInfo& f) { f.NextStyleNo = 2; }},
      {F::dvfiProtection, [](TFontInfo& f) { f.Protection.Include(TDVProtectOption::dvprModifyProtect); }},
      {F::dvfiCharScale, [](TFontInfo& f) { f.CharScale = 80; }},
      {F::dvfiBaseStyleNo, [](TFontInfo& f) { f.BaseStyleNo = 0; }},
      {F::dvfiBiDiMode, [](TFontInfo& f) { f.BiDiMode = 1; }},
      {F::dvfiCharSpacing, [](TFontInfo& f) { f.CharSpacing = 2; }},
      {F::dvfiHTMLCode, [](TFontInfo& f) { f.Options.Include(TDVTextOption::dvteoHTMLCode); }},
      {F::dvfiRTFCode, [](TFontInfo& f) { f.Options.Include(TDVTextOption::dvteoRTFCode); }},
      {F::dvfiUnderlineType, [](TFontInfo& f) { f.UnderlineType = TDVUnderlineType::dvutDouble; }},
      {F::dvfiUnderlineColor, [](TFontInfo& f) { f.UnderlineColor = clBlue; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.property));
    // A fresh pair for each case, so that no earlier change remains.
    TFontInfo a;
    TFontInfo b;
    c.change(b);
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_TRUE(a.IsEqual(b, {c.property}));
  }
}

// The name check covers both sides: a different case is the same font, a longer name is another
// one.
TEST(TextStyleEquality, FontNamesIgnoreCaseAndHoverCountsOnlyForLinks) {
  TFontInfo a;
  TFontInfo b;
  b.FontName = "ARIAL";
  EXPECT_TRUE(a.IsEqual(b));
  b.FontName = "Arial Black";
  EXPECT_FALSE(a.IsEqual(b));
  EXPECT_TRUE(a.IsEqual(b, {TDVFontInfoProperty::dvfiFontName}));

  TFontInfo plain;
  TFontInfo hovering;
  hovering.HoverColor = clRed;
  // Two hover properties differ on purpose, so that ignoring one of them is not enough once the
  // styles are links.
  hovering.JumpCursor = 5;
  EXPECT_TRUE(plain.IsEqual(hovering)) << "hover properties mean nothing on plain text";
  // Set on both styles, because Jump itself is compared and would otherwise be the difference
  // found.
  plain.Jump = hovering.Jump = true;
  EXPECT_FALSE(plain.IsEqual(hovering));
  EXPECT_FALSE(plain.IsEqual(hovering, {TDVFontInfoProperty::dvfiHoverColor}));
  EXPECT_TRUE(plain.IsEqual(hovering, {TDVFontInfoProperty::dvfiHoverColor, TDVFontInfoProperty::dvfiJumpCursor}));
}

}  // namespace
}  // namespace pennaro
