#pragma once
// A table cell: a complete nested document (its own items over the table's style sheet) with the
// cell's attributes and the number of rows and columns it spans.
#include <cstdint>
#include <memory>
#include <string>

#include "document/CustomDVData.h"
#include "document/DVParaInfo.h"
#include "platform/Colors.h"
#include "platform/Graphics.h"

namespace pennaro {

// A preferred length: positive pixels, negative percent (its absolute value), 0 not set.
using TDVHTMLLength = int;

enum class TDVCellVAlign : std::uint8_t { dvcTop, dvcMiddle, dvcBottom, dvcVDefault };

// How a background picture is laid out.
enum class TDVItemBackgroundStyle : std::uint8_t { dvbsColor, dvbsStretched, dvbsTiled, dvbsCentered };

class TDVTableCellData : public TCustomDVData {
 public:
  // A new cell: default attributes, spans 1 and 1, and one empty text item of text style 0 in
  // paragraph style 0.
  explicit TDVTableCellData(TDVStyle* style);

  TColor Color = clNone;             // clNone: the table's
  TColor BorderColor = clNone;       // clNone: the table's
  TColor BorderLightColor = clNone;  // clNone: the table's
  TDVHTMLLength BestWidth = 0;
  int BestHeight = 0;  // negative: percent, as for widths
  TDVBooleanRect VisibleBorders;
  TDVCellVAlign VAlign = TDVCellVAlign::dvcVDefault;
  std::unique_ptr<TGraphic> BackgroundImage;
  TDVItemBackgroundStyle BackgroundStyle = TDVItemBackgroundStyle::dvbsColor;
  std::string BackgroundImageFileName;  // name to write for the background picture
  std::string Hint;

  // At least 1. Changed by the table's grid operations, which keep the grid whole.
  int SpanColumns() const { return spanColumns_; }
  int SpanRows() const { return spanRows_; }

  bool AllowsPageBreaks() const override { return false; }

 private:
  friend class TDVTableItemInfo;
  int spanColumns_ = 1;
  int spanRows_ = 1;
};

}  // namespace pennaro
