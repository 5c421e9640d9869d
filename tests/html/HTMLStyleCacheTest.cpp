// What the writer keeps with the style sheet from save to save: a style changed, added or
// removed between two saves of one style sheet reads as it is at the second save.
#include "html/HTMLStyleCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "HTMLTestSupport.h"
#include "document/CustomDVData.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"

namespace pennaro {
namespace {

using testing::kEnd;
using testing::kHead;

// Runs small documents through the HTML writer twice and compares whole files byte for byte, so
// that anything kept from the first save that no longer fits shows up in the second. Each table
// row pairs an edit with the complete expected file; the parameterized test applies the edit
// between two saves, then again on a new document before its only save. CacheDoc gives all tests
// the same two paragraphs, and Save turns the view into a string. Two separate tests cover two
// style sheets saved in turn, and one sheet saved with and without the UTF-8 option.
std::string Save(const TDocView& view, TDVSaveOptions options = {TDVSaveOption::dvsoUTF8}) {
  std::ostringstream out;
  EXPECT_TRUE(SaveHTMLToStream(view, out, "", "", "", options));
  return out.str();
}

// Two paragraphs: "a" and e-acute in text style 6 (style 0 at 14 points), then "b" in style 0.
struct CacheDoc {
  // Must stay above view: members are built in order of declaration and view takes *style; in the
  // reverse order of destruction the view goes first.
  std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView view{*style};
  CacheDoc() {
    // The initial sheet holds text styles 0 to 5, so the copy gets number 6, which the item below
    // names by number.
    style->TextStyles.Add(style->TextStyles[0]).Size = 14;  // 6
    // The third argument is the paragraph: 0 opens a new div in paragraph style 0, while -1, used
    // by some rows below, continues the last one.
    view.Data().AppendTextItem("a\xE9", 6, 0, 0, false);
    view.Data().AppendTextItem("b", 0, 0, 0, false);
  }
  TFontInfo& Six() { return style->TextStyles[6]; }
};

struct ChangeCase {
  const char* name;
  // Runs on two separate documents per row, so it must reach the document only through its
  // argument.
  std::function<void(CacheDoc&)> change;
  std::string expected;  // the whole file after the change
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// The base font tag comes from style 0 and stays open around the whole body; item tags inside it
// state differences only.
const std::string kBase = "<font size=2 color=\"#000000\" face=\"Arial\">\r\n";
// Ends with the closing tag of the base font, so it fits only where "b" is unchanged and last.
const std::string kSecond = "<div>b</div>\r\n</font>\r\n";

class StyleChangedBetweenSaves : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(StyleChangedBetweenSaves, SecondSaveShowsTheChange) {
  CacheDoc d;
  // This save fills whatever is kept with the style sheet. ASSERT stops here, since a wrong first
  // file makes the comparison after the change meaningless.
  ASSERT_EQ(Save(d.view), kHead + kBase + "<div><font size=4>a\xC3\xA9</font></div>\r\n" + kSecond + kEnd);
  GetParam().change(d);
  EXPECT_EQ(Save(d.view), GetParam().expected);
  // A style sheet that never saw the first save writes the same.
  CacheDoc fresh;
  GetParam().change(fresh);
  EXPECT_EQ(Save(fresh.view), GetParam().expected);
}

// The row using this name expects all 70 letters in the face attribute, so the name may not be cut
// to a fixed length.
const std::string kLongFace(70, 'F');

// Charset and DefaultCodePage both change how the same byte is read: 0xE9 is e-acute in code page
// 1252 but U+0439 in 1251, hence \xD0\xB9 in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, StyleChangedBetweenSaves,
    ::testing::Values(
        ChangeCase{"Nothing", [](CacheDoc&) {},
                   kHead + kBase + "<div><font size=4>a\xC3\xA9</font></div>\r\n" + kSecond + kEnd},
        ChangeCase{"Size", [](CacheDoc& d) { d.Six().Size = 8; },
                   kHead + kBase + "<div><font size=1>a\xC3\xA9</font></div>\r\n" + kSecond + kEnd},
        ChangeCase{"Color", [](CacheDoc& d) { d.Six().Color = clRed; },
                   kHead + kBase + "<div><font size=4 color=\"#ff0000\">a\xC3\xA9</font></div>\r\n" + kSecond + kEnd},
        ChangeCase{"FontName", [](CacheDoc& d) { d.Six().FontName = "Verdana"; },
                   kHead + kBase + "<div><font size=4 face=\"Verdana\">a\xC3\xA9</font></div>\r\n" + kSecond + kEnd},
        ChangeCase{"LongFontName", [](CacheDoc& d) { d.Six().FontName = kLongFace; },
                   kHead + kBase + "<div><font size=4 face=\"" + kLongFace + "\">a\xC3\xA9</font></div>\r\n" +
                       kSecond + kEnd},
        ChangeCase{"Bold", [](CacheDoc& d) { d.Six().Style = {TFontStyle::fsBold}; },
                   kHead + kBase + "<div><font size=4><b>a\xC3\xA9</b></font></div>\r\n" + kSecond + kEnd},
        ChangeCase{"VShift", [](CacheDoc& d) { d.Six().VShift = 30; },
                   kHead + kBase + "<div><font size=4><sup>a\xC3\xA9</sup></font></div>\r\n" + kSecond + kEnd},
        ChangeCase{"RawRtf", [](CacheDoc& d) { d.Six().Options = {TDVTextOption::dvteoRTFCode}; },
                   kHead + kBase + "<div></div>\r\n" + kSecond + kEnd},
        ChangeCase{"RawHtml",
                   [](CacheDoc& d) {
                     // Affects both items in style 6: the older one still has its e-acute
                     // converted, while the "&amp;" of the new one passes through unescaped.
                     d.Six().Options = {TDVTextOption::dvteoHTMLCode};
                     d.view.Data().AppendTextItem("<i>&amp;</i>", 6, -1, 0, false);
                   },
                   kHead + kBase + "<div><font size=4>a\xC3\xA9</font></div>\r\n<div>b<font size=4><i>&amp;</i></font>"
                                   "</div>\r\n</font>\r\n" + kEnd},
        ChangeCase{"Charset", [](CacheDoc& d) { d.Six().Charset = 204; },
                   kHead + kBase + "<div><font size=4>a\xD0\xB9</font></div>\r\n" + kSecond + kEnd},
        ChangeCase{"DefaultCodePage", [](CacheDoc& d) { d.style->DefCodePage = 1251; },
                   kHead + kBase + "<div><font size=4>a\xD0\xB9</font></div>\r\n" + kSecond + kEnd},
        // Every other style is written relative to style 0.
        ChangeCase{"BaseStyle", [](CacheDoc& d) { d.style->TextStyles[0].Size = 14; },
                   kHead + "<font size=4 color=\"#000000\" face=\"Arial\">\r\n<div>a\xC3\xA9</div>\r\n" + kSecond +
                       kEnd},
        ChangeCase{"ParagraphAlignment",
                   [](CacheDoc& d) { d.style->ParaStyles[0].Alignment = TDVAlignment::dvaRight; },
                   kHead + kBase + "<div align=right><font size=4>a\xC3\xA9</font></div>\r\n<div align=right>b</div>\r\n"
                                   "</font>\r\n" + kEnd},
        ChangeCase{"StyleAdded",
                   [](CacheDoc& d) {
                     // The sheet already has styles 0 to 6, so this one becomes 7. It differs from
                     // style 0 only in italics and gets no font tag.
                     d.style->TextStyles.Add(d.style->TextStyles[0]).Style = {TFontStyle::fsItalic};  // 7
                     d.view.Data().AppendTextItem("c", 7, -1, 0, false);
                   },
                   kHead + kBase + "<div><font size=4>a\xC3\xA9</font></div>\r\n<div>b<i>c</i></div>\r\n</font>\r\n" +
                       kEnd},
        // Style 6 goes and a new one takes its number: the item now reads the new style.
        ChangeCase{"StylesReplaced",
                   [](CacheDoc& d) {
                     d.style->TextStyles.Clear();
                     // Only the face is set here; the expected base tag is unchanged, so a new
                     // style must start at HTML size 2 and black.
                     d.style->TextStyles.Add().FontName = "Arial";
                     // Five copies fill numbers 1 to 5, which makes the next Add number 6 again.
                     for (int i = 1; i < 6; ++i) d.style->TextStyles.Add(d.style->TextStyles[0]);
                     // Copied from style 0, so the 14 points are gone and only the u tag is left.
                     d.style->TextStyles.Add(d.style->TextStyles[0]).Style = {TFontStyle::fsUnderline};
                   },
                   kHead + kBase + "<div><u>a\xC3\xA9</u></div>\r\n" + kSecond + kEnd}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// The same style number in two style sheets: each save reads its own sheet.
TEST(StyleCache, EachStyleSheetKeepsItsOwn) {
  CacheDoc first, second;
  second.Six().Style = {TFontStyle::fsItalic};
  // In the second round both sheets have been saved before, so tags mixed up between them would
  // show there at the latest.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Save(first.view), kHead + kBase + "<div><font size=4>a\xC3\xA9</font></div>\r\n" + kSecond + kEnd);
    EXPECT_EQ(Save(second.view),
              kHead + kBase + "<div><font size=4><i>a\xC3\xA9</i></font></div>\r\n" + kSecond + kEnd);
  }
}

// Without the option the bytes stay as they are, from the same kept tags.
TEST(StyleCache, SavesWithAndWithoutTheUtf8OptionShareTheStyles) {
  CacheDoc d;
  // A byte above 127 in the face name makes the tag itself differ between the two options, not
  // just the text.
  d.Six().FontName = "Caf\xE9";
  const std::string item = "<div><font size=4 face=\"Caf";
  // Round one goes from plain to UTF-8, and round two starts with a plain save after a UTF-8 one,
  // so a converted name left behind would be seen.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Save(d.view, {}), kHead + kBase + item + "\xE9\">a\xE9</font></div>\r\n" + kSecond + kEnd);
    EXPECT_EQ(Save(d.view, {TDVSaveOption::dvsoUTF8}),
              kHead + kBase + item + "\xC3\xA9\">a\xC3\xA9</font></div>\r\n" + kSecond + kEnd);
  }
}

}  // namespace
}  // namespace pennaro
