// The table grid: a new table, inserting rows and columns, finding covering cells, deleting
// columns and covered rows, errors that leave the table alone, and the grid kept whole through a
// long random run of operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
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

// Pins down what a newly made table starts with, in its own settings, its rows and one of its
// cells. Code that relies on an unset property relies on these values.
TEST(TableGrid, NewTableHasTheDefaults) {
  TDVStyle style;
  TDVTableItemInfo table(2, 3, &style);
  EXPECT_EQ(table.StyleNo, dvikTable);
  EXPECT_TRUE(table.IsFullLine());
  EXPECT_EQ(table.Options, (TDVTableOptions{TDVTableOption::dvtoEditing, TDVTableOption::dvtoRowSizing,
                                            TDVTableOption::dvtoColSizing, TDVTableOption::dvtoRowSelect,
                                            TDVTableOption::dvtoColSelect}));
  EXPECT_EQ(table.PrintOptions, (TDVTablePrintOptions{TDVTablePrintOption::dvtoHalftoneBorders,
                                                      TDVTablePrintOption::dvtoRowsSplit}));
  EXPECT_EQ(table.BestWidth, 0);
  EXPECT_EQ(table.Color, clWindow);
  EXPECT_EQ(table.BackgroundImage, nullptr);
  EXPECT_EQ(table.BackgroundStyle, TDVItemBackgroundStyle::dvbsColor);
  EXPECT_EQ(table.HeadingRowCount, 0);
  EXPECT_EQ(table.TextRowSeparator, "\r\n");
  EXPECT_EQ(table.TextColSeparator, "\r\n");
  EXPECT_EQ(table.BorderWidth, 0);
  EXPECT_EQ(table.BorderColor, clWindowText);
  EXPECT_EQ(table.BorderLightColor, clBtnHighlight);
  EXPECT_EQ(table.BorderStyle, TDVTableBorderStyle::dvtbRaised);
  EXPECT_EQ(table.BorderVSpacing, 2);
  EXPECT_EQ(table.BorderHSpacing, 2);
  EXPECT_EQ(table.VisibleBorders, TDVBooleanRect());
  EXPECT_EQ(table.CellBorderWidth, 0);
  EXPECT_EQ(table.CellBorderColor, clWindowText);
  EXPECT_EQ(table.CellBorderLightColor, clBtnHighlight);
  EXPECT_EQ(table.CellHPadding, 1);
  EXPECT_EQ(table.CellVPadding, 1);
  EXPECT_EQ(table.CellBorderStyle, TDVTableBorderStyle::dvtbLowered);
  EXPECT_EQ(table.VRuleWidth, 0);
  EXPECT_EQ(table.VRuleColor, clWindowText);
  EXPECT_EQ(table.HRuleWidth, 0);
  EXPECT_EQ(table.HRuleColor, clWindowText);
  EXPECT_EQ(table.CellVSpacing, 2);
  EXPECT_EQ(table.CellHSpacing, 2);
  EXPECT_FALSE(table.VOutermostRule);
  EXPECT_FALSE(table.HOutermostRule);
  // One call sets the horizontal and the vertical padding together.
  table.SetCellPadding(4);
  EXPECT_EQ(table.CellHPadding, 4);
  EXPECT_EQ(table.CellVPadding, 4);

  ASSERT_EQ(table.RowCount(), 2);
  ASSERT_EQ(table.ColCount(), 3);
  // In this notation the rows are divided by slashes, "+" is an own cell without text and "." is a
  // slot covered by a merged cell. A merged cell shows its size as columns x rows, as in a,c(1x3).
  EXPECT_EQ(Grid(table), "+ + + / + + +");
  for (int r = 0; r < 2; ++r) EXPECT_EQ(table.Rows()[r].RowVAlign, TDVCellVAlign::dvcTop);
  const TDVTableCellData& cell = *table.CellAt(1, 2);
  EXPECT_EQ(cell.Color, clNone);
  EXPECT_EQ(cell.BorderColor, clNone);
  EXPECT_EQ(cell.BorderLightColor, clNone);
  EXPECT_EQ(cell.BestWidth, 0);
  EXPECT_EQ(cell.BestHeight, 0);
  EXPECT_EQ(cell.VisibleBorders, TDVBooleanRect());
  EXPECT_EQ(cell.VAlign, TDVCellVAlign::dvcVDefault);
  EXPECT_EQ(cell.BackgroundStyle, TDVItemBackgroundStyle::dvbsColor);
  EXPECT_EQ(cell.SpanColumns(), 1);
  EXPECT_EQ(cell.SpanRows(), 1);
  EXPECT_FALSE(cell.AllowsPageBreaks());
  EXPECT_EQ(cell.GetDVStyle(), &style);
  // A new cell is not an empty document: it holds one text item with no text, in style 0, and
  // starts a paragraph with it.
  ASSERT_EQ(cell.ItemCount(), 1);
  EXPECT_TRUE(cell.GetItem(0).IsText());
  EXPECT_EQ(cell.GetItem(0).StyleNo, 0);
  EXPECT_EQ(cell.GetItem(0).ParaNo, 0);
  EXPECT_TRUE(cell.GetItemText(0).empty());
}

