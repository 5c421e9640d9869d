/*
 * Writes a table item as HTML from the outside in: the table tag, then each row, then each cell
 * with its content as a nested body. Attributes are built as strings that come out empty when
 * there is nothing to say, so the tags are put together by plain appending. Background pictures
 * are written to their files while the tag naming them is built, so the table's picture takes its
 * number before those of the cells, and a cell's before those in its content.
 */
#include "html/HTMLTable.h"

#include <algorithm>
#include <string>

#include "document/CustomDVData.h"
#include "document/DVTable.h"
#include "html/HTMLOutput.h"
#include "html/HTMLPictures.h"
#include "html/HTMLSaveContext.h"
#include "html/HTMLText.h"
#include "html/HTMLWriter.h"

namespace pennaro {

namespace {

// " name=value", nothing for an empty value.
std::string Attribute(std::string_view name, std::string_view value) {
  if (value.empty()) return {};
  std::string out = " ";
  out.append(name).append("=").append(value);
  return out;
}

// A preferred length: pixels as a bare number, a percentage quoted with its sign, 0 nothing.
std::string LengthAttribute(std::string_view name, int length) {
  if (length == 0) return {};
  if (length > 0) return Attribute(name, std::to_string(length));
  std::string value = "\"";
  // Negative lengths are percentages: -50 gives "50%". Widened first, since negating the smallest
  // int would overflow.
  value += std::to_string(-static_cast<long long>(length));
  value += "%\"";
  return Attribute(name, value);
}

std::string_view VAlignValue(TDVCellVAlign align) {
  switch (align) {
    case TDVCellVAlign::dvcTop: return "top";
    case TDVCellVAlign::dvcMiddle: return "middle";
    case TDVCellVAlign::dvcBottom: return "bottom";
    case TDVCellVAlign::dvcVDefault: break;
  }
  return {};
}

// The mean of the two spacings, a half going to the even neighbour.
int MeanSpacing(int vertical, int horizontal) {
  const long long sum = static_cast<long long>(vertical) + horizontal;
  // Division truncates towards zero, so negative sums are rounded down by hand; the remainder
  // below is then 0 or 1 for either sign.
  long long half = sum >= 0 ? sum / 2 : -((-sum + 1) / 2);  // rounded down
  // Spacings 2 and 3 sum to 5: half is 2, already even, and stays. 3 and 4 sum to 7: half is 3,
  // odd, and becomes 4.
  if (sum - 2 * half == 1 && half % 2 != 0) ++half;
  return static_cast<int>(half);
}

// Lowered is raised with the light and dark colours swapped. The styles without a colour of their
// own give no attribute and leave the shades to the browser.
std::string BorderColorAttributes(const TDVTableItemInfo& table) {
  const std::string dark = HTMLColor(table.BorderColor, true);
  const std::string light = HTMLColor(table.BorderLightColor, true);
  switch (table.BorderStyle) {
    case TDVTableBorderStyle::dvtbColor: return Attribute("bordercolor", dark);
    case TDVTableBorderStyle::dvtbRaisedColor:
      return Attribute("bordercolorlight", light) + Attribute("bordercolordark", dark);
    case TDVTableBorderStyle::dvtbLoweredColor:
      return Attribute("bordercolorlight", dark) + Attribute("bordercolordark", light);
    case TDVTableBorderStyle::dvtbRaised:
    case TDVTableBorderStyle::dvtbLowered: break;
  }
  return {};
}

// " background=\"...\"" for a background picture, written as the next picture file.
std::string BackgroundAttribute(THTMLSaveContext& context, const TGraphic* picture) {
  if (!picture) return {};
  // Writes a file on every call, so call it once per tag; a failure to write throws out of the
  // table.
  std::string location = SavePictureFile(context, *picture, context.BackgroundColor);
  if (location.empty()) return {};
  // The location may hold a Windows path, while a URL separates folders with "/".
  for (char& c : location)
    if (c == '\\') c = '/';
  return " background=\"" + EscapeHTMLAttribute(location) + "\"";
}

void WriteCell(THTMLSaveContext& context, const TDVTableItemInfo& table, const TDVTableCellData& cell,
               const std::string& tableColor) {
  std::string tag = "<td";
  if (cell.SpanColumns() != 1) tag += Attribute("colspan", std::to_string(cell.SpanColumns()));
  if (cell.SpanRows() != 1) tag += Attribute("rowspan", std::to_string(cell.SpanRows()));
  tag += LengthAttribute("width", cell.BestWidth);
  tag += LengthAttribute("height", cell.BestHeight);
  tag += Attribute("valign", VAlignValue(cell.VAlign));
  const std::string color = HTMLColor(cell.Color, true);
  // A cell in the table's own colour needs no attribute. One without a colour gives an empty
  // value, which Attribute drops, so the table's colour shows through.
  if (color != tableColor) tag += Attribute("bgcolor", color);
  tag += BackgroundAttribute(context, cell.BackgroundImage.get());
  tag += ">";
  context.Out.WriteStr(tag);
  // The nested body is given the colour worked out for this cell's content, not the one around the
  // table. An empty cell gets a line break, so no td is left without content.
  if (TDVTableItemInfo::CellHasContent(cell, true))
    SaveHTMLBody(cell, context, table.CellContentColor(cell, context.BackgroundColor));
  else
    context.Out.WriteLine("<br>");
  context.Out.WriteLine("</td>");
}

}  // namespace

int HTMLTableBorder(const TDVTableItemInfo& table) {
  // Widths 0 and 1 give 1; a negative cell width counts as 0.
  return table.BorderWidth > 0 ? table.BorderWidth : std::max(table.CellBorderWidth, 0);
}

void SaveTableItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                         std::string_view /*text*/, bool /*useCss*/) {
  const auto* table = dynamic_cast<const TDVTableItemInfo*>(&document.GetItem(itemNo));
  if (!table) return;
  const std::string tableColor = HTMLColor(table->Color, true);
  std::string tag = "<table";
  tag += LengthAttribute("width", table->BestWidth);
  tag += " border=" + std::to_string(HTMLTableBorder(*table));
  // HTML has one padding for both directions; the vertical one is taken, while the spacing below
  // is averaged.
  tag += Attribute("cellpadding", std::to_string(table->CellVPadding));
  tag += BorderColorAttributes(*table);
  tag += Attribute("cellspacing", std::to_string(MeanSpacing(table->CellVSpacing, table->CellHSpacing)));
  tag += Attribute("bgcolor", tableColor);
  tag += BackgroundAttribute(context, table->BackgroundImage.get());
  tag += ">";
  context.Out.WriteLine(tag);

  const TDVTableRows& rows = table->Rows();
  for (int r = 0; r < rows.Count(); ++r) {
    context.Out.WriteLine("<tr" + Attribute("valign", VAlignValue(rows[r].RowVAlign)) + ">");
    // A slot without a cell writes no td: an extra one would push the later cells of the row to
    // the right.
    for (int c = 0; c < rows[r].SlotCount(); ++c)
      if (const TDVTableCellData* cell = rows[r].Cell(c)) WriteCell(context, *table, *cell, tableColor);
    context.Out.WriteLine("</tr>");
  }
  context.Out.WriteLine("</table>");
}

}  // namespace pennaro
