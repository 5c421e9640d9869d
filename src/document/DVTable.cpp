/*
 * Builds the grid of a table, finds the cell that covers a slot, checks the grid's rules and
 * presents the cells as sub-documents. A slot either owns a cell or is null beneath a cell whose
 * spans reach it. Two caches serve const lookups: one hint per column for CoveringCell, tested
 * before use, and the flat cell order, which SubDocument uses as it stands and which must
 * therefore be invalidated when cells are added or removed.
 */
#include "document/DVTable.h"

#include <algorithm>

#include "document/CustomDVData.h"
#include "document/DVStyle.h"
#include "document/DocViewError.h"

namespace pennaro {

TDVTableItemInfo::TDVTableItemInfo(int rows, int columns, TDVStyle* style)
    : TDVFullLineItemInfo(dvikTable), style_(style) {
  if (rows < 0 || columns < 0) throw EDocViewError(kInvalidRowOrColumnIndex);
  rows_.rows_.resize(static_cast<std::size_t>(rows));
  for (TDVTableRow& row : rows_.rows_) {
    row.slots_.reserve(static_cast<std::size_t>(columns));
    // Without a style sheet the first NewCell throws, so only a table with no slots can be made
    // that way.
    for (int c = 0; c < columns; ++c) row.slots_.push_back(NewCell());
  }
}

TDVTableItemInfo::TDVTableItemInfo(int rows, int columns, const TCustomDVData& document)
    : TDVTableItemInfo(rows, columns, document.GetDVStyle()) {}

TDVTableItemInfo::~TDVTableItemInfo() = default;

std::unique_ptr<TDVTableCellData> TDVTableItemInfo::NewCell() {
  // A cell without the style sheet of its document could not be written.
  if (!style_) throw EDocViewError("A table needs a style sheet for its cells");
  auto cell = std::make_unique<TDVTableCellData>(style_);
  // Before insertion a cell has no parent, which is what GridProblem expects of a table without an
  // owner.
  if (owner_) cell->SetParent(owner_, this);
  return cell;
}

void TDVTableItemInfo::DiscardCell(std::unique_ptr<TDVTableCellData> cell) {
  if (cell && cell->ItemCount() > 0) cell->DeleteItems(0, cell->ItemCount());
}

void TDVTableItemInfo::CheckSlot(int row, int col) const {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) throw EDocViewError(kInvalidRowOrColumnIndex);
}

TDVTableCellData* TDVTableItemInfo::CellAt(int row, int col) const {
  CheckSlot(row, col);
  return rows_[row].Cell(col);
}

TDVCellPosition TDVTableItemInfo::FindCoveringCell(int row, int col) const {
  CheckSlot(row, col);
  return CoveringCell(row, col);
}

bool TDVTableItemInfo::Covers(int ownRow, int ownCol, int row, int col) const {
  // The test for negative numbers also rejects the {-1, -1} of an unused hint. Since ownRow and
  // ownCol may not exceed row and col, bounding the latter keeps both slots inside the grid.
  if (ownRow < 0 || ownCol < 0 || ownRow > row || ownCol > col || row >= RowCount() || col >= ColCount())
    return false;
  const TDVTableCellData* cell = rows_[ownRow].Cell(ownCol);
  // A cell at 1,1 spanning 2 rows and 3 columns covers slot 2,3, as 1 < 2 and 2 < 3, but not 3,1,
  // as 2 is not below 2.
  return cell && row - ownRow < cell->SpanRows() && col - ownCol < cell->SpanColumns();
}

TDVCellPosition TDVTableItemInfo::CoveringCell(int row, int col) const {
  if (TDVTableCellData* cell = rows_[row].Cell(col)) return {cell, row, col};
  // In a whole grid the one cell whose spans reach the slot is the answer, so the cell found last
  // for this column is tried first: growing a tall cell row by row stays cheap.
  if (static_cast<std::size_t>(col) < coverHints_.size()) {
    const auto [hintRow, hintCol] = coverHints_[static_cast<std::size_t>(col)];
    if (Covers(hintRow, hintCol, row, col)) return {rows_[hintRow].Cell(hintCol), hintRow, hintCol};
  } else {
    coverHints_.resize(static_cast<std::size_t>(col) + 1, {-1, -1});
  }
  // In each row going up, only the nearest cell at or left of col can be the answer, because a
  // spanning cell leaves the slots to its right empty. For a 2 x 2 cell at 0,0 and slot 1,1, row 1
  // has no cell, then row 0 steps left to column 0, whose spans reach the slot.
  for (int q = row; q >= 0; --q) {
    int p = col;
    while (p > 0 && !rows_[q].Cell(p)) --p;
    if (Covers(q, p, row, col)) {
      coverHints_[static_cast<std::size_t>(col)] = {q, p};
      return {rows_[q].Cell(p), q, p};
    }
  }
  return {};  // only in a broken grid
}

