// The row end distribution: the cells of an RTF row are laid over the table's grid by their edges.
// Edges that no earlier row had add boundaries and columns (the earlier rows' cells there are
// joined, so they keep their width); cells spanning several columns become merged cells.
#include <algorithm>
#include <cstdlib>

#include "readers/builder/DVRTFBuildTables.h"
#include "readers/builder/DVRTFBuilder.h"

namespace pennaro {

namespace {

// A side counts as present only when it was set and its kind is not 0.
bool SidePresent(const TDVRTFParaBorder& border, int i) {
  const auto& side = border.Side[static_cast<std::size_t>(i)];
  return side && side->Kind != 0;
}

// Dereferences the side without a test; call SidePresent first, as FirstSideColor does.
TColor SideColor(const TDVRTFParaBorder& border, int i) { return border.Side[static_cast<std::size_t>(i)]->Color; }

// The colour of the first present side of the two, clNone when neither is present.
TColor FirstSideColor(const TDVRTFParaBorder& border, int first, int second) {
  if (SidePresent(border, first)) return SideColor(border, first);
  if (SidePresent(border, second)) return SideColor(border, second);
  return clNone;
}

// Index of the first boundary not smaller than x, or of the one before when that lies within
// 1 twip of x: edges 1 twip apart on either side are one boundary.
int LowerBound(const std::vector<std::int32_t>& b, std::int32_t x) {
  // With boundaries 0, 1000 and 2000, both 999 and 1001 give index 1, 1002 gives 2, and 2002 gives
  // 3, the size, meaning "past the last boundary". The difference is taken in 64 bits so that
  // extreme edges cannot overflow.
  int n = static_cast<int>(std::lower_bound(b.begin(), b.end(), x) - b.begin());
  if (n > 0 && std::int64_t(x) - b[static_cast<std::size_t>(n - 1)] <= 1) --n;
  return n;
}

// MergeTableCells with the rectangle checked against the grid first: the distribution works on
// grids whose shape RTF decides, so a merge that cannot apply is skipped, never raised.
void Merge(TDVTableItemInfo& t, int top, int left, int cols, int rows) {
  if (top < 0 || left < 0 || top >= t.RowCount() || left >= t.ColCount() || cols < 1 || rows < 1) return;
  t.MergeTableCells(top, left, cols, rows, false);
}

// Outside the grid the position comes back empty, so callers test its Cell before using it.
TDVCellPosition Covering(const TDVTableItemInfo& t, int row, int col) {
  if (row < 0 || col < 0 || row >= t.RowCount() || col >= t.ColCount()) return {};
  return t.FindCoveringCell(row, col);
}

// Null means either outside the grid or a slot without a cell of its own, such as one covered by a
// merged cell.
TDVTableCellData* CellIn(const TDVTableItemInfo& t, int row, int col) {
  if (row < 0 || col < 0 || row >= t.RowCount() || col >= t.ColCount()) return nullptr;
  return t.CellAt(row, col);
}

// Moves every item of from to the end of to; an empty cell is replaced rather than appended to.
void AppendItems(TDVTableCellData& from, TDVTableCellData& to) {
  if (from.ItemCount() == 0) return;
  if (!TDVTableItemInfo::CellHasContent(to, false))
    to.TakeItemsFrom(from);
  else
    from.MoveItems(0, from.ItemCount(), to, to.ItemCount());
}

}  // namespace

// Input read since the table began; the growth limits below scale with it, so a few bytes of RTF
// cannot ask for a huge grid.
std::int64_t TDVRTFTableBuilder::TableBytes(const TDVRTFTableRecord& record) const {
  return std::max<std::int64_t>(0, b_.Reader().InputOffset() - record.InputStart);
}

// Tests two limits without changing anything: the size of the widened grid, and the slots moved by
// all inserts so far plus this one. Adding 1 column to 100 rows of 10 puts 1100 to the first and
// adds 1000 to the second.
bool TDVRTFTableBuilder::MayInsertColumns(TDVRTFTableRecord& record, int count) {
  const TDVTableItemInfo& t = *record.Table;
  const std::int64_t rows = t.RowCount();
  const std::int64_t cols = t.ColCount();
  const std::int64_t bytes = TableBytes(record);
  return rows * (cols + count) <= kSlotsPerByte * bytes + kColumnBase &&
         record.InsertWork + rows * cols <= kWorkPerByte * bytes + kWorkBase;
}

bool TDVRTFTableBuilder::MayAppendRow(const TDVRTFTableRecord& record) const {
  const TDVTableItemInfo& t = *record.Table;
  // The first row always passes; FoldRow needs an existing row to put the text into.
  if (t.RowCount() == 0) return true;
  return (std::int64_t(t.RowCount()) + 1) * t.ColCount() <= 2 * kSlotsPerByte * TableBytes(record) + kSlotBase;
}

void TDVRTFTableBuilder::InsertColumns(TDVRTFTableRecord& record, int index, int count) {
  TDVTableItemInfo& t = *record.Table;
  // Counted before the insert, with the same product MayInsertColumns tested. Callers must ask
  // that method first, as nothing is refused here.
  record.InsertWork += std::int64_t(t.RowCount()) * t.ColCount();
  t.InsertColumnsAt(std::clamp(index, 0, t.ColCount()), count);
}

// Null is accepted, so the result of CellIn can be passed straight in. The borders go off even
// when the cell has content and keeps it.
void TDVRTFTableBuilder::ResetCell(TDVTableCellData* cell) {
  if (!cell) return;
  cell->VisibleBorders = {false, false, false, false};
  // Only cells without text are reset; anything else keeps what it holds.
  if (TDVTableItemInfo::CellHasContent(*cell, false)) return;
  cell->ClearItems();
  // The cell is left with one empty text item in the plain styles rather than with no items.
  cell->AppendTextItem({}, b_.PlainTextStyle(), b_.PlainParaStyle(TDVAlignment::dvaLeft), 0, false);
}

// Both slots are included: first 0 and last 2 merge three columns. Returns the leftmost cell, or
// null if there is none.
TDVTableCellData* TDVRTFTableBuilder::MergeRowSlots(TDVTableItemInfo& t, int r, int first, int last) {
  Merge(t, r, first, last - first + 1, 1);
  return CellIn(t, r, first);
}

// Used for a column that lies outside the earlier rows: their slots in it, rows 0 to rows - 1,
// become one tall blank cell without borders.
void TDVRTFTableBuilder::MergeColumnAndReset(TDVRTFTableRecord& record, int column, int rows) {
  TDVTableItemInfo& t = *record.Table;
  if (rows < 1) return;
  Merge(t, 0, column, 1, rows);
  ResetCell(CellIn(t, 0, column));
}

// Column a has just been inserted and splits a column the earlier rows had whole. In each of them
// the new cell is joined to its right neighbour, so the old cell covers both parts again.
void TDVRTFTableBuilder::JoinColumnInEarlierRows(TDVRTFTableRecord& record, int a, int r) {
  TDVTableItemInfo& t = *record.Table;
  if (a < 0 || a >= t.ColCount() - 2) return;
  for (int row = 0; row < r && row < t.RowCount(); ++row) {
    TDVTableCellData* cell = t.CellAt(row, a);
    // No cell here means the slot already belongs to a merged cell, perhaps one joined a row
    // earlier in this loop.
    if (!cell) continue;
    // Emptied first so that it brings no items of its own into the merge.
    if (cell->ItemCount() > 0) cell->ClearItems();
    if (const TDVTableCellData* right = t.CellAt(row, a + 1)) {
      TDVTableItemInfo::CopyCellAttributes(*cell, *right, true, 1, 1);
      // The neighbour's whole span is taken in: if it covers 3 columns and 2 rows, the merge is 4
      // columns by 2 rows.
      Merge(t, row, a, right->SpanColumns() + 1, right->SpanRows());
    }
  }
}

void TDVRTFTableBuilder::FillCell(TDVRTFTableRecord& record, TDVTableCellData& cell, int i) {
  // A row may define more cells than it has text for; those cells end up empty.
  if (i >= record.RowBufferColumns || i >= static_cast<int>(record.RowBuffer.size())) {
    if (cell.ItemCount() > 0) cell.ClearItems();
    return;
  }
  TDVTableCellData& from = *record.RowBuffer[static_cast<std::size_t>(i)];
  cell.TakeItemsFrom(from);
}

// a and b are the boundary indexes of the cell's left and right edges, used only for a width
// derived from the grid.
void TDVRTFTableBuilder::CellAttributes(TDVRTFTableRecord& record, TDVTableCellData& cell,
                                        const TDVRTFCellProperties& def, const TDVRTFRowProperties& row, int a,
                                        int b) {
  cell.Color = def.BackColor;
  if (row.HasBestSizes)
    cell.BestHeight = def.PrefHeight;
  else if (row.Height > 0)
    cell.BestHeight = b_.Scaled(row.Height);
  const TDVRTFParaBorder& borders = def.Borders;
  cell.VisibleBorders = {SidePresent(borders, 0), SidePresent(borders, 1), SidePresent(borders, 2),
                         SidePresent(borders, 3)};
  // The sides are numbered left, top, right, bottom. The light colour comes from left or top, the
  // dark one from right or bottom.
  cell.BorderLightColor = FirstSideColor(borders, 0, 1);
  cell.BorderColor = FirstSideColor(borders, 2, 3);
  if (cell.BorderLightColor != clNone && cell.BorderColor != clNone && cell.BorderLightColor != cell.BorderColor)
    record.UniformCellBorderColors = false;
  // Stays set for the rest of the table, so later cells take their preferred width even when it is
  // 0, while cells done before it keep the width from their edges.
  if (def.PrefWidth != 0) record.SomeCellHasPrefWidth = true;
  const auto& bounds = record.Boundaries;
  // In the preferred-width case a negative value is divided by 50, so -2500 becomes -50, and a
  // positive one is scaled. Otherwise edges at 1000 and 3000 give the scaled value of 2000.
  if (row.HasBestSizes)
    cell.BestWidth = def.PrefWidth;
  else if (record.SomeCellHasPrefWidth)
    cell.BestWidth = def.PrefWidth < 0 ? def.PrefWidth / 50 : b_.Scaled(def.PrefWidth);
  else if (a >= 0 && b < static_cast<int>(bounds.size()) && a <= b)
    cell.BestWidth = b_.Scaled(std::int64_t(bounds[static_cast<std::size_t>(b)]) - bounds[static_cast<std::size_t>(a)]);
  switch (def.VertAlign) {
    case 1: cell.VAlign = TDVCellVAlign::dvcBottom; break;
    case 2: cell.VAlign = TDVCellVAlign::dvcMiddle; break;
    default: cell.VAlign = TDVCellVAlign::dvcTop; break;
  }
  for (int i = 0; i < 4; ++i)
    if (SidePresent(borders, i)) {
      record.CellBorderSum += borders.Side[static_cast<std::size_t>(i)]->Width;
      ++record.CellBorderCount;
    }
}

// Appends one grid row and moves the buffered cells into it. When the growth limit refuses the
// row, its text is added to the last row instead, so no content is dropped.
void TDVRTFTableBuilder::DistributeRow(TDVRTFTableRecord& record, const TDVRTFRowProperties& row) {
  TDVTableItemInfo& t = *record.Table;
  if (!MayAppendRow(record)) {
    FoldRow(record);
    return;
  }
  const int r = t.RowCount();
  t.InsertRowsAt(r, 1);
  const int bufferColumns = record.RowBufferColumns;
  if (t.ColCount() < bufferColumns) {
    const int old = t.ColCount();
    // One column more than the buffer has cells: a grid of 1 and a buffer of 3 adds 3 columns and
    // ends with 4.
    const int added = bufferColumns + 1 - old;
    if (MayInsertColumns(record, added)) {
      InsertColumns(record, old, added);
      if (r > 1) {
        Merge(t, 0, old, added, t.RowCount());
        ResetCell(CellIn(t, 0, old));
      }
    }
  }
  // Must follow the insert of the row, because the heading count is taken from the current number
  // of rows.
  RowSums(record, row, r);
  if (r == 0)
    FirstRow(record, row);
  else
    LaterRow(record, row, r);
  // Must follow the layout: what is still in the buffer now belongs to cells that got no grid cell
  // of their own.
  PlaceLeftovers(record, r);
  // Rows after the first are compacted once the table has many cells for the input it has used.
  const bool compact = r > 0 && 2 * (record.CellCount + t.ColCount()) > TableBytes(record) + 2 * kSlotBase;
  record.CellCount += CompactRow(t, r, compact);
}

// Counts the cells of row r and, with merge set, joins each run of neighbouring empty cells into
// one. A cell with text, a checkpoint or a span over several rows is left alone. Text, three empty
// cells, text becomes 3 cells.
int TDVRTFTableBuilder::CompactRow(TDVTableItemInfo& t, int r, bool merge) {
  auto empty = [&](int c) {
    const TDVTableCellData* cell = t.CellAt(r, c);
    return cell && cell->SpanRows() == 1 && !TDVTableItemInfo::CellHasContent(*cell, false) &&
           !cell->FirstCheckpoint();
  };
  int cells = 0;
  for (int c = 0; c < t.ColCount();) {
    const TDVTableCellData* cell = t.CellAt(r, c);
    if (!cell) {
      ++c;
      continue;
    }
    ++cells;
    // Read before the merge below changes the spans. The loop that extends it relies on empty()
    // being false for a slot without a cell.
    int end = c + cell->SpanColumns();
    if (merge && empty(c)) {
      while (end < t.ColCount() && empty(end)) end += t.CellAt(r, end)->SpanColumns();
      Merge(t, r, c, end - c, 1);
    }
    c = end;
  }
  return cells;
}

void TDVRTFTableBuilder::RowSums(TDVRTFTableRecord& rec, const TDVRTFRowProperties& row, int r) {
  TDVTableItemInfo& t = *rec.Table;
  // A header row makes every row up to and including it a heading row.
  if (row.HeaderRow) t.HeadingRowCount = t.RowCount();
  const auto& sp = row.Spacing;
  // Works on a copy of the flags, in which a negative spacing counts as not given.
  auto given = row.SpacingInTwips;
  for (int i = 0; i < 4; ++i)
    if (sp[static_cast<std::size_t>(i)] < 0) given[static_cast<std::size_t>(i)] = false;

  if (given[1]) {
    if (r > 0)
      rec.TopSpacingSum += sp[1];
    else
      rec.FirstTopSpacing = sp[1];
  }
  // The first row decides the table's top, left and right borders; the bottom one is overwritten
  // by each row, so the last row's value remains.
  if (r == 0) {
    t.VisibleBorders.Top = SidePresent(row.Border, 1);
    t.VisibleBorders.Left = SidePresent(row.Border, 0);
    t.VisibleBorders.Right = SidePresent(row.Border, 2);
  }
  t.VisibleBorders.Bottom = SidePresent(row.Border, 3);
  // Adds the bottom spacing of the row before, so it must come before the update below. A first
  // row with bottom 20 and a second with top 30 add 50 for the gap between them, and the last
  // row's bottom never enters the sum.
  rec.TopSpacingSum += rec.LastBottomSpacing;
  if (given[3]) rec.LastBottomSpacing = sp[3];

  rec.HSpacingSeen = rec.HSpacingSeen || (given[0] && sp[0] > 0) || (given[2] && sp[2] > 0);
  rec.VSpacingSeen = rec.VSpacingSeen || (given[1] && sp[1] > 0) || (given[3] && sp[3] > 0);
  // A side without its own spacing uses the cell gap less its padding: gap 108 with padding 108
  // adds 0, without padding it adds 108.
  for (std::size_t i : {std::size_t{0}, std::size_t{2}})
    rec.HSpacingSum += given[i] ? sp[i] : row.CellGap - (row.PaddingInTwips[i] ? row.Padding[i] : 0);
  for (std::size_t i = 0; i < 4; ++i) {
    if (SidePresent(row.Border, static_cast<int>(i))) {
      rec.RowBorderSum += row.Border.Side[i]->Width;
      ++rec.RowBorderCount;
    }
    const bool horizontal = i == 0 || i == 2;
    if (row.PaddingInTwips[i]) (horizontal ? rec.HPaddingSum : rec.VPaddingSum) += row.Padding[i];
    // Counted even when no padding was given, so such a side weighs as 0.
    ++(horizontal ? rec.HPaddingCount : rec.VPaddingCount);
  }

  // With best sizes the latest row's width applies. Otherwise the first width that is not 0 fixes
  // the sign, and only one further from 0 replaces it: 5000, 4000, 6000 gives 6000, while -50
  // followed by 5000 stays -50.
  if (row.HasBestSizes) {
    rec.TableWidth = row.Width;
    rec.BestSizes = true;
  } else if ((rec.TableWidth < 1 && row.Width < rec.TableWidth) || (rec.TableWidth >= 0 && row.Width > rec.TableWidth)) {
    rec.TableWidth = row.Width;
  }

  // A row without these sides leaves the colours of earlier rows in place.
  const TColor light = FirstSideColor(row.Border, 0, 1);
  if (light != clNone) t.BorderLightColor = light;
  const TColor dark = FirstSideColor(row.Border, 2, 3);
  if (dark != clNone) t.BorderColor = dark;
}

void TDVRTFTableBuilder::FirstRow(TDVRTFTableRecord& record, const TDVRTFRowProperties& row) {
  TDVTableItemInfo& t = *record.Table;
  auto& bounds = record.Boundaries;
  bounds.clear();
  bounds.reserve(row.Cells.size() + 1);
  bounds.push_back(row.LeftPos);
  // Edges written out of order are kept in order: a cell never ends left of where it starts.
  for (const TDVRTFCellProperties& cell : row.Cells) bounds.push_back(std::max(cell.RightEdge, bounds.back()));
  // Three cells give 4 boundaries and ask for 5 columns, two of them spare on the right, where
  // later rows may reach further.
  const int wanted = static_cast<int>(bounds.size()) + 1;
  if (t.ColCount() < wanted && MayInsertColumns(record, wanted - t.ColCount()))
    InsertColumns(record, t.ColCount(), wanted - t.ColCount());

  // If the limit refused columns, the cells past the grid are skipped here and PlaceLeftovers
  // takes their text.
  const int cells = std::min(static_cast<int>(row.Cells.size()), t.ColCount());
  for (int i = 0; i < cells; ++i) {
    const TDVRTFCellProperties& def = row.Cells[static_cast<std::size_t>(i)];
    // Continues the cell on its left: for i 2 and a covering cell at column 0, 3 columns are
    // merged. Slot i then has no cell of its own, and its text follows through PlaceLeftovers.
    if (def.MergeH == 2 && i > 0) {
      const TDVCellPosition pos = Covering(t, 0, i - 1);
      if (pos.Cell) Merge(t, 0, pos.Col, i - pos.Col + 1, pos.Cell->SpanRows());
    }
    if (TDVTableCellData* cell = t.CellAt(0, i)) {
      CellAttributes(record, *cell, def, row, i, i + 1);
      FillCell(record, *cell, i);
    }
  }
}

// Returns the index of the boundary where the row's first cell starts, adding a boundary when none
// lies within 1 twip. The slots before it become one blank cell.
int TDVRTFTableBuilder::LeftEdge(TDVRTFTableRecord& record, const TDVRTFRowProperties& row, int r) {
  TDVTableItemInfo& t = *record.Table;
  auto& bounds = record.Boundaries;
  const std::int32_t left = row.LeftPos;
  const int nb = static_cast<int>(bounds.size());
  int k = LowerBound(bounds, left);
  // The row starts at or left of the grid. A new first boundary shifts all columns by one, and the
  // earlier rows get a blank cell in the new column.
  if (k == 0) {
    if (std::abs(std::int64_t(bounds[0]) - left) > 1 && MayInsertColumns(record, 1)) {
      bounds.insert(bounds.begin(), left);
      InsertColumns(record, 0, 1);
      if (TDVTableCellData* first = CellIn(t, r, 0)) {
        if (first->ItemCount() > 0) first->ClearItems();
        if (const TDVTableCellData* next = CellIn(t, r, 1))
          TDVTableItemInfo::CopyCellAttributes(*first, *next, true, 1, 1);
      }
      MergeColumnAndReset(record, 0, r);
    }
    return 0;
  }
  // The row starts right of the whole grid, which takes two columns: one for the gap up to the row
  // and one for its first cell.
  if (k == nb) {
    if (MayInsertColumns(record, 2)) {
      bounds.push_back(left);
      InsertColumns(record, k - 1, 2);
      // Order matters: column k first becomes one tall cell over the earlier rows, so the join
      // that follows picks up its full height from it.
      MergeColumnAndReset(record, k, r);
      JoinColumnInEarlierRows(record, k - 1, r);
      TDVTableCellData* lead = MergeRowSlots(t, r, 0, k - 1);
      ResetCell(lead);
      // The blank lead is as wide as the distance from the first boundary, less the gap on both
      // sides: 0 to 5000 with a gap of 108 gives the scaled value of 4784.
      if (lead)
        lead->BestWidth = b_.Scaled(std::int64_t(bounds[static_cast<std::size_t>(k)]) - bounds[0] - 2 * std::int64_t(row.CellGap));
      return k;
    }
    k = nb - 1;  // past the bound: the row starts at the last boundary
  } else if (std::abs(std::int64_t(bounds[static_cast<std::size_t>(k)]) - left) > 1) {
    // Boundaries 0, 1000, 2000 with a row starting at 1500 become 0, 1000, 1500, 2000. Column 1 is
    // new, and the earlier rows join it with column 2.
    if (MayInsertColumns(record, 1)) {
      bounds.insert(bounds.begin() + k, left);
      InsertColumns(record, k - 1, 1);
      ResetCell(CellIn(t, r, k - 1));
      JoinColumnInEarlierRows(record, k - 1, r);
    } else if (std::int64_t(left) - bounds[static_cast<std::size_t>(k - 1)] <
               std::int64_t(bounds[static_cast<std::size_t>(k)]) - left) {
      --k;  // past the bound: the nearer boundary
    }
  }
  // k can be 0 here after snapping to the first boundary; then there is nothing before the row to
  // blank.
  if (k > 0) ResetCell(MergeRowSlots(t, r, 0, k - 1));
  return k;
}

// Returns the index of the boundary that ends the cell starting at start. Adding one changes the
// grid and the boundaries, so sizes read before the call are out of date afterwards.
int TDVRTFTableBuilder::RightEdge(TDVRTFTableRecord& record, std::int32_t e, int start, int r) {
  auto& bounds = record.Boundaries;
  const int nb = static_cast<int>(bounds.size());
  int n = LowerBound(bounds, e);
  if (n == nb) {
    // The cell reaches past the grid: the new column is blank in all earlier rows, whereas a
    // boundary inside the grid splits a column they must keep whole.
    if (MayInsertColumns(record, 1)) {
      InsertColumns(record, n - 1, 1);
      bounds.push_back(e);
      MergeColumnAndReset(record, n - 1, r);
      return n;
    }
    // No further column is allowed, so the cell ends at the last boundary.
    n = nb - 1;
  } else if (std::abs(std::int64_t(bounds[static_cast<std::size_t>(n)]) - e) > 1) {
    if (MayInsertColumns(record, 1)) {
      bounds.insert(bounds.begin() + n, e);
      InsertColumns(record, n - 1, 1);
      JoinColumnInEarlierRows(record, n - 1, r);
      return n;
    }
    if (n > 0 && std::int64_t(e) - bounds[static_cast<std::size_t>(n - 1)] < std::int64_t(bounds[static_cast<std::size_t>(n)]) - e)
      --n;
  } else {
    return n;
  }
  // Snapped: the cell keeps a column of its own where one is left.
  if (n <= start && start + 1 < nb) n = start + 1;
  return n;
}

void TDVRTFTableBuilder::LaterRow(TDVRTFTableRecord& record, const TDVRTFRowProperties& row, int r) {
  TDVTableItemInfo& t = *record.Table;
  int start = LeftEdge(record, row, r);
  const auto& cells = row.Cells;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const TDVRTFCellProperties& def = cells[i];
    std::int32_t e = def.RightEdge;
    // The first cell of a horizontal merge takes just one column, leaving room for the cells that
    // continue it. With boundaries 0, 1000, 2000 and start 0 it ends at 1000, or earlier if the
    // next cell's edge is smaller.
    if (def.MergeH == 1) {
      const auto& bounds = record.Boundaries;
      const bool nextBoundary = start + 1 < static_cast<int>(bounds.size());
      if (nextBoundary) e = bounds[static_cast<std::size_t>(start + 1)];
      if (i + 1 < cells.size() && (!nextBoundary || cells[i + 1].RightEdge < e)) e = cells[i + 1].RightEdge;
    }
    const int n = RightEdge(record, e, start, r);
    if (n <= start) continue;  // no column for it: its items join the cell before

    MergeRowSlots(t, r, start, n - 1);
    // Joins the cell before it, from that cell's own top row: with the cell at column 0 and n 3,
    // the merge is 3 columns wide.
    if (start > 0 && def.MergeH == 2) {
      const TDVCellPosition pos = Covering(t, r, start - 1);
      if (pos.Cell) Merge(t, pos.Row, pos.Col, n - pos.Col, r - pos.Row + 1);
    }
    // Joins the cell above and keeps at least its width. If that cell begins in row 1 and r is 3,
    // the merge is 3 rows high.
    if (def.MergeV == 2) {
      const TDVCellPosition pos = Covering(t, r - 1, start);
      if (pos.Cell) Merge(t, pos.Row, pos.Col, std::max(pos.Cell->SpanColumns(), n - pos.Col), r - pos.Row + 1);
    }
    // After a merge to the left or upwards there is normally no cell at this slot, so the
    // attributes of the covering cell stay and the text is left to PlaceLeftovers.
    if (TDVTableCellData* cell = CellIn(t, r, start)) {
      CellAttributes(record, *cell, def, row, start, n);
      FillCell(record, *cell, static_cast<int>(i));
    }
    start = n;
  }
  // Slots right of the row's last cell become blank cells without borders.
  for (int c = start; c < t.ColCount(); ++c) ResetCell(t.CellAt(r, c));
}

