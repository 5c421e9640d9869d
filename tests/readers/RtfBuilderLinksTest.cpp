// Hyperlinks from RTF to HTML: the field's target, screen tip and location as the builder reads
// them, the targets the article loader keeps, and the hrefs the writer gives (safe ones only).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RtfBuilderTestSupport.h"
#include "html/HTMLLinkTargets.h"

namespace pennaro::test {
namespace {

// Follows a HYPERLINK field from the RTF to the link in the written HTML. Tests using ArticleBody
// or ArticleHTML take the article loader's way: it stores each distinct target in
// view.HyperlinkTargets, marks the items with a tag that leads back to it, and the writer turns
// that tag into an href or leaves it out. Tests using Load either install their own
// OnReadHyperlink, to see what the builder passes on, or leave it out. A link whose target is
// refused loses its href, but its text stays, and so does its screen tip.
const std::string kHead = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\fs20 ";

// The instruction is pasted in as RTF, so backslashes are halved at each stage. A switch written
// with four in C++ has two in the RTF and one in the field. Within a quoted target the field
// escapes them once more: eight in C++ are four in the RTF, two in the field and one in the
// target.
std::string Link(const std::string& instruction, const std::string& result) {
  return "{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt " + result + "}}";
}

const std::string kTip255(255, 't');
const std::string kTarget2083 = "http://x/" + std::string(2083 - 9, 'p');
// Exactly the longest font name kept. The table appends "GH" and expects both letters to be cut
// off.
const std::string kFont31 = std::string(31, 'F');

struct LinkCase {
  const char* name;
  std::string body;
  std::string html;  // the body lines, CR LF included
};

class ArticleLinks : public BuilderTest, public ::testing::WithParamInterface<LinkCase> {};

// The comparison covers the complete body text, so a stray anchor, font element or line break
// fails a case just as a wrong href does.
TEST_P(ArticleLinks, Href) { EXPECT_EQ(ArticleBody(kHead + GetParam().body + "}"), GetParam().html); }

// Some rows depend on decoding before the check: %09 is a tab, so "java%09script" is refused. A
// bookmark link is counted with its "#", which puts a name of 2083 characters at 2084, over the
// limit. "hyperlink" in lower case makes no link, yet its tip is still read and goes into a span.
// Neighbouring runs share an anchor as long as target and tip agree and nothing comes between
// them; a new paragraph, a line break, a bookmark or plain text closes it.
INSTANTIATE_TEST_SUITE_P(
    Table, ArticleLinks,
    ::testing::Values(
        LinkCase{"absolute, attribute-escaped", Link("HYPERLINK \"http://example.com/a?b=1&c=2\"", "Go"),
                 "<div><a href=\"http://example.com/a?b=1&amp;c=2\">Go</a></div>\r\n"},
        LinkCase{"relative stays relative", Link("HYPERLINK \"pages/next.html\"", "Next"),
                 "<div><a href=\"pages/next.html\">Next</a></div>\r\n"},
        LinkCase{"a fragment of another page and a screen tip",
                 Link("HYPERLINK \"page.html\" \\\\l \"part\" \\\\o \"The part\"", "Part"),
                 "<div><a href=\"page.html#part\" title=\"The part\">Part</a></div>\r\n"},
        LinkCase{"schemes compare without case", Link("HYPERLINK \"HTTPS://x.org/\"", "a") + Link("HYPERLINK mailto:me@x.org", "b"),
                 "<div><a href=\"HTTPS://x.org/\">a</a><a href=\"mailto:me@x.org\">b</a></div>\r\n"},
        LinkCase{"escapes are decoded, the text converted to UTF-8", Link("HYPERLINK \"http://x.org/caf\\'e9%20bar\"", "c"),
                 "<div><a href=\"http://x.org/caf\xC3\xA9 bar\">c</a></div>\r\n"},
        LinkCase{"two runs of one link merge", Link("HYPERLINK \"http://x.org/\"", "Go {\\i0 on}") + " and",
                 "<div><a href=\"http://x.org/\">Go on</a> and</div>\r\n"},
        LinkCase{"a bookmark link points at the checkpoint's anchor",
                 "{\\*\\bkmkstart Top}Top\\par{\\*\\bkmkstart Intro}Start\\par " +
                     Link("HYPERLINK \\\\l \"Intro\"", "back"),
                 "<div>\r\n<a name=DocViewCheckpoint0></a>\r\nTop</div>\r\n<div>\r\n<a name=DocViewCheckpoint1></a>\r\n"
                 "Start</div>\r\n<div><a href=\"#DocViewCheckpoint1\">back</a></div>\r\n"},
        LinkCase{"a bookmark link without its bookmark gets no href", Link("HYPERLINK \\\\l \"Nowhere\"", "back"),
                 "<div>back</div>\r\n"},
        // Anchors are numbered again in every note text: a link finds the main text's bookmarks.
        LinkCase{"links in a note text reach the main text's bookmarks only",
                 "{\\*\\bkmkstart B}Top\\par a{\\super\\chftn}{\\footnote\\pard\\fs20 {\\*\\bkmkstart N}" +
                     Link("HYPERLINK \\\\l \"B\"", "up") + " " + Link("HYPERLINK \\\\l \"N\"", "self") + "}",
                 "<div>\r\n<a name=DocViewCheckpoint0></a>\r\nTop</div>\r\n"
                 "<div>a<sup><a href=\"#footnote0\">1</a></sup></div>\r\n</font>\r\n"
                 "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
                 "<a name=\"footnote0\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                 "<div>\r\n<a name=DocViewCheckpoint0></a>\r\n<a href=\"#DocViewCheckpoint0\">up</a> self</div>\r\n"},
        LinkCase{"javascript is refused", Link("HYPERLINK \"javascript:alert(1)\"", "x"), "<div>x</div>\r\n"},
        LinkCase{"so is a control character hidden by an escape",
                 Link("HYPERLINK \"java%09script:alert(1)\"", "x") + Link("HYPERLINK \" JaVaScRiPt:alert(1)\"", "y"),
                 "<div>xy</div>\r\n"},
        LinkCase{"a UNC path is refused", Link("HYPERLINK \"\\\\\\\\\\\\\\\\server\\\\\\\\share\\\\\\\\a.doc\"", "x"),
                 "<div>x</div>\r\n"},
        LinkCase{"so is a path to another host", Link("HYPERLINK \"//evil.example/x\"", "x"), "<div>x</div>\r\n"},
        LinkCase{"a refused target keeps its hint", Link("HYPERLINK \"file:///etc/passwd\" \\\\o \"tip\"", "x"),
                 "<div><a title=\"tip\">x</a></div>\r\n"},
        // Every attribute of an article's own text goes through the attribute escaper.
        LinkCase{"a screen tip is escaped as an attribute", Link("HYPERLINK \"http://x/\" \\\\o \"Tom & Jerry <3>\"", "x"),
                 "<div><a href=\"http://x/\" title=\"Tom &amp; Jerry &lt;3&gt;\">x</a></div>\r\n"},
        LinkCase{"so is the tip of a refused target", Link("HYPERLINK \"file:///x\" \\\\o \"&amp;\"", "x"),
                 "<div><a title=\"&amp;amp;\">x</a></div>\r\n"},
        LinkCase{"and a font name", "{\\fonttbl{\\f1 Evil\" onclick=\"x&<>;}}\\f1 x",
                 "<div><font face=\"Evil&quot; onclick=&quot;x&amp;&lt;&gt;\">x</font></div>\r\n"},
        // What one run may repeat is bounded, and the runs of one link share one anchor.
        LinkCase{"the runs of a link share its anchor",
                 Link("HYPERLINK \"http://x/\" \\\\o \"tip\"", "a{\\b b}c{\\i d}"),
                 "<div><a href=\"http://x/\" title=\"tip\">a<b>b</b>c<i>d</i></a></div>\r\n"},
        LinkCase{"two links to one target side by side share it too",
                 Link("HYPERLINK \"http://x/\"", "a") + Link("HYPERLINK \"http://x/\"", "{\\b b}") + "\\par " +
                     Link("HYPERLINK \"http://x/\"", "c"),
                 "<div><a href=\"http://x/\">a<b>b</b></a></div>\r\n<div><a href=\"http://x/\">c</a></div>\r\n"},
        LinkCase{"a line break, a bookmark and plain text end the shared anchor",
                 Link("HYPERLINK \"http://x/\"", "a\\line b{\\*\\bkmkstart m}c") + "d",
                 "<div><a href=\"http://x/\">a</a><br>\r\n<a href=\"http://x/\">b</a>\r\n<a name=DocViewCheckpoint0></a>\r\n"
                 "<a href=\"http://x/\">c</a>d</div>\r\n"},
        LinkCase{"runs with the same hint share its span",
                 Link("hyperlink \"http://x/\" \\\\o \"tip\"", "a{\\b b}"),
                 "<div><span title=\"tip\">a<b>b</b></span></div>\r\n"},
        LinkCase{"a screen tip is kept to 255 characters",
                 Link("HYPERLINK \"http://x/\" \\\\o \"" + kTip255 + "xyz\"", "a"),
                 "<div><a href=\"http://x/\" title=\"" + kTip255 + "\">a</a></div>\r\n"},
        LinkCase{"a target of 2083 characters gets its href", Link("HYPERLINK \"" + kTarget2083 + "\"", "a"),
                 "<div><a href=\"" + kTarget2083 + "\">a</a></div>\r\n"},
        LinkCase{"a longer one none", Link("HYPERLINK \"" + kTarget2083 + "p\" \\\\o \"tip\"", "a"),
                 "<div><a title=\"tip\">a</a></div>\r\n"},
        LinkCase{"so does a longer bookmark link",
                 "{\\*\\bkmkstart " + std::string(2083, 'b') + "}x" + Link("HYPERLINK \\\\l \"" + std::string(2083, 'b') + "\"", "a"),
                 "<div>\r\n<a name=DocViewCheckpoint0></a>\r\nxa</div>\r\n"},
        LinkCase{"a font name is kept to 31 characters", "{\\fonttbl{\\f1 " + kFont31 + "GH;}}\\f1 x",
                 "<div><font face=\"" + kFont31 + "\">x</font></div>\r\n"},
        LinkCase{"a lower-case instruction makes no link", Link("hyperlink \"http://x.org/\" \\\\o \"tip\"", "x"),
                 "<div><span title=\"tip\">x</span></div>\r\n"},
        // A link is read from the first 16 KB of its instruction: a switch past them is not seen.
        LinkCase{"an instruction longer than 16 KB",
                 Link("HYPERLINK \"http://x.org/\" \\\\o \"tip\"" + std::string(20000, ' ') + "\\\\o \"late\"", "x"),
                 "<div><a href=\"http://x.org/\" title=\"tip\">x</a></div>\r\n"}),
    CaseName());

TEST_F(BuilderTest, TheLoaderKeepsOneTargetPerDistinctLinkUntilTheItemsGo) {
  ArticleHTML(kHead + Link("HYPERLINK \"http://a/\"", "a") + "x" + Link("HYPERLINK \"http://b/\"", "b") + "\\par " +
              Link("HYPERLINK \"http://a/\"", "again") + "}");
  ASSERT_EQ(view.HyperlinkTargets.Count(), 2);
  EXPECT_EQ(Items(), "|P0 6\"a\" 0\"x\" 6\"b\" |P0 6\"again\"");
  EXPECT_EQ(view.Data().GetItem(0).Tag(), view.Data().GetItem(3).Tag());
  EXPECT_NE(view.Data().GetItem(0).Tag(), view.Data().GetItem(2).Tag());
  EXPECT_EQ(view.HyperlinkTargets.Find(view.Data().GetItem(2).Tag())->Target, "http://b/");
  view.Clear();
  // Clearing the view empties the target list too, so entries do not pile up from one article to
  // the next.
  EXPECT_EQ(view.HyperlinkTargets.Count(), 0);
}

TEST_F(BuilderTest, TheItemsOfOneLinkShareItsScreenTip) {
  // Runs in two styles: two items, one copy of the tip between them.
  ArticleHTML(kHead + Link("HYPERLINK \"http://a/\" \\\\o \"a long tip\"", "{\\b a}{\\i b}") + "}");
  // Bold and italic keep the two runs from merging; as one item they would leave nothing to
  // compare.
  ASSERT_EQ(view.Data().ItemCount(), 2);
  const TCustomDVItemInfo& first = view.Data().GetItem(0);
  const TCustomDVItemInfo& second = view.Data().GetItem(1);
  EXPECT_NE(first.StyleNo, second.StyleNo);
  EXPECT_EQ(first.Hint(), "a long tip");
  // Hint() returns a reference, so equal addresses mean one string object shared by both items and
  // not merely two equal strings.
  EXPECT_EQ(&first.Hint(), &second.Hint());
}

TEST_F(BuilderTest, TheHookStartsFromTheTagItGaveTheLinksEarlierRuns) {
  std::vector<int> presets;
  // The tag is passed by reference: it comes in with a preset value and goes out with what the
  // hook assigns.
  view.OnReadHyperlink = [&](TDocView&, const std::string&, const std::string&, TDVLoadFormat, CodePage, int&,
                             int& tag, std::string&) {
    presets.push_back(tag);
    tag = 7;
  };
  ASSERT_EQ(Load(kHead + Link("HYPERLINK \"http://a/\"", "a{\\b b}{\\i c}") + Link("HYPERLINK \"http://b/\"", "d") +
                 "}"),
            rtf_rr_Ok);
  EXPECT_EQ(presets, (std::vector<int>{0, 7, 7, 0}));
  EXPECT_EQ(view.Data().GetItem(2).Tag(), 7);
}

TEST_F(BuilderTest, WithoutTheHookLinksHaveTagZeroAndNoHref) {
  ASSERT_EQ(Load(kHead + Link("HYPERLINK \"http://x.org/\"", "Go") + "}"), rtf_rr_Ok);
  EXPECT_EQ(Items(), "|P0 6\"Go\"");
  EXPECT_EQ(view.Data().GetItem(0).Tag(), 0);
  // The text still gets a link style, so without a hook it is set apart as a jump although it
  // leads nowhere.
  EXPECT_TRUE(style->TextStyles[6].Jump);
  std::ostringstream out;
  ASSERT_TRUE(SaveHTMLToStream(view, out, dir + "/", "", ""));
  // Tag 0 has no stored target, so the writer must not open an anchor. The search runs over the
  // complete output, and the message shows it on failure.
  EXPECT_EQ(out.str().find("<a"), std::string::npos) << out.str();
}

TEST_F(BuilderTest, BasePathLinksPrefixRelativeTargetsOnlyWhenOn) {
  // The main window's setting: relative targets get the file's folder.
  std::string target;
  view.OnReadHyperlink = [&](TDocView&, const std::string& t, const std::string&, TDVLoadFormat, CodePage, int&,
                             int&, std::string&) { target = t; };
  // BasePathLinks is on without being set here, so a bare file name reaches the hook with the
  // folder of the loaded file in front.
  ASSERT_EQ(Load(kHead + Link("HYPERLINK \"a.html\"", "x") + "}"), rtf_rr_Ok);
  EXPECT_EQ(target, dir + "/a.html");
  // A fragment, a scheme, a host after two slashes and a network path each count as absolute. The
  // sixteen backslashes of the last one arrive as two, giving \\host\a.
  for (const char* absolute : {"#top", "http://x/", "//host/a", "\\\\\\\\\\\\\\\\host\\\\\\\\a"}) {
    ASSERT_EQ(Load(kHead + Link(std::string("HYPERLINK \"") + absolute + "\"", "x") + "}"), rtf_rr_Ok);
    // Just the absence of the folder is checked, since the exact targets are compared in
    // HyperlinkFieldsAsRead. Before the first round target still holds dir + "/a.html", so a hook
    // that was not called would fail there.
    EXPECT_EQ(target.find(dir), std::string::npos) << absolute << " became " << target;
  }
  view.RTFReadProperties->BasePathLinks = false;
  ASSERT_EQ(Load(kHead + Link("HYPERLINK \"a.html\"", "x") + "}"), rtf_rr_Ok);
  EXPECT_EQ(target, "a.html");
}

// The instruction is in RTF form, with its backslashes doubled for RTF. The target and extras are
// what the hook receives, after all escapes are undone; extras is the text of the switches.
struct FieldCase {
  std::string instruction;
  std::string target;
  std::string extras;
};

TEST_F(BuilderTest, HyperlinkFieldsAsRead) {
  // A location from \l is joined on with "#", but one that already begins with "#" does not get a
  // second. Percent escapes of ordinary characters are decoded, so %41 becomes A, while %0D would
  // turn into a control character and is left as written. A leading blank or backslash before
  // HYPERLINK is tolerated, and an unquoted target ends at the next blank.
  const FieldCase cases[] = {
      {"HYPERLINK \"http://x/a b\" \\\\o \"tip\"", "http://x/a b", "\\o \"tip\""},
      {" \\\\HYPERLINK http://x/ ", "http://x/", ""},
      {"HYPERLINK \\\\l \"sec 2\"", "#sec 2", "\\l \"sec 2\""},
      {"HYPERLINK \\\\l \"#sec\"", "#sec", "\\l \"#sec\""},
      {"HYPERLINK \"C:\\\\\\\\docs\\\\\\\\a.doc\"", "C:\\docs\\a.doc", ""},
      {"HYPERLINK \"a%0Db%41\"", "a%0DbA", ""},
      {"HYPERLINK \"x\" \\\\t \"_blank\"", "x", "\\t \"_blank\""},
  };
  // Otherwise relative targets such as "x" would arrive with the file's folder in front and would
  // not match the table.
  view.RTFReadProperties->BasePathLinks = false;
  std::string target, extras;
  view.OnReadHyperlink = [&](TDocView&, const std::string& t, const std::string& e, TDVLoadFormat format, CodePage,
                             int&, int&, std::string&) {
    target = t;
    extras = e;
    EXPECT_EQ(format, TDVLoadFormat::dvlfRTF);
  };
  for (const FieldCase& c : cases) {
    // A marker no case expects. If the hook were not called, the values of the previous case could
    // otherwise pass for this one's, above all the empty extras that several cases share.
    target = extras = "(none)";
    ASSERT_EQ(Load(kHead + Link(c.instruction, "x") + "}"), rtf_rr_Ok);
    EXPECT_EQ(target, c.target) << c.instruction;
    EXPECT_EQ(extras, c.extras) << c.instruction;
  }
}

TEST(LinkTargets, SafeTargets) {
  struct Case {
    const char* target;
    bool safe;
  };
  // A colon marks a scheme just when no "/", "?" or "#" comes before it, so "a/b:c" and "?q=a:b"
  // count as relative. Leading blanks and letter case do not matter. Percent escapes are judged by
  // what they decode to: %0a, %7F and %01 are control characters and %5c is a backslash, and each
  // of them gets the target refused, as the plain characters do.
  const Case cases[] = {
      {"http://x/", true},    {"https://x/", true},      {"mailto:a@b", true},  {"ftp://x/", true},
      {"tel:+123", true},     {"page.html", true},       {"a/b:c", true},       {"?q=a:b", true},
      {"#frag", true},        {"", true},                {"  HTTP://x/", true}, {"javascript:x", false},
      {"vbscript:x", false},  {"data:text/html,x", false}, {"file:///x", false}, {"java\tscript:x", false},
      {"java%0ascript:x", false}, {"a%7Fb", false},      {"\\\\host\\a", false}, {"//host/a", false},
      {"a%5cb", false},       {"%01http://x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeLinkTarget(c.target), c.safe) << c.target;
}

TEST_F(BuilderTest, NoteNumbersInTheHTML) {
  // Two numberings meet here. The visible numbers run separately for each kind, 1 for the footnote
  // and i for the endnote, while the anchor names count both kinds together from 0, giving
  // footnote0 and endnote1. In the main text the number links to the note's anchor; inside the
  // note the same number is plain superscript. Each note follows a rule of its own and gets its
  // own font element.
  EXPECT_EQ(ArticleBody(kHead + "a{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} one}"
                                "{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} two}}"),
            "<div>a<sup><a href=\"#footnote0\">1</a></sup><sup><a href=\"#endnote1\">i</a></sup></div>\r\n"
            "</font>\r\n"
            "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
            "<a name=\"footnote0\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
            "<div><sup>1</sup> one</div>\r\n"
            "</font>\r\n"
            "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
            "<a name=\"endnote1\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
            "<div><sup>i</sup> two</div>\r\n");
}

}  // namespace
}  // namespace pennaro::test
