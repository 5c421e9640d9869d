// Lists in HTML: the tags of each level type, the closing and opening between levels, and the exact
// bytes of documents with lists. Expectations are the exact bytes.
#include "html/HTMLLists.h"

#include <gtest/gtest.h>

#include "HTMLTestSupport.h"

#include <functional>
#include <sstream>

#include "document/CustomDVData.h"
#include "document/DVListStyle.h"
#include "document/DVMarker.h"
#include "document/DVStyle.h"
#include "document/DVTable.h"
#include "document/DVTableCell.h"
#include "document/DocView.h"
#include "html/HTMLOutput.h"
#include "html/HTMLWriter.h"

namespace pennaro {
namespace {

using testing::Body;
using testing::kEnd;
using testing::kHead;

// The attribute is checked on its own as well as inside the opening tag. It carries its own
// leading blank, so it can follow the element name directly, as in `<ol` + ` type="a"` + `>`.
// Types whose elements need no type attribute give an empty string, and the closing tag depends on
// the element alone.
TEST(ListTags, ByLevelType) {
  struct Case {
    TDVListType type;
    const char* attribute;
    const char* open;
    const char* close;
  };
  const Case cases[] = {
      {TDVListType::dvlstBullet, "", "<ul>", "</ul>"},
      {TDVListType::dvlstPicture, "", "<ul>", "</ul>"},
      {TDVListType::dvlstImageList, "", "<ul>", "</ul>"},
      {TDVListType::dvlstDecimal, "", "<ol>", "</ol>"},
      {TDVListType::dvlstLowerAlpha, " type=\"a\"", "<ol type=\"a\">", "</ol>"},
      {TDVListType::dvlstUpperAlpha, " type=\"A\"", "<ol type=\"A\">", "</ol>"},
      {TDVListType::dvlstLowerRoman, " type=\"i\"", "<ol type=\"i\">", "</ol>"},
      {TDVListType::dvlstUpperRoman, " type=\"I\"", "<ol type=\"I\">", "</ol>"},
      {TDVListType::dvlstImageListCounter, "", "<ol>", "</ol>"},
      {TDVListType::dvlstUnicodeBullet, "", "<ul>", "</ul>"},
  };
  for (const Case& c : cases) {
    // A fresh level per row leaves everything but ListType at its default, so the tags can depend
    // on nothing else that differs between rows.
    TDVListLevel level;
    level.ListType = c.type;
    EXPECT_EQ(ListTypeAttribute(level), c.attribute) << static_cast<int>(c.type);
    EXPECT_EQ(ListOpenTag(level), c.open) << static_cast<int>(c.type);
    EXPECT_EQ(ListCloseTag(level), c.close) << static_cast<int>(c.type);
  }
}

// The level -1 stands for no open list. Going from -1 to 3 opens levels 0 to 3, and since the
// style has two levels, levels 2 and 3 repeat the type of the last one. One line break follows the
// whole group of tags, and equal levels write nothing at all, not even the break.
TEST(ChangeListLevel, ClosesAndOpensLevelsOfTheMarkersListStyle) {
  TDVStyle style;
  TDVListInfo& list = style.ListStyles.Add();
  list.Levels.Add().ListType = TDVListType::dvlstDecimal;
  list.Levels.Add().ListType = TDVListType::dvlstUpperAlpha;
  // The marker names list style 0 and level 0 in all rows, so the levels opened and closed must
  // come from the two arguments and not from the marker.
  const TDVMarkerItemInfo marker(0, 0);
  struct Case {
    int from, to;
    const char* expected;
  };
  const Case cases[] = {
      {-1, 0, "<ol>\r\n"},
      {-1, 3, "<ol><ol type=\"A\"><ol type=\"A\"><ol type=\"A\">\r\n"},
      {0, 1, "<ol type=\"A\">\r\n"},
      {1, 1, ""},
      {2, 0, "</ol></ol>\r\n"},
      {1, -1, "</ol></ol>\r\n"},
      {40, 50, ""},  // past the deepest written level
  };
  for (const Case& c : cases) {
    std::ostringstream stream;
    THTMLOutput out(stream);
    ChangeListLevel(out, style, marker, c.from, c.to);
    // The output is flushed before the stream is read, so that bytes it may still hold are part of
    // the comparison.
    out.Flush();
    EXPECT_EQ(stream.str(), c.expected) << c.from << " to " << c.to;
  }
}

// A document over the initial style sheet with list styles of its own.
struct ListDoc {
  // The order of these three members matters: the view is built on the style sheet and data refers
  // into the view, so each must be initialised after the one it uses and destroyed before it.
  std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView view{*style};
  TCustomDVData& data = view.Data();

