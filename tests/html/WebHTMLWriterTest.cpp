// The web HTML writer: one table of (RTF article -> exact HTML fragment) cases per rule, the
// whole-document frame, the options and their parsing, the read-more split and the id prefix.
#include "html/WebHTMLWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "HTMLTestSupport.h"
#include "PictureCodecs.h"
#include "html/WebHTMLOptions.h"
#include "readers/ArticleLoader.h"

namespace pennaro {
namespace {

using namespace pennaro::testing;

// One row of the rule tables. It is filled by position, so the order of the fields matters: name,
// RTF body, expected HTML and, where a case needs other options, the function that sets them.
struct WebCase {
  // CaseName hands this to GoogleTest as the last part of the test's name, as in
  // Lists/WebRules.ExactHTML/Numbered. It must therefore be unique within its suite and made of
  // characters that are valid in a test name.
  const char* name;
  // A std::string and not a plain pointer, because the list cases build it by adding the body to
  // kListTable.
  std::string rtf;  // the body of an RTF file (see Article)
  // Compared byte for byte, so the line breaks between blocks are part of the rule under test.
  std::string html;
  // Runs after Fragment has set its own options, so a case can override those too. Left out, it
  // stays an empty function, which Fragment tests for before calling.
  std::function<void(TWebHTMLOptions&)> setup = {};
};

// GoogleTest prints a parameter with this operator when a case fails; without it the message would
// show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const WebCase& c) { return os << c.name; }

// The last argument of the suites below. Without it GoogleTest would number the cases, and adding
// one in the middle would rename those after it.
struct CaseName {
  std::string operator()(const ::testing::TestParamInfo<WebCase>& info) const { return info.param.name; }
};

// An RTF file with a font table, a colour table (1 red, 2 blue, 3 black, 4 yellow) and a style
// sheet (1 "heading 1", 2 "Heading 2" with no outline level, 3 "Title", 4 a body style with
// outline level 2, 5 a body style called "heading x") around body.
std::string Article(const std::string& body) {
  // The body stands inside the outer group, whose closing brace is added at the end, so a body
  // must balance its own braces. The colour table opens with a bare semicolon, an empty entry 0,
  // which is why \cf1 is red. Font 0 is the default through \deff0, so text that names no font
  // comes out as Times New Roman when all formatting is written, as JustifiedWithAllFormatting
  // shows.
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green0\\blue0;\\red255\\green255\\blue0;}"
         "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}{\\s2 Heading 2;}{\\s3 Title;}"
         "{\\s4\\outlinelevel2 Body Outline;}{\\s5 heading x;}}\n" +
         body + "}";
}

// Takes RTF text all the way to HTML text: Web writes it to a file, loads that into doc_ and saves
// the result to a string, while Fragment wraps a short body and fixes the options the rule tables
// rely on.
class WebWriterTest : public ScratchFolderTest {
 protected:
  // Returns the HTML even when saving fails; the failure is recorded on the way, and the caller's
  // comparison then shows how far the writer got. The options come by value, so the caller's copy
  // is untouched.
  std::string Web(const std::string& rtf, TWebHTMLOptions options) {
    const std::filesystem::path file = dir_ / "article.rtf";
    // The stream is a temporary that closes at the end of this statement, so LoadArticle finds the
    // whole file. Binary mode keeps the bytes as they are given.
    std::ofstream(file, std::ios::binary) << rtf;
    // doc_ lives as long as the test, so a second call within one test must start from an empty
    // view.
    doc_.view.Clear();
    LoadArticle(doc_.view, file.string());
    std::ostringstream out;
    // The first empty string is the title, which the whole-document test below fills in; a
    // fragment has no head to show it in.
    EXPECT_TRUE(SaveWebHTMLToStream(doc_.view, out, dir_.string() + "/", "", "", options));
    return out.str();
  }
  std::string Fragment(const std::string& body, const std::function<void(TWebHTMLOptions&)>& setup = {}) {
    TWebHTMLOptions options;
    // Leaves out the doctype, head and body tags, so that the expected strings hold nothing but
    // the article's own content.
    options.Fragment = true;
    // This letter is the p in the expected ids: bm-p-0 for the first bookmark, fn-p-1 for the
    // first footnote, fnref-p-1 for the way back to its mark and en-p-1 for the first endnote.
    options.IdPrefix = "p";
    // Calling an empty std::function throws, hence the test. The call comes after the defaults
    // above so that the case has the last word.
    if (setup) setup(options);
    return Web(Article(body), options);
  }
  // GoogleTest builds a new fixture for each test, so no case sees the document of another.
  TestDoc doc_;
};

// Adds the parameter to the fixture without any code of its own, so that plain tests can go on
// using WebWriterTest directly.
class WebRules : public WebWriterTest, public ::testing::WithParamInterface<WebCase> {};

// The one test body behind all the tables; a new rule needs only a new row. For PageBreaksNone,
// Fragment sets its two options, the setup then turns PageBreaks off, and the \page that gives a
// rule with class system-pagebreak in the PageBreak case leaves no trace.
TEST_P(WebRules, ExactHTML) { EXPECT_EQ(Fragment(GetParam().rtf, GetParam().setup), GetParam().html); }

// Paragraphs, alignment, line breaks, spaces and tabs, empty paragraphs (left out: the space
// between paragraphs is the site's, and a paragraph that shows nothing adds nothing).
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, WebRules,
    ::testing::Values(
        WebCase{"OnePerParagraph", "\\pard One\\par\\pard Two\\par", "<p>One</p>\n<p>Two</p>\n"},
        WebCase{"Alignment", "\\pard\\qc C\\par\\pard\\qr R\\par\\pard\\qj J\\par\\pard\\ql L\\par",
                "<p style=\"text-align:center\">C</p>\n<p style=\"text-align:right\">R</p>\n<p>J</p>\n<p>L</p>\n"},
        WebCase{"JustifiedWithAllFormatting", "\\pard\\qj J\\par",
                "<p style=\"text-align:justify\"><span style=\"font-family:'Times New Roman';font-size:12pt\">J</span>"
                "</p>\n",
                [](TWebHTMLOptions& o) { o.Formatting = TWebFormatting::All; }},
        WebCase{"LineBreak", "\\pard a\\line b\\par", "<p>a<br>\nb</p>\n"},
        WebCase{"SpacesKept", "\\pard a   b\\par", "<p>a&nbsp;&nbsp; b</p>\n"},
        WebCase{"Tab", "\\pard a\\tab b\\par", "<p>a&nbsp;&nbsp;&nbsp;&nbsp;b</p>\n"},
        WebCase{"EmptyParagraphsLeftOut", "\\pard a\\par\\pard\\par\\pard  \\par\\pard\\tab\\par\\pard b\\par",
                "<p>a</p>\n<p>b</p>\n"},
        WebCase{"MarkupEscaped", "\\pard <b> & \"q\"\\par", "<p>&lt;b&gt; &amp; \"q\"</p>\n"},
        WebCase{"TextInUtf8", "\\pard caf\\'e9 \\u8364?\\par", "<p>caf\xC3\xA9 \xE2\x82\xAC</p>\n"}),
    CaseName());