// Rows can exist before there are columns. The inserted row has no slots, so ColCount() stays 0
// until the column insertion gives the row its first cell.
TEST(TableGrid, EmptyTableGivenItsFirstRowAndColumn) {
  TDVStyle style;
  TDVTableItemInfo table(0, 0, &style);
  EXPECT_EQ(table.ColCount(), 0);
  table.InsertRowsAt(0, 1);
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_EQ(table.ColCount(), 0);
  table.InsertColumnsAt(0, 1);
  EXPECT_EQ(Grid(table), "+");
  // The single empty text item that each new cell gets does not count as content.
  EXPECT_FALSE(TDVTableItemInfo::CellHasContent(*table.CellAt(0, 0), true));
}

// One grid operation: the size of the starting table, whose cells are named a, b, c and so on row
// by row, the change made to it, and the notation of the grid that must result.
struct GridCase {
  const char* name;
  int rows, cols;
  std::function<void(TDVTableItemInfo&)> op;
  const char* expected;
};

class GridOperationTest : public testing::TestWithParam<GridCase> {};

// The table stands alone here, outside any document, so the cases show the work on the grid by
// itself.
TEST_P(GridOperationTest, GivesTheGrid) {
  const GridCase& c = GetParam();
  TDVStyle style;
  auto table = NamedTable(c.rows, c.cols, &style);
  c.op(*table);
  EXPECT_EQ(Grid(*table), c.expected);
}