  // Adds a list style with one level per given type and returns its index for Item. The index
  // comes from the count after adding, so it is right whatever list styles the sheet held before.
  // An empty list of types gives a style without levels.
  int List(std::initializer_list<TDVListType> types) {
    TDVListInfo& list = style->ListStyles.Add();
    for (TDVListType type : types) list.Levels.Add().ListType = type;
    return style->ListStyles.Count() - 1;
  }
  // A list item is a marker that starts a paragraph, followed by text that continues it: paragraph
  // number 0 on the marker, -1 on the text. With empty text the marker stands alone, which is how
  // the empty item case is built.
  void Item(int list, int level, const std::string& text, int textStyle = 0) {
    auto marker = std::make_unique<TDVMarkerItemInfo>(list, level);
    marker->ParaNo = 0;
    data.AppendItem("", std::move(marker));
    if (!text.empty()) data.AppendTextItem(text, textStyle, -1, 0, false);
  }
  // Paragraph number 0 starts a new paragraph, while the -1 in More continues the current one.
  void Para(const std::string& text) { data.AppendTextItem(text, 0, 0, 0, false); }
  void More(const std::string& text, int textStyle = 0) { data.AppendTextItem(text, textStyle, -1, 0, false); }
};

// The name becomes part of the test's name through the function at the end of the instantiation,
// so it must be unique and made of letters, digits or underscores, as GoogleTest requires.
struct ListBodyCase {
  const char* name;
  std::function<void(ListDoc&)> build;
  std::string body;
};

class ListBodies : public ::testing::TestWithParam<ListBodyCase> {};

TEST_P(ListBodies, ExactHTML) {
  ListDoc d;
  GetParam().build(d);
  std::ostringstream out;
  // A failed save stops the test here, so that a partial document is not compared as well.
  ASSERT_TRUE(SaveHTMLToStream(d.view, out, "", "", "", {}));
  EXPECT_EQ(out.str(), kHead + Body(GetParam().body) + kEnd);
}

constexpr auto kDecimal = TDVListType::dvlstDecimal;
constexpr auto kBullet = TDVListType::dvlstBullet;

INSTANTIATE_TEST_SUITE_P(
    Lists, ListBodies,
    ::testing::Values(
        ListBodyCase{"ThreeItemsInOneOl",
                     [](ListDoc& d) {
                       const int l = d.List({kDecimal});
                       d.Item(l, 0, "a");
                       d.Item(l, 0, "b");
                       d.Item(l, 0, "c");
                     },
                     "<ol>\r\n<li value=1>a</li>\r\n<li value=2>b</li>\r\n<li value=3>c</li>\r\n</ol>\r\n"},
        ListBodyCase{"NestedLevelOpensAndCloses",
                     [](ListDoc& d) {
                       // The nested list stands between the items of the outer one, after the
                       // closed li, not inside it. Level 0 keeps its count while level 1 is open,
                       // so "c" gets 2.
                       const int l = d.List({kDecimal, kDecimal});
                       d.Item(l, 0, "a");
                       d.Item(l, 1, "b");
                       d.Item(l, 0, "c");
                     },
                     "<ol>\r\n<li value=1>a</li>\r\n<ol>\r\n<li value=1>b</li>\r\n</ol>\r\n<li value=2>c</li>\r\n"
                     "</ol>\r\n"},
        ListBodyCase{"BulletsHaveNoValue",
                     [](ListDoc& d) {
                       // At the end of the document both open levels close in one group, with a
                       // single line break behind it.
                       const int l = d.List({kBullet, kBullet});
                       d.Item(l, 0, "a");
                       d.Item(l, 1, "b");
                     },
                     "<ul>\r\n<li>a</li>\r\n<ul>\r\n<li>b</li>\r\n</ul></ul>\r\n"},
        ListBodyCase{"BulletToNumberedClosesEveryUl",
                     [](ListDoc& d) {
                       // Both items "a" and "c" are at level 0, yet the ul must not stay open for
                       // "c": a change of list style closes all levels of the old style before the
                       // new one opens.
                       const int bullets = d.List({kBullet, kBullet});
                       const int numbers = d.List({kDecimal});
                       d.Item(bullets, 0, "a");
                       d.Item(bullets, 1, "b");
                       d.Item(numbers, 0, "c");
                     },
                     "<ul>\r\n<li>a</li>\r\n<ul>\r\n<li>b</li>\r\n</ul></ul>\r\n<ol>\r\n<li value=1>c</li>\r\n"
                     "</ol>\r\n"},
        ListBodyCase{"LevelThreeOfATwoLevelStyleOpensFour",
                     [](ListDoc& d) {
                       // Jumping straight to level 3 opens four elements. Level 0 is decimal, and
                       // levels 1 to 3 are lower Roman because the style's last level serves the
                       // deeper ones. The item is still number 1.
                       const int l = d.List({kDecimal, TDVListType::dvlstLowerRoman});
                       d.Item(l, 3, "deep");
                     },
                     "<ol><ol type=\"i\"><ol type=\"i\"><ol type=\"i\">\r\n<li value=1>deep</li>\r\n"
                     "</ol></ol></ol></ol>\r\n"},
        ListBodyCase{"RomanAndAlphaTypes",
                     [](ListDoc& d) {
                       // The value attribute stays a decimal number whatever the type, so the
                       // second Roman item is written as value=2.
                       const int l = d.List({TDVListType::dvlstUpperAlpha, TDVListType::dvlstLowerRoman});
                       d.Item(l, 0, "A");
                       d.Item(l, 1, "i");
                       d.Item(l, 1, "ii");
                     },
                     "<ol type=\"A\">\r\n<li value=1>A</li>\r\n<ol type=\"i\">\r\n<li value=1>i</li>\r\n"
                     "<li value=2>ii</li>\r\n</ol></ol>\r\n"},
        ListBodyCase{"PlainParagraphClosesTheListAndAnotherReopensIt",
                     [](ListDoc& d) {
                       // The paragraph closes both levels, but the count survives it: "c" reopens
                       // the list with 2. The written value is what keeps a browser from starting
                       // the new ol at 1.
                       const int l = d.List({kDecimal, kDecimal});
                       d.Item(l, 0, "a");
                       d.Item(l, 1, "b");
                       d.Para("p");
                       d.Item(l, 0, "c");
                     },
                     "<ol>\r\n<li value=1>a</li>\r\n<ol>\r\n<li value=1>b</li>\r\n</ol></ol>\r\n<div>p</div>\r\n"
                     "<ol>\r\n<li value=2>c</li>\r\n</ol>\r\n"},
        ListBodyCase{"MarkerOfAListStyleWithoutLevelsIsAPlainParagraph",
                     [](ListDoc& d) {
                       const int l = d.List({});
                       d.Item(l, 0, "a");
                     },
                     "<div>a</div>\r\n"},
        ListBodyCase{"MarkerWithoutListEndsTheOpenList",
                     [](ListDoc& d) {
                       const int l = d.List({kDecimal});
                       d.Item(l, 0, "a");
                       // List number -1 refers to no list style, so the marker's text becomes an
                       // ordinary paragraph after the open list is closed.
                       d.Item(-1, 0, "b");
                     },
                     "<ol>\r\n<li value=1>a</li>\r\n</ol>\r\n<div>b</div>\r\n"},
        ListBodyCase{"ItemsWithFormattedTextAndLineBreaks",
                     [](ListDoc& d) {
                       const int l = d.List({kBullet});
                       d.Item(l, 0, "plain ");
                       d.More("bold", 1);
                       // While new paragraphs are not allowed, Para gives a line break inside the
                       // current item instead of a new paragraph. The setting is switched back
                       // before the next Item, which has to start its own li.
                       d.data.SetNewParagraphsAllowed(false);
                       d.Para("next line");
                       d.data.SetNewParagraphsAllowed(true);
                       d.Item(l, 0, "a & b");
                     },
                     "<ul>\r\n<li>plain <font color=\"#0000ff\"><b>bold</b></font><br>\r\nnext line</li>\r\n"
                     "<li>a &amp; b</li>\r\n</ul>\r\n"},
        ListBodyCase{"EmptyListItem",
                     [](ListDoc& d) {
                       const int l = d.List({kDecimal});
                       // An item without text still takes a number, so the next one is 2.
                       d.Item(l, 0, "");
                       d.Item(l, 0, "b");
                     },
                     "<ol>\r\n<li value=1></li>\r\n<li value=2>b</li>\r\n</ol>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both directions must be limited in the same way: 32 opening tags answered by 32 closing tags
// keep the elements balanced, even though the marker asks for level 2000000000.
TEST(ChangeListLevel, AFarLevelOpensNoMoreThanThirtyTwoElements) {
  TDVStyle style;
  style.ListStyles.Add().Levels.Add().ListType = kBullet;
  const TDVMarkerItemInfo marker(0, 2000000000);
  std::string tags;
  for (int i = 0; i < 32; ++i) tags += "<ul>";
  std::ostringstream stream;
  THTMLOutput out(stream);
  ChangeListLevel(out, style, marker, -1, marker.LevelIndex);
  ChangeListLevel(out, style, marker, marker.LevelIndex, -1);
  out.Flush();
  std::string closing;
  for (int i = 0; i < 32; ++i) closing += "</ul>";
  EXPECT_EQ(stream.str(), tags + "\r\n" + closing + "\r\n");
}

TEST(ListsInTables, CellsWriteTheirOwnListElementsWithTheDocumentsNumbers) {
  ListDoc d;
  const int l = d.List({kDecimal});
  d.Item(l, 0, "a");
  auto table = std::make_unique<TDVTableItemInfo>(1, 1, d.style.get());
  // The reference stays usable after the table is moved into the document, because moving a
  // unique_ptr hands over ownership without moving the object itself.
  TCustomDVData& cell = *table->CellAt(0, 0);
  // Clears what a new cell holds at first, so that the marker added below is its first item.
  cell.DeleteItems(0, cell.ItemCount());
  d.data.AppendItem("", std::move(table));
  auto marker = std::make_unique<TDVMarkerItemInfo>(l, 0);
  marker->ParaNo = 0;
  cell.AppendItem("", std::move(marker));
  cell.AppendTextItem("b", 0, -1, 0, false);
  d.Item(l, 0, "c");
  std::ostringstream out;
  ASSERT_TRUE(SaveHTMLToStream(d.view, out, "", "", "", {}));
  const std::string html = out.str();
  // The list closes before the table, the cell opens and closes its own, and the numbers go on.
  const std::size_t first = html.find("<ol>\r\n<li value=1>a</li>\r\n</ol>\r\n");
  const std::size_t inCell = html.find("<ol>\r\n<li value=2>b</li>\r\n</ol>\r\n");
  const std::size_t after = html.find("<ol>\r\n<li value=3>c</li>\r\n</ol>\r\n");
  // These checks are needed besides the order checks below: npos is the largest size_t, so a
  // missing later piece would still compare as coming after the earlier one.
  EXPECT_NE(first, std::string::npos) << html;
  EXPECT_NE(inCell, std::string::npos) << html;
  EXPECT_NE(after, std::string::npos) << html;
  EXPECT_LT(first, inCell);
  EXPECT_LT(inCell, after);
}

// Main text and note use the same list style, yet each counts for itself. With one shared count in
// document order, "n1" would be 2 and "b" would be 4. Instead the note starts at 1 and the main
// text goes on with 2.
TEST(ListsInNotes, ANotesListNumbersOnItsOwn) {
  ListDoc d;
  const int l = d.List({kDecimal});
  d.Item(l, 0, "a");
  auto note = std::make_unique<TDVFootnoteItemInfo>(d.data);
  TCustomDVData& text = note->Document();
  for (const char* item : {"n1", "n2"}) {
    auto marker = std::make_unique<TDVMarkerItemInfo>(l, 0);
    marker->ParaNo = 0;
    text.AppendItem("", std::move(marker));
    text.AppendTextItem(item, 0, -1, 0, false);
  }
  d.data.AppendItem("", std::move(note));
  d.Item(l, 0, "b");
  std::ostringstream out;
  ASSERT_TRUE(SaveHTMLToStream(d.view, out, "", "", "", {}));
  const std::string html = out.str();
  EXPECT_NE(html.find("<li value=2>b</li>\r\n</ol>\r\n"), std::string::npos) << html;
  EXPECT_NE(html.find("<ol>\r\n<li value=1>n1</li>\r\n<li value=2>n2</li>\r\n</ol>\r\n"), std::string::npos) << html;
}

}  // namespace
}  // namespace pennaro
