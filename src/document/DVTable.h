#pragma once
// Table items: a full-line item holding a grid of rows and columns whose slots hold cells (nested
// documents) or are empty where a spanning cell covers them. The grid is always whole: every slot
// is covered by exactly one cell, covered slots other than a cell's own are empty, and no span
// reaches outside the grid. Row and column numbers count from 0.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/DVItem.h"
#include "document/DVParaInfo.h"
#include "document/DVTableCell.h"
#include "document/DVTableRows.h"
#include "document/EnumSet.h"

namespace pennaro {

class TCustomDVData;
class TDVStyle;

enum class TDVTableOption : std::uint8_t {
  dvtoEditing, dvtoRowSizing, dvtoColSizing, dvtoRowSelect, dvtoColSelect, dvtoHideGridLines
};
using TDVTableOptions = EnumSet<TDVTableOption>;

enum class TDVTablePrintOption : std::uint8_t { dvtoHalftoneBorders, dvtoRowsSplit };
using TDVTablePrintOptions = EnumSet<TDVTablePrintOption>;

enum class TDVTableBorderStyle : std::uint8_t {
  dvtbRaised, dvtbLowered, dvtbColor, dvtbRaisedColor, dvtbLoweredColor
};

// A cell and the slot it stands in.
struct TDVCellPosition {
  TDVTableCellData* Cell = nullptr;
  int Row = -1;
  int Col = -1;
};

// Errors of the grid operations; the table is unchanged when they are raised.
inline constexpr char kInvalidRowOrColumnIndex[] = "Invalid row or column index";
inline constexpr char kInvalidMergeParameters[] = "Parameters for cell merging are not correct";

class TDVTableItemInfo : public TDVFullLineItemInfo {
 public:
  // A table of rows x columns new cells over the style sheet, every row dvcTop. Without a style
  // sheet, the table takes that of the document it is inserted into; until then it can make no
  // cells (EDocViewError "A table needs a style sheet for its cells").
  explicit TDVTableItemInfo(int rows = 0, int columns = 0, TDVStyle* style = nullptr);
  // A table for a document: its cells use the document's style sheet.
  TDVTableItemInfo(int rows, int columns, const TCustomDVData& document);
  ~TDVTableItemInfo() override;

  TDVTableOptions Options{TDVTableOption::dvtoEditing, TDVTableOption::dvtoRowSizing,
                          TDVTableOption::dvtoColSizing, TDVTableOption::dvtoRowSelect,
                          TDVTableOption::dvtoColSelect};
  TDVTablePrintOptions PrintOptions{TDVTablePrintOption::dvtoHalftoneBorders,
                                    TDVTablePrintOption::dvtoRowsSplit};
  TDVHTMLLength BestWidth = 0;
  TColor Color = clWindow;
  std::unique_ptr<TGraphic> BackgroundImage;
  TDVItemBackgroundStyle BackgroundStyle = TDVItemBackgroundStyle::dvbsColor;
  int HeadingRowCount = 0;
  std::string TextRowSeparator = "\r\n";
  std::string TextColSeparator = "\r\n";
  int BorderWidth = 0;
  TColor BorderColor = clWindowText;
  TColor BorderLightColor = clBtnHighlight;
  TDVTableBorderStyle BorderStyle = TDVTableBorderStyle::dvtbRaised;
  int BorderVSpacing = 2;
  int BorderHSpacing = 2;
  TDVBooleanRect VisibleBorders;
  int CellBorderWidth = 0;
  TColor CellBorderColor = clWindowText;
  TColor CellBorderLightColor = clBtnHighlight;
  int CellHPadding = 1;
  int CellVPadding = 1;
  TDVTableBorderStyle CellBorderStyle = TDVTableBorderStyle::dvtbLowered;
  int VRuleWidth = 0;
  TColor VRuleColor = clWindowText;
  int HRuleWidth = 0;
  TColor HRuleColor = clWindowText;
  int CellVSpacing = 2;
  int CellHSpacing = 2;
  bool VOutermostRule = false;
  bool HOutermostRule = false;

  // Sets both paddings; reads the vertical one.
  void SetCellPadding(int value) { CellHPadding = CellVPadding = value; }
  int CellPadding() const { return CellVPadding; }

  const TDVTableRows& Rows() const { return rows_; }
  TDVTableRows& Rows() { return rows_; }
  int RowCount() const { return rows_.Count(); }
  // The slot count of the first row; 0 without rows.
  int ColCount() const { return rows_.Count() == 0 ? 0 : rows_[0].SlotCount(); }

  // The cell in slot (row, col), null when the slot is covered by a spanning cell. A slot outside
  // the grid raises EDocViewError "Invalid row or column index".
  TDVTableCellData* CellAt(int row, int col) const;

  // The cell that covers slot (row, col), with that cell's own row and column. Walks up the rows
  // until it meets the cell, unless the cell found last for that column covers the slot (then it
  // costs nothing, as when a tall cell grows row by row). A slot outside the grid raises
  // "Invalid row or column index".
  TDVCellPosition FindCoveringCell(int row, int col) const;

