// RTF as real-world writers give it: files without a font table or with slips in it, the code
// pages of other platforms, special characters, text boxes and pictures held in shapes, notes
// and tables written in the ways other programs write them.
#include <gtest/gtest.h>

#include <string>

#include "RtfBuilderTestSupport.h"

namespace pennaro::test {
namespace {

const std::string kHead = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";

// RTF in, the body of the article's UTF-8 HTML out.
struct HtmlCase {
  const char* name;
  std::string rtf;
  std::string body;
};

// RTF in, the items of the document out.
struct ItemsCase {
  const char* name;
  std::string rtf;
  std::string items;
};

// The HTML of a one-row table of two 2000-twip cells holding these lines.
std::string Row2(const std::string& a, const std::string& b) {
  auto cell = [](const std::string& content) {
    return "<td width=133 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n" + content +
           "</font>\r\n</td>\r\n";
  };
  return "<div><table border=0 cellpadding=0 bordercolor=\"#000000\" cellspacing=-1>\r\n<tr valign=top>\r\n" +
         cell(a) + cell(b) + "</tr>\r\n</table>\r\n</div>\r\n";
}
std::string Div(const std::string& text) { return "<div>" + text + "</div>\r\n"; }
const std::string kMark = "<sup><a href=\"#footnote0\">1</a></sup>";
// The notes section with one footnote of these lines.
std::string NotesSection(const std::string& lines) {
  return "</font>\r\n<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
         "<a name=\"footnote0\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n" + lines;
}
// The same for a note of this text after its superscript mark.
std::string Notes(const std::string& text) { return NotesSection(Div("<sup>1</sup> " + text)); }
const std::string kNote = "{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs20{\\super\\chftn} Note.\\par}";
const std::string kCellNote = "{\\super\\chftn}{\\footnote\\pard\\plain\\intbl\\f0\\fs20{\\super\\chftn} Note.\\par}";

class ArticleHtml : public BuilderTest, public ::testing::WithParamInterface<HtmlCase> {};
TEST_P(ArticleHtml, Exact) { EXPECT_EQ(ArticleBody(GetParam().rtf), GetParam().body); }

class ArticleItems : public BuilderTest, public ::testing::WithParamInterface<ItemsCase> {};
TEST_P(ArticleItems, Exact) {
  ASSERT_EQ(Load(GetParam().rtf), rtf_rr_Ok);
  EXPECT_EQ(Items(), GetParam().items);
}

// Without a font table only the font is unknown: every other property of a run reaches its
// style, the font being the document's default (style 0's, Arial).
INSTANTIATE_TEST_SUITE_P(
    NoFontTable, ArticleHtml,
    ::testing::Values(
        HtmlCase{"bold and italic", "{\\rtf1\\ansi\\fs20 a{\\b b}{\\i c}{\\b\\i d}}",
                 "<div>a<b>b</b><i>c</i><b><i>d</i></b></div>\r\n"},
        HtmlCase{"underline, strike-through, sub- and superscript",
                 "{\\rtf1\\ansi\\fs20 {\\ul u}{\\strike s}{\\sub 2}{\\super 3}}",
                 "<div><u>u</u><s>s</s><sub>2</sub><sup>3</sup></div>\r\n"},
        HtmlCase{"colours from the colour table",
                 "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\fs20 {\\cf1 red}}",
                 "<div><font color=\"#ff0000\">red</font></div>\r\n"},
        HtmlCase{"the size without \\fs is the default 12 points", "{\\rtf1\\ansi x}",
                 "<div><font size=3>x</font></div>\r\n"},
        HtmlCase{"a link keeps its style", "{\\rtf1\\ansi\\fs20{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}"
                 "{\\fldrslt\\ul Go}}}", "<div><a href=\"http://x/\"><u>Go</u></a></div>\r\n"},
        HtmlCase{"text outside the code page stays bold", "{\\rtf1\\ansi\\fs20{\\b \\u1046?}}",
                 "<div><b>\xD0\x96</b></div>\r\n"}),
    CaseName());

// Text or stray characters directly in the font table, outside an entry, name no font; the
// parse goes on.
INSTANTIATE_TEST_SUITE_P(
    FontTableSlips, ArticleItems,
    ::testing::Values(
        ItemsCase{"a space after the leading semicolon", "{\\rtf1\\ansi{\\fonttbl; {\\f0 Arial;}}\\f0\\fs20 Hi}",
                  "|P0 0\"Hi\""},
        ItemsCase{"a stray letter", "{\\rtf1\\ansi{\\fonttbl;x{\\f0 Arial;}}\\f0\\fs20 Hi}", "|P0 0\"Hi\""},
        ItemsCase{"a charset before the first entry", "{\\rtf1\\ansi{\\fonttbl\\fcharset0\\fswiss{\\f0 Arial;}}\\f0\\fs20 Hi}",
                  "|P0 0\"Hi\""},
        ItemsCase{"text between entries does not join the name before it",
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;} x {\\f1 Arial;}}\\f0\\fs20 Hi}", "|P0 0\"Hi\""}),
    CaseName());

