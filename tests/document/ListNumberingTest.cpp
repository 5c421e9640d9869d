// Numbering of list markers: the cases of RenumberMarkers, insertion in the middle, removal and
// change, and a long random run checked against a plain backward search.
#include <gtest/gtest.h>

#include <random>

#include "ListTestSupport.h"
#include "document/DocViewError.h"

namespace pennaro {
namespace {

using testing::AddListItem;
using testing::AddListStyle;
using testing::LevelSpec;
using testing::Numbers;

constexpr auto kDecimal = TDVListType::dvlstDecimal;
constexpr auto kBullet = TDVListType::dvlstBullet;

// Brace lists in the cases fill these fields in this order: {0, 0, 5, true} is list style 0, level
// 0, restarting at 5. List -1 stands for a marker without a list.
struct ItemSpec {
  int list;
  int level;
  // Counts only together with the restart flag; a case below gives 5 without the flag and still
  // expects 2.
  int restartValue = 1;
  bool restart = false;
};

// The position of an entry in lists is the index its items refer to, and expected holds one number
// for each item.
struct NumberingCase {
  const char* name;
  std::vector<std::vector<LevelSpec>> lists;
  std::vector<ItemSpec> items;
  std::vector<int> expected;
};

class Numbering : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(Numbering, AppendedItems) {
  const NumberingCase& c = GetParam();
  // Declared before the document, which keeps a pointer to it.
  TDVStyle style;
  for (const auto& levels : c.lists) AddListStyle(style, levels);
  TCustomDVData doc(&style);
  // Markers are appended one by one, so each insertion must number the new marker from those
  // before it.
  for (const ItemSpec& item : c.items) AddListItem(doc, item.list, item.level, "x", item.restartValue, item.restart);
  EXPECT_EQ(Numbers(doc), c.expected);
}

// With reset on, levels 0, 1, 1, 0, 1 give 1, 1, 2, 2, 1; with it off the last is 3. Where only
// deeper items come before, a level begins one past its start value: 7 at the deeper level, then
// 8, and the shallower one also gets 8. Counting past 2147483647 wraps to the smallest int,
// written as a subtraction because its positive half does not fit an int. The names become test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Numbering,
    ::testing::Values(
        NumberingCase{"ThreeAtLevelZero", {{{kDecimal}}}, {{0, 0}, {0, 0}, {0, 0}}, {1, 2, 3}},
        NumberingCase{"AcrossANestedLevel", {{{kDecimal}, {kDecimal}}}, {{0, 0}, {0, 1}, {0, 0}}, {1, 1, 2}},
        NumberingCase{"LevelResetOn",
                      {{{kDecimal}, {kDecimal, true}}},
                      {{0, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 1}},
                      {1, 1, 2, 2, 1}},
        NumberingCase{"LevelResetOff",
                      {{{kDecimal}, {kDecimal, false}}},
                      {{0, 0}, {0, 1}, {0, 1}, {0, 0}, {0, 1}},
                      {1, 1, 2, 2, 3}},
        NumberingCase{"RestartAtFiveThenSix", {{{kDecimal}}}, {{0, 0}, {0, 0, 5, true}, {0, 0}}, {1, 5, 6}},
        NumberingCase{"RestartValueWithoutRestartIsIgnored", {{{kDecimal}}}, {{0, 0}, {0, 0, 5, false}}, {1, 2}},
        NumberingCase{"StartFrom", {{{kDecimal, true, 7}}}, {{0, 0}, {0, 0}}, {7, 8}},
        NumberingCase{"FirstAfterOnlyDeeperItems",
                      {{{kDecimal}, {kDecimal}, {kDecimal}}},
                      {{0, 2}, {0, 1}, {0, 0}},
                      {1, 2, 2}},
        NumberingCase{"ShallowerItemStopsOnlyWithReset",
                      {{{kDecimal}, {kDecimal, true, 4}}},
                      {{0, 0}, {0, 1}},
                      {1, 4}},
        NumberingCase{"InterleavedListStylesNumberApart",
                      {{{kDecimal}}, {{kDecimal}}},
                      {{0, 0}, {1, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 0}},
                      {1, 1, 2, 2, 3, 3}},
        NumberingCase{"OtherListBetweenDoesNotReset",
                      {{{kDecimal}, {kDecimal, true}}, {{kDecimal}}},
                      {{0, 1}, {1, 0}, {0, 1}},
                      {1, 1, 2}},
        NumberingCase{"LevelBeyondTheLastUsesIt",
                      {{{kDecimal}, {kDecimal, false, 7}}},
                      {{0, 3}, {0, 3}, {0, 1}},
                      {7, 8, 8}},
        NumberingCase{"BulletsCountToo", {{{kBullet}}}, {{0, 0}, {0, 0}}, {1, 2}},
        NumberingCase{"ListStyleWithoutLevelsGivesZero", {{}}, {{0, 0}, {0, 0}}, {0, 0}},
        NumberingCase{"MarkerWithoutListKeepsOne", {{{kDecimal}}}, {{-1, 0}, {0, 0}, {-1, 0}}, {1, 1, 1}},
        NumberingCase{"HugeRestartWraps", {{{kDecimal}}}, {{0, 0, 2147483647, true}, {0, 0}}, {2147483647, -2147483647 - 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// List style a has index 0 and two levels, b has index 1 and one level. Both are added before any
// marker refers to them.
class NumberingEdits : public ::testing::Test {
 protected:
  TDVStyle style;
  TCustomDVData doc{&style};
  int a = AddListStyle(style, {{kDecimal}, {kDecimal}});
  int b = AddListStyle(style, {{kDecimal}});

  // Takes an item number, not a place in the marker list. With marker and text in pairs, markers
  // stand at 0, 2, 4 and so on; a text item makes the cast throw.
  TDVMarkerItemInfo& Marker(int itemNo) { return dynamic_cast<TDVMarkerItemInfo&>(doc.GetItem(itemNo)); }
};

TEST_F(NumberingEdits, InsertingInTheMiddleRenumbersTheRest) {
  AddListItem(doc, a, 0);
  AddListItem(doc, a, 0);
  auto marker = std::make_unique<TDVMarkerItemInfo>(a, 0);
  doc.InsertItem(2, "", std::move(marker));  // before the second list paragraph
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3}));
  // Item 2 is the second marker, so its place in the list is 1. Item numbers and list places
  // differ as soon as texts stand between markers.
  EXPECT_EQ(&(*doc.MarkerList())[1], &Marker(2));
}

TEST_F(NumberingEdits, InsertingAtTheFrontGoesFirst) {
  AddListItem(doc, a, 0);
  doc.InsertItem(0, "", std::make_unique<TDVMarkerItemInfo>(a, 0, 9, true));
  // The former first marker no longer starts the list and goes on from the restart value, from 1
  // to 10.
  EXPECT_EQ(Numbers(doc), (std::vector<int>{9, 10}));
  EXPECT_EQ(&(*doc.MarkerList())[0], &Marker(0));
}

TEST_F(NumberingEdits, RemovalRenumbersTheRest) {
  for (int i = 0; i < 4; ++i) AddListItem(doc, a, 0);
  doc.DeleteItems(2, 2);  // the second list paragraph
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3}));
  // Six items are left by now, and the last paragraph takes up items 4 and 5. Nothing follows it,
  // so no other number changes.
  doc.DeleteItems(4, 2);  // the last one
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));
}

