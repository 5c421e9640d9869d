#pragma once
// Tables of an RTF load: the reader's table events become table items. Each open table level has
// a record on the builder's table-and-note stack; the current document is, inside a table, the
// row-buffer cell that receives the RTF cell being read. At each row end the row's cells are
// distributed over the table's grid by their edges, so rows with different cell edges share one
// grid of columns.
//
// Growth bound: a table keeps its exact grid while each column insert leaves its slots (rows x
// columns) within kSlotsPerByte x (bytes of the table's RTF so far) + kColumnBase, and the slots
// moved by column inserts within kWorkPerByte x those bytes + kWorkBase. Past that a new cell edge
// snaps to the nearest existing boundary. Rows are added while the slots stay within twice
// kSlotsPerByte x bytes + kSlotBase (rows with fewer bytes than the average still fit); a row past
// that adds its items to the row before. Once the rows have made more cells than half the bytes +
// kSlotBase, the empty cells of each new row are merged into one. No text is lost either way, and
// time and memory stay proportional to the input.
#include <cstdint>
#include <memory>
#include <vector>

#include "readers/builder/DVRTFTableRecord.h"
#include "readers/rtf/DVRTFTypes.h"

namespace pennaro {

class TDVRTFBuilder;
struct TDVRTFRowProperties;
struct TDVRTFCellProperties;

class TDVRTFTableBuilder {
 public:
  static constexpr std::int64_t kSlotsPerByte = 1;
  static constexpr std::int64_t kColumnBase = 1 << 12;
  static constexpr std::int64_t kSlotBase = 1 << 14;
  static constexpr std::int64_t kWorkPerByte = 64;
  static constexpr std::int64_t kWorkBase = 1 << 22;

  explicit TDVRTFTableBuilder(TDVRTFBuilder& builder);
  ~TDVRTFTableBuilder();
  TDVRTFTableBuilder(const TDVRTFTableBuilder&) = delete;
  TDVRTFTableBuilder& operator=(const TDVRTFTableBuilder&) = delete;

  // The OnTable handler.
  void Table(TDVRTFTableEventKind kind, bool& processed);
  // Closes every table still open, as at the end of the input (after a parse that stopped early).
  void CloseAllAtEnd();

 private:
  // Events (DVRTFBuildTables.cpp).
  void Open();
  void CellEnd();
  void RowEnd();
  // False when the close is refused (no row completed yet, or a note's text is open inside).
  bool Close(bool atEnd);

  // The innermost open table and its place on the table-and-note stack; none outside tables.
  TDVRTFTableRecord* Innermost() const;
  int StackIndexOf(const TDVRTFTableRecord* record) const;
  bool OnTop(const TDVRTFTableRecord& record) const;
  // The row-buffer cell of column c, made when missing; emptied when asked.
  TDVTableCellData& RowBufferCell(TDVRTFTableRecord& record, int column, bool empty);
  void FinishTable(TDVRTFTableRecord& record, int textStyle, int paraStyle);

  // Row end distribution (DVRTFTableRows.cpp).
  void DistributeRow(TDVRTFTableRecord& record, const TDVRTFRowProperties& row);
  void RowSums(TDVRTFTableRecord& record, const TDVRTFRowProperties& row, int r);
  void FirstRow(TDVRTFTableRecord& record, const TDVRTFRowProperties& row);
  void LaterRow(TDVRTFTableRecord& record, const TDVRTFRowProperties& row, int r);
  int LeftEdge(TDVRTFTableRecord& record, const TDVRTFRowProperties& row, int r);
  // Index of the boundary that ends a cell with edge e whose first column is start, inserting
  // a boundary (and a column) when needed and allowed; start when no column is left for it.
  int RightEdge(TDVRTFTableRecord& record, std::int32_t e, int start, int r);
  void JoinColumnInEarlierRows(TDVRTFTableRecord& record, int a, int r);
  void MergeColumnAndReset(TDVRTFTableRecord& record, int column, int rows);
  // Row r's slots first .. last merged into one cell (returned, may be null).
  TDVTableCellData* MergeRowSlots(TDVTableItemInfo& table, int r, int first, int last);
  void ResetCell(TDVTableCellData* cell);
  void CellAttributes(TDVRTFTableRecord& record, TDVTableCellData& cell, const TDVRTFCellProperties& def,
                      const TDVRTFRowProperties& row, int a, int b);
  // Moves the items of row-buffer cell i into the grid cell (emptied first).
  void FillCell(TDVRTFTableRecord& record, TDVTableCellData& cell, int i);
  // Items of row-buffer cells the distribution did not place go to the cell covering their slot.
  void PlaceLeftovers(TDVRTFTableRecord& record, int r);
  // A row that does not fit the bound: its items join the cells of the row before.
  void FoldRow(TDVRTFTableRecord& record);
  // Merges each run of empty one-row cells of row r into one; returns the cells row r holds.
  int CompactRow(TDVTableItemInfo& table, int r, bool merge);

  // The growth bound.
  std::int64_t TableBytes(const TDVRTFTableRecord& record) const;
  bool MayInsertColumns(TDVRTFTableRecord& record, int count);
  void InsertColumns(TDVRTFTableRecord& record, int index, int count);
  bool MayAppendRow(const TDVRTFTableRecord& record) const;

  TDVRTFBuilder& b_;
  std::vector<std::unique_ptr<TDVRTFTableRecord>> records_;
};

}  // namespace pennaro
