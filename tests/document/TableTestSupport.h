#pragma once
// Small helpers of the table tests: tables whose cells are named by their text, and the grid as
// one line of text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/DVTable.h"

namespace pennaro::table_test {

// A rows x cols table whose cells hold the texts "a", "b", ... in reading order.
inline std::unique_ptr<TDVTableItemInfo> NamedTable(int rows, int cols, TDVStyle* style) {
  auto table = std::make_unique<TDVTableItemInfo>(rows, cols, style);
  char name = 'a';
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) table->CellAt(r, c)->SetItemText(0, std::string(1, name++));
  return table;
}

// Rows joined by " / ", slots by spaces: a cell as its item texts joined by "," ("+" for a new,
// empty cell) with "(columns x rows)" when it spans, "." for an empty slot. Checks the grid first.
inline std::string Grid(const TDVTableItemInfo& table) {
  EXPECT_EQ(table.GridProblem(), "");
  std::string out;
  for (int r = 0; r < table.RowCount(); ++r) {
    if (r > 0) out += " / ";
    for (int c = 0; c < table.ColCount(); ++c) {
      if (c > 0) out += ' ';
      const TDVTableCellData* cell = table.CellAt(r, c);
      if (!cell) {
        out += '.';
        continue;
      }
      if (!TDVTableItemInfo::CellHasContent(*cell, true)) {
        out += '+';
      } else {
        for (int i = 0; i < cell->ItemCount(); ++i) {
          if (i > 0) out += ',';
          out += cell->GetItemText(i);
        }
      }
      if (cell->SpanColumns() > 1 || cell->SpanRows() > 1)
        out += "(" + std::to_string(cell->SpanColumns()) + "x" + std::to_string(cell->SpanRows()) + ")";
    }
  }
  return out;
}

}  // namespace pennaro::table_test
