#pragma once
// The rows of a table's grid. Every row has the same number of slots; a slot holds a cell or is
// empty because a spanning cell covers it. Only the table changes the shape of its rows.
#include <memory>
#include <vector>

#include "document/DVTableCell.h"

namespace pennaro {

class TDVTableRow {
 public:
  TDVCellVAlign RowVAlign = TDVCellVAlign::dvcTop;

  int SlotCount() const { return static_cast<int>(slots_.size()); }
  // The cell in slot column, null for an empty slot.
  TDVTableCellData* Cell(int column) const { return slots_[static_cast<std::size_t>(column)].get(); }

 private:
  friend class TDVTableItemInfo;
  std::vector<std::unique_ptr<TDVTableCellData>> slots_;
};

class TDVTableRows {
 public:
  int Count() const { return static_cast<int>(rows_.size()); }
  TDVTableRow& operator[](int row) { return rows_[static_cast<std::size_t>(row)]; }
  const TDVTableRow& operator[](int row) const { return rows_[static_cast<std::size_t>(row)]; }

 private:
  friend class TDVTableItemInfo;
  std::vector<TDVTableRow> rows_;
};

}  // namespace pennaro