// The code page of the file (\pc, \pca, \mac) and of a font (\cpg) decide what the bytes are.
INSTANTIATE_TEST_SUITE_P(
    CodePages, ArticleHtml,
    ::testing::Values(
        HtmlCase{"IBM 437", "{\\rtf1\\pc{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\'f1\\'f2\\'f3}",
                 "<div>\xC2\xB1\xE2\x89\xA5\xE2\x89\xA4</div>\r\n"},
        HtmlCase{"IBM 850", "{\\rtf1\\pca{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\'82\\'9b}",
                 "<div>\xC3\xA9\xC3\xB8</div>\r\n"},
        HtmlCase{"Mac Roman", "{\\rtf1\\mac{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\'8e\\'a5}",
                 "<div>\xC3\xA9\xE2\x80\xA2</div>\r\n"},
        HtmlCase{"a font's own code page", "{\\rtf1\\ansi{\\fonttbl{\\f1\\cpg1251 Arial;}}\\f1\\fs20 \\'c8\\'ec\\'ff}",
                 "<div>\xD0\x98\xD0\xBC\xD1\x8F</div>\r\n"},
        HtmlCase{"a font's code page over the file's", "{\\rtf1\\mac{\\fonttbl{\\f1\\cpg1251 Arial;}}\\f1\\fs20 \\'c8}",
                 "<div>\xD0\x98</div>\r\n"}),
    CaseName());

// \_ is a non-breaking hyphen, \~ a non-breaking space and \- an optional hyphen, whatever the
// code page of the text.
INSTANTIATE_TEST_SUITE_P(
    SpecialCharacters, ArticleHtml,
    ::testing::Values(HtmlCase{"non-breaking hyphen", kHead + "e\\_mail}", "<div>e\xE2\x80\x91mail</div>\r\n"},
                      HtmlCase{"non-breaking space in Mac Roman", "{\\rtf1\\mac{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 a\\~b}",
                               "<div>a\xC2\xA0" "b</div>\r\n"},
                      HtmlCase{"optional hyphen in IBM 437", "{\\rtf1\\pc{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 a\\-b}",
                               "<div>a\xC2\xAD" "b</div>\r\n"}),
    CaseName());