TEST_F(NumberingEdits, RemovalBeforeAnotherListRenumbersItsOwn) {
  // The marker taking the freed place belongs to another list style; the removed marker's list
  // style is renumbered all the same.
  AddListItem(doc, a, 0);
  AddListItem(doc, a, 0);
  AddListItem(doc, b, 0);
  AddListItem(doc, a, 0);
  // Before this the numbers are 1, 2, 1, 3. The last marker of the first list style must fall to 2
  // although a marker of the other style stands directly behind the gap.
  doc.DeleteItems(2, 2);
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 1, 2}));
}

TEST_F(NumberingEdits, RemovingEveryMarkerDropsTheList) {
  AddListItem(doc, a, 0);
  AddListItem(doc, a, 0);
  doc.DeleteItems(0, 4);
  // An emptied list is reported as null, not as a list with a count of 0.
  EXPECT_EQ(doc.MarkerList(), nullptr);
}

TEST_F(NumberingEdits, DeletingMarkedItemsRenumbersTheRest) {
  for (int i = 0; i < 4; ++i) AddListItem(doc, a, 0);
  // One flag for each of the eight items. Flags 2 and 3 take the second paragraph; flag 5 takes
  // only the text of the third, whose marker stays and is counted.
  doc.DeleteMarkedItems({false, false, true, true, false, true, false, false});  // the second and a text
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3}));
}

