// The RTF builder's tables: the grid a row end distribution makes of rows with shared and
// shifting cell edges, merges, empty cells, table splits and nesting, closes refused until a row
// completes, text never closed by a row end, and what cells carry (bookmarks, notes, lists).
#include <gtest/gtest.h>

#include <string>

#include "RtfBuilderTestSupport.h"
#include "document/DVTable.h"

namespace pennaro::test {
namespace {

const std::string kHead = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\fs20 ";

// The texts of a cell's items, paragraphs joined by "/"; a nested table as <...>.
std::string CellText(const TCustomDVData& cell);

// One table as rows joined by " / " and slots by "|": a cell's text, {columns,rows} after a
// cell that spans, "." for a slot a spanning cell covers.
std::string Grid(const TDVTableItemInfo& t) {
  std::string out;
  for (int r = 0; r < t.RowCount(); ++r) {
    if (r > 0) out += " / ";
    for (int c = 0; c < t.ColCount(); ++c) {
      if (c > 0) out += "|";
      const TDVTableCellData* cell = t.CellAt(r, c);
      if (!cell) {
        out += ".";
        continue;
      }
      out += CellText(*cell);
      if (cell->SpanColumns() > 1 || cell->SpanRows() > 1)
        out += "{" + std::to_string(cell->SpanColumns()) + "," + std::to_string(cell->SpanRows()) + "}";
    }
  }
  return out;
}

std::string CellText(const TCustomDVData& cell) {
  std::string out;
  for (int i = 0; i < cell.ItemCount(); ++i) {
    const TCustomDVItemInfo& item = cell.GetItem(i);
    if (i > 0 && !item.ContinuesPara()) out += "/";
    if (item.StyleNo == dvikTable)
      out += "<" + Grid(static_cast<const TDVTableItemInfo&>(item)) + ">";
    else
      out += std::string(cell.GetItemText(i));
  }
  return out;
}

// The document's top-level items: tables as [grid], other items as their text, paragraphs
// joined by "/".
std::string Tables(const TCustomDVData& doc) {
  std::string out;
  for (int i = 0; i < doc.ItemCount(); ++i) {
    const TCustomDVItemInfo& item = doc.GetItem(i);
    if (i > 0 && !item.ContinuesPara()) out += "/";
    if (item.StyleNo == dvikTable) {
      const auto& t = static_cast<const TDVTableItemInfo&>(item);
      EXPECT_EQ(t.GridProblem(), "");
      out += "[" + Grid(t) + "]";
    } else {
      out += std::string(doc.GetItemText(i));
    }
  }
  return out;
}

struct GridCase {
  const char* name;
  std::string body;
  std::string tables;
};

class TableGrids : public BuilderTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(TableGrids, Grid) {
  ASSERT_EQ(Load(kHead + GetParam().body + "}"), rtf_rr_Ok);
  EXPECT_EQ(Tables(view.Data()), GetParam().tables);
}

const std::string kRow12 = "\\trowd\\cellx1000\\cellx2000\\intbl ";

INSTANTIATE_TEST_SUITE_P(
    Table, TableGrids,
    ::testing::Values(
        GridCase{"same edges give a plain grid", kRow12 + "A\\cell B\\cell\\row " + kRow12 + "C\\cell D\\cell\\row\\pard E\\par",
                 "[A|B / C|D]/E"},
        GridCase{"edges 1 twip apart are one boundary",
                 kRow12 + "A\\cell B\\cell\\row\\trowd\\cellx1001\\cellx1999\\intbl C\\cell D\\cell\\row",
                 "[A|B / C|D]"},
        GridCase{"a row starting at a boundary leaves its leading columns to one empty cell",
                 kRow12 + "A\\cell B\\cell\\row\\trowd\\trleft1000\\cellx2000\\intbl X\\cell\\row", "[A|B / |X]"},
        GridCase{"a row starting between boundaries adds one and joins the cell it splits",
                 kRow12 + "A\\cell B\\cell\\row\\trowd\\trleft1500\\cellx2000\\intbl X\\cell\\row",
                 "[A|B{2,1}|. / {2,1}|.|X]"},
        GridCase{"a row starting left of the table adds a first column",
                 kRow12 + "A\\cell B\\cell\\row\\trowd\\trleft-500\\cellx1000\\cellx2000\\intbl X\\cell Y\\cell\\row",
                 "[|A|B / X{2,1}|.|Y]"},
        GridCase{"a row starting right of the table",
                 kRow12 + "A\\cell B\\cell\\row\\trowd\\trleft2500\\cellx3000\\intbl X\\cell\\row",
                 "[A|B|{2,1}|. / {3,1}|.|.|X]"},
        GridCase{"a longer second row adds a column",
                 kRow12 + "A\\cell B\\cell\\row\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl X\\cell Y\\cell Z\\cell\\row",
                 "[A|B| / X|Y|Z]"},
        GridCase{"a cell spanning two boundaries of the row before",
                 kRow12 + "A\\cell B\\cell\\row\\trowd\\cellx2000\\intbl X\\cell\\row", "[A|B / X{2,1}|.]"},
        GridCase{"horizontally merged cells",
                 "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl A\\cell\\cell C\\cell\\row"
                 "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000\\intbl D\\cell\\cell F\\cell\\row",
                 "[A{2,1}|.|C / D{2,1}|.|F]"},
        GridCase{"vertically merged cells",
                 "\\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row"
                 "\\trowd\\clvmrg\\cellx1000\\cellx2000\\intbl\\cell D\\cell\\row",
                 "[A{1,2}|B / .|D]"},
        GridCase{"an empty cell", kRow12 + "\\cell B\\cell\\row", "[|B]"},
        GridCase{"a last row then more cells start a second table",
                 "\\trowd\\lastrow\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\trowd\\cellx1000\\intbl C\\cell\\row",
                 "[A|B]/[C]"},
        GridCase{"a nested table",
                 "\\pard\\intbl\\itap1 A\\par\\pard\\intbl\\itap2 X\\nestcell Y\\nestcell"
                 "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
                 "\\pard\\intbl\\itap1 B\\cell\\trowd\\cellx3000\\row\\pard C\\par",
                 "[A/<X|Y>/B]/C"},
        GridCase{"a close is refused until a row completes",
                 "\\trowd\\cellx1000\\intbl A\\cell\\pard B\\par\\intbl C\\cell\\row\\pard D\\par", "[A/B/C]/D"},
        GridCase{"text never closed by a row end stays as paragraphs",
                 "Before\\par\\trowd\\cellx1000\\intbl A\\cell B {\\b C}", "Before/A/B C"}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace pennaro::test