// Merges take the row and column of the top left cell, then the number of columns and of rows. The
// cases follow one rule for insertion: a place strictly inside a merged cell makes that cell grow,
// a place at its edge leaves it alone. For deletion, a cell that keeps its first column keeps its
// text and gets narrower, while one that loses its first column leaves an empty cell over what
// remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridOperationTest,
    testing::Values(
        GridCase{"AppendRow", 2, 2, [](auto& t) { t.InsertRowsAt(2, 1); }, "a b / c d / + +"},
        GridCase{"RowsInTheMiddle", 2, 2, [](auto& t) { t.InsertRowsAt(1, 2); }, "a b / + + / + + / c d"},
        GridCase{"RowsAtTheTop", 1, 2, [](auto& t) { t.InsertRowsAt(0, 1); }, "+ + / a b"},
        GridCase{"RowThroughATallCell", 3, 2,
                 [](auto& t) {
                   t.MergeTableCells(0, 0, 1, 2, false);
                   // Row 1 lies between the two rows of the merged cell, so its height goes from 2
                   // to 3 and the new row gets an own cell in column 1 only.
                   t.InsertRowsAt(1, 1);
                 },
                 "a,c(1x3) b / . + / . d / e f"},
        GridCase{"RowAboveATallCell", 2, 2,
                 [](auto& t) {
                   t.MergeTableCells(0, 0, 1, 2, false);
                   // The place is above the merged cell, so it moves down with its size unchanged
                   // and the new row has a cell in both columns.
                   t.InsertRowsAt(0, 1);
                 },
                 "+ + / a,c(1x2) b / . d"},
        GridCase{"RowThroughAWideTallCell", 3, 3,
                 [](auto& t) {
                   t.MergeTableCells(0, 1, 2, 2, false);
                   // Two rows are added inside, so the height goes from 2 to 4; the width of 2
                   // leaves just column 0 free for new cells.
                   t.InsertRowsAt(1, 2);
                 },
                 "a b,c,e,f(2x4) . / + . . / + . . / d . . / g h i"},
        GridCase{"AppendColumn", 2, 2, [](auto& t) { t.InsertColumnsAt(2, 1); }, "a b + / c d +"},
        GridCase{"ColumnsAtTheLeft", 1, 2, [](auto& t) { t.InsertColumnsAt(0, 2); }, "+ + a b"},
        GridCase{"ColumnIntoAThreeColumnSpan", 2, 4,
                 [](auto& t) {
                   t.MergeTableCells(0, 0, 3, 1, false);
                   // The first row absorbs the column, from 3 to 4 wide. The second row has no
                   // merged cell there and gets a new cell between e and f.
                   t.InsertColumnsAt(1, 1);
                 },
                 "a,b,c(4x1) . . . d / e + f g h"},
        GridCase{"ColumnThroughAWideTallCell", 3, 3,
                 [](auto& t) {
                   t.MergeTableCells(0, 0, 2, 2, false);
                   // The cell spans two rows but must grow just once, from 2 to 3 columns, and not
                   // once for each row it covers.
                   t.InsertColumnsAt(1, 1);
                 },
                 "a,b,d,e(3x2) . . c / . . . f / g + h i"},
        GridCase{"ColumnBesideASpan", 2, 3,
                 [](auto& t) {
                   t.MergeTableCells(0, 0, 2, 1, false);
                   // Column 2 is directly behind the span, so nothing grows and each row gets a
                   // new cell.
                   t.InsertColumnsAt(2, 1);
                 },
                 "a,b(2x1) . + c / d e + f"},
        GridCase{"DeleteAColumn", 2, 3, [](auto& t) { t.DeleteTableColumns(1, 1, false); }, "a c / d f"},
        GridCase{"DeleteColumnsCutAtTheEnd", 2, 3, [](auto& t) { t.DeleteTableColumns(1, 9, false); }, "a / d"},
        GridCase{"DeleteEveryColumn", 2, 2, [](auto& t) { t.DeleteTableColumns(0, 2, false); }, " / "},
        GridCase{"DeleteSplitsACellReachingBeyond", 2, 4,
                 [](auto& t) {
                   t.MergeTableCells(0, 1, 3, 1, false);
                   // The cell starts in column 1 and reaches to column 3. Its text goes with its
                   // first column, and the two columns left over become one empty cell of width 2.
                   t.DeleteTableColumns(0, 2, false);
                 },
                 "+(2x1) . / g h"},
        GridCase{"DeleteSplitsATallCell", 2, 3,
                 [](auto& t) {
                   t.MergeTableCells(0, 1, 2, 2, false);
                   // The leftover part keeps the full height: one column of the 2 x 2 cell
                   // remains, as an empty cell two rows tall.
                   t.DeleteTableColumns(1, 1, false);
                 },
                 "a +(1x2) / d ."},
        GridCase{"DeleteShortensACellFromTheLeft", 2, 4,
                 [](auto& t) {
                   t.MergeTableCells(0, 0, 3, 1, false);
                   // The cell covers columns 0 to 2 and loses only column 2, so it keeps its text
                   // and becomes 2 wide. Column 3 goes as an ordinary column.
                   t.DeleteTableColumns(2, 2, false);
                 },
                 "a,b,c(2x1) . / e f"},
        GridCase{"DeleteInsideACellFromTheLeft", 2, 4,
                 [](auto& t) {
                   t.MergeTableCells(0, 0, 4, 1, false);
                   // Both deleted columns are inside the cell, so 4 - 2 leaves a width of 2, with
                   // all the merged text.
                   t.DeleteTableColumns(1, 2, false);
                 },
                 "a,b,c,d(2x1) . / e h"},
        GridCase{"DeleteCoveredRowsOfTwoTallCells", 3, 2,
                 [](auto& t) {
                   t.MergeTableCells(0, 0, 1, 2, false);
                   t.MergeTableCells(0, 1, 1, 2, false);
                   // Row 1 has no cell of its own, as both of its slots belong to row 0. Removing
                   // it brings both heights from 2 down to 1.
                   t.DeleteCoveredRows();
                 },
                 "a,c b,d / e f"},
        GridCase{"DeleteCoveredRowsOfABlock", 3, 2,
                 [](auto& t) {
                   t.MergeTableCells(0, 0, 2, 2, false);
                   // The height is reduced once although the cell covers two slots of the removed
                   // row; the width stays 2.
                   t.DeleteCoveredRows();
                 },
                 "a,b,c,d(2x1) . / e f"},
        GridCase{"DeleteSeveralCoveredRows", 4, 2,
                 [](auto& t) {
                   t.MergeTableCells(1, 0, 2, 3, false);
                   // Rows 2 and 3 are both fully covered and both go, which takes the height from
                   // 3 to 1.
                   t.DeleteCoveredRows();
                 },
                 "a b / c,d,e,f,g,h(2x1) ."},
        GridCase{"DeleteCoveredRowsKeepsRowsWithACell", 3, 2,
                 [](auto& t) {
                   t.MergeTableCells(0, 0, 1, 3, false);
                   // The merged cell covers column 0 only; d and f are own cells, so neither row
                   // may be removed.
                   t.DeleteCoveredRows();
                 },
                 "a,c,e(1x3) b / . d / . f"}),
    [](const auto& info) { return std::string(info.param.name); });

