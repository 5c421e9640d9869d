// The RTF builder's styles: text style matching and the styles it adds, paragraph styles with
// borders and tabs, plain paragraph styles, merging, and the settings.
#include <gtest/gtest.h>

#include <string>

#include "RtfBuilderTestSupport.h"
#include "document/DocViewError.h"
#include "readers/builder/DVRTFBuilder.h"
#include "readers/builder/DVRTFMerge.h"
#include "readers/builder/DVRTFStyleIndex.h"

namespace pennaro::test {
namespace {

// The group opened here stays open: a test appends its text and the closing brace. Colour 0 is the
// empty entry before the first semicolon, the automatic colour, so \cf1 is black and \cf2 green.
// The three fonts share one name and differ in character set alone: none given, 0 and 204.
const std::string kArial = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset0 Arial;}{\\f2\\fcharset204 Arial;}}"
                           "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green128\\blue0;}";

// One load and what it should leave behind. A body that starts with {\rtf is a whole document;
// another one is put between kArial and a closing brace.
struct TextStyleCase {
  const char* name;
  std::string body;
  std::string items;  // Describe() of the loaded document
  // Growth of the sheet, not its size. The sheet starts with text styles 0 to 5, so an item in
  // style 6 uses the first one added.
  int addedStyles;
};

class TextStyles : public BuilderTest, public ::testing::WithParamInterface<TextStyleCase> {};