// Headings from the style sheet's names and outline levels and from the paragraph's own outline
// level, with the offset.
INSTANTIATE_TEST_SUITE_P(
    Headings, WebRules,
    ::testing::Values(
        WebCase{"Heading1BecomesH2", "{\\pard\\s1 Top\\par}", "<h2>Top</h2>\n"},
        WebCase{"NameWithoutOutline", "{\\pard\\s2 Sub\\par}", "<h3>Sub</h3>\n"},
        WebCase{"TitleIsLevelOne", "{\\pard\\s3 T\\par}", "<h2>T</h2>\n"},
        WebCase{"StyleOutlineLevel", "{\\pard\\s4 O\\par}", "<h4>O</h4>\n"},
        WebCase{"OtherNameIsBody", "{\\pard\\s5 x\\par}", "<p>x</p>\n"},
        WebCase{"ParagraphOutlineLevel", "\\pard\\outlinelevel1 P\\par\\pard\\outlinelevel9 Body\\par",
                "<h3>P</h3>\n<p>Body</p>\n"},
        WebCase{"OffsetZero", "{\\pard\\s1 Top\\par}", "<h1>Top</h1>\n",
                [](TWebHTMLOptions& o) { o.HeadingOffset = 0; }},
        WebCase{"DeepLevelsStopAtH6", "\\pard\\outlinelevel8 Deep\\par", "<h6>Deep</h6>\n"},
        WebCase{"AlignedHeading", "{\\pard\\s1\\qc Mid\\par}", "<h2 style=\"text-align:center\">Mid</h2>\n"},
        WebCase{"PardEndsTheHeading", "{\\pard\\s1 H\\par}\\pard After\\par", "<h2>H</h2>\n<p>After</p>\n"}),
    CaseName());

