// The RTF builder's lists: markers of old-style and list-table paragraphs with their numbers and
// restarts, the list styles found or added (types, formats, bullets, indents and marker fonts from
// the first paragraph), list styles reused by a later article, and the HTML of nested lists.
#include <gtest/gtest.h>

#include <string>

#include "RtfBuilderTestSupport.h"
#include "document/DVListStyle.h"
#include "document/DVMarker.h"

namespace pennaro::test {
namespace {

// Font 1 is Symbol and font 2 is Wingdings, which the bullet cases pick with \f1 and \f2, while
// \f0 is the plain font for contrast. The colour table opens with an empty entry 0, so the red
// entry is \cf1. The case for pn without a font table builds its own RTF to leave this out.
const std::string kFonts =
    "{\\fonttbl{\\f0 Arial;}{\\f1\\ftech Symbol;}{\\f2 Wingdings;}}{\\colortbl;\\red255\\green0\\blue0;}";

// An article whose list table holds one list per entry of lists (the levels of each), override
// \lsN naming list N.
std::string ListArticle(const std::vector<std::string>& lists, const std::string& body) {
  // List ids, template ids and \ls numbers all count from 1, so lists[0] is \listid1 and is used
  // in a body as \ls1. The group opened here for the whole document is closed by the last brace of
  // the return value, so body must have balanced braces of its own.
  std::string rtf = "{\\rtf1\\ansi" + kFonts + "{\\*\\listtable";
  for (std::size_t i = 0; i < lists.size(); ++i)
    rtf += "{\\list\\listtemplateid" + std::to_string(i + 1) + lists[i] + "\\listid" + std::to_string(i + 1) + "}";
  rtf += "}{\\*\\listoverridetable";
  // An override count of 0 means that \lsN changes nothing in its list, so numbers come from the
  // level's own \levelstartat. Cases that need a start override or an unknown list id spell out
  // their tables by hand.
  for (std::size_t i = 0; i < lists.size(); ++i)
    rtf += "{\\listoverride\\listid" + std::to_string(i + 1) + "\\listoverridecount0\\ls" + std::to_string(i + 1) + "}";
  // The first brace closes the override table. The tables have to stand before the body, because
  // the paragraphs there refer to them by \ls.
  return rtf + "}" + body + "}";
}

// The same header without list tables, for old-style paragraphs, which carry their numbering
// themselves in a \pn group.
std::string Article(const std::string& body) { return "{\\rtf1\\ansi" + kFonts + body + "}"; }

// In \leveltext the first byte is the length of the text and a byte below 9 is the place of a
// level's number: \'02\'00. is two characters long, the number of level 0 and a full stop. Indents
// are in twips, 15 to a pixel at 96 dpi, so \li720 is 48 pixels and \fi-360 is 24 pixels to the
// left of that.
const std::string kDecimal = "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}\\fi-360\\li720\\tx720}";
// Despite the name this level counts in lower-case letters (\levelnfc4). Its text refers to \'01,
// the second level, so it belongs after another level in a list, as in kDecimal + kDecimal2.
const std::string kDecimal2 = "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}\\fi-360\\li1440}";

// The markers of a document and its sub-documents (in brackets) in reading order: list style
// (counted from base), level, number, and "!" for a restart.
std::string Markers(const TCustomDVData& doc, int base) {
  std::string out;
  auto add = [&out](const std::string& part) {
    if (part.empty()) return;
    if (!out.empty()) out += " ";
    out += part;
  };
  // Reading order matters for the expected strings: a table item sits between the markers of the
  // paragraphs around it, so its bracketed part lands between theirs.
  for (int i = 0; i < doc.ItemCount(); ++i) {
    const TCustomDVItemInfo& item = doc.GetItem(i);
    for (int d = 0; d < item.SubDocumentCount(); ++d)
      if (const TCustomDVData* sub = item.SubDocument(d)) {
        // The same base goes down into cells and footnotes, so a style number inside brackets
        // means the same list style as outside. In 0.0=1 [0.0=2 0.0=3] 0.0=4 the cell goes on
        // counting in the outer list.
        const std::string inner = Markers(*sub, base);
        // A sub-document without markers leaves no trace, not even empty brackets, so a row with
        // one list cell and one plain cell shows a single pair.
        if (!inner.empty()) add("[" + inner + "]");
      }
    // The style number is what tells a marker from other items, so this check must come before the
    // cast below, which is not checked at run time.
    if (item.StyleNo != dvikListMarker) continue;
    const auto& m = static_cast<const TDVMarkerItemInfo&>(item);
    // A negative ListIndex means a marker without list style. It is written as a dash, since
    // subtracting base from it would give a number that depends on how many styles were there
    // before.
    add((m.ListIndex < 0 ? std::string("-") : std::to_string(m.ListIndex - base)) + "." +
        std::to_string(m.LevelIndex) + "=" + std::to_string(m.ItemNumber) + (m.RestartNumbering ? "!" : ""));
  }
  return out;
}

// One document with its expected markers in the notation of Markers: 0.0=4! is the first added
// style, level 0, number 4, restarted.
struct MarkerCase {
  const char* name;
  std::string rtf;
  std::string markers;
  // Checked apart from the markers, because a style can be added without a marker using it, as in
  // the case of the override that names an unknown list.
  int addedListStyles;
};

class ListMarkers : public BuilderTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(ListMarkers, NumbersAndStyles) {
  const MarkerCase& c = GetParam();
  // Taken before loading, as the style sheet may already hold list styles. It serves both as the
  // zero point of the style numbers and for counting the added ones.
  const int before = style->ListStyles.Count();
  ASSERT_EQ(Load(c.rtf), rtf_rr_Ok);
  EXPECT_EQ(Markers(view.Data(), before), c.markers);
  EXPECT_EQ(style->ListStyles.Count() - before, c.addedListStyles);
}

// Meant to stand right after \pard. The \pn group gives decimal numbers from 1 with a full stop
// after them, and the indents follow outside the group as normal paragraph properties. The space
// at the end closes \li720, so the item's text can be appended directly.
const std::string kPnBody = "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}\\fi-360\\li720 ";

// The two kinds of list differ in how they count. Each pn level of a run gets its own style and is
// level 0 there, so levels 1, 2, 1 give 0.0=1! 1.0=1! 0.0=2. A list-table list is one style with
// several levels: after 0.0=2 the inner level begins again at 1 without a restart mark. Two
// overrides of one list share its count, so a start of 5 through \ls1 is followed by 6 through
// \ls2. A level beyond the last keeps its index in the marker, but its numbers still go up.
INSTANTIATE_TEST_SUITE_P(
    Table, ListMarkers,
    ::testing::Values(
        MarkerCase{"two pn paragraphs at one level share a style, a plain one restarts",
                   Article("\\pard" + kPnBody + "A\\par\\pard" + kPnBody + "B\\par\\pard C\\par\\pard" + kPnBody +
                           "D\\par"),
                   "0.0=1! 0.0=2 0.0=1!", 1},
        MarkerCase{"pnstart is the restart value", Article("\\pard{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart4}A\\par"),
                   "0.0=4!", 1},
        MarkerCase{"pn levels of one run keep one style per level",
                   Article("\\pard{\\*\\pn\\pnlvl1\\pndec\\pnstart1}A\\par\\pard{\\*\\pn\\pnlvl2\\pnlcltr\\pnstart1}"
                           "\\li720 a\\par\\pard{\\*\\pn\\pnlvl1\\pndec\\pnstart1}B\\par"),
                   "0.0=1! 1.0=1! 0.0=2", 2},
        MarkerCase{"a level-0 pn paragraph is no list item", Article("\\pard{\\*\\pn\\pndec}A\\par"), "", 0},
        MarkerCase{"list-table levels and their numbers",
                   ListArticle({kDecimal + kDecimal2},
                               "\\pard\\ls1\\ilvl0 A\\par\\pard\\ls1\\ilvl1 a\\par\\pard\\ls1\\ilvl1 b\\par"
                               "\\pard\\ls1\\ilvl0 B\\par\\pard\\ls1\\ilvl1 c\\par"),
                   "0.0=1 0.1=1 0.1=2 0.0=2 0.1=1", 1},
        MarkerCase{"an override level's start restarts numbering",
                   "{\\rtf1\\ansi" + kFonts + "{\\*\\listtable{\\list" + kDecimal +
                       "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount1"
                       "{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls1}{\\listoverride\\listid1"
                       "\\listoverridecount0\\ls2}}\\pard\\ls1 A\\par\\pard\\ls2 B\\par}",
                   "0.0=5! 0.0=6", 1},
        MarkerCase{"an override of an unknown list gives a marker without list",
                   "{\\rtf1\\ansi" + kFonts + "{\\*\\listtable{\\list" + kDecimal +
                       "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid9\\ls1}}\\pard\\ls1 A\\par}",
                   "-.0=1", 1},
        MarkerCase{"two lists of the table get a style each",
                   ListArticle({kDecimal, kDecimal}, "\\pard\\ls1 A\\par\\pard\\ls2 B\\par\\pard\\ls1 C\\par"),
                   "0.0=1 1.0=1 0.0=2", 2},
        MarkerCase{"a level past the list's levels counts in its last level",
                   ListArticle({kDecimal}, "\\pard\\ls1\\ilvl20 A\\par\\pard\\ls1\\ilvl20 B\\par"), "0.20=1 0.20=2", 1},
        MarkerCase{"a negative level has no list level",
                   ListArticle({kDecimal}, "\\pard\\ls1\\ilvl-1 A\\par"), "0.-1=0", 1},
        MarkerCase{"a list without levels", ListArticle({""}, "\\pard\\ls1 A\\par"), "0.0=0", 1},
        MarkerCase{"a pn level past 11 restarts every time",
                   Article("\\pard{\\*\\pn\\pnlvl15\\pndec\\pnstart1}A\\par\\pard{\\*\\pn\\pnlvl15\\pndec\\pnstart1}"
                           "B\\par"),
                   "0.0=1! 0.0=1!", 1},
        MarkerCase{"pn without a font table gives markers without list",
                   "{\\rtf1\\ansi\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1}A\\par}", "-.-1=1!", 0},
        MarkerCase{"lists declared after the list map was made have no list style",
                   ListArticle({kDecimal},
                               "\\pard\\ls1 A\\par{\\*\\listtable{\\list" + kDecimal + "\\listid1}{\\list" + kDecimal +
                                   "\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride"
                                   "\\listid2\\ls2}}\\pard\\ls2 B\\par\\pard\\ls1 C\\par"),
                   "0.0=1 -.0=1 0.0=2", 1},
        MarkerCase{"a list inside a table cell numbers on with the document",
                   ListArticle({kDecimal}, "\\pard\\ls1 A\\par\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\ls1 B\\par"
                                           "\\pard\\intbl\\ls1 C\\cell\\pard\\intbl D\\cell\\row\\pard\\ls1 E\\par"),
                   "0.0=1 [0.0=2 0.0=3] 0.0=4", 1},
        MarkerCase{"a list in a nested table's cell",
                   ListArticle({kDecimal}, "\\trowd\\cellx6000\\pard\\intbl\\ls1 A\\par\\pard\\intbl\\itap2\\ls1 B"
                                           "\\nestcell{\\*\\nesttableprops\\trowd\\cellx3000\\nestrow}\\pard\\intbl\\ls1 C"
                                           "\\cell\\row"),
                   "[0.0=1 [0.0=2] 0.0=3]", 1},
        MarkerCase{"list items of a row never ended stay list items",
                   ListArticle({kDecimal}, "\\pard\\ls1 A\\par\\pard\\intbl\\ls1 B\\par\\pard\\intbl\\ls1 C\\par"
                                           "\\pard\\ls1 D\\par"),
                   "0.0=1 0.0=2 0.0=3 0.0=4", 1},
        MarkerCase{"a list inside a footnote",
                   ListArticle({kDecimal}, "\\pard Text{\\footnote\\pard Note\\par\\pard\\ls1 A\\par\\pard\\ls1 B}\\par"),
                   "[0.0=1 0.0=2]", 1}),
    CaseName());

TEST_F(BuilderTest, NoListMarkersUnlessParagraphStylesAreAdded) {
  // In this mode both kinds of list paragraph, list-table and pn, must give neither markers nor
  // new list styles, so the body holds one of each.
  view.RTFReadProperties->ParaStyleMode = TDVReaderStyleMode::dvrsUseSpecified;
  const int before = style->ListStyles.Count();
  ASSERT_EQ(Load(ListArticle({kDecimal}, "\\pard\\ls1 A\\par\\pard" + kPnBody + "B\\par")), rtf_rr_Ok);
  EXPECT_EQ(Markers(view.Data(), before), "");
  EXPECT_EQ(style->ListStyles.Count(), before);
}

// The first level of the last list style, as the builder made it.
struct LevelCase {
  const char* name;
  std::string rtf;
  TDVListType type;
  // The 8-bit format: %s stands for the level's own number and %1:s for that of level 1, so the
  // level text \'00.\'01. on level 0 becomes %s.%1:s. and a bullet is simply its character.
  std::string format;
  std::u16string formatW;
};

class ListLevels : public BuilderTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ListLevels, TypeAndFormat) {
  const LevelCase& c = GetParam();
  ASSERT_EQ(Load(c.rtf), rtf_rr_Ok);
  // Stops the test before the index below could become -1.
  ASSERT_GT(style->ListStyles.Count(), 0);
  // A new style goes to the end of the collection, so the last one is the one made by this load.
  const TDVListInfo& list = style->ListStyles[style->ListStyles.Count() - 1];
  // A list can come without levels, so this has to hold before Levels[0] is read.
  ASSERT_GE(list.Levels.Count(), 1);
  EXPECT_FALSE(list.Standard);
  EXPECT_EQ(list.Levels[0].ListType, c.type);
  EXPECT_EQ(list.Levels[0].FormatString, c.format);
  EXPECT_EQ(list.Levels[0].FormatStringW, c.formatW);
}

// One list-table level (its keywords after \listlevel) used by one paragraph.
std::string OneLevel(const std::string& level) {
  // The paragraph has no \ilvl and so uses level 0, the one level of the list.
  return ListArticle({"{\\listlevel" + level + "}"}, "\\pard\\ls1 Item\\par");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListLevels,
    ::testing::Values(
        LevelCase{"Symbol F0B7 is the 8-bit bullet B7", OneLevel("\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f1"),
                  TDVListType::dvlstBullet, "\xB7", u"\uF0B7"},
        LevelCase{"Symbol F0A1 is the lowest", OneLevel("\\levelnfc23{\\leveltext\\'01\\u-3935 ?;}\\f1"),
                  TDVListType::dvlstBullet, "\xA1", u"\uF0A1"},
        LevelCase{"Symbol F0A0 stays Unicode", OneLevel("\\levelnfc23{\\leveltext\\'01\\u-3936 ?;}\\f1"),
                  TDVListType::dvlstUnicodeBullet, "?", u"\uF0A0"},
        LevelCase{"Symbol F0FF stays Unicode", OneLevel("\\levelnfc23{\\leveltext\\'01\\u-3841 ?;}\\f1"),
                  TDVListType::dvlstUnicodeBullet, "?", u"\uF0FF"},
        LevelCase{"Wingdings F0A7 is the 8-bit bullet A7",
                  OneLevel("\\levelnfc23{\\leveltext\\'01\\u-3929 ?;}\\f2"), TDVListType::dvlstBullet, "\xA7",
                  u"\uF0A7"},
        LevelCase{"Wingdings F021 is in range", OneLevel("\\levelnfc23{\\leveltext\\'01\\u-4063 ?;}\\f2"),
                  TDVListType::dvlstBullet, "!", u"\uF021"},
        LevelCase{"Wingdings F0FF is in range", OneLevel("\\levelnfc23{\\leveltext\\'01\\u-3841 ?;}\\f2"),
                  TDVListType::dvlstBullet, "\xFF", u"\uF0FF"},
        LevelCase{"Symbol F0FE is the highest", OneLevel("\\levelnfc23{\\leveltext\\'01\\u-3842 ?;}\\f1"),
                  TDVListType::dvlstBullet, "\xFE", u"\uF0FE"},
        LevelCase{"Wingdings F020 stays Unicode", OneLevel("\\levelnfc23{\\leveltext\\'01\\u-4064 ?;}\\f2"),
                  TDVListType::dvlstUnicodeBullet, "?", u"\uF020"},
        LevelCase{"the code in another font stays Unicode",
                  OneLevel("\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f0"), TDVListType::dvlstUnicodeBullet, "?",
                  u"\uF0B7"},
        LevelCase{"two characters stay Unicode", OneLevel("\\levelnfc23{\\leveltext\\'02\\u-3913 ?\\u-3913 ?;}\\f1"),
                  TDVListType::dvlstUnicodeBullet, "??", u"\uF0B7\uF0B7"},
        LevelCase{"an 8-bit bullet", OneLevel("\\levelnfc23{\\leveltext\\'01\\'b7;}\\f1"), TDVListType::dvlstBullet,
                  "\xB7", u""},
        LevelCase{"decimal with the level's number", OneLevel("\\levelnfc0{\\leveltext\\'02\\'00.;}"),
                  TDVListType::dvlstDecimal, "%s.", u""},
        LevelCase{"numbers of outer levels", OneLevel("\\levelnfc0{\\leveltext\\'04\\'00.\\'01.;}"),
                  TDVListType::dvlstDecimal, "%s.%1:s.", u""},
        LevelCase{"upper roman", OneLevel("\\levelnfc1{\\leveltext\\'02\\'00.;}"), TDVListType::dvlstUpperRoman,
                  "%s.", u""},
        LevelCase{"lower roman", OneLevel("\\levelnfc2{\\leveltext\\'02\\'00.;}"), TDVListType::dvlstLowerRoman,
                  "%s.", u""},
        LevelCase{"upper alpha", OneLevel("\\levelnfc3{\\leveltext\\'02\\'00.;}"), TDVListType::dvlstUpperAlpha,
                  "%s.", u""},
        LevelCase{"lower alpha", OneLevel("\\levelnfc4{\\leveltext\\'02\\'00);}"), TDVListType::dvlstLowerAlpha,
                  "%s)", u""},
        LevelCase{"no numbering counts in decimal", OneLevel("\\levelnfc255{\\leveltext\\'00;}"),
                  TDVListType::dvlstDecimal, "", u""},
        LevelCase{"pn bullet", Article("\\pard{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}\\fi-360\\li720 A\\par"),
                  TDVListType::dvlstBullet, "\xB7", u""},
        LevelCase{"pn body without numbering is a bullet", Article("\\pard{\\*\\pn\\pnlvlbody{\\pntxtb o}}A\\par"),
                  TDVListType::dvlstBullet, "o", u""},
        LevelCase{"pn lower letters", Article("\\pard{\\*\\pn\\pnlvlbody\\pnlcltr{\\pntxtb (}{\\pntxta )}}A\\par"),
                  TDVListType::dvlstLowerAlpha, "(%s)", u""},
        LevelCase{"pn upper roman", Article("\\pard{\\*\\pn\\pnlvl3\\pnucrm}A\\par"), TDVListType::dvlstUpperRoman,
                  "%s", u""}),
    CaseName());

// Indents and marker font of a list-table level after its paragraphs: from the first paragraph
// of the level only, the font only when the level gave no size.
struct CompletionCase {
  const char* name;
  std::string level;  // keywords after \listlevel
  std::string paragraphs;
  // Expected indents in pixels. The marker stands at the left indent plus \fi, and with a list tab
  // the first-line indent is the tab's distance from the left indent. For \li1440 \fi-360 \tx200
  // that gives 96, then 1080 twips = 72, then 200 - 1440 = -1240 twips, rounded to -83.
  int left, marker, first;
  // In points, while \fs counts half points: \fs28 is expected as 14.
  int size;
  // A set of bits. The expected 3 joins the level's own \i with the \b of the first paragraph.
  std::uint8_t fontStyle;
  // The low byte of a TColor is red, so 0x0000FF is the red of \cf1.
  TColor color;
};

class ListLevelCompletion : public BuilderTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(ListLevelCompletion, FromTheFirstParagraph) {
  const CompletionCase& c = GetParam();
  // The level's keywords are put after its text, and the number format is the same in all cases,
  // so a difference in the result comes from c.level and the paragraphs alone.
  ASSERT_EQ(Load(ListArticle({"{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}" + c.level + "}"}, c.paragraphs)),
            rtf_rr_Ok);
  // Read after the whole article was loaded, so a later paragraph of the same level has had its
  // chance to change the values. In the case with \li0 and \fs40 in a second paragraph, the values
  // of the first must still be there.
  const TDVListLevel& level = style->ListStyles[style->ListStyles.Count() - 1].Levels[0];
  EXPECT_EQ(level.LeftIndent, c.left);
  EXPECT_EQ(level.MarkerIndent, c.marker);
  EXPECT_EQ(level.FirstIndent, c.first);
  EXPECT_EQ(level.Font().Size, c.size);
  EXPECT_EQ(level.Font().Style, c.fontStyle);
  EXPECT_EQ(level.Font().Color, c.color);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListLevelCompletion,
    ::testing::Values(
        CompletionCase{"hanging indent with a list tab past it", "\\fi-360\\li720\\tx720",
                       "\\pard\\ls1\\fi-360\\li720\\jclisttab\\tx720\\fs20 A\\par", 48, 24, 0, 10, 0, clWindowText},
        CompletionCase{"hanging indent with a list tab inside it", "\\fi-360\\li720",
                       "\\pard\\ls1\\fi-360\\li1440\\jclisttab\\tx200\\fs20 A\\par", 96, 72, -83, 10, 0, clWindowText},
        CompletionCase{"first-line indent without list tab keeps the level's shape", "\\fi-360\\li720\\tx720",
                       "\\pard\\ls1\\fi360\\li720\\fs20 A\\par", 48, 72, 48, 10, 0, clWindowText},
        CompletionCase{"first-line indent with a list tab", "\\fi-360\\li720",
                       "\\pard\\ls1\\fi360\\li720\\jclisttab\\tx1080\\fs20 A\\par", 48, 72, 24, 10, 0, clWindowText},
        CompletionCase{"the first paragraph's font, not the later ones'", "\\i\\fi-360\\li720",
                       "\\pard\\ls1\\fi-360\\li720\\fs28\\b\\cf1 A\\par\\pard\\ls1\\fi0\\li0\\fs40 B\\par", 48, 24, 0,
                       14, 3, 0x0000FF},
        CompletionCase{"a level with its own size keeps its font", "\\fs16\\fi-360\\li720",
                       "\\pard\\ls1\\fi-360\\li720\\fs28\\b\\cf1 A\\par", 48, 24, 0, 8, 0, clWindowText}),
    CaseName());

// The style sheet outlives the articles of a run: a second article with the same lists adds no
// list style, and its lists keep to distinct styles.
TEST_F(BuilderTest, ListStylesAreReusedByTheNextArticle) {
  // The level has its own size, so the paragraphs do not change its marker font, and they repeat
  // its indents and tab. What the first article leaves in the style sheet can therefore be matched
  // by the same level when it is read again.
  const std::string level = "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}\\fs20\\fi-360\\li720\\tx720}";
  // Both lists have the same level on purpose: matching by content alone would let them fall
  // together into one style. The pn paragraph adds the old-style kind to the same check.
  const std::string rtf = ListArticle(
      {level, level},
      "\\pard\\ls1\\fi-360\\li720\\jclisttab\\tx720 A\\par\\pard\\ls2\\fi-360\\li720\\jclisttab\\tx720 B\\par"
      "\\pard" + kPnBody + "C\\par");
  const int before = style->ListStyles.Count();
  ArticleHTML(rtf);
  // The base stays the count from before the first article for both calls, so equal strings mean
  // that the second article uses the very same styles and not equal copies.
  const std::string first = Markers(view.Data(), before);
  // The two equal lists have styles 0 and 1 and each starts at 1. The pn paragraph gets style 2
  // and is the one with a restart mark.
  EXPECT_EQ(first, "0.0=1 1.0=1 2.0=1!");
  const int after = style->ListStyles.Count();
  EXPECT_EQ(after - before, 3);
  ArticleHTML(rtf);
  EXPECT_EQ(Markers(view.Data(), before), first);
  EXPECT_EQ(style->ListStyles.Count(), after);
}

// A list style whose format spells the level's own number "%0:s" matches a level text "%s.".
TEST_F(BuilderTest, ListStyleFormatMayNumberTheLevel) {
  const std::string rtf = ListArticle({"{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}\\fs20\\fi-360\\li720\\tx720}"},
                                      "\\pard\\ls1\\fi-360\\li720\\jclisttab\\tx720 A\\par");
  ArticleHTML(rtf);
  const int count = style->ListStyles.Count();
  // The style is changed behind the builder's back between two articles. %0:s names level 0
  // explicitly, which on level 0 is the same number as %s, so the next article must still find
  // this style.
  style->ListStyles[count - 1].Levels[0].FormatString = "%0:s.";
  ArticleHTML(rtf);
  EXPECT_EQ(style->ListStyles.Count(), count);
  // The count has not changed, so this is still the same style. Now its format shows the number of
  // level 1, which differs from the level text, and the article has to add a style of its own.
  style->ListStyles[count - 1].Levels[0].FormatString = "%1:s.";
  ArticleHTML(rtf);
  EXPECT_EQ(style->ListStyles.Count(), count + 1);
}

struct HTMLCase {
  const char* name;
  std::string rtf;
  // Compared character by character, so the \r\n line ends and the unquoted attributes are part of
  // what is expected.
  std::string body;
};

class ListHTML : public BuilderTest, public ::testing::WithParamInterface<HTMLCase> {};

TEST_P(ListHTML, Exact) { EXPECT_EQ(ArticleBody(GetParam().rtf), GetParam().body); }

// Bullets become ul with bare items, while numbered items carry their number as a value attribute.
// An inner list stands between the li elements of the outer one, not inside an item, and the outer
// list stays open around it. A plain paragraph closes the list, so the next numbered one opens a
// new ol. The text of the \pntext groups must not show up, as the number is already in the value.
// In the cell case \cellx3000 is 3000 / 15 = 200 pixels wide.
INSTANTIATE_TEST_SUITE_P(
    Table, ListHTML,
    ::testing::Values(
        HTMLCase{"nested list-table lists",
                 ListArticle({"{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f1\\fi-360\\li720}" + kDecimal2},
                             "\\pard\\fs20 Before\\par\\pard\\ls1\\ilvl0 One\\par\\pard\\ls1\\ilvl1 Sub a\\par"
                             "\\pard\\ls1\\ilvl1 Sub b\\par\\pard\\ls1\\ilvl0 Two\\par\\pard After\\par"),
                 "<div>Before</div>\r\n<ul>\r\n<li>One</li>\r\n<ol type=\"a\">\r\n<li value=1>Sub a</li>\r\n"
                 "<li value=2>Sub b</li>\r\n</ol>\r\n<li>Two</li>\r\n</ul>\r\n<div>After</div>\r\n"},
        HTMLCase{"old-style numbering restarted by a plain paragraph",
                 Article("\\fs20{\\pntext 1.}\\pard" + kPnBody + "One\\par{\\pntext 2.}\\pard" + kPnBody +
                         "Two\\par\\pard Plain\\par{\\pntext 1.}\\pard" + kPnBody + "Again\\par"),
                 "<ol>\r\n<li value=1>One</li>\r\n<li value=2>Two</li>\r\n</ol>\r\n<div>Plain</div>\r\n<ol>\r\n"
                 "<li value=1>Again</li>\r\n</ol>\r\n"},
        HTMLCase{"a list inside a table cell",
                 ListArticle({kDecimal}, "\\fs20\\trowd\\cellx3000\\pard\\intbl\\ls1 A\\par\\pard\\intbl\\ls1 B\\cell\\row"),
                 "<div><table border=0 cellpadding=0 bordercolor=\"#000000\" cellspacing=-1>\r\n<tr valign=top>\r\n"
                 "<td width=200 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n<ol>\r\n"
                 "<li value=1>A</li>\r\n<li value=2>B</li>\r\n</ol>\r\n</font>\r\n</td>\r\n</tr>\r\n</table>\r\n"
                 "</div>\r\n"},
        HTMLCase{"a list item of two runs and a line break",
                 ListArticle({kDecimal}, "\\pard\\ls1\\fs20 One {\\b bold}\\line more\\par"),
                 "<ol>\r\n<li value=1>One <b>bold</b><br>\r\nmore</li>\r\n</ol>\r\n"}),
    CaseName());

}  // namespace
}  // namespace pennaro::test