TEST_F(NumberingEdits, ReplacingAMarkerRenumbersTheRest) {
  AddListItem(doc, a, 0);
  AddListItem(doc, a, 0);
  AddListItem(doc, a, 0);
  auto replacement = std::make_unique<TDVMarkerItemInfo>(a, 0, 7, true);
  // The old marker leaves the list and the new one takes its place, so the one after it goes on
  // from 7 to 8.
  doc.ReplaceItem(2, std::move(replacement));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 7, 8}));
  // A text in place of the marker closes the gap: the restart is gone and the third marker falls
  // from 8 to 2.
  doc.ReplaceItem(2, std::make_unique<TDVTextItemInfo>(0));
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));
}

TEST_F(NumberingEdits, ChangeRenumbersTheRest) {
  AddListItem(doc, a, 0);
  AddListItem(doc, a, 0);
  AddListItem(doc, a, 0);
  Marker(2).LevelIndex = 1;
  // Writing the fields of a marker renumbers nothing by itself; this call does. The second marker
  // now opens level 1 with 1, and the third moves up to 2.
  doc.UpdateMarker(2);
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 1, 2}));
  Marker(0).RestartNumbering = true;
  Marker(0).RestartValue = 4;
  doc.UpdateMarker(0);
  // Level 0 goes on from the restart value, 4 then 5, while the marker between them keeps its own
  // count.
  EXPECT_EQ(Numbers(doc), (std::vector<int>{4, 1, 5}));
}

TEST_F(NumberingEdits, CompletingTheLastMarker) {
  // The way a reader completes a marker: made without list, given one later.
  AddListItem(doc, a, 0);
  TDVMarkerItemInfo& last = AddListItem(doc, -1, -1);
  EXPECT_EQ(last.ItemNumber, 1);
  last.ListIndex = a;
  last.LevelIndex = 0;
  // The marker stands just before its text, so with four items it is item 2.
  doc.UpdateMarker(doc.ItemCount() - 2);
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2}));
  // Moving a marker to another list style renumbers the one it left.
  Marker(0).ListIndex = b;
  doc.UpdateMarker(0);
  // Each marker is now the first of its list style. The second had 2 and must fall to 1 although
  // only the first was changed.
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 1}));
}

TEST_F(NumberingEdits, UpdateMarkerNeedsAMarker) {
  AddListItem(doc, a, 0);
  // Item 1 is the text behind the marker, and item 5 lies past the end of two items; both are
  // refused with the same exception type.
  EXPECT_THROW(doc.UpdateMarker(1), EDocViewError);
  EXPECT_THROW(doc.UpdateMarker(5), EDocViewError);
}

TEST_F(NumberingEdits, ClearItemsEmptiesTheListAndKeepsListStyles) {
  AddListItem(doc, a, 0);
  doc.ClearItems();
  EXPECT_EQ(doc.MarkerList(), nullptr);
  // List styles belong to the style sheet, so clearing the document leaves both in place and
  // numbering can start over.
  EXPECT_EQ(style.ListStyles.Count(), 2);
  AddListItem(doc, a, 0);
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1}));
}