void TDVTableItemInfo::CopyCellAttributes(TDVTableCellData& target, const TDVTableCellData& source,
                                          bool includeSize, int colDivisor, int rowDivisor) {
  target.Color = source.Color;
  target.BorderColor = source.BorderColor;
  target.BorderLightColor = source.BorderLightColor;
  target.VisibleBorders = source.VisibleBorders;
  target.VAlign = source.VAlign;
  // The image is cloned because each cell owns its own; a source without one also clears the
  // target's.
  target.BackgroundImage = source.BackgroundImage ? source.BackgroundImage->Clone() : nullptr;
  target.BackgroundStyle = source.BackgroundStyle;
  target.BackgroundImageFileName = source.BackgroundImageFileName;
  target.Hint = source.Hint;
  if (includeSize) {
    // A divisor of 0 would fault; it means "not divided".
    target.BestWidth = source.BestWidth / (colDivisor == 0 ? 1 : colDivisor);
    target.BestHeight = source.BestHeight / (rowDivisor == 0 ? 1 : rowDivisor);
  }
}

bool TDVTableItemInfo::CellHasContent(const TDVTableCellData& cell, bool strict) {
  if (cell.ItemCount() != 1) return cell.ItemCount() > 1;
  const TCustomDVItemInfo& item = cell.GetItem(0);
  if (!item.IsText() || !cell.GetItemText(0).empty()) return true;
  return strict && (item.StyleNo != 0 || item.ParaNo != 0);
}

TColor TDVTableItemInfo::CellContentColor(const TDVTableCellData& cell, TColor documentColor) const {
  if (cell.Color != clNone) return cell.Color;
  if (Color != clNone) return Color;
  if (style_) {
    // A ParaNo outside the style sheet yields the invalid paragraph style, so its background is
    // the one consulted then.
    const TColor paraColor = style_->ParaStyles[ParaNo].Background.Color;
    if (paraColor != clNone) return paraColor;
  }
  return documentColor;
}

TColor TDVTableItemInfo::CellContentColor(const TDVTableCellData& cell) const {
  TColor documentColor = style_ ? style_->Color : clNone;
  // The one-argument call climbs one enclosing table at a time and ends where the owner is not a
  // cell. Before insertion owner_ is null, the cast gives null, and the style sheet's colour
  // stands.
  if (const auto* outerCell = dynamic_cast<const TDVTableCellData*>(owner_))
    if (const auto* outerTable = dynamic_cast<const TDVTableItemInfo*>(outerCell->ParentItem()))
      documentColor = outerTable->CellContentColor(*outerCell);
  return CellContentColor(cell, documentColor);
}

std::string TDVTableItemInfo::GridProblem() const {
  const int rows = RowCount();
  const int cols = ColCount();
  // Counts how many cells cover each slot. The first pass checks each cell and adds its span to
  // the counts; the second demands exactly 1 everywhere. In a 2 x 2 grid whose only cell, at 0,0,
  // spans one row and two columns, the result is "slot 1,0 covered 0 times".
  std::vector<int> cover(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0);
  auto at = [&](int r, int c) -> int& { return cover[static_cast<std::size_t>(r) * cols + c]; };
  for (int r = 0; r < rows; ++r) {
    if (rows_[r].SlotCount() != cols) return "row " + std::to_string(r) + " has another slot count";
    for (int c = 0; c < cols; ++c) {
      const TDVTableCellData* cell = rows_[r].Cell(c);
      if (!cell) continue;
      const std::string where = " at " + std::to_string(r) + "," + std::to_string(c);
      if (cell->SpanRows() < 1 || cell->SpanColumns() < 1) return "span below 1" + where;
      // Must come before the counting loops, which index the counts and the rows by the span
      // without further checks.
      if (r + cell->SpanRows() > rows || c + cell->SpanColumns() > cols) return "span outside the grid" + where;
      if (cell->ParentItem() != (owner_ ? this : nullptr) || cell->ParentData() != owner_)
        return "wrong parent" + where;
      for (int rr = r; rr < r + cell->SpanRows(); ++rr)
        for (int cc = c; cc < c + cell->SpanColumns(); ++cc) {
          if ((rr != r || cc != c) && rows_[rr].Cell(cc)) return "covered slot holds a cell" + where;
          ++at(rr, cc);
        }
    }
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (at(r, c) != 1)
        return "slot " + std::to_string(r) + "," + std::to_string(c) + " covered " + std::to_string(at(r, c)) +
               " times";
  return {};
}

void TDVTableItemInfo::BuildCellOrder() const {
  // The list borrows its pointers from the slots, which own the cells, so it must not outlive a
  // change to the grid.
  cellOrder_.clear();
  for (const TDVTableRow& row : rows_.rows_)
    for (const auto& slot : row.slots_)
      if (slot) cellOrder_.push_back(slot.get());
  cellOrderValid_ = true;
}

int TDVTableItemInfo::SubDocumentCount() const {
  if (!cellOrderValid_) BuildCellOrder();
  return static_cast<int>(cellOrder_.size());
}

TCustomDVData* TDVTableItemInfo::SubDocument(int index) {
  if (!cellOrderValid_) BuildCellOrder();
  if (index < 0 || index >= static_cast<int>(cellOrder_.size())) return nullptr;
  return cellOrder_[static_cast<std::size_t>(index)];
}

void TDVTableItemInfo::PrepareForInsertion(TCustomDVData& owner) {
  owner_ = &owner;
  if (!style_) style_ = owner.GetDVStyle();
}

// Changes the owner only: unlike PrepareForInsertion, it does not fill in a missing style sheet.
void TDVTableItemInfo::MovedTo(TCustomDVData& owner) { owner_ = &owner; }

}  // namespace pennaro
