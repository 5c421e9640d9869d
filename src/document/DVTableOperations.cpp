// The grid operations of table items: inserting rows and columns, merging, deleting columns and
// covered rows. Each one checks its arguments and makes what can fail before it changes the grid.
#include <algorithm>
#include <cstdint>

#include "document/DVTable.h"
#include "document/DocViewError.h"

namespace pennaro {

namespace {

// Room for extra more elements, growing geometrically: appending one by one stays linear.
template <typename Vector>
void ReserveMore(Vector& vector, std::size_t extra) {
  const std::size_t needed = vector.size() + extra;
  // Doubling wins over small requests: with capacity 100 and 103 needed, 200 are reserved, so
  // repeated single-row appends do not reallocate every time.
  if (needed > vector.capacity()) vector.reserve(std::max(needed, 2 * vector.capacity()));
}

// value * part / whole in 64 bits, rounding toward zero.
int Scaled(int value, int part, int whole) {
  // The product is formed before the division so that little is lost, and needs 64 bits for large
  // values. Negative percentages shrink toward zero too: -50 * 1 / 3 gives -16.
  return static_cast<int>(static_cast<std::int64_t>(value) * part / whole);
}

}  // namespace

void TDVTableItemInfo::InsertRowsAt(int index, int count, int copyIndex) {
  const int rows = RowCount();
  const int cols = ColCount();
  // index may equal the row count, which appends; copyIndex must name an existing row, or be -1
  // for cells with default attributes.
  if (index < 0 || index > rows || copyIndex < -1 || copyIndex >= rows || count < 0)
    throw EDocViewError(kInvalidRowOrColumnIndex);
  if (count == 0) return;

  // Cells from above that span across the insertion point grow instead of getting new cells.
  std::vector<bool> covered(static_cast<std::size_t>(cols), false);
  std::vector<TDVTableCellData*> growing;
  if (index < rows) {
    // Walking from the right and jumping to the column before the found cell meets each cell once,
    // so a cell three columns wide enters growing once and its span is raised once.
    for (int c = cols - 1; c >= 0;) {
      const TDVCellPosition pos = CoveringCell(index, c);
      // With index 1, a cell in row 0 that spans 3 rows crosses the insertion point: for count 2
      // its span becomes 5, and the new slots in its columns stay empty.
      if (pos.Row < index) {
        growing.push_back(pos.Cell);
        for (int k = pos.Col; k < pos.Col + pos.Cell->SpanColumns(); ++k) covered[k] = true;
      }
      c = pos.Col - 1;
    }
  }

  std::vector<TDVTableRow> added(static_cast<std::size_t>(count));
  for (TDVTableRow& row : added) {
    // copyIndex counts rows as they stand before the insertion, so the source row has to be read
    // before rows_ changes.
    if (copyIndex >= 0) row.RowVAlign = rows_[copyIndex].RowVAlign;
    row.slots_.resize(static_cast<std::size_t>(cols));
    for (int c = 0; c < cols; ++c) {
      if (covered[c]) continue;
      row.slots_[c] = NewCell();
      if (copyIndex >= 0)
        if (const TDVTableCellData* source = rows_[copyIndex].Cell(c))
          CopyCellAttributes(*row.slots_[c], *source, true, 1, 1);
    }
  }
  const bool appendOrder = index == rows && cellOrderValid_;
  // Reserved now so that the push_back calls below cannot fail once the rows are in the grid.
  if (appendOrder) ReserveMore(cellOrder_, static_cast<std::size_t>(count) * cols);

  rows_.rows_.insert(rows_.rows_.begin() + index, std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
  // Spans grow only after the insert, which may still fail to allocate. The pointers stay good
  // because moving a row moves its unique_ptrs, not the cells.
  for (TDVTableCellData* cell : growing) cell->spanRows_ += count;
  if (appendOrder) {
    // Nothing can span past the last row, so covered is all false here and every new slot holds a
    // cell; no null gets into cellOrder_.
    for (int r = index; r < index + count; ++r)
      for (const auto& slot : rows_[r].slots_) cellOrder_.push_back(slot.get());
  } else {
    InvalidateCellOrder();
  }
}

void TDVTableItemInfo::InsertColumnsAt(int index, int count, int copyIndex) {
  const int rows = RowCount();
  const int cols = ColCount();
  if (index < 0 || index > cols || copyIndex < -1 || copyIndex >= cols || count < 0)
    throw EDocViewError(kInvalidRowOrColumnIndex);
  if (count == 0 || rows == 0) return;

  // Cells from the left that span across the insertion point grow instead of getting new cells.
  std::vector<bool> covered(static_cast<std::size_t>(rows), false);
  std::vector<TDVTableCellData*> growing;
  if (index < cols) {
    // Same walk as in InsertRowsAt, turned by a quarter: bottom up, jumping above each cell found,
    // so that a cell spanning several rows is collected once.
    for (int r = rows - 1; r >= 0;) {
      const TDVCellPosition pos = CoveringCell(r, index);
      if (pos.Col < index) {
        growing.push_back(pos.Cell);
        for (int k = pos.Row; k < pos.Row + pos.Cell->SpanRows(); ++k) covered[k] = true;
      }
      r = pos.Row - 1;
    }
  }

  std::vector<std::vector<std::unique_ptr<TDVTableCellData>>> added(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    added[r].resize(static_cast<std::size_t>(count));
    // Covered rows need the room as well, since they receive empty slots. With all capacity
    // reserved first, the inserts below only move pointers and cannot leave rows of different
    // lengths.
    ReserveMore(rows_[r].slots_, static_cast<std::size_t>(count));
    if (covered[r]) continue;
    for (auto& slot : added[r]) {
      slot = NewCell();
      if (copyIndex >= 0)
        if (const TDVTableCellData* source = rows_[r].Cell(copyIndex)) CopyCellAttributes(*slot, *source, true, 1, 1);
    }
  }
  for (int r = 0; r < rows; ++r) {
    auto& slots = rows_[r].slots_;
    slots.insert(slots.begin() + index, std::make_move_iterator(added[r].begin()),
                 std::make_move_iterator(added[r].end()));
  }
  for (TDVTableCellData* cell : growing) cell->spanColumns_ += count;
  // Even columns added at the right edge put cells between those of successive rows, so the order
  // cannot simply be extended as it is for appended rows.
  InvalidateCellOrder();
}

int TDVTableItemInfo::FirstRowToVisit(const TDVTableCellData& topLeft, int topRow, int colCount) {
  // Rows the top-left cell covers across the whole width hold nothing else.
  return topLeft.SpanColumns() >= colCount ? topRow + topLeft.SpanRows() : topRow;
}

bool TDVTableItemInfo::MergeFits(int topRow, int leftCol, int colCount, int rowCount) const {
  // The caller must have made sure that this slot holds a cell and that the rectangle lies within
  // the grid.
  const TDVTableCellData& topLeft = *rows_[topRow].Cell(leftCol);
  if (topLeft.SpanColumns() > colCount || topLeft.SpanRows() > rowCount) return false;
  const int endRow = topRow + rowCount;
  const int endCol = leftCol + colCount;
  for (int r = FirstRowToVisit(topLeft, topRow, colCount); r < endRow; ++r) {
    // Slots the top-left cell covers already are its own.
    const int firstCol = r < topRow + topLeft.SpanRows() ? leftCol + topLeft.SpanColumns() : leftCol;
    for (int c = firstCol; c < endCol; ++c) {
      if (const TDVTableCellData* cell = rows_[r].Cell(c)) {
        // A cell that starts inside must also end inside, or the merged cell would cut through it.
        if (r + cell->SpanRows() > endRow || c + cell->SpanColumns() > endCol) return false;
      } else if (r == topRow || c == leftCol) {
        // A cell from outside that covers the rectangle covers one of its top or left slots.
        const TDVCellPosition pos = CoveringCell(r, c);
        // For a rectangle from row 1, column 1, a cell in row 0, column 2 that spans 2 rows covers
        // slot (1, 2); its row 0 lies above the rectangle, so the merge is refused.
        if (pos.Row < topRow || pos.Col < leftCol) return false;
      }
    }
  }
  return true;
}

int TDVTableItemInfo::MergedWidth(int topRow, int leftCol, int colCount, int rowCount) const {
  bool bestIsPercent = false;
  int best = 0;
  // Each row is summed on its own. Widths 100, -30, 50, -20 give 50 percent: the 100 is dropped at
  // the first percentage and the 50 is skipped after it.
  for (int r = topRow; r < topRow + rowCount; ++r) {
    bool percent = false;
    int sum = 0;
    for (int c = leftCol; c < leftCol + colCount; ++c) {
      const TDVTableCellData* cell = rows_[r].Cell(c);
      if (!cell || cell->BestWidth == 0) continue;
      if (cell->BestWidth < 0) {
        if (!percent) sum = 0;  // a percentage drops the pixel sum
        percent = true;
        sum += -cell->BestWidth;
      } else if (!percent) {
        sum += cell->BestWidth;
      }
    }
    // Any percentage row beats a pixel row whatever the numbers; between rows of the same kind the
    // larger sum wins. With no width set the result stays 0.
    if ((percent && !bestIsPercent) || (percent == bestIsPercent && sum > best)) {
      bestIsPercent = percent;
      best = sum;
    }
  }
  return bestIsPercent ? -best : best;
}

void TDVTableItemInfo::MergeTableCells(int topRow, int leftCol, int colCount, int rowCount, bool mergeWidths) {
  if (topRow < 0 || leftCol < 0) throw EDocViewError(kInvalidMergeParameters);
  // A rectangle reaching past the grid is cut to it: 5 columns asked for at column 2 of 4 become
  // 2. A start beyond the grid gives a count below 1, which throws unless the other count is 1 or
  // less too.
  rowCount = std::min(rowCount, RowCount() - topRow);
  colCount = std::min(colCount, ColCount() - leftCol);
  if (rowCount <= 1 && colCount <= 1) return;
  if (rowCount < 1 || colCount < 1) throw EDocViewError(kInvalidMergeParameters);

  TDVTableCellData* topLeft = rows_[topRow].Cell(leftCol);
  if (!topLeft || (topLeft->SpanColumns() >= colCount && topLeft->SpanRows() >= rowCount)) return;
  if (!MergeFits(topRow, leftCol, colCount, rowCount)) return;  // refused: the grid stays as it is

  // Has to come before the loop below, which discards the cells whose widths are summed.
  if (mergeWidths) topLeft->BestWidth = MergedWidth(topRow, leftCol, colCount, rowCount);

  const int oldSpanRows = topLeft->SpanRows();
  const int oldSpanColumns = topLeft->SpanColumns();
  // Rows top down and columns left to right, each cell's items going to the end of the top-left
  // cell, keep the content in reading order.
  for (int r = FirstRowToVisit(*topLeft, topRow, colCount); r < topRow + rowCount; ++r) {
    const int firstCol = r < topRow + oldSpanRows ? leftCol + oldSpanColumns : leftCol;
    for (int c = firstCol; c < leftCol + colCount; ++c) {
      std::unique_ptr<TDVTableCellData>& slot = rows_[r].slots_[c];
      if (!slot) continue;
      if (CellHasContent(*slot, false)) slot->MoveItems(0, slot->ItemCount(), *topLeft, topLeft->ItemCount());
      DiscardCell(std::move(slot));
    }
  }
  topLeft->spanColumns_ = colCount;
  topLeft->spanRows_ = rowCount;
  InvalidateCellOrder();
}

void TDVTableItemInfo::DeleteTableColumns(int index, int count, bool decreaseWidth) {
  const int cols = ColCount();
  if (index < 0 || index >= cols || count < 1) throw EDocViewError(kInvalidRowOrColumnIndex);
  count = std::min(count, cols - index);
  const int end = index + count;

  struct Split {
    int row;
    std::unique_ptr<TDVTableCellData> part;
  };
  std::vector<Split> splits;
  for (int r = 0; r < RowCount(); ++r) {
    for (int c = index; c < end; ++c) {
      const TDVTableCellData* cell = rows_[r].Cell(c);
      // With index 1 and count 2, end is 3. A cell at column 2 spanning 3 leaves a part of span 2
      // for column 3, and a width of 90 becomes 60.
      if (!cell || c + cell->SpanColumns() <= end) continue;
      // The part after the range lives on with the cell's attributes; its content goes.
      const int span = c + cell->SpanColumns() - end;
      auto part = NewCell();
      CopyCellAttributes(*part, *cell, true, 1, 1);
      part->spanRows_ = cell->SpanRows();
      part->spanColumns_ = span;
      part->BestWidth = Scaled(cell->BestWidth, span, cell->SpanColumns());
      splits.push_back({r, std::move(part)});
    }
  }

  for (int r = 0; r < RowCount(); ++r) {
    for (int c = 0; c < index; ++c) {
      TDVTableCellData* cell = rows_[r].Cell(c);
      if (!cell || c + cell->SpanColumns() <= index) continue;
      // For index 2 and count 2, a cell at column 1 spanning 4 reaches past the range and keeps 2
      // columns, while one spanning 2 is cut at the range and keeps 1.
      const int span = c + cell->SpanColumns() > end ? cell->SpanColumns() - count : index - c;
      // Scaling needs the old span, so the width is set before spanColumns_.
      if (decreaseWidth) cell->BestWidth = Scaled(cell->BestWidth, span, cell->SpanColumns());
      cell->spanColumns_ = span;
    }
  }
  // Uses the old column numbers, so it must precede the erase. The slot is empty until now,
  // because the cell being split covered it.
  for (Split& split : splits) rows_[split.row].slots_[end] = std::move(split.part);
  for (TDVTableRow& row : rows_.rows_) {
    // Slots in the range may be empty, so DiscardCell is also called with null.
    for (int c = index; c < end; ++c) DiscardCell(std::move(row.slots_[c]));
    row.slots_.erase(row.slots_.begin() + index, row.slots_.begin() + end);
  }
  InvalidateCellOrder();
}

void TDVTableItemInfo::DeleteCoveredRows() {
  const int cols = ColCount();
  // coverer[c]: the cell covering column c of the row being looked at, kept top down.
  std::vector<TDVTableCellData*> coverer(static_cast<std::size_t>(cols), nullptr);
  std::vector<bool> remove(static_cast<std::size_t>(RowCount()), false);
  bool any = false;
  for (int r = 0; r < RowCount(); ++r) {
    bool hasCell = false;
    for (int c = 0; c < cols; ++c) {
      if (TDVTableCellData* cell = rows_[r].Cell(c)) {
        hasCell = true;
        // The last cell to start in a column is the one covering it in any later row without
        // cells, so no lookup through the row spans is needed while they are being reduced.
        for (int k = c; k < c + cell->SpanColumns() && k < cols; ++k) coverer[k] = cell;
      }
    }
    if (hasCell) continue;
    remove[r] = any = true;
    // A cell covers adjacent columns, so comparing with the left neighbour shortens it once per
    // removed row: coverers A, A, B take one row from A and one from B.
    for (int c = 0; c < cols; ++c)
      if (coverer[c] && (c == 0 || coverer[c] != coverer[c - 1])) --coverer[c]->spanRows_;
  }
  if (!any) return;
  int kept = 0;
  for (int r = 0; r < RowCount(); ++r)
    if (!remove[r]) {
      // Kept rows move up in order: with row 1 of 4 removed, row 2 goes to 1 and row 3 to 2. The
      // check avoids moving a row onto itself.
      if (kept != r) rows_.rows_[kept] = std::move(rows_.rows_[r]);
      ++kept;
    }
  rows_.rows_.erase(rows_.rows_.begin() + kept, rows_.rows_.end());
  InvalidateCellOrder();
}

}  // namespace pennaro
