#pragma once
// HTML of table items: the table tag with its border, padding, colour and spacing attributes, one
// tr per row and one td per cell, each cell's content written as a nested body.
#include <string_view>

namespace pennaro {

class TCustomDVData;
class TDVTableItemInfo;
class THTMLSaveContext;

// The width of the border an HTML table is given: the table's own, else that of its cells. Both
// writers need it because HTML's border attribute also draws the grid between the cells, the only
// way cell borders show without style sheets; a table whose borders are set only on its cells
// (and a table whose outer and cell widths are equal, whose own width the reader sets to 0)
// would show none otherwise.
int HTMLTableBorder(const TDVTableItemInfo& table);

// dvikTable: "<table ...>" CR LF, then per row "<tr ...>" CR LF, per cell "<td ...>" with the
// cell's body (or "<br>" CR LF for a cell without content) and "</td>" CR LF, "</tr>" CR LF, and
// "</table>" CR LF. Cell bodies share the save's picture numbering; their own paragraphs, lists and
// checkpoint numbers start fresh.
void SaveTableItemToHTML(THTMLSaveContext& context, const TCustomDVData& document, int itemNo,
                         std::string_view text, bool useCss);

}  // namespace pennaro