// Character formatting nests and never overlaps; colours by --formatting.
INSTANTIATE_TEST_SUITE_P(
    Formatting, WebRules,
    ::testing::Values(
        WebCase{"Elements", "\\pard {\\b b}{\\i i}{\\ul u}{\\strike s}{\\sub 2}{\\super 3}\\par",
                "<p><strong>b</strong><em>i</em><u>u</u><s>s</s><sub>2</sub><sup>3</sup></p>\n"},
        // Each run of one style has its elements, nested in one order: they never overlap.
        WebCase{"Nested", "\\pard {\\b a{\\i b}c}\\par",
                "<p><strong>a</strong><strong><em>b</em></strong><strong>c</strong></p>\n"},
        WebCase{"NeverOverlapping", "\\pard {\\i x{\\b y}}{\\b z}\\par",
                "<p><em>x</em><strong><em>y</em></strong><strong>z</strong></p>\n"},
        WebCase{"OneRunAcrossItems", "\\pard {\\b a{\\*\\bkmkstart m}b}\\par",
                "<p><strong>a<span id=\"bm-p-0\"></span>b</strong></p>\n"},
        WebCase{"ColourKept", "\\pard {\\cf1 red} {\\cf3 black} {\\highlight4 mark}\\par",
                "<p><span style=\"color:#ff0000\">red</span> black <span "
                "style=\"background-color:#ffff00\">mark</span></p>\n"},
        WebCase{"LinkBlueIsNoColour", "\\pard {\\cf2 blue}\\par", "<p>blue</p>\n"},
        WebCase{"ColourAndBold", "\\pard {\\cf1\\b x}\\par", "<p><span style=\"color:#ff0000\"><strong>x</strong></span></p>\n"},
        WebCase{"StructureDropsColours", "\\pard {\\cf1 red}\\par", "<p>red</p>\n",
                [](TWebHTMLOptions& o) { o.Formatting = TWebFormatting::Structure; }},
        WebCase{"FontsOnlyWithAll", "\\pard {\\f1\\fs28 big}\\par", "<p>big</p>\n"},
        WebCase{"AllWritesFontAndSize", "\\pard {\\f0\\fs28 big}\\par",
                "<p><span style=\"font-family:'Times New Roman';font-size:14pt\">big</span></p>\n",
                [](TWebHTMLOptions& o) { o.Formatting = TWebFormatting::All; }}),
    CaseName());

// Links under the safe-target rules (colour and underline are the site's link style), bookmarks
// as ids.
INSTANTIATE_TEST_SUITE_P(
    Links, WebRules,
    ::testing::Values(
        WebCase{"Href", "\\pard {\\field{\\*\\fldinst HYPERLINK \"https://e.org/?a=1&b=<x>\"}"
                        "{\\fldrslt {\\ul\\cf2 go}}}\\par",
                "<p><a href=\"https://e.org/?a=1&amp;b=&lt;x&gt;\">go</a></p>\n"},
        WebCase{"UnsafeTargetKeepsText", "\\pard {\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}"
                                         "{\\fldrslt {\\ul x}}}\\par",
                "<p><u>x</u></p>\n"},
        WebCase{"ScreenTip", "\\pard {\\field{\\*\\fldinst HYPERLINK \"a.html\" \\\\o \"Tom & <J>\"}"
                             "{\\fldrslt {\\b t}}}\\par",
                "<p><a href=\"a.html\" title=\"Tom &amp; &lt;J&gt;\"><strong>t</strong></a></p>\n"},
        WebCase{"BookmarkAndLink",
                "\\pard {\\*\\bkmkstart intro}Intro{\\*\\bkmkend intro}\\par\\pard see "
                "{\\field{\\*\\fldinst HYPERLINK \\\\l \"intro\"}{\\fldrslt above}}\\par",
                "<p id=\"bm-p-0\">Intro</p>\n<p>see <a href=\"#bm-p-0\">above</a></p>\n"},
        WebCase{"BookmarkInsideParagraph", "\\pard a {\\*\\bkmkstart m}b\\par",
                "<p>a <span id=\"bm-p-0\"></span>b</p>\n"}),
    CaseName());