  // Inserts count rows of new cells before row index (index == RowCount appends), every new row
  // dvcTop. A cell that spans across the insertion point grows by count rows instead, and its
  // columns get empty slots in the new rows. copyIndex -1 means no source row; otherwise the new
  // cells take the attributes (sizes included) of the cells of that row, and the rows its
  // alignment. index outside 0..RowCount, copyIndex outside -1..RowCount-1 or count below 0
  // raise "Invalid row or column index". Appending costs one row, whatever the table's size.
  void InsertRowsAt(int index, int count, int copyIndex = -1);

  // Inserts count columns before column index (index == ColCount appends): new cells, except in
  // the rows of a cell that spans across the insertion point, which grows by count columns and
  // gets empty slots. copyIndex as for rows, a column of the grid.
  void InsertColumnsAt(int index, int count, int copyIndex = -1);

  // Merges the rectangle of colCount columns and rowCount rows whose top-left slot is (topRow,
  // leftCol) into its top-left cell. The counts are first cut to the grid. Nothing happens when
  // both are then at most 1, when the top-left slot is empty, when its cell spans the rectangle
  // already, or when a cell reaching outside the rectangle covers part of it (refused silently:
  // this platform has no beep for it). A count below 1, or a negative topRow or
  // leftCol, raises "Parameters for cell merging are not correct". Merged cells with content
  // (CellHasContent, not strict) hand their items, unchanged and in order, to the end of the
  // top-left cell. With mergeWidths, the top-left cell's BestWidth becomes the widest row sum of
  // the rectangle (any percent beats any pixel width), which reads the whole rectangle; otherwise
  // extending a merged cell visits only the slots it gains.
  void MergeTableCells(int topRow, int leftCol, int colCount, int rowCount, bool mergeWidths);

  // Deletes count columns from column index on (count cut at the last column). A cell starting
  // inside the range and reaching beyond it is split: the part after the range becomes a new
  // cell with its attributes and a share of its width; a cell from the left reaching into the
  // range gets shorter (with decreaseWidth, its width by the same share). index outside
  // 0..ColCount-1 or count below 1 raise "Invalid row or column index".
  void DeleteTableColumns(int index, int count, bool decreaseWidth);

  // Deletes every row in which no slot holds a cell; cells from above that covered it span one
  // row less. Row heights are not adjusted.
  void DeleteCoveredRows();

  // Copies Color, BorderColor, BorderLightColor, VisibleBorders, VAlign, BackgroundImage,
  // BackgroundStyle, BackgroundImageFileName and Hint; with includeSize, also BestWidth divided
  // by colDivisor and BestHeight by rowDivisor (rounding toward zero; a divisor of 0 counts as
  // 1). Spans and content stay.
  static void CopyCellAttributes(TDVTableCellData& target, const TDVTableCellData& source, bool includeSize,
                                 int colDivisor, int rowDivisor);

  // More than one item: true; none: false. One item: with strict, false only for an empty text
  // item of text style 0 in paragraph style 0; without, false for any empty text item.
  static bool CellHasContent(const TDVTableCellData& cell, bool strict);

  // The background the cell's content stands on: the cell's Color, else the table's, else the
  // background of the table item's paragraph style, else documentColor.
  TColor CellContentColor(const TDVTableCellData& cell, TColor documentColor) const;
  // The same with the background of the document that holds the table: the content colour of
  // the enclosing cell for a nested table, the style sheet's Color otherwise.
  TColor CellContentColor(const TDVTableCellData& cell) const;

  // Empty when the grid is whole; otherwise what is wrong, for tests and checks.
  std::string GridProblem() const;

  TDVStyle* Style() const { return style_; }
  // The document the table stands in, none before insertion.
  TCustomDVData* OwnerData() const { return owner_; }

  // The cells in document order: row by row, left to right, empty slots skipped.
  int SubDocumentCount() const override;
  TCustomDVData* SubDocument(int index) override;

  void PrepareForInsertion(TCustomDVData& owner) override;
  void MovedTo(TCustomDVData& owner) override;

 private:
  std::unique_ptr<TDVTableCellData> NewCell();
  // The cell covering (row, col), a slot known to lie in the grid.
  TDVCellPosition CoveringCell(int row, int col) const;
  // Whether slot (ownRow, ownCol) holds a cell whose spans reach (row, col).
  bool Covers(int ownRow, int ownCol, int row, int col) const;
  void CheckSlot(int row, int col) const;
  // Frees a cell taken out of the grid; lists kept over the document tree learn of its items.
  static void DiscardCell(std::unique_ptr<TDVTableCellData> cell);
  // Whether every slot of the rectangle that the top-left cell does not cover yet belongs to a
  // cell lying wholly inside it.
  bool MergeFits(int topRow, int leftCol, int colCount, int rowCount) const;
  // The first row of a merge rectangle with slots the top-left cell does not cover yet.
  static int FirstRowToVisit(const TDVTableCellData& topLeft, int topRow, int colCount);
  int MergedWidth(int topRow, int leftCol, int colCount, int rowCount) const;
  void InvalidateCellOrder() { cellOrderValid_ = false; }
  void BuildCellOrder() const;

  TDVStyle* style_;
  TCustomDVData* owner_ = nullptr;
  TDVTableRows rows_;
  mutable std::vector<TDVTableCellData*> cellOrder_;
  // Per column, the own slot of the covering cell found last; checked before use, never trusted.
  mutable std::vector<std::pair<int, int>> coverHints_;
  mutable bool cellOrderValid_ = false;
};

}  // namespace pennaro
