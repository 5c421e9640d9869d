// The HTML document writer: file layout, paragraphs, runs, font tags, hyperlinks, tabs,
// checkpoints, the UTF-8 option and failures. Expectations are the exact bytes.
#include "html/HTMLWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "document/CustomDVData.h"
#include "document/DVItem.h"
#include "document/DVMarker.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLOutput.h"
#include "html/HTMLSaveContext.h"
#include "platform/CodePages.h"

namespace pennaro {
namespace {

// The title line is 29 bytes long and the head's closing line another 9. Tests below cut this
// constant at 29 and 38, so any change to these first two lines must be carried into those
// offsets.
const std::string kHead =
    "<html><head><title></title>\r\n"
    "</head>\r\n"
    "<body bgcolor=\"#ffffff\" leftmargin=5 topmargin=5 rightmargin=5 bottommargin=5>\r\n";
// The writer opens this font once around the whole body, taken from text style 0. Runs then write
// tags just for what differs from it, which is why plain text in style 0 carries no tags.
const std::string kBaseFont = "<font size=2 color=\"#000000\" face=\"Arial\">\r\n";
const std::string kEnd = "</body></html>\r\n";

// The body of a document in the initial style sheet's base font.
std::string Body(const std::string& items) { return kBaseFont + items + "</font>\r\n"; }

// The expectation is non-fatal, so a failed save still returns the partial bytes and the caller's
// comparison shows how far the writer got. Tests that expect a failure must call SaveHTMLToStream
// themselves.
std::string Save(const TDocView& view, TDVSaveOptions options = {}, const std::string& title = "") {
  std::ostringstream out;
  EXPECT_TRUE(SaveHTMLToStream(view, out, "", title, "", options));
  return out.str();
}

// A document over the initial style sheet, with small builders for items.
class Doc {
 public:
  // Must stay declared before view and data: members are built in declaration order, view is
  // constructed from *style, and data is a reference into view.
  std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView view{*style};
  TCustomDVData& data = view.Data();