// Real nested lists from the list markers: type and start of numbered levels, bullets as ul, the
// paragraph's content straight in its li.
const std::string kListTable =
    "{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}}{\\listlevel\\levelnfc2\\levelstartat3"
    "{\\leveltext\\'02\\'02.;}}}"
    "{\\list\\listid2{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}\n";
// With \ls1 the level picks the marker: level 0 is decimal and has no type, level 1 gives type a,
// level 2 gives type i. In StartValue the only paragraph sits at level 2, so two outer lists are
// opened first, each with an li that holds just the next list; the innermost says start 3 from its
// \levelstartat3, while a start of 1 is not written. In NestedWithTypes the inner list stays
// inside the li of item a, which closes only after it.
INSTANTIATE_TEST_SUITE_P(
    Lists, WebRules,
    ::testing::Values(
        WebCase{"Numbered", kListTable + "\\pard\\ls1 one\\par\\pard\\ls1 two\\par\\pard after\\par",
                "<ol><li>one</li>\n<li>two</li></ol>\n<p>after</p>\n"},
        WebCase{"Bullets", kListTable + "\\pard\\ls2 a\\par\\pard\\ls2 b\\par", "<ul><li>a</li>\n<li>b</li></ul>\n"},
        WebCase{"NestedWithTypes",
                kListTable + "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls1\\ilvl1 c\\par\\pard\\ls1 d\\par",
                "<ol><li>a<ol type=\"a\"><li>b</li>\n<li>c</li></ol>\n</li>\n<li>d</li></ol>\n"},
        WebCase{"StartValue", kListTable + "\\pard\\ls1\\ilvl2 x\\par",
                "<ol><li><ol type=\"a\"><li><ol type=\"i\" start=\"3\"><li>x</li></ol>\n</li></ol>\n</li></ol>\n"},
        WebCase{"FormattedItem", kListTable + "\\pard\\ls1 {\\b bold} item\\par",
                "<ol><li><strong>bold</strong> item</li></ol>\n"}),
    CaseName());

// Tables: heading rows in thead, spans, cell alignment, a border when the cells have one, no widths.
INSTANTIATE_TEST_SUITE_P(
    Tables, WebRules,
    ::testing::Values(
        WebCase{"Plain", "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell B\\cell\\row\\pard after\\par",
                "<table>\n<tbody>\n<tr><td>A</td><td>B</td></tr>\n</tbody>\n</table>\n<p>after</p>\n"},
        WebCase{"HeadingRowAndBorders",
                "\\trowd\\trhdr\\clbrdrb\\brdrs\\cellx2000\\clbrdrb\\brdrs\\cellx4000\\pard\\intbl H1\\cell H2\\cell\\row"
                "\\trowd\\clbrdrb\\brdrs\\cellx2000\\clbrdrb\\brdrs\\cellx4000\\pard\\intbl a\\cell b\\cell\\row",
                "<table border=\"1\">\n<thead>\n<tr><th>H1</th><th>H2</th></tr>\n</thead>\n<tbody>\n"
                "<tr><td>a</td><td>b</td></tr>\n</tbody>\n</table>\n"},
        WebCase{"ColumnSpan",
                "\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\pard\\intbl wide\\cell\\cell\\row"
                "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row",
                "<table>\n<tbody>\n<tr><td colspan=\"2\">wide</td></tr>\n<tr><td>a</td><td>b</td></tr>\n</tbody>\n"
                "</table>\n"},
        WebCase{"RowSpan",
                "\\trowd\\clvmgf\\cellx2000\\cellx4000\\pard\\intbl tall\\cell a\\cell\\row"
                "\\trowd\\clvmrg\\cellx2000\\cellx4000\\pard\\intbl\\cell b\\cell\\row",
                "<table>\n<tbody>\n<tr><td rowspan=\"2\">tall</td><td>a</td></tr>\n<tr><td>b</td></tr>\n</tbody>\n"
                "</table>\n"},
        WebCase{"CellAlignment",
                "\\trowd\\clvertalc\\cellx2000\\cellx4000\\pard\\intbl\\qc mid\\cell\\pard\\intbl\\cell\\row",
                "<table>\n<tbody>\n<tr><td style=\"vertical-align:middle;text-align:center\">mid</td><td></td></tr>\n"
                "</tbody>\n</table>\n"},
        WebCase{"CellOfParagraphs", "\\trowd\\cellx2000\\pard\\intbl one\\par two\\cell\\row",
                "<table>\n<tbody>\n<tr><td>\n<p>one</p>\n<p>two</p>\n</td></tr>\n</tbody>\n</table>\n"}),
    CaseName());