// The optional last argument names an existing row or column to take settings from. Cell settings
// are copied slot by slot, and the text is not: the new cells still show as "+".
TEST(TableGrid, InsertedRowsAndColumnsCanCopyAttributes) {
  TDVStyle style;
  auto table = NamedTable(2, 2, &style);
  table->CellAt(0, 1)->Color = clRed;
  table->CellAt(0, 1)->BestWidth = 40;
  table->Rows()[0].RowVAlign = TDVCellVAlign::dvcBottom;
  table->InsertRowsAt(2, 1, 0);
  EXPECT_EQ(table->Rows()[2].RowVAlign, TDVCellVAlign::dvcBottom);
  EXPECT_EQ(table->CellAt(2, 1)->Color, clRed);
  EXPECT_EQ(table->CellAt(2, 1)->BestWidth, 40);
  EXPECT_EQ(table->CellAt(2, 0)->Color, clNone);
  // The source index is meant in the numbering before the insertion, though the copied column has
  // moved right by the time the result is checked.
  table->InsertColumnsAt(0, 1, 1);  // copies the old column 1, now column 2
  EXPECT_EQ(table->CellAt(0, 0)->Color, clRed);
  EXPECT_EQ(table->CellAt(1, 0)->Color, clNone);
  EXPECT_EQ(Grid(*table), "+ a b / + c d / + + +");
}

// Deleting columns treats the width of a cell in two ways: what is left of a split cell gets a
// proportional share, while a shortened cell keeps its width unless the last argument asks for
// scaling.
TEST(TableGrid, SplitCellsKeepTheirAttributesAndAShareOfTheWidth) {
  TDVStyle style;
  auto table = NamedTable(1, 4, &style);
  table->CellAt(0, 0)->BestWidth = 100;
  table->CellAt(0, 1)->BestWidth = 90;
  table->CellAt(0, 1)->Color = clBlue;
  table->CellAt(0, 1)->Hint = "h";
  table->MergeTableCells(0, 0, 2, 1, false);
  table->MergeTableCells(0, 2, 2, 1, false);
  ASSERT_EQ(Grid(*table), "a,b(2x1) . c,d(2x1) .");
  table->CellAt(0, 2)->BestWidth = -60;
  table->CellAt(0, 2)->Color = clGreen;
  // Columns 1 and 2 are the second half of a,b and the first half of c,d. The part left of c,d has
  // 1 of 2 columns, so its width is -60 / 2 = -30, with the sign kept.
  table->DeleteTableColumns(1, 2, false);  // splits c,d and shortens a,b
  EXPECT_EQ(Grid(*table), "a,b +");
  EXPECT_EQ(table->CellAt(0, 0)->BestWidth, 100);  // without DecreaseWidth
  EXPECT_EQ(table->CellAt(0, 1)->BestWidth, -30);
  EXPECT_EQ(table->CellAt(0, 1)->Color, clGreen);

  auto scaled = NamedTable(1, 3, &style);
  scaled->CellAt(0, 0)->BestWidth = 99;
  scaled->MergeTableCells(0, 0, 3, 1, false);
  // Two of three columns remain and scaling is asked for, so 99 becomes 99 * 2 / 3 = 66.
  scaled->DeleteTableColumns(2, 1, true);
  EXPECT_EQ(Grid(*scaled), "a,b,c(2x1) .");
  EXPECT_EQ(scaled->CellAt(0, 0)->BestWidth, 66);
}

