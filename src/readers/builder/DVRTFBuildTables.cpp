// Table events: opening a table level, cell and row ends, closing (with the refused close), and
// finishing the table's spacing, padding, border and width properties from the sums of its rows.
#include "readers/builder/DVRTFBuildTables.h"

#include <algorithm>

#include "document/DVStyle.h"
#include "readers/builder/DVRTFBuilder.h"

namespace pennaro {

namespace {

// Codes other than 1 and 2 give left, which is also what Close uses when the reader has no row
// alignment set.
TDVAlignment RowAlignmentOf(std::uint8_t a) {
  switch (a) {
    case 1: return TDVAlignment::dvaRight;
    case 2: return TDVAlignment::dvaCenter;
    default: return TDVAlignment::dvaLeft;
  }
}

// The average of count values summing to sum twips, in pixels at pixelsPerInch, rounded; 0 without
// a count.
int ScaledAverage(std::int64_t sum, std::int64_t count, int pixelsPerInch) {
  // A single division by 1440 * count rounds only once: 216 twips over 2 sides at 96 pixels per
  // inch is 20736 / 2880 = 7.2, so 7 pixels. The 64-bit sum widens the product as well.
  return count > 0 ? RTFRoundDiv(sum * pixelsPerInch, 1440 * count) : 0;
}

// A border width average, at least 1: every side counted has a visible style, and a hairline
// (written as 1 twip) or a side without a width shows as a line all the same.
int BorderWidthAverage(std::int64_t sum, std::int64_t count, int pixelsPerInch, int keep) {
  // With no side counted the item keeps the width it already had, passed in as keep.
  if (count <= 0) return keep;
  return std::max(1, ScaledAverage(sum, count, pixelsPerInch));
}

}  // namespace

TDVRTFTableBuilder::TDVRTFTableBuilder(TDVRTFBuilder& builder) : b_(builder) {}

TDVRTFTableBuilder::~TDVRTFTableBuilder() = default;

// Only an ordinary close reports back through processed; the other events leave the caller's value
// as it was.
void TDVRTFTableBuilder::Table(TDVRTFTableEventKind kind, bool& processed) {
  switch (kind) {
    case rtf_tbl_Open: Open(); break;
    case rtf_tbl_Close: processed = Close(false); break;
    case rtf_tbl_CloseAtEnd: Close(true); break;
    case rtf_tbl_RowEnd: RowEnd(); break;
    case rtf_tbl_CellEnd: CellEnd(); break;
  }
}

void TDVRTFTableBuilder::CloseAllAtEnd() {
  while (Innermost()) Close(true);
}

// Entries without a table are skipped, so a table is found even while a note inside it is open.
// OnTop is the stricter test, that nothing lies above the table.
TDVRTFTableRecord* TDVRTFTableBuilder::Innermost() const {
  const auto& stack = b_.SavedDocuments();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (it->Table) return it->Table;
  return nullptr;
}

int TDVRTFTableBuilder::StackIndexOf(const TDVRTFTableRecord* record) const {
  const auto& stack = b_.SavedDocuments();
  for (int i = static_cast<int>(stack.size()) - 1; i >= 0; --i)
    if (stack[static_cast<std::size_t>(i)].Table == record) return i;
  return -1;
}

bool TDVRTFTableBuilder::OnTop(const TDVRTFTableRecord& record) const {
  const auto& stack = b_.SavedDocuments();
  return !stack.empty() && stack.back().Table == &record;
}

// RowBuffer can hold more cells than RowBufferColumns counts, because a row end resets the count
// without shrinking the vector here. Cells are therefore reused, and a caller starting a new cell
// must ask for it emptied.
TDVTableCellData& TDVRTFTableBuilder::RowBufferCell(TDVRTFTableRecord& record, int column, bool empty) {
  auto& cells = record.RowBuffer;
  while (static_cast<int>(cells.size()) <= column) {
    cells.push_back(std::make_unique<TDVTableCellData>(record.Home->GetDVStyle()));
    // CellEnd takes an item count of 0 to mean that nothing was read, so a new cell must start
    // without items.
    cells.back()->ClearItems();
  }
  TDVTableCellData& cell = *cells[static_cast<std::size_t>(column)];
  if (empty && cell.ItemCount() > 0) cell.ClearItems();
  return cell;
}

void TDVRTFTableBuilder::Open() {
  TCustomDVData& home = b_.CurrentDocument();
  auto record = std::make_unique<TDVRTFTableRecord>();
  record->Home = &home;
  record->Table = home.NewItem<TDVTableItemInfo>(0, 0, home.GetDVStyle());
  TDVTableItemInfo& t = *record->Table;
  if (b_.TakePageBreak(home)) t.SetPageBreakBefore(true);
  t.Color = clNone;
  t.BorderStyle = TDVTableBorderStyle::dvtbRaisedColor;
  t.CellBorderStyle = TDVTableBorderStyle::dvtbLoweredColor;
  // Both shades start equal. Unless the rows make them differ, FinishTable finds them equal and
  // switches the border style to dvtbColor.
  t.BorderColor = t.BorderLightColor = t.CellBorderColor = t.CellBorderLightColor = clWindowText;
  record->InputStart = b_.Reader().InputOffset();

  record->RowBufferColumns = 1;
  b_.EnterTable(*record, RowBufferCell(*record, 0, true));
  records_.push_back(std::move(record));
}

void TDVRTFTableBuilder::CellEnd() {
  TDVRTFTableRecord* record = Innermost();
  // A cell end met inside a note's text open in a cell belongs to no cell of ours.
  if (!record || !OnTop(*record)) return;

  // The last row end carried the last-row mark, yet another cell has ended with no close in
  // between, so a new table has begun.
  if (record->LastRowMarked) {
    record->LastRowMarked = false;
    // The cell just read is the first of the next table: it goes over with its content.
    std::vector<std::unique_ptr<TDVTableCellData>> carried;
    // The buffer is taken out before Close, which would otherwise return its items to the
    // surrounding document as loose paragraphs.
    carried.swap(record->RowBuffer);
    const int columns = record->RowBufferColumns;
    const int column = record->Column;
    record->RowBufferColumns = 1;
    if (Close(false)) {
      // The successful Close has destroyed the old record, so the record pointer is invalid until
      // it is set to the new one below.
      Open();
      TDVRTFTableRecord& next = *Innermost();
      next.RowBuffer.swap(carried);
      next.RowBufferColumns = columns;
      next.Column = column;
      // The swap moved the cell made by Open into carried, which is destroyed at the end of this
      // block, so reading must be pointed at the cell that was carried over.
      b_.ReadInto(RowBufferCell(next, column, false));
      record = &next;
    } else {
      // A refused close returns before changing anything, so only the buffer and its column count
      // need restoring.
      record->RowBuffer.swap(carried);
      record->RowBufferColumns = columns;
    }
  }

  TDVTableCellData& cell = RowBufferCell(*record, record->Column, false);
  if (cell.ItemCount() == 0) {
    b_.ReadInto(cell);
    b_.InsertEmptyParagraph();
  }
  ++record->Column;
  // The count includes the cell about to be read: after two cell ends Column is 2 and
  // RowBufferColumns is 3.
  record->RowBufferColumns = std::max(record->RowBufferColumns, record->Column + 1);
  b_.ReadInto(RowBufferCell(*record, record->Column, true));
}

void TDVRTFTableBuilder::RowEnd() {
  TDVRTFTableRecord* record = Innermost();
  if (!record || !OnTop(*record)) return;
  static const TDVRTFRowProperties kNoRow;
  const TDVRTFRowProperties* row = b_.Reader().RTFState().RowProps.get();
  if (!row) row = &kNoRow;

  // The row must be distributed before the resets, as the last step empties buffer cell 0 for the
  // next row.
  DistributeRow(*record, *row);
  record->RowCompleted = true;
  record->Column = 0;
  record->RowBufferColumns = 1;
  record->LastRowMarked = row->LastRow;
  b_.ReadInto(RowBufferCell(*record, 0, true));
}

bool TDVRTFTableBuilder::Close(bool atEnd) {
  TDVRTFTableRecord* record = Innermost();
  if (!record) return true;
  // The refusal comes before any change, so the table stays open and usable. At the end of input
  // neither condition applies, which lets CloseAllAtEnd finish.
  if (!atEnd && (!record->RowCompleted || !OnTop(*record))) return false;

  FinishTable(*record, b_.PlainTextStyle(), b_.PlainParaStyle(TDVAlignment::dvaLeft));
  b_.LeaveTable(StackIndexOf(record));

  TDVTableItemInfo& t = *record->Table;
  // Columns past the last boundary were room for cells still to come.
  const int keep = std::max(static_cast<int>(record->Boundaries.size()) - 1, 1);
  // Boundaries are column edges, one more than the columns: with 4 boundaries and 8 columns, 3 are
  // kept and 5 deleted. At least one column stays.
  if (t.RowCount() > 0 && keep < t.ColCount()) t.DeleteTableColumns(keep, t.ColCount() - keep, false);
  const TDVRTFReader& reader = b_.Reader();
  t.ParaNo = b_.PlainParaStyle(reader.RowAlignmentSet() ? RowAlignmentOf(reader.RowAlignment()) : TDVAlignment::dvaLeft);
  if (t.RowCount() >= 1 && t.ColCount() >= 1) {
    t.DeleteCoveredRows();
    b_.InsertTable(std::move(record->Table));
  }
  // Destroys a table left without rows or columns; after InsertTable the pointer has already been
  // moved from.
  record->Table.reset();

  // Text never closed by a row end stays, as the paragraphs it was read as.
  b_.ReturnUnplacedItems(record->RowBuffer);

  // This frees the record and its row buffer, so it has to follow their last use.
  records_.erase(std::find_if(records_.begin(), records_.end(),
                              [record](const auto& r) { return r.get() == record; }));
  return true;
}

void TDVRTFTableBuilder::FinishTable(TDVRTFTableRecord& rec, int textStyle, int paraStyle) {
  TDVTableItemInfo& t = *rec.Table;
  const int ppi = b_.PixelsPerInch();
  if (rec.UniformCellBorderColors) t.CellBorderStyle = TDVTableBorderStyle::dvtbColor;
  if (t.BorderColor == t.BorderLightColor) t.BorderStyle = TDVTableBorderStyle::dvtbColor;

  if (b_.Settings().UseSingleCellPadding) {
    // Both directions are pooled by count, not averaged twice: 432 twips over 4 sides and 60 over
    // 2 give 492 / 6 = 82 twips, 5 pixels at 96 per inch.
    t.SetCellPadding(
        ScaledAverage(rec.HPaddingSum + rec.VPaddingSum, rec.HPaddingCount + rec.VPaddingCount, ppi));
  } else {
    t.CellHPadding = ScaledAverage(rec.HPaddingSum, rec.HPaddingCount, ppi);
    t.CellVPadding = ScaledAverage(rec.VPaddingSum, rec.VPaddingCount, ppi);
  }

  for (int r = 0; r < t.RowCount(); ++r)
    for (int c = 0; c < t.ColCount(); ++c) {
      TDVTableCellData* cell = t.Rows()[r].Cell(c);
      if (!cell) continue;
      // Relies on the padding set above. With a padding of 5 a width of 100 becomes 90, while 8
      // stays 8, so the result never drops to zero or below; negative widths are left alone too.
      if (!rec.BestSizes && cell->BestWidth > 2 * t.CellHPadding) cell->BestWidth -= 2 * t.CellHPadding;
      if (cell->ItemCount() == 0) cell->AppendTextItem({}, textStyle, paraStyle, 0, false);
    }

  const int rows = t.RowCount();
  if (rec.VSpacingSeen) {
    // Rows have one gap fewer than their number: a sum of 90 twips in 4 rows is 30 per gap, 2
    // pixels at 96 per inch. A single row has no gap and would divide by zero.
    if (rows > 1) t.CellVSpacing = ScaledAverage(rec.TopSpacingSum, rows - 1, ppi);
    t.BorderVSpacing = b_.Scaled(std::int64_t(rec.FirstTopSpacing) + rec.LastBottomSpacing);
  } else {
    t.CellVSpacing = t.BorderVSpacing = -1;
  }
  t.CellHSpacing = rec.HSpacingSeen ? ScaledAverage(rec.HSpacingSum, rows, ppi) : -1;
  t.BorderHSpacing = t.CellHSpacing;

  // A positive width is in twips and loses the average row border: 9000 with borders summing to 60
  // over 2 gives 17940 / 2 = 8970 twips, 598 pixels at 96 per inch. A negative one is in fiftieths
  // of a percent, so -5000 becomes -100. Zero leaves BestWidth unchanged.
  const std::int64_t w = rec.TableWidth;
  if (rec.BestSizes)
    t.BestWidth = rec.TableWidth;
  else if (w > 0)
    t.BestWidth = rec.RowBorderCount > 0 ? ScaledAverage(w * rec.RowBorderCount - rec.RowBorderSum, rec.RowBorderCount, ppi)
                                         : b_.Scaled(w);
  else if (w < 0)
    t.BestWidth = static_cast<int>(w / 50);

  t.CellBorderWidth = BorderWidthAverage(rec.CellBorderSum, rec.CellBorderCount, ppi, t.CellBorderWidth);
  t.BorderWidth = BorderWidthAverage(rec.RowBorderSum, rec.RowBorderCount, ppi, t.BorderWidth);
  // Must follow both width averages, since it compares the final pixel values. Without spacing, an
  // outer border as wide as the cell borders is dropped along with its spacing.
  if (!rec.HSpacingSeen && !rec.VSpacingSeen && t.BorderWidth == t.CellBorderWidth)
    t.BorderWidth = t.BorderHSpacing = t.BorderVSpacing = 0;
  if (b_.Settings().AutoHideTableGridLines) t.Options.Include(TDVTableOption::dvtoHideGridLines);
}

}  // namespace pennaro