// Notes with the per-article prefix, page breaks and the read-more marker.
INSTANTIATE_TEST_SUITE_P(
    NotesAndBreaks, WebRules,
    ::testing::Values(
        WebCase{"Footnote", "\\pard Text{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} Note {\\i one}.}} end.\\par",
                "<p>Text<sup><a href=\"#fn-p-1\" id=\"fnref-p-1\">1</a></sup> end.</p>\n"
                "<section class=\"footnotes\">\n<ol>\n<li id=\"fn-p-1\"> Note <em>one</em>."
                "<a href=\"#fnref-p-1\">&#8617;</a></li>\n</ol>\n</section>\n"},
        WebCase{"Endnote", "\\pard T{\\super\\chftn{\\footnote\\ftnalt\\pard\\plain E}}\\par",
                "<p>T<sup><a href=\"#en-p-1\" id=\"enref-p-1\">i</a></sup></p>\n"
                "<section class=\"endnotes\">\n<ol type=\"i\">\n<li id=\"en-p-1\">E"
                "<a href=\"#enref-p-1\">&#8617;</a></li>\n</ol>\n</section>\n"},
        WebCase{"PageBreak", "\\pard one\\par\\page\\pard two\\par",
                "<p>one</p>\n<hr class=\"system-pagebreak\">\n<p>two</p>\n"},
        WebCase{"PageBreaksNone", "\\pard one\\par\\page\\pard two\\par", "<p>one</p>\n<p>two</p>\n",
                [](TWebHTMLOptions& o) { o.PageBreaks = false; }},
        WebCase{"PageBreakAtTheStartIsNothing", "\\page\\pard one\\par", "<p>one</p>\n"},
        WebCase{"ReadMoreAtFirstPageBreak", "\\pard one\\par\\page\\pard two\\par\\page\\pard three\\par",
                "<p>one</p>\n<hr id=\"system-readmore\">\n<p>two</p>\n<hr class=\"system-pagebreak\">\n<p>three</p>\n",
                [](TWebHTMLOptions& o) { o.ReadMore = TWebReadMore::FirstPageBreak; }},
        WebCase{"ReadMoreAfterParagraphs", "\\pard one\\par\\pard\\par\\pard two\\par\\pard three\\par",
                "<p>one</p>\n<p>two</p>\n<hr id=\"system-readmore\">\n<p>three</p>\n",
                [](TWebHTMLOptions& o) {
                  // The empty paragraph between one and two writes nothing and does not count.
                  o.ReadMore = TWebReadMore::Paragraphs;
                  // The second counted paragraph is therefore two, and the marker follows it;
                  // counting the empty one would put the marker before two.
                  o.ReadMoreParagraphs = 2;
                }},
        WebCase{"ReadMoreWaitsForTheListToEnd",
                kListTable + "\\pard\\ls1 a\\par\\pard\\ls1 b\\par\\pard after\\par",
                "<ol><li>a</li>\n<li>b</li></ol>\n<hr id=\"system-readmore\">\n<p>after</p>\n",
                [](TWebHTMLOptions& o) {
                  // The count is already full after item a, inside an open list, where a rule
                  // between two li elements would not be valid HTML.
                  o.ReadMore = TWebReadMore::Paragraphs;
                  // The marker is held back until the ol is closed, so item b still comes before
                  // it although only one paragraph was asked for.
                  o.ReadMoreParagraphs = 1;
                }},
        WebCase{"NoReadMoreWithoutMore", "\\pard one\\par", "<p>one</p>\n",
                [](TWebHTMLOptions& o) {
                  // The limit is reached at the only paragraph of the article.
                  o.ReadMore = TWebReadMore::Paragraphs;
                  // As nothing comes after it, the marker is left out: a split there would give an
                  // empty second half.
                  o.ReadMoreParagraphs = 1;
                }}),
    CaseName());