// Each slot is asked for the cell that occupies it. The cases take covered slots whose owner is to
// the left, above, and diagonally above, and also slots that hold a cell themselves, which must
// answer with their own position.
TEST(TableGrid, FindCoveringCell) {
  TDVStyle style;
  auto table = NamedTable(3, 3, &style);
  table->MergeTableCells(0, 1, 2, 2, false);
  table->MergeTableCells(1, 0, 1, 2, false);
  ASSERT_EQ(Grid(*table), "a b,c,e,f(2x2) . / d,g(1x2) . . / . h i");
  struct Case {
    int row, col, ownRow, ownCol;
  };
  for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 2, 0, 1}, Case{1, 1, 0, 1}, Case{1, 2, 0, 1}, Case{2, 0, 1, 0},
                        Case{1, 0, 1, 0}, Case{2, 2, 2, 2}}) {
    const TDVCellPosition pos = table->FindCoveringCell(c.row, c.col);
    EXPECT_EQ(pos.Row, c.ownRow) << c.row << "," << c.col;
    EXPECT_EQ(pos.Col, c.ownCol) << c.row << "," << c.col;
    // The cell returned is the one stored in the grid at the owner's position, not a copy.
    EXPECT_EQ(pos.Cell, table->CellAt(c.ownRow, c.ownCol));
  }
}

// With 2 rows and 3 columns, inserting at 2 or 3 would still append, so 3 and 4 are the first bad
// positions. A source index must name an existing row or column. Deleting zero columns is an
// error, while a count running past the end is cut off, as the grid cases show.
TEST(TableGrid, BadIndexesRaiseAndChangeNothing) {
  TDVStyle style;
  auto table = NamedTable(2, 3, &style);
  // The merged cell gives the comparison spans to check too, not just the order of the texts.
  table->MergeTableCells(0, 0, 2, 1, false);
  const std::string before = Grid(*table);
  const std::function<void(TDVTableItemInfo&)> ops[] = {
      [](auto& t) { t.InsertRowsAt(-1, 1); },       [](auto& t) { t.InsertRowsAt(3, 1); },
      [](auto& t) { t.InsertRowsAt(0, 1, 2); },     [](auto& t) { t.InsertRowsAt(0, 1, -2); },
      [](auto& t) { t.InsertRowsAt(0, -1); },       [](auto& t) { t.InsertColumnsAt(-1, 1); },
      [](auto& t) { t.InsertColumnsAt(4, 1); },     [](auto& t) { t.InsertColumnsAt(0, 1, 3); },
      [](auto& t) { t.InsertColumnsAt(1, -2); },    [](auto& t) { t.DeleteTableColumns(-1, 1, false); },
      [](auto& t) { t.DeleteTableColumns(3, 1, false); }, [](auto& t) { t.DeleteTableColumns(0, 0, false); },
      [](auto& t) { t.CellAt(2, 0); },              [](auto& t) { t.CellAt(0, -1); },
      [](auto& t) { t.FindCoveringCell(0, 3); },
  };
  for (const auto& op : ops) {
    try {
      op(*table);
      ADD_FAILURE() << "no error";
    } catch (const EDocViewError& e) {
      EXPECT_STREQ(e.what(), "Invalid row or column index");
    }
    // Compared after each call on the same table, so a partial change is reported next to the
    // operation that made it.
    EXPECT_EQ(Grid(*table), before);
  }
}