// Checks the items and the sheet together: a right style number with a wrong count would mean that
// a style was added and left unused, or added twice.
TEST_P(TextStyles, MatchOrAdd) {
  const TextStyleCase& c = GetParam();
  const int before = style->TextStyles.Count();
  // Wraps the body unless it brings its own header. The case without a font table needs that,
  // since kArial would supply one.
  ASSERT_EQ(Load(c.body.starts_with("{\\rtf") ? c.body : kArial + c.body + "}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), c.items);
  EXPECT_EQ(style->TextStyles.Count() - before, c.addedStyles);
}

// The cases turn on what counts as the same formatting. In "Hi {\b0 there}" the group switches off
// a bold that was not on, so both runs end up in style 6 and merge into one item. Black given by
// \cf1 does not match the automatic colour of style 0, and \fcharset0 does not match a font entry
// without a character set. Style 4 is Jump 1, which the text of a HYPERLINK field may take.
INSTANTIATE_TEST_SUITE_P(
    Table, TextStyles,
    ::testing::Values(
        TextStyleCase{"plain Arial 10 pt matches style 0", "\\fs20 Hi\\par", "|P0 0\"Hi\"", 0},
        TextStyleCase{"explicit black is not the automatic colour", "\\fs20\\cf1 Hi", "|P0 6\"Hi\"", 1},
        TextStyleCase{"character set 0 is not the default one", "\\f1\\fs20 Hi", "|P0 6\"Hi\"", 1},
        TextStyleCase{"the same formatting reuses the style and merges", "\\fs20\\cf1 Hi {\\b0 there}",
                      "|P0 6\"Hi there\"", 1},
        TextStyleCase{"no font table keeps all but the font",
                      "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\b\\cf1\\fs40 Big{\\i red}}",
                      "|P0 6\"Big\" 7\"red\"", 2},
        TextStyleCase{"green underlined link text is Jump 1",
                      "\\fs20{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt\\cf2\\ul Go}} on",
                      "|P0 4\"Go\" 0\" on\"", 0},
        TextStyleCase{"a lower-case instruction gives no Jump style",
                      "\\fs20{\\field{\\*\\fldinst hyperlink \"http://x/\"}{\\fldrslt\\cf2\\ul Go}}",
                      "|P0 6\"Go\"", 1},
        TextStyleCase{"all-caps runs in two paragraphs share one style", "\\fs20{\\caps a}\\par{\\caps b}",
                      "|P0 6\"a\" |P0 6\"b\"", 1},
        TextStyleCase{"hidden text is dropped", "\\fs20 a{\\v hidden}b", "|P0 0\"ab\"", 0}),
    CaseName());

// Follows one paragraph through five runs. "a" fits style 0, bold "b" adds 6, 14-point "c" adds 7,
// and "d" in character set 204 adds 8. "e" repeats the formatting of "c" and gets 7 back, so the
// sheet ends at 6 + 3 = 9 styles.
TEST_F(BuilderTest, RunsWithOtherFormattingAddOneStyleEach) {
  ASSERT_EQ(Load(kArial + "\\fs20 a{\\b b}{\\fs28 c}{\\f2 d}{\\fs28 e}}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 0\"a\" 6\"b\" 7\"c\" 8\"d\" 7\"e\"");
  ASSERT_EQ(style->TextStyles.Count(), 9);
  EXPECT_TRUE(style->TextStyles[6].Style.Contains(TFontStyle::fsBold));
  EXPECT_FALSE(style->TextStyles[6].Standard);
  EXPECT_EQ(style->TextStyles[6].StyleName, "Font Style");
  // \fs counts half-points: 28 / 2 = 14.
  EXPECT_EQ(style->TextStyles[7].Size, 14);
  EXPECT_EQ(style->TextStyles[8].Charset, 204);
  EXPECT_EQ(style->TextStyles[8].FontName, "Arial");
}

// One run carries the whole set of properties, so one style is added, at index 6. \expnd4 asks for
// 4 quarter-points, or 20 twips, and \expndtw40 for 40 twips; the expected 3 pixels come from the
// second value, as 20 twips would round to 1.
TEST_F(BuilderTest, RunValuesGoIntoTheNewStyle) {
  ASSERT_EQ(Load(kArial + "\\fs20\\caps\\expnd4\\expndtw40\\charscalex80\\up6\\uldb\\ulc2\\highlight2 x}"), rtf_rr_Ok);
  ASSERT_EQ(style->TextStyles.Count(), 7);
  const TFontInfo& f = style->TextStyles[6];
  EXPECT_TRUE(f.StyleEx.Contains(TDVFontStyleEx::dvfsAllCaps));
  EXPECT_EQ(f.CharSpacing, 3);  // 40 twips at 96 pixels per inch: 2.67
  EXPECT_EQ(f.CharScale, 80);
  EXPECT_EQ(f.VShift, 30);  // 6 half-points of a 10-point font
  EXPECT_EQ(f.UnderlineType, TDVUnderlineType::dvutDouble);
  EXPECT_EQ(f.UnderlineColor, TColor(0x008000));
  EXPECT_EQ(f.BackColor, TColor(0x008000));
}

// The field result is empty, so the character comes from the instruction itself: code 183, font
// Symbol, 10 points. The size equals \fs20, which leaves the font and its character set to tell
// the new style from style 0. The font table has no Symbol entry, so the character set cannot come
// from there.
TEST_F(BuilderTest, SymbolFieldFontsUseTheSymbolCharacterSet) {
  ASSERT_EQ(Load(kArial + "\\fs20{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt}}}"), rtf_rr_Ok);
  ASSERT_EQ(style->TextStyles.Count(), 7);
  EXPECT_EQ(style->TextStyles[6].FontName, "Symbol");
  EXPECT_EQ(style->TextStyles[6].Charset, SYMBOL_CHARSET);
}

TEST_F(BuilderTest, HypertextStylesOutsideLinksOnlyWhenAllowed) {
  // Green underlined Arial outside a link: Jump 1 matches only with UseHypertextStyles.
  const std::string rtf = kArial + "\\fs20\\cf2\\ul x}";
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 6\"x\"");
  // Clearing the view leaves the style sheet as it is, so style 6 of the first load is still there
  // and fits the run. The second load has to prefer style 4.
  view.Clear();
  view.RTFReadProperties->UseHypertextStyles = true;
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 4\"x\"");
}

struct ParaCase {
  const char* name;
  std::string paragraph;  // between \pard and the text
  // 0 and 1 are the styles the sheet starts with, 1 being the centered one; 2 means that the load
  // had to add a style.
  int expectedStyle;
};

class ParaStyles : public BuilderTest, public ::testing::WithParamInterface<ParaCase> {};

// The same paragraph formatting is given twice, with \pard in between to reset it. The first
// paragraph may add a style and the second has to find it, so both show the same number. \fs20 is
// not repeated, because \pard leaves character formatting alone.
TEST_P(ParaStyles, MatchOrAdd) {
  ASSERT_EQ(Load(kArial + "\\pard" + GetParam().paragraph + "\\fs20 x\\par\\pard" + GetParam().paragraph + " y}"),
            rtf_rr_Ok);
  const int s = GetParam().expectedStyle;
  EXPECT_EQ(Items(), "|P" + std::to_string(s) + " 0\"x\" |P" + std::to_string(s) + " 0\"y\"");
  // A match with style 0 or 1 keeps the two initial styles; style 2 makes them 2 + 1 = 3.
  EXPECT_EQ(style->ParaStyles.Count(), s < 2 ? 2 : s + 1);
}

// With \slmult1 the spacing counts in 240ths of a line: 480 is 200 percent and needs a style, 240
// is the 100 percent that style 0 has. The negative value with \slmult0 is an exact height, which
// the match leaves out, so style 0 is taken.
INSTANTIATE_TEST_SUITE_P(Table, ParaStyles,
                         ::testing::Values(ParaCase{"left", "", 0}, ParaCase{"centered", "\\qc", 1},
                                           ParaCase{"space before", "\\sb240", 2},
                                           ParaCase{"kept together", "\\keep\\keepn", 2},
                                           ParaCase{"double spaced", "\\sl480\\slmult1", 2},
                                           ParaCase{"single spacing matches", "\\sl240\\slmult1", 0},
                                           ParaCase{"exact spacing is not compared", "\\sl-300\\slmult0", 0},
                                           ParaCase{"indents", "\\li720\\ri360\\fi-360", 2}),
                         CaseName());

// The heading level a paragraph style carries: the paragraph's own \outlinelevel, else its style
// sheet entry's outline level, else the entry's name ("heading N" in any case, "Title").
struct HeadingCase {
  const char* name;
  std::string paragraph;  // between \pard and the text
  // 1 or more for a heading, 0 for body text. \outlinelevel counts from 0, so the level is that
  // value plus 1.
  int level;
};

class HeadingLevels : public BuilderTest, public ::testing::WithParamInterface<HeadingCase> {};

// Loads a paragraph with the tested properties and a second one after a bare \pard. The sheet sets
// the sources against each other: \s1 has a level and a plain name, \s2 and \s3 have a name alone,
// \s6 has level 9 beside a heading name, and 5 belongs to a character style.
TEST_P(HeadingLevels, CarriedIntoTheParagraphStyle) {
  const std::string sheet =
      "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 Custom;}{\\s2 HEADING 3;}{\\s3 Title;}"
      "{\\s4 heading 10;}{\\*\\cs5 heading 2;}{\\s6\\outlinelevel9 heading 4;}}";
  ASSERT_EQ(Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + sheet + "\\pard" + GetParam().paragraph +
                 " x\\par\\pard y\\par}"),
            rtf_rr_Ok);
  const TCustomDVData& data = view.Data();
  ASSERT_EQ(data.ItemCount(), 2);
  EXPECT_EQ(style->ParaStyles[data.GetItem(0).ParaNo].HeadingLevel, GetParam().level);
  EXPECT_EQ(style->ParaStyles[data.GetItem(1).ParaNo].HeadingLevel, 0);  // \pard: body text again
}

