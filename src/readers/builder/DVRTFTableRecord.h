#pragma once
// One table being read: the table item under construction, its column boundaries, the row
// buffer whose cells receive the RTF cells of the row being read, and the sums that become the
// table's spacing, padding, border and width properties when it is finished.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/DVItem.h"
#include "document/DVTable.h"

namespace pennaro {

class TCustomDVData;

struct TDVRTFTableRecord {
  // Boundaries in twips, sorted; column c of the table runs from boundary c to boundary c + 1.
  std::vector<std::int32_t> Boundaries;
  TDVItemPtr<TDVTableItemInfo> Table;
  // The document the table goes into when it closes (its item is made in that document's memory).
  TCustomDVData* Home = nullptr;

  // Row buffer: one cell per RTF cell of the row being read. Cells are kept for the life of the
  // record and only emptied, so a document saved on the table-and-note stack never dangles.
  std::vector<std::unique_ptr<TDVTableCellData>> RowBuffer;
  int RowBufferColumns = 1;  // cells in use
  int Column = 0;            // the row-buffer cell the text being read goes to

  // Spacing sums (twips).
  std::int64_t TopSpacingSum = 0;
  std::int32_t FirstTopSpacing = 0;
  std::int32_t LastBottomSpacing = 0;
  std::int64_t HSpacingSum = 0;
  // Padding sums and counts.
  std::int64_t HPaddingSum = 0;
  int HPaddingCount = 0;
  std::int64_t VPaddingSum = 0;
  int VPaddingCount = 0;
  // Border width sums and counts of the present sides.
  std::int64_t RowBorderSum = 0;
  int RowBorderCount = 0;
  std::int64_t CellBorderSum = 0;
  int CellBorderCount = 0;
  std::int32_t TableWidth = 0;

  bool HSpacingSeen = false;
  bool VSpacingSeen = false;
  bool SomeCellHasPrefWidth = false;
  bool UniformCellBorderColors = true;
  bool BestSizes = false;
  bool RowCompleted = false;
  bool LastRowMarked = false;

  // Growth budget: where the table's RTF began in the input, and the slots column inserts have
  // moved so far (see TDVRTFTableBuilder).
  std::int64_t InputStart = 0;
  std::int64_t InsertWork = 0;
  std::int64_t CellCount = 0;  // cells the rows made (merges later may have freed some)
};

}  // namespace pennaro