// Empties the row buffer into row r, so no text is carried over into the next row. It walks the
// whole buffer, not just the cells in use.
void TDVRTFTableBuilder::PlaceLeftovers(TDVRTFTableRecord& record, int r) {
  TDVTableItemInfo& t = *record.Table;
  if (t.RowCount() == 0 || t.ColCount() == 0) return;
  r = std::min(r, t.RowCount() - 1);
  // The last column between two boundaries: 4 boundaries give column 2. Text from buffer cells
  // beyond it gathers there instead of in the spare columns.
  const int lastColumn = std::clamp(static_cast<int>(record.Boundaries.size()) - 2, 0, t.ColCount() - 1);
  for (std::size_t i = 0; i < record.RowBuffer.size(); ++i) {
    TDVTableCellData& from = *record.RowBuffer[i];
    if (from.ItemCount() == 0) continue;
    // The empty text of an empty merged cell adds nothing.
    if (!TDVTableItemInfo::CellHasContent(from, false) && !from.FirstCheckpoint()) {
      from.ClearItems();
      continue;
    }
    const int column = std::min(static_cast<int>(i), lastColumn);
    // The covering cell may begin in an earlier row or column; this is how text of merged cells
    // reaches the cell they were merged into.
    const TDVCellPosition pos = t.FindCoveringCell(r, column);
    if (pos.Cell) AppendItems(from, *pos.Cell);
  }
}

// Adds no row: each buffered cell's text goes to the end of the cell covering its column in the
// last row.
void TDVRTFTableBuilder::FoldRow(TDVRTFTableRecord& record) { PlaceLeftovers(record, record.Table->RowCount() - 1); }

}  // namespace pennaro