TEST_F(NumberingEdits, RenumberMarkersFromAPositionOnlyTouchesThatListFromThere) {
  AddListItem(doc, a, 0);
  AddListItem(doc, b, 0);
  AddListItem(doc, a, 0);
  AddListItem(doc, b, 0);
  // A change in the style sheet does not renumber by itself, so the numbers are still 1, 1, 2, 2
  // here.
  style.ListStyles[a].Levels[0].StartFrom = 10;
  style.ListStyles[b].Levels[0].StartFrom = 20;
  TDVMarkerList& markers = *doc.MarkerList();
  markers.RenumberMarkers(1);  // list b from its first marker on
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 20, 2, 21}));
  // The second marker counts on from its predecessor's stored 1, not from the new start value, and
  // so stays at 2.
  markers.RenumberMarkers(2);  // list a from its second marker: the first keeps its number
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 20, 2, 21}));
  markers.RenumberMarkers(0);
  EXPECT_EQ(Numbers(doc), (std::vector<int>{10, 20, 11, 21}));
  markers.RenumberMarkers(4);  // past the end: nothing
  EXPECT_EQ(Numbers(doc), (std::vector<int>{10, 20, 11, 21}));
}

TEST(NumberingRun, RandomEditsMatchTheLookBack) {
  TDVStyle style;
  AddListStyle(style, {{kDecimal}, {kDecimal}, {TDVListType::dvlstLowerAlpha}});
  AddListStyle(style, {{kDecimal, false, 3}, {kBullet, false}, {kDecimal, true, 0}});
  // A list style without levels, whose markers get no level to number by.
  AddListStyle(style, {});
  TCustomDVData doc(&style);
  std::mt19937 random(20261221);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const auto fill = [&](TDVMarkerItemInfo& m) {
    m.ListIndex = pick(-1, 3);  // 3: no such list style
    m.LevelIndex = pick(0, 9) == 0 ? pick(-2, 40) : pick(0, 3);  // now and then far or negative
    m.RestartNumbering = pick(0, 9) == 0;
    m.RestartValue = pick(-2, 20);
  };
  // The document holds markers and no texts, so the place in the marker list equals the item
  // number, which the checks below rely on.
  for (int step = 0; step < 3000; ++step) {
    const int count = doc.ItemCount();
    const int action = pick(0, 9);
    // Above 60 items the step is a deletion whatever was drawn, which bounds the document and the
    // cost of the check.
    if (count > 0 && (action < 2 || count > 60)) {
      const int first = pick(0, count - 1);
      // Cuts the count off at the end of the document, as the first item may be the last one.
      doc.DeleteItems(first, std::min(pick(1, 3), count - first));
    } else if (count > 0 && action < 4) {
      const int i = action == 3 ? count - 1 : pick(0, count - 1);  // the last one, as readers do
      fill(dynamic_cast<TDVMarkerItemInfo&>(doc.GetItem(i)));
      doc.UpdateMarker(i);
    } else {
      auto marker = std::make_unique<TDVMarkerItemInfo>();
      fill(*marker);
      // Draws 4 to 6 append and higher ones insert anywhere. In an empty document every draw ends
      // up here with position 0.
      doc.InsertItem(action < 7 ? count : pick(0, count), "", std::move(marker));
    }
    std::vector<const TDVMarkerItemInfo*> inOrder;
    for (int i = 0; i < doc.ItemCount(); ++i) inOrder.push_back(&dynamic_cast<const TDVMarkerItemInfo&>(doc.GetItem(i)));
    // Worked out from scratch at each step, so an error in updating part of the list cannot carry
    // over into the expected numbers.
    const std::vector<int> expected = testing::LookBackNumbers(inOrder, style);
    ASSERT_EQ(doc.MarkerList() ? doc.MarkerList()->Count() : 0, doc.ItemCount()) << "step " << step;
    for (int i = 0; i < doc.ItemCount(); ++i) {
      const auto& marker = dynamic_cast<const TDVMarkerItemInfo&>(doc.GetItem(i));
      ASSERT_EQ(&(*doc.MarkerList())[i], &marker) << "step " << step << " item " << i;
      // Looking a marker up must give the same place as walking the list, so a stale index after
      // an edit shows here.
      ASSERT_EQ(doc.MarkerList()->IndexOf(marker), i) << "step " << step;
      ASSERT_EQ(marker.ItemNumber, expected[static_cast<std::size_t>(i)]) << "step " << step << " item " << i;
    }
  }
}

}  // namespace
}  // namespace pennaro