// \outlinelevel4 gives 4 + 1 = 5. \s2 alone gives 3 from its name, but with \outlinelevel0 the
// paragraph's own value wins and gives 1. \s6 gives 0, not 4: an outline level of 9 means body
// text, and the name is no longer asked. \s9 has no entry in the sheet.
INSTANTIATE_TEST_SUITE_P(Table, HeadingLevels,
                         ::testing::Values(HeadingCase{"body", "", 0}, HeadingCase{"entry outline level", "\\s1", 1},
                                           HeadingCase{"name any case", "\\s2", 3}, HeadingCase{"title", "\\s3", 1},
                                           HeadingCase{"no such level", "\\s4", 0},
                                           HeadingCase{"character style", "\\s5", 0},
                                           HeadingCase{"outline level 9 is body", "\\s6", 0},
                                           HeadingCase{"unknown entry", "\\s9", 0},
                                           HeadingCase{"own outline level", "\\outlinelevel4", 5},
                                           HeadingCase{"own level beats the entry", "\\s2\\outlinelevel0", 1}),
                         CaseName());

// Lengths go from twips to pixels at 96 per inch, 15 twips to a pixel: \sb240 gives 16, \li720
// gives 48, \fi-360 gives -24. Line spacing is a percentage: 360 / 240 is 150.
TEST_F(BuilderTest, ParagraphValuesGoIntoTheNewStyle) {
  ASSERT_EQ(Load(kArial + "\\pard\\qj\\sb240\\sa120\\li720\\ri360\\fi-360\\sl360\\slmult1\\keepn\\cbpat2"
                          "\\tx720\\tqr\\tldot\\tx2880\\tqc\\tx4320 x}"),
            rtf_rr_Ok);
  ASSERT_EQ(style->ParaStyles.Count(), 3);
  const TParaInfo& p = style->ParaStyles[2];
  EXPECT_EQ(p.Alignment, TDVAlignment::dvaJustify);
  EXPECT_EQ(p.SpaceBefore, 16);
  EXPECT_EQ(p.SpaceAfter, 8);
  EXPECT_EQ(p.LeftIndent, 48);
  EXPECT_EQ(p.RightIndent, 24);
  EXPECT_EQ(p.FirstIndent, -24);
  EXPECT_EQ(p.LineSpacing, 150);
  EXPECT_TRUE(p.Options.Contains(TDVParaOption::dvpaoKeepWithNext));
  EXPECT_FALSE(p.Options.Contains(TDVParaOption::dvpaoKeepLinesTogether));
  EXPECT_FALSE(p.Standard);
  EXPECT_EQ(p.StyleName, "Paragraph Style");
  // \tqr, \tqc and \tldot come before the \tx they qualify and hold for that one stop. The first
  // stop is therefore left-aligned, and the third has no leader although the second has a dotted
  // one.
  const TDVTabInfos expected = {{48, TDVTabAlign::dvtaLeft, ""},
                                {192, TDVTabAlign::dvtaRight, "."},
                                {288, TDVTabAlign::dvtaCenter, ""}};
  EXPECT_EQ(p.Tabs, expected);
}