TEST_F(BuilderTest, WithoutUnicodeTheSpecialCharactersTakeTheirFallbacks) {
  view.RTFReadProperties->UnicodeMode = TDVReaderUnicode::dvruNoUnicode;
  ASSERT_EQ(Load(kHead + "e\\_mail a\\~b}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 0\"e-mail a\xA0" "b\"");
}

// A 2 x 2 PNG picture's hex data.
const std::string kPng = "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a730000001049444154789c63b8a0a000440c100a00208e044151c9aa890000000049454e44ae426082";

// A text box's text (a word processor's text boxes and callouts) becomes paragraphs at the shape's place,
// marked as text box paragraphs; the shape's older result, the same content again, is skipped.
const std::string kBox = "{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard\\plain\\f0\\fs20 "
                         "Box one\\par Box two\\par}}{\\shprslt{\\*\\do\\dobxcolumn{\\dptxbx{\\pard Box one\\par}}}}}";

INSTANTIATE_TEST_SUITE_P(
    TextBoxes, ArticleItems,
    ::testing::Values(
        ItemsCase{"paragraphs at the shape's place", kHead + "Before " + kBox + " after\\par Next}",
                  "|P0 0\"Before \" |P2 0\"Box one\" |P2 0\"Box two\" |P0 0\" after\" |P0 0\"Next\""},
        ItemsCase{"a paragraph that held only the box leaves no empty one", kHead + "Text" + kBox + "\\par Next}",
                  "|P0 0\"Text\" |P2 0\"Box one\" |P2 0\"Box two\" |P0 0\"Next\""},
        ItemsCase{"a box's last paragraph without \\par ends with the box",
                  kHead + "{\\shp{\\*\\shpinst{\\shptxt \\pard Box}}} after}", "|P2 0\"Box\" |P0 0\" after\""},
        ItemsCase{"the result is read for a shape without text or picture",
                  kHead + "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}}{\\shprslt old}} new}", "|P0 0\"old new\""},
        ItemsCase{"a picture in a text box", kHead + "{\\shp{\\*\\shpinst{\\shptxt \\pard A{\\pict\\pngblip " + kPng +
                  "}\\par}}} b}", "|P2 0\"A\" pic |P0 0\" b\""},
        ItemsCase{"a shape in a field instruction is no text", kHead + "{\\field{\\*\\fldinst SYMBOL 65{\\*\\shpinst"
                  "{\\shptxt Box}}}{\\fldrslt A}} b}", "|P0 0\"A b\""},
        ItemsCase{"the result is skipped after a text box", kHead + "{\\shp{\\*\\shpinst{\\shptxt Box}}"
                  "{\\shprslt old}} new}", "|P2 0\"Box\" |P0 0\" new\""}),
    CaseName());

TEST_F(BuilderTest, TextBoxParagraphsHaveAStyleOfTheirOwn) {
  ASSERT_EQ(Load(kHead + "Before " + kBox + "}"), rtf_rr_Ok);
  ASSERT_EQ(view.Data().ItemCount(), 3);
  const int box = view.Data().GetItem(1).ParaNo;
  EXPECT_TRUE(style->ParaStyles[box].Options.Contains(TDVParaOption::dvpaoTextBox));
  EXPECT_FALSE(style->ParaStyles[view.Data().GetItem(0).ParaNo].Options.Contains(TDVParaOption::dvpaoTextBox));
  // The classic page writes them as paragraphs.
  EXPECT_EQ(ArticleBody(kHead + "Before " + kBox + "}"), "<div>Before </div>\r\n<div>Box one</div>\r\n<div>Box two</div>\r\n");
}

TEST_F(BuilderTest, ATextBoxInATableCellStaysInTheCell) {
  EXPECT_EQ(ArticleBody(kHead + "\\trowd\\cellx2000\\cellx4000\\intbl A1{\\shp{\\*\\shpinst{\\shptxt \\pard Box\\par}}}"
                        "\\cell B1\\cell\\row\\pard After}"),
            Row2(Div("A1") + Div("Box"), Div("B1")) + Div("After"));
}

// A floating picture held only in a shape (its pib property) is a picture at the shape's place;
// the shape's result then is not read. A pib picture that does not decode gives way to it.
INSTANTIATE_TEST_SUITE_P(
    ShapePictures, ArticleItems,
    ::testing::Values(
        ItemsCase{"a picture without fallback", kHead + "Before{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
                  kPng + "}}}}}after}", "|P0 0\"Before\" pic 0\"after\""},
        ItemsCase{"the result's copy is skipped", kHead + "a{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
                  kPng + "}}}}{\\shprslt{\\pict\\pngblip " + kPng + "}}}b}", "|P0 0\"a\" pic 0\"b\""},
        ItemsCase{"other shape properties are not text", kHead + "a{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 255}}"
                  "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " + kPng + "}}}}}b}", "|P0 0\"a\" pic 0\"b\""},
        ItemsCase{"a picture frame's text is its picture again", kHead + "a{\\shp{\\*\\shpinst{\\sp{\\sn pib}"
                  "{\\sv {\\pict\\pngblip " + kPng + "}}}{\\shptxt {\\pict\\pngblip " + kPng + "}}}}b}",
                  "|P0 0\"a\" pic 0\"b\""},
        ItemsCase{"an undecodable picture gives way to the result", kHead + "a{\\shp{\\*\\shpinst{\\sp{\\sn pib}"
                  "{\\sv {\\pict\\pngblip 0102}}}}{\\shprslt{\\pict\\pngblip " + kPng + "}}}b}", "|P0 0\"a\" pic 0\"b\""}),
    CaseName());


// A note's own paragraph breaks end only the note (a document converter ends every note with \par): the
// sentence around its mark goes on.
INSTANTIATE_TEST_SUITE_P(
    NotesEndingInPar, ArticleHtml,
    ::testing::Values(
        HtmlCase{"the sentence goes on after the mark", kHead + "one" + kNote + " two\\par three}",
                 Div("one" + kMark + " two") + Div("three") + Notes("Note.")},
        HtmlCase{"no empty paragraph after the note", kHead + "one" + kNote + "\\par two}",
                 Div("one" + kMark) + Div("two") + Notes("Note.")},
        HtmlCase{"a note of two paragraphs", kHead + "one{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs20"
                 "{\\super\\chftn} A\\par B\\par} two}",
                 Div("one" + kMark + " two") + Notes("A") + Div("B")},
        HtmlCase{"text right before a mark stays before it", kHead + "one\\chftn{\\footnote\\pard\\plain\\f0\\fs20"
                 "\\chftn  Note.\\par}two}", Div("one<a href=\"#footnote0\">1</a>two") + NotesSection(Div("1 Note."))},
        HtmlCase{"notes as a document converter writes them", kHead + "one{\\super\\chftn}{\\*\\footnote\\chftn\\~\\plain\\pard\\f0\\fs20 Note.\\par}"
                 " two}", Div("one" + kMark + " two") + NotesSection(Div("1\xC2\xA0Note."))}),
    CaseName());

// A note is its own sub-document: the \intbl its paragraphs carry (as a common word processor
// writes them, also outside tables) opens no table, and the table around it stays.
INSTANTIATE_TEST_SUITE_P(
    NotesInTableParagraphs, ArticleHtml,
    ::testing::Values(
        HtmlCase{"outside a table", kHead + "one" + kCellNote + " two\\par three}",
                 Div("one" + kMark + " two") + Div("three") + Notes("Note.")},
        HtmlCase{"in a table cell", kHead + "\\trowd\\cellx2000\\cellx4000\\intbl A" + kCellNote +
                 "\\cell B\\cell\\row\\pard after}", Row2(Div("A" + kMark), Div("B")) + Div("after") + Notes("Note.")},
        HtmlCase{"a table the note defines stays in it", kHead + "one{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs20"
                 "{\\super\\chftn} Note.\\par\\trowd\\cellx2000\\cellx4000\\intbl X\\cell Y\\cell\\row} two}",
                 Div("one" + kMark + " two") + Notes("Note.") + Row2(Div("X"), Div("Y"))}),
    CaseName());

// Cells between \trowd and \row are table cells, with or without \intbl, and a row's definition
// stays in force after the group it was written in closes (as another word processor writes it).
INSTANTIATE_TEST_SUITE_P(
    RowsAsOtherWritersWriteThem, ArticleHtml,
    ::testing::Values(
        HtmlCase{"cells without \\intbl", kHead + "\\trowd\\cellx2000\\cellx4000 A1\\cell B1\\cell\\row\\pard after}",
                 Row2(Div("A1"), Div("B1")) + Div("after")},
        HtmlCase{"cells without \\intbl in formatted runs", kHead + "\\trowd\\cellx2000\\cellx4000{\\b A}1\\cell B1\\cell\\row"
                 "\\pard after}", Row2(Div("<b>A</b>1"), Div("B1")) + Div("after")},
        HtmlCase{"a row definition in a group of its own", kHead + "{\\trowd\\cellx2000\\cellx4000}\\intbl A1\\cell B1\\cell"
                 "\\row\\pard after}", Row2(Div("A1"), Div("B1")) + Div("after")},
        HtmlCase{"both at once", kHead + "{\\trowd\\cellx2000\\cellx4000}A1\\cell B1\\cell\\row\\pard after}",
                 Row2(Div("A1"), Div("B1")) + Div("after")},
        HtmlCase{"a definition in a group after its row ended is the group's", kHead + "\\trowd\\cellx2000\\cellx4000"
                 "\\intbl A1\\cell B1\\cell{\\row}\\pard after}", Row2(Div("A1"), Div("B1")) + Div("after")}),
    CaseName());

}  // namespace
}  // namespace pennaro::test