TEST(TableGrid, CellsKnowTheirDocumentAndComeInDocumentOrder) {
  TDVStyle style;
  TCustomDVData doc(&style);
  auto made = NamedTable(2, 2, &style);
  made->MergeTableCells(0, 0, 2, 1, false);
  made->ParaNo = 0;
  // Taken before the pointer is moved away; the document then owns the table, and the reference
  // stays valid because the object itself is not moved.
  TDVTableItemInfo& table = *made;
  doc.AppendItem({}, std::move(made));
  table.InsertRowsAt(1, 1);
  table.InsertColumnsAt(1, 1);
  ASSERT_EQ(Grid(table), "a,b(3x1) . . / + + + / c + d");
  // Row by row, left to right, with an empty text for each inserted cell. The 3 x 3 grid has 9
  // slots, of which the wide cell covers 2, leaving 7 sub-documents.
  const char* order[] = {"a", "", "", "", "c", "", "d"};
  ASSERT_EQ(table.SubDocumentCount(), 7);
  for (int i = 0; i < 7; ++i) {
    TCustomDVData* cell = table.SubDocument(i);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetItemText(0), order[i]) << i;
    EXPECT_EQ(cell->ParentData(), &doc);
    EXPECT_EQ(cell->ParentItem(), &table);
    EXPECT_EQ(&cell->RootData(), &doc);
  }
  EXPECT_EQ(table.SubDocument(7), nullptr);

  TCustomDVData other(&style);
  // Moving the item hands the whole table to the other document, and its cells must follow.
  doc.MoveItems(0, 1, other, 0);
  table.InsertRowsAt(0, 1);
  EXPECT_EQ(Grid(table), "+ + + / a,b(3x1) . . / + + + / c + d");
  // This cell was made after the move, the next one checked is the old d; both must name the new
  // document as parent.
  EXPECT_EQ(table.CellAt(0, 0)->ParentData(), &other);
  EXPECT_EQ(table.CellAt(3, 2)->ParentData(), &other);
}

// Numbers follow the position in the document, not the time of adding: the cell in row 1 is filled
// before the one in row 0 but comes after it in the list.
TEST(TableGrid, SequenceItemsInCellsJoinTheMainList) {
  TDVStyle style;
  TCustomDVData doc(&style);
  auto seq = [](TCustomDVData& data, const char* hint) {
    auto item = data.NewItem<TDVSeqItemInfo>();
    item->SeqName = "n";
    item->SetHint(hint);
    data.AppendItem({}, std::move(item));
  };
  seq(doc, "before");
  auto made = std::make_unique<TDVTableItemInfo>(2, 2, &style);
  TDVTableItemInfo& table = *made;
  // Filled while the table is outside the document, so these items can join the list only when the
  // table is appended.
  seq(*table.CellAt(1, 0), "cell 1,0");
  seq(*table.CellAt(0, 1), "cell 0,1");
  doc.AppendItem({}, std::move(made));
  table.InsertRowsAt(2, 1);
  // Here the table is already in the document, and the item in the new row must land behind the
  // earlier cells.
  seq(*table.CellAt(2, 1), "cell 2,1");
  seq(doc, "after");
  std::string labels;
  for (const TDVSeqItemInfo* item : doc.Sequences().Items()) labels += item->Hint() + "=" + item->Text + " ";
  EXPECT_EQ(labels, "before=1 cell 0,1=2 cell 1,0=3 cell 2,1=4 after=5 ");
}