// A text box (a shape's text) is a block of its own where the shape stands.
INSTANTIATE_TEST_SUITE_P(
    TextBoxes, WebRules,
    ::testing::Values(
        WebCase{"BoxBetweenParagraphs",
                "\\pard Before{\\shp{\\*\\shpinst{\\shptxt \\pard One\\par\\pard Two\\par}}{\\shprslt old}}\\par After\\par",
                "<p>Before</p>\n<aside>\n<p>One</p>\n<p>Two</p>\n</aside>\n<p>After</p>\n"},
        WebCase{"BoxAtTheEnd", "\\pard A\\par{\\shp{\\*\\shpinst{\\shptxt \\pard B\\par}}}",
                "<p>A</p>\n<aside>\n<p>B</p>\n</aside>\n"},
        WebCase{"ListBeforeABoxEnds", kListTable + "\\pard\\ls1 a\\par{\\shp{\\*\\shpinst{\\shptxt \\pard B\\par}}}",
                "<ol><li>a</li></ol>\n<aside>\n<p>B</p>\n</aside>\n"},
        WebCase{"ReadMoreWaitsForTheBoxToEnd",
                "\\pard A\\par{\\shp{\\*\\shpinst{\\shptxt \\pard B\\par\\pard C\\par}}}\\pard D\\par",
                "<p>A</p>\n<aside>\n<p>B</p>\n<p>C</p>\n</aside>\n<hr id=\"system-readmore\">\n<p>D</p>\n",
                [](TWebHTMLOptions& o) {
                  // Paragraphs in a box count as well: A is the first and B, inside the box, the
                  // second.
                  o.ReadMore = TWebReadMore::Paragraphs;
                  // The marker waits for the aside to close, so C stays ahead of it. Were box
                  // paragraphs not counted, D would be the second and, with nothing after it,
                  // there would be no marker.
                  o.ReadMoreParagraphs = 2;
                }}),
    CaseName());

// Checks the frame that the fragment cases leave out. It loads and saves by itself because Web
// passes no title.
TEST_F(WebWriterTest, WholeDocumentHasDoctypeCharsetAndEscapedTitle) {
  const std::filesystem::path file = dir_ / "a.rtf";
  std::ofstream(file, std::ios::binary) << Article("\\pard x\\par");
  LoadArticle(doc_.view, file.string());
  std::ostringstream out;
  // Default options give a whole document, and the title holds the three characters that need
  // escaping in text. ASSERT stops here on failure, since comparing the output would then say
  // nothing new.
  ASSERT_TRUE(SaveWebHTMLToStream(doc_.view, out, dir_.string() + "/", "A <b> & c", "", {}));
  // The body is the same paragraph line that a fragment would hold; the rest is the fixed frame
  // around it.
  EXPECT_EQ(out.str(),
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>A &lt;b&gt; &amp; c</title>\n"
            "</head>\n<body>\n<p>x</p>\n</body>\n</html>\n");
}

// Builds the document in memory, with no RTF involved, so that size and alternative text can be
// set straight on the picture item.
TEST_F(WebWriterTest, PictureHasSrcAltAndCssPixelSize) {
  TestDoc doc;
  doc.Text("x");
  // A bitmap 4 pixels wide and 3 high; the call gives back a reference to the new item, through
  // which the next lines change it.
  TDVGraphicItemInfo& picture = doc.Picture(std::make_unique<TBitmap>(4, 3, 0xFF0000u));
  // Only the width is set. The expected tag therefore has width 40 from the item and height 3 from
  // the bitmap, which shows that the sides are taken one by one and not scaled together.
  picture.ImageWidth = 40;
  // Inside an attribute a double quote must become an entity, or it would end the value; in
  // paragraph text it stays as it is, as MarkupEscaped shows.
  picture.Alt = "a \"b\" <c>";
  TWebHTMLOptions options;
  options.Fragment = true;
  // Saves to a file here, not to a stream, as the picture is to land beside the HTML. The file is
  // read next, hence ASSERT.
  ASSERT_TRUE(SaveWebHTML(doc.view, Html(), "", "", options));
  EXPECT_EQ(ReadFile(Html()), "<p>x<img src=\"1.jpg\" alt=\"a &quot;b&quot; &lt;c&gt;\" width=\"40\" height=\"3\"></p>\n");
  // The src is a bare file name, so the link only works if the picture is in the same folder as
  // the page.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "1.jpg"));
}