struct BorderCase {
  const char* name;
  std::string border;
  TDVBorderStyle style;
  int width, internalWidth;
  // Sides in the order left, top, right, bottom, the same as in the offsets below.
  TDVBooleanRect visible;
  TDVRect offsets;
  int leftIndent, spaceBefore;
};

class ParaBorders : public BuilderTest, public ::testing::WithParamInterface<BorderCase> {};

// The sides of a paragraph may differ in RTF, while a style holds one border with one line style,
// width and colour, so a main side has to supply them. A count of 3 shows that the border led to a
// style of its own.
TEST_P(ParaBorders, Convert) {
  const BorderCase& c = GetParam();
  ASSERT_EQ(Load(kArial + "\\pard" + c.border + " x}"), rtf_rr_Ok);
  ASSERT_EQ(style->ParaStyles.Count(), 3);
  const TParaInfo& p = style->ParaStyles[2];
  EXPECT_EQ(p.Border.Style, c.style);
  EXPECT_EQ(p.Border.Width, c.width);
  EXPECT_EQ(p.Border.InternalWidth, c.internalWidth);
  EXPECT_EQ(p.Border.VisibleBorders, c.visible);
  EXPECT_EQ(p.Border.BorderOffsets, c.offsets);
  EXPECT_EQ(p.Background.BorderOffsets, c.offsets);
  EXPECT_EQ(p.LeftIndent, c.leftIndent);
  EXPECT_EQ(p.SpaceBefore, c.spaceBefore);
  // The main side's colour. In the case with two sides the left one is black through \brdrcf1, so
  // green shows that the top was chosen.
  EXPECT_EQ(p.Border.Color, TColor(0x008000));
  // The same paragraph again reuses the style.
  view.Clear();
  ASSERT_EQ(Load(kArial + "\\pard" + c.border + " x}"), rtf_rr_Ok);
  EXPECT_EQ(style->ParaStyles.Count(), 3);
}