// Random operations, some with bad arguments: after each one the grid is whole and a failed one
// left it as it was.
TEST(TableGrid, StaysWholeThroughRandomOperations) {
  TDVStyle style;
  TCustomDVData doc(&style);
  // A fixed seed repeats the run on the same build. Another library or compiler may give other
  // steps, because the distribution and the order in which arguments are evaluated are left open
  // by the standard.
  std::mt19937 random(12345);
  int changes[6] = {};  // operations of each kind that changed the grid
  auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 40; ++round) {
    // Zero rows or columns are allowed on purpose, so that some tables have to grow from nothing.
    auto made = NamedTable(pick(0, 4), pick(0, 4), &style);
    TDVTableItemInfo& table = *made;
    doc.AppendItem({}, std::move(made));
    for (int step = 0; step < 60; ++step) {
      const int rows = table.RowCount();
      const int cols = table.ColCount();
      const std::string before = Grid(table);
      const int kind = pick(0, 5);
      try {
        switch (kind) {
          // The ranges go past the valid ones at both ends: inserting at rows appends, while -1
          // and rows + 1 must raise an error.
          case 0: table.InsertRowsAt(pick(-1, rows + 1), pick(-1, 2), pick(-2, rows)); break;
          case 1: table.InsertColumnsAt(pick(-1, cols + 1), pick(-1, 2), pick(-2, cols)); break;
          case 2:
            // About one merge in eight draws from the wider ranges. The rest use positions inside
            // the grid, so that enough merged cells arise for the other operations to meet.
            if (pick(0, 7) == 0)  // now and then out of range
              table.MergeTableCells(pick(-1, rows), pick(-1, cols), pick(-1, 4), pick(-1, 4), pick(0, 1) == 1);
            else
              table.MergeTableCells(pick(0, std::max(rows - 1, 0)), pick(0, std::max(cols - 1, 0)), pick(1, 3), pick(1, 3),
                                    pick(0, 1) == 1);
            break;
          case 3: table.DeleteTableColumns(pick(-1, cols), pick(0, 3), pick(0, 1) == 1); break;
          case 4: table.DeleteCoveredRows(); break;
          default:
            // An empty grid has no slot to ask for, and pick() needs an upper bound that is not
            // below the lower one.
            if (rows > 0 && cols > 0) {
              const TDVCellPosition pos = table.FindCoveringCell(pick(0, rows - 1), pick(0, cols - 1));
              ASSERT_NE(pos.Cell, nullptr);
            }
        }
      } catch (const EDocViewError&) {
        ASSERT_EQ(Grid(table), before);
      }
      // An empty text means that no inconsistency was found. It is checked after successful and
      // failed steps alike, before the next step can build on a damaged grid.
      ASSERT_EQ(table.GridProblem(), "") << "round " << round << " step " << step << " from " << before;
      // Counts visible effects only; a step that fails or leaves the same notation adds nothing.
      if (Grid(table) != before) ++changes[kind];
      int cells = 0;
      for (int r = 0; r < table.RowCount(); ++r)
        for (int c = 0; c < table.ColCount(); ++c) cells += table.CellAt(r, c) ? 1 : 0;
      // CellAt() gives null for a covered slot, so the slots that hold a cell must be as many as
      // the sub-documents.
      ASSERT_EQ(table.SubDocumentCount(), cells);
    }
  }
  // Guards against a run that proves little: of the 2400 steps, each of the five changing kinds
  // must have altered a grid at least 20 times. The lookup, kind 5, changes nothing and is left
  // out.
  for (int kind = 0; kind < 5; ++kind) EXPECT_GE(changes[kind], 20) << "operation " << kind;
  doc.ClearItems();
  EXPECT_EQ(doc.ItemCount(), 0);
}

// A cell is a document and needs a style sheet. The sheet comes from the constructor argument or
// from the document that the table is in; without either, the first operation that has to make a
// cell raises an error.
TEST(TableGrid, CellsNeedAStyleSheet) {
  EXPECT_THROW(TDVTableItemInfo(1, 1), EDocViewError);
  TDVTableItemInfo table;
  table.InsertRowsAt(0, 1);  // a row without slots needs no cell
  EXPECT_THROW(table.InsertColumnsAt(0, 1), EDocViewError);
  // The failed insertion must not leave a column behind.
  EXPECT_EQ(table.ColCount(), 0);
  TDVStyle style;
  TCustomDVData doc(&style);
  auto made = std::make_unique<TDVTableItemInfo>();
  TDVTableItemInfo& inserted = *made;
  doc.AppendItem({}, std::move(made));
  // The table was made without a style sheet, but it is now in a document, so new cells can be
  // made with that document's sheet.
  inserted.InsertRowsAt(0, 1);
  inserted.InsertColumnsAt(0, 2);
  EXPECT_EQ(inserted.CellAt(0, 1)->GetDVStyle(), &style);
}

}  // namespace
}  // namespace pennaro