// The folder called missing is never made, so the output file cannot be opened; the writer has to
// report that by returning false.
TEST_F(WebWriterTest, FailsWhenTheFileCannotBeMade) {
  TestDoc doc;
  doc.Text("x");
  EXPECT_FALSE(SaveWebHTML(doc.view, (dir_ / "missing" / "a.html").string(), "", "", {}));
}

// The marker goes together with the line break after it, so the second part begins directly with
// its paragraph, while the first part keeps its own final line break.
TEST(WebReadMore, SplitsAtTheMarkerAndDropsIt) {
  EXPECT_EQ(SplitReadMore("<p>a</p>\n<hr id=\"system-readmore\">\n<p>b</p>\n"),
            std::make_pair(std::string_view("<p>a</p>\n"), std::string_view("<p>b</p>\n")));
  // Without a marker the whole text is the first part and the second is empty, so a caller can use
  // both parts without asking first whether there was a split.
  EXPECT_EQ(SplitReadMore("<p>a</p>\n"), std::make_pair(std::string_view("<p>a</p>\n"), std::string_view()));
}

// The prefix becomes part of ids and of the links to them, so it has to hold nothing that needs
// escaping.
TEST(WebIdPrefix, KeepsLettersAndDigitsOnly) {
  // Letters are made lower case, and the space and the underscore each turn into a hyphen.
  EXPECT_EQ(WebIdPrefix("My Article_2"), "my-article-2");
  // Characters dropped at either end leave no hyphen behind: the result is script, not -script-.
  EXPECT_EQ(WebIdPrefix("\"><script>"), "script");
  // Hyphens alone do not count as a name, so the fallback a is used, as it is for the empty string
  // below; ids then never have an empty prefix.
  EXPECT_EQ(WebIdPrefix("---"), "a");
  EXPECT_EQ(WebIdPrefix(""), "a");
}

// ApplyWebHTMLOption returns an error text, and an empty one means that the value was accepted and
// stored in o.
TEST(WebHTMLOptions, ParsesEveryOptionAndRefusesBadValues) {
  TWebHTMLOptions o;
  EXPECT_EQ(ApplyWebHTMLOption(o, "--heading-offset", "2"), "");
  EXPECT_EQ(o.HeadingOffset, 2);
  EXPECT_EQ(ApplyWebHTMLOption(o, "--formatting", "all"), "");
  EXPECT_EQ(o.Formatting, TWebFormatting::All);
  // The option takes a word, but the field behind it is a bool: none clears it.
  EXPECT_EQ(ApplyWebHTMLOption(o, "--page-breaks", "none"), "");
  EXPECT_FALSE(o.PageBreaks);
  // One value carries two fields: the mode before the colon and the count after it.
  EXPECT_EQ(ApplyWebHTMLOption(o, "--readmore", "paragraphs:3"), "");
  EXPECT_EQ(o.ReadMore, TWebReadMore::Paragraphs);
  EXPECT_EQ(o.ReadMoreParagraphs, 3);
  // Applied to the same object, the later value replaces the mode set just before.
  EXPECT_EQ(ApplyWebHTMLOption(o, "--readmore", "first-page-break"), "");
  EXPECT_EQ(o.ReadMore, TWebReadMore::FirstPageBreak);
  // Values just outside what is allowed: an offset of 6 would turn level 1 into h7, a count of 0
  // asks for no paragraph and a bare colon gives no number. The first entry spells out std::pair
  // so that the type of the list can be deduced; the others can then be plain braces.
  for (const auto& [name, value] : {std::pair{"--heading-offset", "6"}, {"--heading-offset", "x"},
                                    {"--formatting", "bold"}, {"--page-breaks", "yes"},
                                    {"--readmore", "paragraphs:0"}, {"--readmore", "paragraphs:"}})
    EXPECT_NE(ApplyWebHTMLOption(o, name, value), "") << name << " " << value;
}

}  // namespace
}  // namespace pennaro
