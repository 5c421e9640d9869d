// Merging table cells (clamping, refusals, widths, moved content with its checkpoints and
// sequence items), and the cell helpers: attribute copies, content tests, content colours.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/CustomDVData.h"
#include "document/DVSequences.h"
#include "document/DVStyle.h"
#include "document/DVTable.h"
#include "document/DocViewError.h"
#include "TableTestSupport.h"

namespace pennaro {
namespace {

using table_test::Grid;
using table_test::NamedTable;

// Expected grids list the slots row by row, with " / " between rows. A cell shows its item texts
// joined by commas and, once merged, its size as columns x rows; "." is a slot covered by another
// cell. The merge call takes the column count first as well.
struct MergeCase {
  const char* name;
  int rows, cols;
  std::function<void(TDVTableItemInfo&)> setup;
  int top, left, colCount, rowCount;
  const char* expected;
};

class MergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, GivesTheGrid) {
  const MergeCase& c = GetParam();
  TDVStyle style;
  auto table = NamedTable(c.rows, c.cols, &style);
  if (c.setup) c.setup(*table);
  table->MergeTableCells(c.top, c.left, c.colCount, c.rowCount, false);
  EXPECT_EQ(Grid(*table), c.expected);
}

const auto kNoSetup = std::function<void(TDVTableItemInfo&)>();

// ClampedToTheGrid starts at column 1 and asks for 5 columns and 9 rows, of which 1 and 2 exist,
// so b takes in d. A cell that would stick out of the rectangle blocks the merge: in
// RefusedWhenACellReachesOut, b covers columns 1 and 2 while the rectangle ends at column 1. In
// TakesInAMergedCell that same cell lies wholly inside and is absorbed.
// EmptyTopLeftSlotDoesNothing starts at a slot its setup has covered, so there is no cell to merge
// into.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    testing::Values(
        MergeCase{"TwoByTwo", 2, 3, kNoSetup, 0, 0, 2, 2, "a,b,d,e(2x2) . c / . . f"},
        MergeCase{"ClampedToTheGrid", 2, 2, kNoSetup, 0, 1, 5, 9, "a b,d(1x2) / c ."},
        MergeCase{"OneSlotDoesNothing", 2, 2, kNoSetup, 1, 1, 1, 1, "a b / c d"},
        MergeCase{"CountsOfZeroDoNothing", 2, 2, kNoSetup, 0, 0, 0, 0, "a b / c d"},
        MergeCase{"EmptyTopLeftSlotDoesNothing", 2, 3,
                  [](auto& t) { t.MergeTableCells(0, 0, 2, 1, false); }, 0, 1, 2, 2, "a,b(2x1) . c / d e f"},
        MergeCase{"AlreadySpannedDoesNothing", 2, 2,
                  [](auto& t) { t.MergeTableCells(0, 0, 2, 2, false); }, 0, 0, 2, 1, "a,b,c,d(2x2) . / . ."},
        MergeCase{"RefusedWhenACellReachesOut", 2, 3,
                  [](auto& t) { t.MergeTableCells(0, 1, 2, 1, false); }, 0, 0, 2, 2, "a b,c(2x1) . / d e f"},
        MergeCase{"RefusedWhenACellFromAboveReachesIn", 3, 2,
                  [](auto& t) { t.MergeTableCells(0, 1, 1, 2, false); }, 1, 0, 2, 2, "a b,d(1x2) / c . / e f"},
        MergeCase{"RefusedWhenTheTopLeftCellReachesOut", 2, 3,
                  [](auto& t) { t.MergeTableCells(0, 0, 3, 1, false); }, 0, 0, 2, 2, "a,b,c(3x1) . . / d e f"},
        MergeCase{"TakesInAMergedCell", 2, 3,
                  [](auto& t) { t.MergeTableCells(0, 1, 2, 1, false); }, 0, 0, 3, 2, "a,b,c,d,e,f(3x2) . . / . . ."},
        MergeCase{"ExtendsDownward", 3, 2,
                  [](auto& t) { t.MergeTableCells(0, 0, 1, 2, false); }, 0, 0, 1, 3, "a,c,e(1x3) b / . d / . f"},
        MergeCase{"ExtendsSideways", 2, 3,
                  [](auto& t) { t.MergeTableCells(0, 0, 2, 2, false); }, 0, 0, 3, 2, "a,b,d,e,c,f(3x2) . . / . . ."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeTableCells, MergingATwoByTwoBlockKeepsTheContentInOrder) {
  TDVStyle style;
  TDVTableItemInfo table(2, 2, &style);
  // A new cell holds one empty text item, so its text is set rather than appended. The cell at row
  // 0, column 1 keeps its empty item and adds nothing to the merged cell, which is why the result
  // has four texts and no gap.
  table.CellAt(0, 0)->SetItemText(0, "A");
  table.CellAt(1, 0)->SetItemText(0, "B");
  table.CellAt(1, 1)->SetItemText(0, "C");
  table.CellAt(1, 1)->AppendTextItem("D", 0, -1, 0, false);
  table.MergeTableCells(0, 0, 2, 2, false);
  EXPECT_EQ(Grid(table), "A,B,C,D(2x2) . / . .");
  const TDVTableCellData& cell = *table.CellAt(0, 0);
  EXPECT_TRUE(cell.GetItem(1).StartsParagraph());  // the first item of each moved cell
  EXPECT_TRUE(cell.GetItem(2).StartsParagraph());
  EXPECT_TRUE(cell.GetItem(3).ContinuesPara());
}

TEST(MergeTableCells, BadParametersRaiseAndChangeNothing) {
  TDVStyle style;
  auto table = NamedTable(2, 2, &style);
  struct Case {
    int top, left, cols, rows;
  };
  // The grid has rows and columns 0 and 1, so a start at 2 or -1 lies outside it. The first two
  // cases start inside but have one count of zero.
  for (const Case& c : {Case{0, 0, 2, 0}, Case{0, 0, 0, 2}, Case{0, 2, 1, 2}, Case{2, 0, 2, 1}, Case{-1, 0, 2, 2},
                        Case{0, -1, 2, 2}}) {
    // Caught by hand because the message is checked as well as the type. ADD_FAILURE() records the
    // failure without leaving the loop, so the grid is still compared and the remaining cases run.
    try {
      table->MergeTableCells(c.top, c.left, c.cols, c.rows, true);
      ADD_FAILURE() << "no error for " << c.top << "," << c.left << " " << c.cols << "x" << c.rows;
    } catch (const EDocViewError& e) {
      EXPECT_STREQ(e.what(), "Parameters for cell merging are not correct");
    }
    EXPECT_EQ(Grid(*table), "a b / c d");
  }
}

TEST(MergeTableCells, MergedWidths) {
  struct Case {
    const char* name;
    int widths[4];  // the 2 x 2 rectangle's cells, row by row
    int expected;
  };
  // Rows are rated separately and the widest one counts: 40 in the second row wins over 10 and 20
  // in the first, and the total of 70 is not used. Negative widths are percentages and beat pixels
  // of any size here, so 300 and 400 lose to -10. Percentages in a row add up: -20 and -30 give
  // -50, which beats -45. Pixels beside a percentage are dropped, so -20 with 50 stays -20, and
  // the next row's -5 and -5 make only -10.
  const Case cases[] = {
      {"PixelRowsTakeTheWidest", {10, 20, 40, 0}, 40},
      {"ZeroesAreSkipped", {0, 0, 0, 7}, 7},
      {"PercentBeatsPixels", {300, 400, -10, 0}, -10},
      {"PercentDropsThePixelSum", {50, -20, 0, 0}, -20},
      {"PixelsAfterAPercentAreIgnored", {-20, 50, -5, -5}, -20},
      {"PercentagesAddUp", {-20, -30, -45, 0}, -50},
      {"NoWidths", {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    TDVStyle style;
    TDVTableItemInfo table(2, 2, &style);
    for (int i = 0; i < 4; ++i) table.CellAt(i / 2, i % 2)->BestWidth = c.widths[i];
    table.MergeTableCells(0, 0, 2, 2, true);
    EXPECT_EQ(table.CellAt(0, 0)->BestWidth, c.expected) << c.name;
  }
  TDVStyle style;
  TDVTableItemInfo table(1, 2, &style);
  table.CellAt(0, 0)->BestWidth = 10;
  table.CellAt(0, 1)->BestWidth = 20;
  table.MergeTableCells(0, 0, 2, 1, false);
  EXPECT_EQ(table.CellAt(0, 0)->BestWidth, 10);
}

TEST(MergeTableCells, MovedItemsTakeTheirCheckpointsAndSequenceItems) {
  TDVStyle style;
  TCustomDVData doc(&style);
  auto made = std::make_unique<TDVTableItemInfo>(1, 3, &style);
  TDVTableItemInfo& table = *made;
  TDVTableCellData& first = *table.CellAt(0, 0);
  TDVTableCellData& second = *table.CellAt(0, 1);
  TDVTableCellData& third = *table.CellAt(0, 2);
  // Clearing removes the empty item a new cell starts with, so the checkpoint goes to "A" as item
  // 0. The third cell is not cleared: its empty item travels along and becomes item 3 of the
  // merged cell.
  first.ClearItems();
  first.AddNamedCheckpoint("first", false, 0);
  first.AppendTextItem("A", 0, 0, 0, false);
  second.ClearItems();
  second.AddNamedCheckpoint("second", false, 0);
  second.AppendTextItem("B", 0, 0, 0, false);
  auto seq = second.NewItem<TDVSeqItemInfo>();
  seq->SeqName = "n";
  seq->SetHint("moved");
  second.AppendItem({}, std::move(seq));
  auto later = third.NewItem<TDVSeqItemInfo>();
  later->SeqName = "n";
  later->SetHint("third");
  third.AppendItem({}, std::move(later));
  doc.AppendItem({}, std::move(made));
  auto labels = [&doc] {
    std::string out;
    for (const TDVSeqItemInfo* item : doc.Sequences().Items()) out += item->Hint() + "=" + item->Text + " ";
    return out;
  };
  ASSERT_EQ(labels(), "moved=1 third=2 ");

  table.MergeTableCells(0, 1, 2, 1, false);  // "third" moves behind "moved"
  // Columns 1 and 2 are one cell by now, and it is absorbed whole. The result is A, B, "moved",
  // the third cell's empty text and "third", five items in all.
  table.MergeTableCells(0, 0, 3, 1, false);
  ASSERT_EQ(table.ColCount(), 3);
  TDVTableCellData& merged = *table.CellAt(0, 0);
  ASSERT_EQ(merged.ItemCount(), 5);
  EXPECT_EQ(merged.CheckpointCount(), 2);
  ASSERT_NE(merged.FirstCheckpoint(), nullptr);
  EXPECT_EQ(merged.FirstCheckpoint()->Name, "first");
  EXPECT_EQ(merged.FirstCheckpoint()->ItemNo(), 0);
  ASSERT_NE(merged.FirstCheckpoint()->Next, nullptr);
  EXPECT_EQ(merged.FirstCheckpoint()->Next->Name, "second");
  EXPECT_EQ(merged.FirstCheckpoint()->Next->ItemNo(), 1);
  EXPECT_EQ(merged.LastCheckpoint(), merged.FirstCheckpoint()->Next);
  EXPECT_EQ(labels(), "moved=1 third=2 ");
  EXPECT_EQ(merged.GetItem(2).Hint(), "moved");
  EXPECT_EQ(merged.GetItem(4).Hint(), "third");
  EXPECT_EQ(Grid(table), "A,B,,,(3x1) . .");
}

TEST(TableCells, CopyCellAttributes) {
  TDVStyle style;
  TDVTableItemInfo table(1, 2, &style);
  TDVTableCellData& source = *table.CellAt(0, 0);
  TDVTableCellData& target = *table.CellAt(0, 1);
  source.Color = clRed;
  source.BorderColor = clBlue;
  source.BorderLightColor = clGreen;
  source.VisibleBorders = {false, true, false, true};
  source.VAlign = TDVCellVAlign::dvcBottom;
  source.BackgroundImage = std::make_unique<TBitmap>(2, 3);
  source.BackgroundStyle = TDVItemBackgroundStyle::dvbsTiled;
  source.BackgroundImageFileName = "bg.jpg";
  source.Hint = "tip";
  source.BestWidth = -51;
  source.BestHeight = 31;
  source.SetItemText(0, "content");

  TDVTableItemInfo::CopyCellAttributes(target, source, false, 2, 2);
  EXPECT_EQ(target.Color, clRed);
  EXPECT_EQ(target.BorderColor, clBlue);
  EXPECT_EQ(target.BorderLightColor, clGreen);
  EXPECT_EQ(target.VisibleBorders, (TDVBooleanRect{false, true, false, true}));
  EXPECT_EQ(target.VAlign, TDVCellVAlign::dvcBottom);
  ASSERT_NE(target.BackgroundImage, nullptr);
  // Each cell owns its bitmap through a unique_ptr, so the copy needs a bitmap of its own; two
  // owners of one object would delete it twice.
  EXPECT_NE(target.BackgroundImage.get(), source.BackgroundImage.get());
  EXPECT_EQ(target.BackgroundImage->Height(), 3);
  EXPECT_EQ(target.BackgroundStyle, TDVItemBackgroundStyle::dvbsTiled);
  EXPECT_EQ(target.BackgroundImageFileName, "bg.jpg");
  EXPECT_EQ(target.Hint, "tip");
  EXPECT_EQ(target.BestWidth, 0);
  EXPECT_EQ(target.BestHeight, 0);
  EXPECT_TRUE(target.GetItemText(0).empty());

  struct Sizes {
    int colDivisor, rowDivisor, width, height;
  };
  // The sizes are divided as integers, which cuts toward zero: -51 / 2 gives -25 and 31 / 4 gives
  // 7. A divisor of 0 leaves the size as it is instead of dividing.
  for (const Sizes& s : {Sizes{1, 1, -51, 31}, Sizes{2, 2, -25, 15}, Sizes{3, 4, -17, 7}, Sizes{0, 0, -51, 31}}) {
    TDVTableItemInfo::CopyCellAttributes(target, source, true, s.colDivisor, s.rowDivisor);
    EXPECT_EQ(target.BestWidth, s.width) << s.colDivisor;
    EXPECT_EQ(target.BestHeight, s.height) << s.rowDivisor;
  }
  // The source cell now spans two columns, and the copy must leave that out: the target sits in a
  // 1 x 1 table, where a span of 2 would not fit.
  table.MergeTableCells(0, 0, 2, 1, false);
  TDVTableItemInfo other(1, 1, &style);
  TDVTableItemInfo::CopyCellAttributes(*other.CellAt(0, 0), *table.CellAt(0, 0), true, 1, 1);
  EXPECT_EQ(other.CellAt(0, 0)->SpanColumns(), 1);
}

TEST(TableCells, CellHasContent) {
  struct Case {
    const char* name;
    std::function<void(TDVTableCellData&)> fill;
    bool strict, loose;
  };
  // The two modes differ only over a single empty text item in another text or paragraph style:
  // strict counts it as content, loose does not. A second item, or one that is a tab, counts in
  // both modes.
  const Case cases[] = {
      {"NewCell", [](auto&) {}, false, false},
      {"NoItems", [](auto& c) { c.ClearItems(); }, false, false},
      {"Text", [](auto& c) { c.SetItemText(0, "x"); }, true, true},
      {"EmptyTextInAnotherStyle", [](auto& c) { c.GetItem(0).StyleNo = 3; }, true, false},
      {"EmptyTextInAnotherParagraphStyle", [](auto& c) { c.GetItem(0).ParaNo = 1; }, true, false},
      {"TwoEmptyItems", [](auto& c) { c.AppendTextItem("", 0, 0, 0, false); }, true, true},
      {"OneTab",
       [](auto& c) {
         c.ClearItems();
         // The type of c is deduced here, so the word template is needed for the compiler to read
         // the < after NewItem as the start of template arguments.
         c.AppendItem({}, c.template NewItem<TDVTabItemInfo>(0));
       },
       true, true},
  };
  for (const Case& c : cases) {
    TDVStyle style;
    TDVTableCellData cell(&style);
    c.fill(cell);
    EXPECT_EQ(TDVTableItemInfo::CellHasContent(cell, true), c.strict) << c.name;
    EXPECT_EQ(TDVTableItemInfo::CellHasContent(cell, false), c.loose) << c.name;
  }
}

TEST(TableCells, CellContentColor) {
  struct Case {
    const char* name;
    TColor cell, table, paragraph, sheet, expected;
  };
  // Colours are looked up from the inside out: cell, table, background of the table's paragraph
  // style, document. clNone passes the question on, so the last case falls through to the sheet's
  // yellow.
  const Case cases[] = {
      {"Cell", clRed, clBlue, clGreen, clWindow, clRed},
      {"Table", clNone, clBlue, clGreen, clWindow, clBlue},
      {"ParagraphStyle", clNone, clNone, clGreen, clWindow, clGreen},
      {"Document", clNone, clNone, clNone, clYellow, clYellow},
  };
  for (const Case& c : cases) {
    auto style = CreateInitialStyleSheet();
    style->Color = c.sheet;
    style->ParaStyles[1].Background.Color = c.paragraph;
    TCustomDVData doc(style.get());
    auto made = std::make_unique<TDVTableItemInfo>(1, 1, doc);
    TDVTableItemInfo& table = *made;
    table.ParaNo = 1;
    table.Color = c.table;
    table.CellAt(0, 0)->Color = c.cell;
    doc.AppendItem({}, std::move(made));
    EXPECT_EQ(table.CellContentColor(*table.CellAt(0, 0)), c.expected) << c.name;
    // The second argument stands in for the document colour and must not override a nearer one.
    // Only the Document case expects its sheet colour, so it alone has to give clAqua.
    EXPECT_EQ(table.CellContentColor(*table.CellAt(0, 0), clAqua), c.expected == c.sheet ? clAqua : c.expected)
        << c.name;
  }

  // A table in a cell stands on the content colour of that cell.
  auto style = CreateInitialStyleSheet();
  TCustomDVData doc(style.get());
  auto outer = std::make_unique<TDVTableItemInfo>(1, 1, doc);
  outer->Color = clNone;
  outer->CellAt(0, 0)->Color = clTeal;
  TDVTableCellData& outerCell = *outer->CellAt(0, 0);
  doc.AppendItem({}, std::move(outer));
  auto inner = std::make_unique<TDVTableItemInfo>(1, 1, doc);
  inner->Color = clNone;
  TDVTableItemInfo& innerTable = *inner;
  // Both tables have clNone, so the lookup has to climb from the inner table to the outer cell.
  // The reference to that cell was taken before its table was handed to doc.
  outerCell.AppendItem({}, std::move(inner));
  EXPECT_EQ(innerTable.CellContentColor(*innerTable.CellAt(0, 0)), clTeal);
  EXPECT_EQ(&innerTable.CellAt(0, 0)->RootData(), &doc);
}

}  // namespace
}  // namespace pennaro