// Single top has one line of 2, so the left gets 0 + 2 - 1 = 1 and the top 4 + 2 - 1 = 5. The
// thick line doubles 15 twips to 30, or 2 pixels, and the left spacing of 40 twips rounds to 3,
// giving 3 + 2 - 1 = 4. Double left comes to 2 + 3 + 2 - 1 = 6 and triple to 3 lines + 2 gaps - 1
// = 4. The hairline is 1 pixel in spite of \brdrw90, and 1 - 1 adds no room.
INSTANTIATE_TEST_SUITE_P(
    Table, ParaBorders,
    ::testing::Values(
        // 30 twips = 2 pixels; spacing 60 twips = 4 pixels. Every side gets room for the border:
        // its offset plus the lines and gaps of the main side, minus 1.
        BorderCase{"single top", "\\brdrt\\brdrs\\brdrw30\\brsp60\\brdrcf2", TDVBorderStyle::dvbSingle, 2, 0,
                   {false, true, false, false}, {0, 4, 0, 0}, 1, 5},
        BorderCase{"thick top is the main side over the left",
                   "\\brdrl\\brdrs\\brdrw15\\brsp40\\brdrcf1\\brdrt\\brdrth\\brdrw15\\brsp60\\brdrcf2",
                   TDVBorderStyle::dvbSingle, 2, 0, {true, true, false, false}, {3, 4, 0, 0}, 4, 5},
        BorderCase{"double left", "\\brdrl\\brdrdb\\brdrw30\\brdrcf2", TDVBorderStyle::dvbDouble, 2, 3,
                   {true, false, false, false}, {0, 0, 0, 0}, 6, 6},
        BorderCase{"hairline bottom", "\\brdrb\\brdrhair\\brdrw90\\brdrcf2", TDVBorderStyle::dvbSingle, 1, 0,
                   {false, false, false, true}, {0, 0, 0, 0}, 0, 0},
        // Kind 12 (thin-thick small gap) on the right side: thick inside; W = round(w / 2).
        BorderCase{"thin-thick right", "\\brdrr\\brdrtnthsg\\brdrw60\\brdrcf2", TDVBorderStyle::dvbThickInside, 2, 3,
                   {false, false, true, false}, {0, 0, 0, 0}, 8, 8},
        BorderCase{"triple top", "\\brdrt\\brdrtriple\\brdrw15\\brdrcf2", TDVBorderStyle::dvbTriple, 1, 1,
                   {false, true, false, false}, {0, 0, 0, 0}, 4, 4}),
    CaseName());

