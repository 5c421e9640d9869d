/*
 * Starts a new table cell as a document that already holds an item.
 */
#include "document/DVTableCell.h"

namespace pennaro {

TDVTableCellData::TDVTableCellData(TDVStyle* style) : TCustomDVData(style) {
  AppendTextItem({}, 0, 0, 0, false);
}

}  // namespace pennaro