  // Text in a new paragraph (paraNo >= 0) or continuing the current one (-1).
  TCustomDVItemInfo& Text(const std::string& text, int styleNo = 0, int paraNo = 0) {
    // Returning the appended item lets a case chain SetHint onto the call. The style number is not
    // checked here, so cases can pass -1 or 99 to exercise the writer's fallback.
    data.AppendTextItem(text, styleNo, paraNo, 0, false);
    return Last();
  }
  TCustomDVItemInfo& More(const std::string& text, int styleNo = 0) { return Text(text, styleNo, -1); }
  TCustomDVItemInfo& Line(const std::string& text, int styleNo = 0) {
    // With new paragraphs disallowed, an item given paragraph style 0 starts a new line inside the
    // current paragraph, which is saved as a br rather than a new div. The flag has to be set
    // back, or later Text calls would also make line breaks.
    data.SetNewParagraphsAllowed(false);
    Text(text, styleNo, 0);
    data.SetNewParagraphsAllowed(true);
    return Last();
  }
  // A tab takes no paragraph number and continues the current line, so a case that wants a line to
  // begin with a tab first appends an empty text item. The leader is set before the item is moved
  // into the document.
  TDVTabItemInfo& Tab(int textStyleNo = 0, const std::string& leader = "") {
    auto tab = std::make_unique<TDVTabItemInfo>(textStyleNo);
    tab->SetLeader(leader);
    data.AppendItem("", std::move(tab));
    return dynamic_cast<TDVTabItemInfo&>(Last());
  }
  TDVBreakItemInfo& Break() {
    data.AppendItem("", std::make_unique<TDVBreakItemInfo>());
    // The cast is to a reference, so it throws std::bad_cast if the last item is not the break
    // just appended, instead of giving back a null.
    return dynamic_cast<TDVBreakItemInfo&>(Last());
  }
  // A copy of text style 0, changed by the caller.
  TFontInfo& NewTextStyle() { return style->TextStyles.Add(style->TextStyles[0]); }
  int LastTextStyle() const { return style->TextStyles.Count() - 1; }
  TCustomDVItemInfo& Last() { return data.GetItem(data.ItemCount() - 1); }
};

// The bytes are spelled out here instead of being built from kHead, Body and kEnd, so this test
// also ties those shared constants to real output.
TEST(SaveHTML, WorkedExample) {
  Doc d;
  d.Text("Hello");
  EXPECT_EQ(Save(d.view),
            "<html><head><title></title>\r\n"
            "</head>\r\n"
            "<body bgcolor=\"#ffffff\" leftmargin=5 topmargin=5 rightmargin=5 bottommargin=5>\r\n"
            "<font size=2 color=\"#000000\" face=\"Arial\">\r\n"
            "<div>Hello</div>\r\n"
            "</font>\r\n"
            "</body></html>\r\n");
}

// With no items there is no div, yet the base font is still opened and closed.
TEST(SaveHTML, EmptyDocument) {
  Doc d;
  EXPECT_EQ(Save(d.view), kHead + kBaseFont + "</font>\r\n" + kEnd);
}

// One row of the tables below: build fills a fresh Doc, and body is compared together with kHead
// before it and kEnd after it. Rows normally wrap their items with Body(); a row whose output
// continues past the closing font tag has to spell the font lines itself.
struct BodyCase {
  const char* name;
  std::function<void(Doc&)> build;
  std::string body;  // what follows the body line, up to the end line
};

// GoogleTest finds this by argument-dependent lookup and prints the case name for a parameter. It
// must stay in the namespace of BodyCase, otherwise the struct would be shown as raw bytes.
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class BodyCases : public ::testing::TestWithParam<BodyCase> {};

// One body serves the five instantiations below. The whole document is compared, so a stray byte
// before or after the body fails the case too.
TEST_P(BodyCases, WriteTheseBytes) {
  Doc d;
  GetParam().build(d);
  EXPECT_EQ(Save(d.view), kHead + GetParam().body + kEnd);
}

// An empty item becomes a br when it is the sole content of its line, and nothing when other text
// shares the line. In a run of spaces the last stays a plain space and those before it become nbsp
// entities: four spaces give three entities and one space. The case name also becomes the test
// name, so it must be unique within its table and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, BodyCases,
    ::testing::Values(
        BodyCase{"TwoParagraphs", [](Doc& d) { d.Text("a"); d.Text("b"); },
                 Body("<div>a</div>\r\n<div>b</div>\r\n")},
        BodyCase{"SecondItemRightBehindTheFirst", [](Doc& d) { d.Text("a"); d.More("b"); },
                 Body("<div>ab</div>\r\n")},
        BodyCase{"LineBreak", [](Doc& d) { d.Text("a"); d.Line("b"); },
                 Body("<div>a<br>\r\nb</div>\r\n")},
        BodyCase{"EmptyParagraph", [](Doc& d) { d.Text(""); }, Body("<div><br></div>\r\n")},
        BodyCase{"EmptyParagraphBetween", [](Doc& d) { d.Text("a"); d.Text(""); d.Text("b"); },
                 Body("<div>a</div>\r\n<div><br></div>\r\n<div>b</div>\r\n")},
        BodyCase{"EmptyItemBeforeMoreText", [](Doc& d) { d.Text(""); d.More("x"); },
                 Body("<div>x</div>\r\n")},
        BodyCase{"EmptyLineBetweenLines", [](Doc& d) { d.Text("a"); d.Line(""); d.Line("b"); },
                 Body("<div>a<br>\r\n<br>\r\nb</div>\r\n")},
        BodyCase{"EmptyLastLine", [](Doc& d) { d.Text("a"); d.Line(""); },
                 Body("<div>a<br>\r\n<br></div>\r\n")},
        BodyCase{"EmptyContinuationWritesNothing", [](Doc& d) { d.Text("a"); d.More(""); },
                 Body("<div>a</div>\r\n")},
        BodyCase{"Escaping", [](Doc& d) { d.Text("a  b <c> & \"d\"    e"); },
                 Body("<div>a&nbsp; b &lt;c&gt; &amp; \"d\"&nbsp;&nbsp;&nbsp; e</div>\r\n")},
        BodyCase{"Centered", [](Doc& d) { d.Text("c", 0, 1); }, Body("<div align=center>c</div>\r\n")},
        BodyCase{"AlignmentAndDirection",
                 [](Doc& d) {
                   // The initial sheet ends at paragraph style 1, so the two added here are
                   // numbers 2 and 3, the values passed to Text. BiDiMode 2 gives dir=RTL and 1
                   // gives dir=LTR; style 0 writes neither attribute.
                   TParaInfo& right = d.style->ParaStyles.Add();
                   right.Alignment = TDVAlignment::dvaRight;
                   right.BiDiMode = 2;
                   TParaInfo& justify = d.style->ParaStyles.Add();
                   justify.Alignment = TDVAlignment::dvaJustify;
                   justify.BiDiMode = 1;
                   d.Text("r", 0, 2);
                   d.Text("j", 0, 3);
                 },
                 Body("<div align=right dir=RTL>r</div>\r\n<div align=justify dir=LTR>j</div>\r\n")},
        BodyCase{"OtherParagraphPropertiesWriteNothing",
                 [](Doc& d) {
                   // Indent, spacing, border and the page break mark are all set, and the two divs
                   // still come out bare. Output for one of these properties would have to change
                   // this case.
                   TParaInfo& p = d.style->ParaStyles.Add();
                   p.LeftIndent = 20;
                   p.SpaceBefore = 10;
                   p.Border.Style = TDVBorderStyle::dvbSingle;
                   d.Text("p", 0, 2);
                   d.Text("q", 0, 0);
                   d.data.MarkPageBreak(1, true);
                 },
                 Body("<div>p</div>\r\n<div>q</div>\r\n")},
        BodyCase{"BadParagraphStyleNumber", [](Doc& d) { d.Text("x", 0, 99); }, Body("<div>x</div>\r\n")},
        BodyCase{"ListMarkerWithoutLevelIsAPlainParagraph",
                 [](Doc& d) {
                   // The marker is the first item, so it starts the paragraph, and the text joins
                   // it with -1. The marker contributes no bytes and the result is an ordinary
                   // div.
                   d.data.AppendItem("", std::make_unique<TDVMarkerItemInfo>(-1, 0));
                   d.More("item");
                 },
                 Body("<div>item</div>\r\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// The initial sheet has text styles 0 to 5, so the first NewTextStyle in a case is number 6. As a
// copy of style 0 it differs from the base font just in what the case changes, and just that shows
// up as tags. Tags are closed per item, so two neighbours in the same style are not merged.
INSTANTIATE_TEST_SUITE_P(
    Runs, BodyCases,
    ::testing::Values(
        BodyCase{"OnlyBold", [](Doc& d) { d.NewTextStyle().Style = {TFontStyle::fsBold}; d.Text("text", 6); },
                 Body("<div><b>text</b></div>\r\n")},
        BodyCase{"OnlyColor", [](Doc& d) { d.NewTextStyle().Color = clBlue; d.Text("text", 6); },
                 Body("<div><font color=\"#0000ff\">text</font></div>\r\n")},
        BodyCase{"SizeItalicSubscript",
                 [](Doc& d) {
                   // Size 12 maps to HTML size 3. The nesting order is fixed: font outermost, then
                   // italic, then sub, closed in reverse.
                   TFontInfo& f = d.NewTextStyle();
                   f.Size = 12;
                   f.Style = {TFontStyle::fsItalic};
                   f.SubSuperScriptType = TDVSubSuperScriptType::dvsssSubscript;
                   d.Text("text", 6);
                 },
                 Body("<div><font size=3><i><sub>text</sub></i></font></div>\r\n")},
        BodyCase{"HeadingStyle", [](Doc& d) { d.Text("H", 1); d.More(" and "); d.More("K", 3); },
                 Body("<div><font color=\"#0000ff\"><b>H</b></font> and "
                      "<font color=\"#800000\"><i>K</i></font></div>\r\n")},
        BodyCase{"NeighboursInOneStyleKeepTheirOwnTags", [](Doc& d) { d.Text("a", 1); d.More("b", 1); },
                 Body("<div><font color=\"#0000ff\"><b>a</b></font><font color=\"#0000ff\"><b>b</b></font></div>\r\n")},
        BodyCase{"DefaultTextStyleOfTheParagraph",
                 [](Doc& d) {
                   // Text style -1 is resolved through the paragraph. Paragraph style 2 names
                   // style 1, so "t" is blue and bold, while paragraph style 0 leaves "u" in the
                   // base look.
                   d.style->ParaStyles.Add().DefStyleNo = 1;
                   d.Text("t", -1, 2);
                   d.Text("u", -1, 0);
                 },
                 Body("<div><font color=\"#0000ff\"><b>t</b></font></div>\r\n<div>u</div>\r\n")},
        BodyCase{"BadTextStyleNumberReadsTheSubstitute", [](Doc& d) { d.Text("t", 99); },
                 Body("<div><font color=\"#ffffff\">t</font></div>\r\n")},
        BodyCase{"OtherPropertiesWriteNothing",
                 [](Doc& d) {
                   // Background, character scale, all caps and charset have no counterpart in the
                   // output. The text is not upper-cased either: "t" stays "t".
                   TFontInfo& f = d.NewTextStyle();
                   f.BackColor = clRed;
                   f.CharScale = 50;
                   f.StyleEx = {TDVFontStyleEx::dvfsAllCaps};
                   f.Charset = 204;
                   d.Text("t", 6);
                 },
                 Body("<div>t</div>\r\n")},
        BodyCase{"UnicodeText",
                 [](Doc& d) {
                   // Item text is a byte string, so UTF-16 has to be packed into it and the style
                   // must say Unicode. U+0416 is written as the decimal reference 1046. Here the
                   // first of two spaces stays plain and the second becomes nbsp, the reverse of
                   // 8-bit text.
                   d.NewTextStyle().Unicode = true;
                   d.data.AppendTextItem(PackUtf16LE(u"\u0416  x & \u00A0"), 6, 0, 0, false);
                 },
                 Body("<div>&#1046; &nbsp;x &amp; &nbsp;</div>\r\n")},
        BodyCase{"EmptyUnicodeParagraph",
                 [](Doc& d) {
                   // Empty text is appended directly, as there is nothing to pack; the Unicode
                   // path must still give the paragraph its br.
                   d.NewTextStyle().Unicode = true;
                   d.Text("", 6);
                 },
                 Body("<div><br></div>\r\n")},
        BodyCase{"HTMLCodeIsWrittenRaw",
                 [](Doc& d) {
                   // HTML code skips escaping and space handling, so the double space and the bare
                   // ampersand survive.
                   d.NewTextStyle().Options = {TDVTextOption::dvteoHTMLCode};
                   d.Text("<b>x</b>  &", 6);
                   // Style 7 starts as a copy of 0 and is overwritten with 6, so it keeps the HTML
                   // code option before Unicode is added. In its text the markup stays raw, but
                   // U+0416 still has to become a numeric reference because the output is 8-bit.
                   d.NewTextStyle() = d.style->TextStyles[6];
                   d.style->TextStyles[7].Unicode = true;
                   d.data.AppendTextItem(PackUtf16LE(u"<i>\u0416 </i>"), 7, -1, 0, false);
                 },
                 Body("<div><b>x</b>  &<i>&#1046; </i></div>\r\n")},
        BodyCase{"RTFCodeIsLeftOut",
                 [](Doc& d) {
                   // RTF code means nothing in HTML, so the item is dropped and its neighbours
                   // close up to "ab".
                   d.NewTextStyle().Options = {TDVTextOption::dvteoRTFCode};
                   d.Text("a");
                   d.More("{\\b raw}", 6);
                   d.More("b");
                 },
                 Body("<div>ab</div>\r\n")},
        BodyCase{"RTFCodeLeftOutKeepsItsCheckpoint",
                 [](Doc& d) {
                   d.NewTextStyle().Options = {TDVTextOption::dvteoRTFCode};
                   d.Text("a");
                   // The checkpoint belongs to the item appended next, so this call has to come
                   // before More. The item's text is dropped, but its anchor is still written, so
                   // links to it keep a target.
                   d.data.AddNamedCheckpoint("bm", false, 0);
                   d.More("{\\b raw}", 6);
                 },
                 Body("<div>a\r\n<a name=DocViewCheckpoint0></a>\r\n</div>\r\n")},
        BodyCase{"RTFAndHTMLCodeIsHTML",
                 [](Doc& d) {
                   // With both options set the HTML one wins: the text is written raw instead of
                   // being dropped.
                   d.NewTextStyle().Options = {TDVTextOption::dvteoRTFCode, TDVTextOption::dvteoHTMLCode};
                   d.Text("<hr>", 6);
                 },
                 Body("<div><hr></div>\r\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// Text styles 4 and 5 are jump styles. A hint becomes the title of an a element on jump text and
// of a span on other text, placed outside the font tags. A jump without a hint gets no anchor.
// Quotes are escaped in these attributes, although body text leaves them as they are.
INSTANTIATE_TEST_SUITE_P(
    LinksAndHints, BodyCases,
    ::testing::Values(
        BodyCase{"JumpWithHint", [](Doc& d) { d.Text("text", 4).SetHint("say \"hi\" & <b>"); },
                 Body("<div><a title=\"say &quot;hi&quot; &amp; &lt;b&gt;\"><font color=\"#008000\"><u>text</u></font></a></div>\r\n")},
        BodyCase{"JumpWithoutHintGetsNoAnchor", [](Doc& d) { d.Text("text", 5); },
                 Body("<div><font color=\"#008000\"><u>text</u></font></div>\r\n")},
        BodyCase{"HintOnPlainText", [](Doc& d) { d.Text("text").SetHint("a\"b"); },
                 Body("<div><span title=\"a&quot;b\">text</span></div>\r\n")},
        BodyCase{"HintOutsideTheFontTags", [](Doc& d) { d.Text("t", 1).SetHint("h"); },
                 Body("<div><span title=\"h\"><font color=\"#0000ff\"><b>t</b></font></span></div>\r\n")},
        BodyCase{"HintOnExcludedTextWritesNothing",
                 [](Doc& d) {
                   // Dropping the text drops its span as well, so no empty span is left behind.
                   d.NewTextStyle().Options = {TDVTextOption::dvteoRTFCode};
                   d.Text("a");
                   d.More("x", 6).SetHint("h");
                 },
                 Body("<div>a</div>\r\n")},
        BodyCase{"JumpInRTFCodeKeepsItsEmptyAnchor",
                 [](Doc& d) {
                   // Unlike the plain case above, jump text keeps its anchor even though the RTF
                   // code inside it is left out.
                   TFontInfo& f = d.NewTextStyle();
                   f.Options = {TDVTextOption::dvteoRTFCode};
                   f.Jump = true;
                   d.Text("x", 6).SetHint("h");
                 },
                 Body("<div><a title=\"h\"></a></div>\r\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// Eight columns: four pairs of a plain space and an nbsp, so that a browser does not collapse
// them.
const std::string kTab = " &nbsp; &nbsp; &nbsp; &nbsp;";

// A tab repeats its leader until the width is reached, rounding up to whole leaders: width 8 with
// "abc" takes three repeats, which is nine characters. The leader's length is counted before
// escaping, so "<" is repeated eight times, not fewer.
INSTANTIATE_TEST_SUITE_P(
    TabsAndLines, BodyCases,
    ::testing::Values(
        BodyCase{"Tab", [](Doc& d) { d.Text("a"); d.Tab(); d.More("b"); },
                 Body("<div>a" + kTab + "b</div>\r\n")},
        BodyCase{"TabWithDotLeader", [](Doc& d) { d.Text("a"); d.Tab(0, "."); },
                 Body("<div>a........</div>\r\n")},
        BodyCase{"TabWithTwoCharacterLeader", [](Doc& d) { d.Text("a"); d.Tab(0, "-="); },
                 Body("<div>a-=-=-=-=</div>\r\n")},
        BodyCase{"TabLeaderRoundsUp", [](Doc& d) { d.Text("a"); d.Tab(0, "abc"); },
                 Body("<div>aabcabcabc</div>\r\n")},
        BodyCase{"TabLeaderIsEscaped", [](Doc& d) { d.Text("a"); d.Tab(0, "<"); },
                 Body("<div>a&lt;&lt;&lt;&lt;&lt;&lt;&lt;&lt;</div>\r\n")},
        BodyCase{"SpacesInTab",
                 [](Doc& d) {
                   // Rounding applies to blank tabs too, whose unit is the two-column pair: width
                   // 3 needs two pairs, so four columns. The leader "-=" likewise appears twice.
                   d.style->SpacesInTab = 3;
                   d.Text("a");
                   d.Tab();
                   d.Tab(0, "-=");
                 },
                 Body("<div>a &nbsp; &nbsp;-=-=</div>\r\n")},
        BodyCase{"TabInItsTextStyle", [](Doc& d) { d.Text("a"); d.Tab(1); },
                 Body("<div>a<font color=\"#0000ff\"><b>" + kTab + "</b></font></div>\r\n")},
        BodyCase{"TabInDefaultTextStyle",
                 [](Doc& d) {
                   // The tab has no paragraph style of its own; it continues the paragraph opened
                   // by "a" in style 2, and its default text style is resolved there to style 3.
                   d.style->ParaStyles.Add().DefStyleNo = 3;
                   d.Text("a", 0, 2);
                   d.Tab(dvikDefaultTextStyle);
                 },
                 Body("<div>a<font color=\"#800000\"><i>" + kTab + "</i></font></div>\r\n")},
        BodyCase{"TabWithHint", [](Doc& d) { d.Text("a"); d.Tab().SetHint("h"); },
                 Body("<div>a<span title=\"h\">" + kTab + "</span></div>\r\n")},
        BodyCase{"TabInLinkStyleIsNoLink", [](Doc& d) { d.Text("a"); d.Tab(4).SetHint("h"); },
                 Body("<div>a<span title=\"h\"><font color=\"#008000\"><u>" + kTab + "</u></font></span></div>\r\n")},
        BodyCase{"TabInRTFCodeIsLeftOut",
                 [](Doc& d) {
                   // A tab follows the same rule as text: RTF code in its text style removes it,
                   // spaces included.
                   d.NewTextStyle().Options = {TDVTextOption::dvteoRTFCode};
                   d.Text("a");
                   d.Tab(6);
                 },
                 Body("<div>a</div>\r\n")},
        BodyCase{"LineStartingWithATab", [](Doc& d) { d.Text(""); d.Tab(); d.More("x"); },
                 Body("<div>" + kTab + "x</div>\r\n")},
        BodyCase{"HorizontalLine", [](Doc& d) { d.Text("a"); d.Break(); d.Text("b"); },
                 Body("<div>a</div>\r\n<hr noshade size=1>\r\n<div>b</div>\r\n")},
        BodyCase{"HorizontalLineWithColourAndHint",
                 [](Doc& d) {
                   // The place of the size attribute depends on the width: a width of 2 is written
                   // before the title, the default width of 1 after it. The order is part of the
                   // compared bytes. The lines are written outside any div.
                   TDVBreakItemInfo& line = d.Break();
                   line.LineWidth = 2;
                   line.Color = clRed;
                   line.SetHint("a\"b<&>");
                   d.Break().SetHint("h");
                 },
                 Body("<hr noshade size=2 title=\"a&quot;b&lt;&amp;&gt;\" color=\"#ff0000\">\r\n<hr noshade title=\"h\" size=1>\r\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// Anchors are named by a counter starting at 0 in document order; the names given to
// AddNamedCheckpoint do not reach the output. Inside a paragraph the anchor is set off by a CRLF
// on both sides.
INSTANTIATE_TEST_SUITE_P(
    Checkpoints, BodyCases,
    ::testing::Values(
        BodyCase{"OnTheSecondItemOfAParagraph",
                 [](Doc& d) {
                   d.Text("a");
                   d.data.AddNamedCheckpoint("x", false, 0);
                   d.More("b");
                 },
                 Body("<div>a\r\n<a name=DocViewCheckpoint0></a>\r\nb</div>\r\n")},
        BodyCase{"OnParagraphStartsNumberedInOrder",
                 [](Doc& d) {
                   d.data.AddNamedCheckpoint("first", false, 0);
                   d.Text("a");
                   d.data.AddNamedCheckpoint("second", false, 0);
                   d.Text("b");
                 },
                 Body("<div>\r\n<a name=DocViewCheckpoint0></a>\r\na</div>\r\n"
                      "<div>\r\n<a name=DocViewCheckpoint1></a>\r\nb</div>\r\n")},
        BodyCase{"InsideALinkAnchor",
                 [](Doc& d) {
                   // The checkpoint's anchor is written and closed before the link's own anchor
                   // opens, so the two a elements are not nested.
                   d.Text("a");
                   d.data.AddNamedCheckpoint("x", false, 0);
                   d.More("l", 4).SetHint("h");
                 },
                 Body("<div>a\r\n<a name=DocViewCheckpoint0></a>\r\n"
                      "<a title=\"h\"><font color=\"#008000\"><u>l</u></font></a></div>\r\n")},
        BodyCase{"OnATab",
                 [](Doc& d) {
                   d.Text("a");
                   d.data.AddNamedCheckpoint("x", false, 0);
                   d.Tab();
                 },
                 Body("<div>a\r\n<a name=DocViewCheckpoint0></a>\r\n" + kTab + "</div>\r\n")},
        BodyCase{"TrailingCheckpointAfterTheBody",
                 [](Doc& d) {
                   // The first checkpoint has an item to attach to; the second has none after it.
                   // It is therefore written behind the closing font tag, still takes the next
                   // number, and has no CRLF of its own in front.
                   d.data.AddNamedCheckpoint("x", false, 0);
                   d.Text("a");
                   d.data.AddNamedCheckpoint("end", false, 0);
                 },
                 kBaseFont + "<div>\r\n<a name=DocViewCheckpoint0></a>\r\na</div>\r\n</font>\r\n"
                             "<a name=DocViewCheckpoint1></a>\r\n"},
        BodyCase{"TrailingCheckpointOfAnEmptyDocument",
                 [](Doc& d) { d.data.AddNamedCheckpoint("end", false, 0); },
                 kBaseFont + "</font>\r\n<a name=DocViewCheckpoint0></a>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveHTML, TitleIsWrittenAsItIs) {
  Doc d;
  EXPECT_TRUE(Save(d.view, {}, "A & <B>").starts_with("<html><head><title>A & <B></title>\r\n</head>\r\n"));
}

TEST(SaveHTML, CharsetMetaLineByTextStyleZero) {
  const std::pair<int, std::string> table[] = {
      {1, ""},
      {2, ""},
      {204, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Windows-1251\">\r\n"},
      {0, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Windows-1252\">\r\n"},
      {128, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">\r\n"}};
  for (const auto& [charset, meta] : table) {
    Doc d;
    // The charset of text style 0 decides the line. Charsets 1 (default) and 2 (symbol) name no
    // particular code page, so no meta line is written for them.
    d.style->TextStyles[0].Charset = charset;
    // The first 29 bytes of kHead are the title line, so the meta line is expected between the
    // title and the closing head tag.
    EXPECT_EQ(Save(d.view), "<html><head><title></title>\r\n" + meta + kHead.substr(29) + Body("") + kEnd)
        << charset;
  }
}

TEST(SaveHTML, CharsetMetaLineNamesUtf8WhenTheTextIsConverted) {
  Doc d;
  d.style->TextStyles[0].Charset = 204;
  EXPECT_NE(Save(d.view, {TDVSaveOption::dvsoUTF8})
                .find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"),
            std::string::npos);
  // The option changes the name in the meta line, not whether there is one: the initial style 0
  // gets no line with UTF-8 either.
  Doc plain;
  EXPECT_EQ(Save(plain.view, {TDVSaveOption::dvsoUTF8}), kHead + Body("") + kEnd);
}

TEST(SaveHTML, BodyColourAndMargins) {
  Doc d;
  d.view.Color = clRed;
  d.view.LeftMargin = 0;
  d.view.BottomMargin = 12;
  // Offset 38 skips the title line (29 bytes) and the closing head line (9 bytes), so the
  // comparison starts at the body tag.
  EXPECT_EQ(Save(d.view).substr(38),
            "<body bgcolor=\"#ff0000\" leftmargin=0 topmargin=5 rightmargin=5 bottommargin=12>\r\n" + Body("") + kEnd);
  Doc none;
  // The sheet is changed after the view was built over it and the change still reaches the output,
  // so a view without its own colour reads the sheet when saving. clNone drops the bgcolor
  // attribute altogether.
  none.style->Color = clNone;
  EXPECT_EQ(Save(none.view).substr(38),
            "<body leftmargin=5 topmargin=5 rightmargin=5 bottommargin=5>\r\n" + Body("") + kEnd);
}

TEST(SaveHTML, BaseFontInBoldUndoneForPlainRuns) {
  Doc d;
  d.style->TextStyles[0].Style = {TFontStyle::fsBold};
  // The new style is copied from style 0 after that was made bold, so bold has to be cleared
  // explicitly. The writer then closes the base font's b before this run and reopens it
  // afterwards, which keeps the final closing tags balanced.
  d.NewTextStyle().Style = {};
  d.Text("bold");
  d.More("text", 6);
  EXPECT_EQ(Save(d.view), kHead +
                              "<font size=2 color=\"#000000\" face=\"Arial\"><b>\r\n"
                              "<div>bold</b>text<b></div>\r\n"
                              "</b></font>\r\n" +
                              kEnd);
}

// The UTF-8 option converts every 8-bit string of the document from its code page.
TEST(SaveHTML, Utf8OptionConvertsTextFromItsCodePage) {
  Doc d;
  // Style 0 is read as Windows-1252 here: E9 is U+00E9, written C3 A9, and 80 is the euro sign
  // U+20AC, written E2 82 AC.
  d.Text("caf\xE9 \x80");
  TFontInfo& cyrillic = d.NewTextStyle();  // 6
  cyrillic.Charset = 204;
  // In Windows-1251 these bytes are U+041F and U+0440, written D0 9F D1 80. The code page
  // therefore comes from each item's style, not from the document.
  d.More(" \xCF\xF0", 6);
  TFontInfo& face = d.NewTextStyle();  // 7
  face.FontName = "Caf\xE9";
  // Face name and hint are converted as well as the text. Escaping still applies to the result, so
  // the quote in the hint becomes an entity.
  d.More("<\xE9>", 7).SetHint("\xE9\"");
  d.NewTextStyle().Unicode = true;  // 8
  // With the option on, U+0416 is written as the bytes D0 96; without it the same item becomes the
  // numeric reference 1046.
  d.data.AppendTextItem(PackUtf16LE(u"\u0416"), 8, -1, 0, false);
  d.Tab(0, "\xB7");
  d.NewTextStyle().Options = {TDVTextOption::dvteoHTMLCode};  // 9
  // Raw HTML code is exempt from escaping but not from conversion.
  d.More("<i>\xE9</i>", 9);
  // Symbol characters map to the private use area at F000 plus the byte: "a" is 61, so U+F061,
  // written EF 81 A1.
  d.NewTextStyle().Charset = 2;  // 10: symbol
  d.More("a", 10);

  EXPECT_EQ(Save(d.view, {TDVSaveOption::dvsoUTF8}),
            kHead + Body("<div>caf\xC3\xA9 \xE2\x82\xAC \xD0\x9F\xD1\x80"
                         "<span title=\"\xC3\xA9&quot;\"><font face=\"Caf\xC3\xA9\">&lt;\xC3\xA9&gt;</font></span>"
                         "\xD0\x96\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7"
                         "<i>\xC3\xA9</i>\xEF\x81\xA1</div>\r\n") +
                kEnd);
  // Without the option the bytes stay as they are.
  EXPECT_EQ(Save(d.view),
            kHead + Body("<div>caf\xE9 \x80 \xCF\xF0"
                         "<span title=\"\xE9&quot;\"><font face=\"Caf\xE9\">&lt;\xE9&gt;</font></span>"
                         "&#1046;\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7<i>\xE9</i>a</div>\r\n") +
                kEnd);
}

// A tab kind that is no tab item: its writer fails.
class BrokenTab : public TDVRectItemInfo {
 public:
  // The kind says tab while the class is not TDVTabItemInfo, so code that picks the writer by kind
  // gets an object it cannot handle.
  BrokenTab() : TDVRectItemInfo(dvikTab) {}
};

TEST(SaveHTML, FailingItemWriterEndsTheSaveAndKeepsWhatWasWritten) {
  Doc d;
  d.Text("before");
  d.data.AppendItem("", std::make_unique<BrokenTab>());
  std::ostringstream out;
  EXPECT_FALSE(SaveHTMLToStream(d.view, out, "", "", "", {}));
  // Nothing is rolled back and nothing is closed: the div, the font and the body stay open. A
  // caller that gets false must treat the output as incomplete.
  EXPECT_EQ(out.str(), kHead + kBaseFont + "<div>before");
}

// A sink that refuses every byte.
class FullDisk : public std::streambuf {
 protected:
  // Both overrides are needed: single characters arrive through overflow, as the buffer has no
  // room of its own, and blocks arrive through xsputn.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(SaveHTML, WriteFailureGivesFalse) {
  Doc d;
  d.Text("x");
  FullDisk disk;
  std::ostream out(&disk);
  EXPECT_FALSE(SaveHTMLToStream(d.view, out, "", "", "", {}));
}

class SaveHTMLFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep the directories of tests running at the same time
    // apart, so one TearDown cannot delete another test's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("pennaro-html-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  static std::string Read(const std::filesystem::path& path) {
    // Binary mode keeps CRLF pairs unchanged for the byte comparison. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::filesystem::path dir_;
};

TEST_F(SaveHTMLFileTest, CreatesOrTruncatesTheFile) {
  const auto file = dir_ / "jos_content.html";
  // The temporary stream is destroyed at the end of this statement, so the file is closed before
  // the save. Its 5000 bytes are longer than the document, so a save that did not truncate would
  // leave a tail of x.
  std::ofstream(file, std::ios::binary) << std::string(5000, 'x');
  Doc d;
  d.Text("Hello");
  ASSERT_TRUE(SaveHTML(d.view, file.string(), "", ""));
  EXPECT_EQ(Read(file), kHead + Body("<div>Hello</div>\r\n") + kEnd);
}

TEST_F(SaveHTMLFileTest, UnwritableFileGivesFalse) {
  Doc d;
  d.Text("x");
  // The parent directory does not exist, and the save is expected not to create it. The next check
  // names an existing directory, which cannot be opened as a file.
  EXPECT_FALSE(SaveHTML(d.view, (dir_ / "missing" / "a.html").string(), "", ""));
  EXPECT_FALSE(SaveHTML(d.view, dir_.string(), "", ""));
}

// Keeping the separator means a file name can be appended directly. A bare file name gives an
// empty string, not "." or "/".
TEST(DirectoryOfFileName, KeepsTheTrailingSeparator) {
  EXPECT_EQ(DirectoryOfFileName("/tmp/x/jos_content.html"), "/tmp/x/");
  EXPECT_EQ(DirectoryOfFileName("/a.html"), "/");
  EXPECT_EQ(DirectoryOfFileName("a.html"), "");
}

TEST(SaveHTMLBody, NestedBodySharesTheImageCounterAndStartsItsOwnCheckpoints) {
  Doc d;
  // The cell must use the same style sheet object as the context it is saved with; the last check
  // of this test shows another sheet being refused.
  TCustomDVData cell(d.style.get());
  cell.AddNamedCheckpoint("c", false, 0);
  cell.AppendTextItem("in cell", 0, 0, 0, false);
  cell.AppendTextItem("", 0, 0, 0, false);

  std::ostringstream stream;
  THTMLOutput out(stream);
  int images = 3;
  THTMLSaveContext outer(out, *d.style, "/p/", "pre", clWindow, images, {TDVSaveOption::dvsoUTF8});
  // Both values differ from what a fresh body starts with, so a nested context that copied them
  // would be caught below.
  outer.CheckpointCounter = 5;
  outer.ParagraphOpen = true;
  THTMLSaveContext nested = outer.ForNestedBody(clRed);
  // Comparing addresses proves that the counter is shared and not copied, so image numbers keep
  // rising across nested bodies.
  EXPECT_EQ(&nested.ImageCounter, &images);
  EXPECT_EQ(nested.BackgroundColor, clRed);
  EXPECT_EQ(nested.Path, "/p/");
  EXPECT_EQ(nested.ImagesPrefix, "pre");
  EXPECT_TRUE(nested.UTF8());
  EXPECT_EQ(nested.CheckpointCounter, 0);
  EXPECT_FALSE(nested.ParagraphOpen);

  // This is given the outer context, yet the cell's anchor is numbered 0 and the outer counter
  // stays at 5, so the body runs in a nested context of its own. It writes the font and the
  // paragraphs without the document's head and end lines.
  SaveHTMLBody(cell, outer, clRed);
  // THTMLOutput holds bytes back, so the stream may be compared only after this.
  out.Flush();
  EXPECT_EQ(stream.str(), Body("<div>\r\n<a name=DocViewCheckpoint0></a>\r\nin cell</div>\r\n<div><br></div>\r\n"));
  EXPECT_EQ(outer.CheckpointCounter, 5);

  // A separate sheet: style numbers in the data would refer to different styles than the
  // context's, so the call throws instead of writing.
  TDVStyle otherSheet;
  TCustomDVData foreign(&otherSheet);
  EXPECT_ANY_THROW(SaveHTMLBody(foreign, outer, clRed));
}

}  // namespace
}  // namespace pennaro