// The style sheet outlives both the load and view.Clear(), so a second load has to match what the
// first one added instead of adding it again. The first load adds text style 6 for bold and
// paragraph style 2 for the space before.
TEST_F(BuilderTest, StylesAddedByOneLoadServeTheNext) {
  const std::string rtf = kArial + "\\pard\\sb240\\fs20\\b x\\par}";
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  const int texts = style->TextStyles.Count(), paras = style->ParaStyles.Count();
  view.Clear();
  ASSERT_EQ(Load(rtf), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P2 6\"x\"");
  EXPECT_EQ(style->TextStyles.Count(), texts);
  EXPECT_EQ(style->ParaStyles.Count(), paras);
  // A style added in between by someone else is found too, by its index.
  TFontInfo& other = style->TextStyles.Add();
  // The new style has index 7, after the 6 of the first load. \fs60 is 30 points, so the run below
  // fits it and the load adds nothing further.
  other.Size = 30;
  view.Clear();
  ASSERT_EQ(Load("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\fs60 y}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 7\"y\"");
  EXPECT_EQ(style->TextStyles.Count(), texts + 1);
}

TEST_F(BuilderTest, TheLowestMatchingIndexWinsAndAChangedStyleIsNotTrusted) {
  TFontInfo& duplicate = style->TextStyles.Add(style->TextStyles[0]);  // 6, equal to style 0
  // Standard is not part of the match: style 6 is still handed out below with the flag cleared.
  duplicate.Standard = false;
  ASSERT_EQ(Load(kArial + "\\fs20 a}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 0\"a\"");
  // Style 0 changes in place: the index must not hand it out any more.
  style->TextStyles[0].Size = 11;
  view.Clear();
  ASSERT_EQ(Load(kArial + "\\fs20 a}"), rtf_rr_Ok);
  // At size 11 style 0 no longer fits 10-point text, so the equal copy at 6 takes its place and no
  // style is added for the run.
  EXPECT_EQ(Items(), "|P0 6\"a\"");
}

// With SpacesInTab set to 2 a tab turns into two spaces inside the run and makes no item of its
// own. The stop at \tx720 is then left out of the paragraph style, so the paragraph still fits
// style 0.
TEST_F(BuilderTest, SpacesInTabMakesTabsPartOfTheTextAndIgnoresTabStops) {
  style->SpacesInTab = 2;
  ASSERT_EQ(Load(kArial + "\\pard\\tx720\\fs20 a\\tab b}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 0\"a  b\"");
}

// SpacesInTab stays as the sheet has it, so the same \tx720 now needs a paragraph style of its
// own, 2. A tab splits the text and takes the text style of its run: 0 for the first, 6 for the
// one in the bold group.
TEST_F(BuilderTest, TabsBecomeTabItemsInTheRunsStyle) {
  ASSERT_EQ(Load(kArial + "\\pard\\tx720\\fs20 a\\tab{\\b\\tab}b}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P2 0\"a\" tab0 tab6 0\"b\"");
}

// The builders here share one index and one style sheet. A builder stands for one load, and the
// block ends the first one, so the change to style 0 below meets a new builder rather than answers
// already given.
TEST_F(BuilderTest, PlainParaStyleFindsOrMakesAZeroIndentCopyOfStyleZero) {
  TDVRTFStyleIndex index;
  TDVRTFReaderProperties& settings = *view.RTFReadProperties;
  {
    TDVRTFBuilder builder(view.Data(), view, settings, "", index);
    EXPECT_EQ(builder.PlainParaStyle(TDVAlignment::dvaLeft), 0);
    EXPECT_EQ(builder.PlainParaStyle(TDVAlignment::dvaCenter), 1);  // "Centered" equals the copy
    EXPECT_EQ(builder.PlainParaStyle(TDVAlignment::dvaRight), 2);   // added
    EXPECT_EQ(builder.PlainParaStyle(TDVAlignment::dvaRight), 2);
    EXPECT_EQ(builder.PlainTextStyle(), 0);
  }
  ASSERT_EQ(style->ParaStyles.Count(), 3);
  EXPECT_EQ(style->ParaStyles[2].Alignment, TDVAlignment::dvaRight);
  EXPECT_FALSE(style->ParaStyles[2].Standard);

  style->ParaStyles[0].LeftIndent = 10;  // style 0 itself no longer fits
  TDVRTFBuilder builder(view.Data(), view, settings, "", index);
  // Style 0 now has an indent, so a copy of it with the indent removed is added, at index 3.
  EXPECT_EQ(builder.PlainParaStyle(TDVAlignment::dvaLeft), 3);
  EXPECT_EQ(style->ParaStyles[3].LeftIndent, 0);
  style->ParaStyles[3].SpaceAfter = 99;
  EXPECT_EQ(builder.PlainParaStyle(TDVAlignment::dvaLeft), 3) << "cached for the load";

  settings.ParaStyleMode = TDVReaderStyleMode::dvrsUseClosest;
  // dvrsUseClosest gives style 0 here and passes over the right-aligned style 2, which would fit.
  EXPECT_EQ(TDVRTFBuilder(view.Data(), view, settings, "", index).PlainParaStyle(TDVAlignment::dvaRight), 0);
  settings.ParaStyleMode = TDVReaderStyleMode::dvrsUseSpecified;
  settings.SetParaStyleNo(1);
  settings.TextStyleMode = TDVReaderStyleMode::dvrsUseSpecified;
  settings.SetTextStyleNo(2);
  TDVRTFBuilder specified(view.Data(), view, settings, "", index);
  // The set number is returned without a look at the alignment: style 1 is centered, while the
  // request was for right-aligned.
  EXPECT_EQ(specified.PlainParaStyle(TDVAlignment::dvaRight), 1);
  EXPECT_EQ(specified.PlainTextStyle(), 2);
}

// Neither \qr nor \b shows in the result: the numbers from the settings stand for both paragraphs,
// and no text style joins the initial six.
TEST_F(BuilderTest, SpecifiedStylesAreUsedAsTheyAre) {
  TDVRTFReaderProperties& p = *view.RTFReadProperties;
  p.TextStyleMode = TDVReaderStyleMode::dvrsUseSpecified;
  p.ParaStyleMode = TDVReaderStyleMode::dvrsUseSpecified;
  p.SetTextStyleNo(3);
  p.SetParaStyleNo(1);
  ASSERT_EQ(Load(kArial + "\\pard\\qr\\b x\\par y}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P1 3\"x\" |P1 3\"y\"");
  EXPECT_EQ(style->TextStyles.Count(), 6);
}

TEST(RtfReaderProperties, DefaultsErrorsAndAssignment) {
  TDVRTFReaderProperties p;
  EXPECT_EQ(p.UnicodeMode, TDVReaderUnicode::dvruNoUnicode);
  EXPECT_EQ(p.TextStyleMode, TDVReaderStyleMode::dvrsUseClosest);
  EXPECT_EQ(p.ParaStyleMode, TDVReaderStyleMode::dvrsUseClosest);
  EXPECT_TRUE(p.SkipHiddenText);
  EXPECT_TRUE(p.ExtractMetafileBitmaps);
  EXPECT_TRUE(p.BasePathLinks);
  EXPECT_EQ(p.ConvertHighlight, TDVRTFHighlight::rtfhlColorTable);
  EXPECT_FALSE(p.IgnorePictures || p.IgnoreTables || p.IgnoreBookmarks || p.IgnoreNotes || p.IgnoreSequences ||
               p.UseHypertextStyles || p.AutoHideTableGridLines || p.LineBreaksAsParagraphs ||
               p.ReadDocParameters || p.UseSingleCellPadding || p.StoreImagesFileNames);
  EXPECT_EQ(p.TextStyleNo(), 0);
  EXPECT_EQ(p.ParaStyleNo(), 0);
  // A try block instead of EXPECT_THROW, because the message is checked too; ADD_FAILURE reports
  // the case where nothing is thrown.
  try {
    p.SetTextStyleNo(-1);
    ADD_FAILURE() << "no error";
  } catch (const EDocViewError& e) {
    EXPECT_STREQ(e.what(), "Value must not be negative");
  }
  EXPECT_THROW(p.SetParaStyleNo(-5), EDocViewError);
  // A refused value leaves the old one in place.
  EXPECT_EQ(p.ParaStyleNo(), 0);

  // The source is made to differ from the defaults, so that a field left out by assignment shows.
  // The two style modes are not set here: dvrsAddIfNeeded comes from the main window's settings,
  // against a default of dvrsUseClosest.
  TDVRTFReaderProperties source = MainWindowRTFReadProperties();
  source.UnicodeMode = TDVReaderUnicode::dvruMixed;
  source.IgnorePictures = source.IgnoreNotes = source.IgnoreSequences = source.IgnoreTables = true;
  source.SkipHiddenText = false;
  source.SetTextStyleNo(4);
  source.SetParaStyleNo(1);
  source.UseHypertextStyles = source.LineBreaksAsParagraphs = true;
  source.ExtractMetafileBitmaps = false;
  source.ConvertHighlight = TDVRTFHighlight::rtfhlIgnore;
  // Not copied by assignment:
  source.IgnoreBookmarks = source.ReadDocParameters = source.StoreImagesFileNames = true;
  source.AutoHideTableGridLines = source.UseSingleCellPadding = true;
  source.BasePathLinks = false;
  source.OnProgress = [](TDocView&, TDVRTFProgressStage, std::uint8_t) {};
  EXPECT_TRUE(TDVRTFReaderProperties(source).OnProgress);  // a copy made takes everything
  // Declaration and assignment have to stay two statements: written as one initialisation, the
  // copy constructor would run, and that takes everything.
  TDVRTFReaderProperties copy;
  copy = source;
  EXPECT_EQ(copy.UnicodeMode, TDVReaderUnicode::dvruMixed);
  EXPECT_EQ(copy.TextStyleMode, TDVReaderStyleMode::dvrsAddIfNeeded);
  EXPECT_EQ(copy.ParaStyleMode, TDVReaderStyleMode::dvrsAddIfNeeded);
  EXPECT_TRUE(copy.IgnorePictures && copy.IgnoreNotes && copy.IgnoreSequences && copy.IgnoreTables);
  EXPECT_FALSE(copy.SkipHiddenText);
  EXPECT_EQ(copy.TextStyleNo(), 4);
  EXPECT_EQ(copy.ParaStyleNo(), 1);
  EXPECT_TRUE(copy.UseHypertextStyles && copy.LineBreaksAsParagraphs);
  EXPECT_FALSE(copy.ExtractMetafileBitmaps);
  EXPECT_EQ(copy.ConvertHighlight, TDVRTFHighlight::rtfhlIgnore);
  EXPECT_FALSE(copy.IgnoreBookmarks || copy.ReadDocParameters || copy.StoreImagesFileNames ||
               copy.AutoHideTableGridLines || copy.UseSingleCellPadding || copy.OnProgress);
  // The source holds false, so true is the target's own default, left alone.
  EXPECT_TRUE(copy.BasePathLinks);
}

struct MergeCase {
  const char* name;
  std::string body;
  std::string items;
};

class Merging : public BuilderTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(Merging, AdjacentRunsOfAParagraph) {
  ASSERT_EQ(Load(kArial + "\\fs20 " + GetParam().body + "}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), GetParam().items);
}

// Items can share a text style and still stay apart. The lower-case field instruction sets no Jump
// style, so "b" keeps style 0 and it is the hint "t" from \o that holds it back. A slash in the
// expected text is a line break within a paragraph. \par at the start leaves an empty text item as
// the first paragraph, and that has to survive.
INSTANTIATE_TEST_SUITE_P(
    Table, Merging,
    ::testing::Values(MergeCase{"runs of one style merge", "a{b}{c}d", "|P0 0\"abcd\""},
                      MergeCase{"other styles do not", "a{\\b b}c", "|P0 0\"a\" 6\"b\" 0\"c\""},
                      MergeCase{"nor across paragraphs and line breaks", "a\\par b\\line c",
                                "|P0 0\"a\" |P0 0\"b\" / 0\"c\""},
                      MergeCase{"nor runs with other hints", "a{\\field{\\*\\fldinst hyperlink \\\\o \"t\"}{\\fldrslt b}}",
                                "|P0 0\"a\" 0\"b\""},
                      MergeCase{"a bookmark keeps its item", "a{\\*\\bkmkstart m}b", "|P0 0\"a\" @m 0\"b\""},
                      MergeCase{"an empty paragraph stays apart", "\\par{\\b b}", "|P0 0\"\" |P0 6\"b\""}),
    CaseName());

// Builds the state after a load by hand. The third argument of AppendTextItem is the paragraph
// style, with -1 to continue the paragraph before. The range passed to the merge starts at item 1,
// so "er" takes in "x" but does not join "old". The empty item 3 vanishes into that run, and "y"
// and "z" become "yz" in style 1.
TEST(MergeLoadedItems, MergesNoteTextsAndOnlyTheNewItems) {
  auto style = CreateInitialStyleSheet();
  TCustomDVData doc(style.get());
  doc.AppendTextItem("old", 0, 0, 0, false);
  doc.AppendTextItem("er", 0, -1, 0, false);  // before the load: stays apart
  doc.AppendTextItem("x", 0, -1, 0, false);
  doc.AppendTextItem("", 0, -1, 0, false);
  doc.AppendTextItem("y", 1, -1, 0, false);
  doc.AppendTextItem("z", 1, -1, 0, false);
  doc.AppendTextItem("w", 1, 0, 0, false);
  auto note = doc.NewItem<TDVFootnoteItemInfo>(doc);
  note->Document().AppendTextItem("n", 0, 0, 0, false);
  note->Document().AppendTextItem("o", 0, -1, 0, false);
  // Keeps the note in the paragraph of "w". It has to be set before the move, which hands the item
  // to the document.
  note->ParaNo = -1;
  doc.AppendItem("", std::move(note));
  EXPECT_TRUE(CanMergeTextItems(doc, 2, 3));
  // Item 6 opens a paragraph, so it cannot join item 5 although both have style 1.
  EXPECT_FALSE(CanMergeTextItems(doc, 5, 6));
  MergeLoadedItems(doc, 1, doc.ItemCount() - 1);
  EXPECT_EQ(Describe(doc), "|P0 0\"old\" 0\"erx\" 1\"yz\" |P0 1\"w\" fn[|P0 0\"no\"]");
  // Merging removes items, so the stored numbers of those behind them have to be brought up to
  // date.
  for (int i = 0; i < doc.ItemCount(); ++i) EXPECT_EQ(doc.GetItem(i).ItemNo(), i);
}

}  // namespace
}  // namespace pennaro::test
