// The RTF builder's tables: the grid a row end distribution makes of rows with shared and
// shifting cell edges, merges, empty cells, table splits and nesting, closes refused until a row
// completes, text never closed by a row end, and what cells carry (bookmarks, notes, lists).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "RtfBuilderTestSupport.h"
#include "SharedCorpus.h"
#include "document/DVTable.h"

namespace pennaro::test {
namespace {

// Opens the document group and leaves it open, so a test adds its body and a closing brace. The
// blank at the end closes \fs20 and is not text.
const std::string kHead = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\fs20 ";

// The texts of a cell's items, paragraphs joined by "/"; a nested table as <...>.
std::string CellText(const TCustomDVData& cell);

// One table as rows joined by " / " and slots by "|": a cell's text, {columns,rows} after a
// cell that spans, "." for a slot a spanning cell covers.
std::string Grid(const TDVTableItemInfo& t) {
  // Walks slots, not cells: a spanning cell is written at its top left slot, and the others it
  // covers give a dot. That keeps an empty cell apart from a covered slot, as in "{2,1}|.|X",
  // where the empty first cell covers the second slot.
  std::string out;
  for (int r = 0; r < t.RowCount(); ++r) {
    if (r > 0) out += " / ";
    for (int c = 0; c < t.ColCount(); ++c) {
      if (c > 0) out += "|";
      // Null marks a slot covered by a spanning cell. A cell without text is still an object and
      // prints as nothing.
      const TDVTableCellData* cell = t.CellAt(r, c);
      if (!cell) {
        out += ".";
        continue;
      }
      out += CellText(*cell);
      // Spans are written when one of them passes 1, columns first: {2,1} is two columns wide,
      // {1,2} two rows high.
      if (cell->SpanColumns() > 1 || cell->SpanRows() > 1)
        out += "{" + std::to_string(cell->SpanColumns()) + "," + std::to_string(cell->SpanRows()) + "}";
    }
  }
  return out;
}

// Calls Grid for a table among the items, and Grid calls this function for its cells, so tables
// inside tables are followed down. This mutual call is why the function is declared ahead of Grid.
std::string CellText(const TCustomDVData& cell) {
  std::string out;
  for (int i = 0; i < cell.ItemCount(); ++i) {
    const TCustomDVItemInfo& item = cell.GetItem(i);
    // An item that continues its paragraph is appended without a mark, so runs in different styles
    // read as one text. The first item gets no slash, whatever its paragraph state.
    if (i > 0 && !item.ContinuesPara()) out += "/";
    // The style number tells the kind of item, and the cast below relies on it.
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
      // Checks the grid whenever a test prints a top-level table, whatever the test is about.
      // EXPECT_EQ can stand in a function that returns a string; ASSERT_EQ returns without a value
      // and would not compile here.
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
  // Expected text in the form that Tables() writes.
  std::string tables;
};

class TableGrids : public BuilderTest, public ::testing::WithParamInterface<GridCase> {};

// The closing brace ends the document even where the body leaves a row open, as the last case
// does.
TEST_P(TableGrids, Grid) {
  ASSERT_EQ(Load(kHead + GetParam().body + "}"), rtf_rr_Ok);
  EXPECT_EQ(Tables(view.Data()), GetParam().tables);
}

// Defines a row with cells from 0 to 1000 and from 1000 to 2000 twips and marks the text that
// follows as table text. The user of the string adds the cell texts with \cell and ends the row
// with \row.
const std::string kRow12 = "\\trowd\\cellx1000\\cellx2000\\intbl ";

// Columns come from the cell edges of the whole table. With \trleft1500 the edges are 0, 1000,
// 1500 and 2000, so there are three columns: B, from 1000 to 2000, spans two, an empty cell from 0
// to 1500 spans two, and X has the last. With \trleft2500 they are 0, 1000, 2000, 2500 and 3000,
// and an empty cell of two columns fills up the first row. Where two rows end short of a longer
// third, the filling cells span both rows, {1,2}.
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
        GridCase{"a third row with more cells than the rows before",
                 kRow12 + "A\\cell B\\cell\\row " + kRow12 + "C\\cell D\\cell\\row\\trowd\\cellx1000\\cellx2000\\cellx3000"
                 "\\cellx4000\\intbl W\\cell X\\cell Y\\cell Z\\cell\\row",
                 "[A|B|{1,2}|{1,2} / C|D|.|. / W|X|Y|Z]"},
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
      // GoogleTest takes letters, digits and underscores in a test name, so other characters of
      // the case's name become underscores. Two cases must not end up with the same name.
      std::string name = info.param.name;
      // The cast below matters for bytes above 127: isalnum is undefined for a negative value,
      // which a plain char may hold.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });


// Looks at top-level items and gives a reference into the document, so it must not be used after
// the view is cleared or loaded again. A missing table throws, which fails the test, as there is
// nothing to refer to.
const TDVTableItemInfo& FirstTable(const TCustomDVData& doc) {
  for (int i = 0; i < doc.ItemCount(); ++i)
    if (doc.GetItem(i).StyleNo == dvikTable) return static_cast<const TDVTableItemInfo&>(doc.GetItem(i));
  throw std::runtime_error("no table");
}

// Pixel values are twips / 15, rounded. The row starts at -108, so the first cell is 2000 + 108 =
// 2108 twips wide, which is 140.5 and rounds to 141, and the second is 2000, or 133. \trrh300
// gives the height of 20, and the border of 10 twips rounds up to 1.
TEST_F(BuilderTest, TableAndCellProperties) {
  // Cell properties hold up to the next \cellx and then start afresh. The borders are therefore
  // given again for the second cell, while \clvertalc and \clcbpat2 touch the first one alone.
  const std::string cellBorders =
      "\\clbrdrt\\brdrs\\brdrw10\\brdrcf1\\clbrdrl\\brdrs\\brdrw10\\brdrcf1\\clbrdrb\\brdrs\\brdrw10\\brdrcf1"
      "\\clbrdrr\\brdrs\\brdrw10\\brdrcf1";
  ASSERT_EQ(Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                 "\\fs20 \\trowd\\trgaph108\\trleft-108\\trrh300\\trwWidth5000\\trftsWidth3"
                 "\\trbrdrt\\brdrs\\brdrw10\\trbrdrl\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\\trbrdrr\\brdrs\\brdrw10"
                 "\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddfr3\\trhdr" +
                 cellBorders + "\\clvertalc\\clcbpat2\\cellx2000" + cellBorders +
                 "\\clvertalb\\cellx4000\\intbl A\\cell B\\cell\\row\\pard\\par}"),
            rtf_rr_Ok);
  const TDVTableItemInfo& t = FirstTable(view.Data());
  ASSERT_EQ(Grid(t), "A|B");
  EXPECT_EQ(t.HeadingRowCount, 1);
  EXPECT_EQ(t.CellHPadding, 7);  // 216 twips over two sides
  // The row gives padding for left and right but none for top and bottom.
  EXPECT_EQ(t.CellVPadding, 0);
  EXPECT_EQ(t.BestWidth, 333);  // 5000 twips less the average row border
  EXPECT_EQ(t.CellBorderWidth, 1);
  EXPECT_EQ(t.BorderWidth, 0);  // equal to the cell borders without spacing
  EXPECT_EQ(t.BorderHSpacing, 0);
  EXPECT_EQ(t.BorderVSpacing, 0);
  // -1 is what this table gets without \trspd values; the same number shows as cellspacing=-1 in
  // the HTML cases below.
  EXPECT_EQ(t.CellHSpacing, -1);
  EXPECT_EQ(t.CellVSpacing, -1);
  EXPECT_EQ(t.Color, clNone);
  EXPECT_EQ(t.CellBorderStyle, TDVTableBorderStyle::dvtbColor);
  EXPECT_EQ(t.BorderStyle, TDVTableBorderStyle::dvtbColor);
  // The inner parentheses keep the commas between the braces from splitting the macro's argument.
  EXPECT_TRUE(t.VisibleBorders == (TDVBooleanRect{true, true, true, true}));
  const TDVTableCellData& a = *t.CellAt(0, 0);
  const TDVTableCellData& b = *t.CellAt(0, 1);
  EXPECT_EQ(a.BestWidth, 141 - 14);  // 2108 twips less twice the padding
  EXPECT_EQ(b.BestWidth, 133 - 14);
  EXPECT_EQ(a.BestHeight, 20);
  EXPECT_EQ(a.VAlign, TDVCellVAlign::dvcMiddle);
  EXPECT_EQ(b.VAlign, TDVCellVAlign::dvcBottom);
  // \clcbpat2 is blue, which TColor keeps in its high byte; the red of the borders is 0x0000FF.
  EXPECT_EQ(a.Color, TColor(0xFF0000));
  EXPECT_EQ(b.Color, clNone);
  EXPECT_EQ(a.BorderColor, TColor(0x0000FF));
  EXPECT_EQ(a.BorderLightColor, TColor(0x0000FF));
  EXPECT_TRUE(a.VisibleBorders == (TDVBooleanRect{true, true, true, true}));
}

// Two rows with unequal spacing. \trftsWidth2 counts in fiftieths of a percent, so 2500 / 50 = 50,
// kept as -50: a negative width is a percentage, a positive one pixels. The gap between the rows
// is 90 + 30 = 120 twips, or 8 pixels, and the sideways spacing is 45 twips, or 3.
TEST_F(BuilderTest, SpacingAndPercentWidth) {
  ASSERT_EQ(Load(kHead + "\\trowd\\trspdt60\\trspdft3\\trspdb30\\trspdfb3\\trspdl45\\trspdfl3\\trwWidth2500\\trftsWidth2"
                         "\\cellx1000\\intbl A\\cell\\row\\trowd\\trspdt90\\trspdft3\\trspdl45\\trspdfl3\\cellx1000"
                         "\\intbl B\\cell\\row\\pard\\par}"),
            rtf_rr_Ok);
  const TDVTableItemInfo& t = FirstTable(view.Data());
  ASSERT_EQ(Grid(t), "A / B");
  EXPECT_EQ(t.BestWidth, -50);
  // Top spacing of the second row plus the first row's bottom spacing, over one gap.
  EXPECT_EQ(t.CellVSpacing, 8);
  EXPECT_EQ(t.BorderVSpacing, 6);  // first top 60 + last bottom 30
  EXPECT_EQ(t.CellHSpacing, 3);    // 45 + 0 per row
  EXPECT_EQ(t.BorderHSpacing, 3);
}

// Padding is 90 twips on the left and 30 at the top, and the other two sides count as 0: 120 / 4 =
// 30 twips, or 2 pixels, used in both directions.
TEST_F(BuilderTest, ReadSettingsOfTables) {
  view.RTFReadProperties->AutoHideTableGridLines = true;
  view.RTFReadProperties->UseSingleCellPadding = true;
  ASSERT_EQ(Load(kHead + "\\trowd\\trpaddl90\\trpaddfl3\\trpaddt30\\trpaddft3\\cellx1000\\intbl A\\cell\\row\\pard\\par}"),
            rtf_rr_Ok);
  const TDVTableItemInfo& t = FirstTable(view.Data());
  EXPECT_TRUE(t.Options.Contains(TDVTableOption::dvtoHideGridLines));
  EXPECT_EQ(t.CellPadding(), 2);  // 120 twips over four sides
  EXPECT_EQ(t.CellHPadding, 2);

  view.Clear();
  // The settings made above stay on the view for this second load. With tables ignored, the cell
  // texts come in as plain paragraphs of the document.
  view.RTFReadProperties->IgnoreTables = true;
  ASSERT_EQ(Load(kHead + kRow12 + "A\\cell B\\cell\\row\\pard C\\par}"), rtf_rr_Ok);
  EXPECT_EQ(Tables(view.Data()), "A/B/C");
}

TEST_F(BuilderTest, EmptyCellHoldsOneEmptyTextItem) {
  ASSERT_EQ(Load(kHead + kRow12 + "\\cell B\\cell\\row}"), rtf_rr_Ok);
  const TDVTableCellData& cell = *FirstTable(view.Data()).CellAt(0, 0);
  // A cell without text holds one item rather than none, just as an empty paragraph of the
  // document does.
  ASSERT_EQ(cell.ItemCount(), 1);
  EXPECT_TRUE(cell.GetItem(0).IsText());
  EXPECT_EQ(cell.GetItemText(0), "");
}

// The second row starts at 1000, so slot (1,0) is filled by a cell that the RTF does not describe.
// It must not borrow the top border of X beside it, which keeps that one side.
TEST_F(BuilderTest, LeadingCellOfAShiftedRowHasNoBorders) {
  ASSERT_EQ(Load(kHead + "\\trowd\\clbrdrt\\brdrs\\cellx1000\\clbrdrt\\brdrs\\cellx2000\\intbl A\\cell B\\cell\\row"
                         "\\trowd\\trleft1000\\clbrdrt\\brdrs\\cellx2000\\intbl X\\cell\\row}"),
            rtf_rr_Ok);
  const TDVTableItemInfo& t = FirstTable(view.Data());
  ASSERT_EQ(Grid(t), "A|B / |X");
  EXPECT_TRUE(t.CellAt(1, 0)->VisibleBorders == (TDVBooleanRect{false, false, false, false}));
  EXPECT_TRUE(t.CellAt(1, 1)->VisibleBorders == (TDVBooleanRect{false, true, false, false}));
}

// The items are A, the table and D. \page stands before the row, so the break belongs to the table
// item; the check of D shows that it is not applied a second time.
TEST_F(BuilderTest, PageBreakBeforeATable) {
  ASSERT_EQ(Load(kHead + "A\\page " + kRow12 + "B\\cell C\\cell\\row\\pard D\\par}"), rtf_rr_Ok);
  const TCustomDVData& doc = view.Data();
  ASSERT_EQ(Tables(doc), "A/[B|C]/D");
  EXPECT_TRUE(doc.GetItem(1).PageBreakBefore());
  EXPECT_FALSE(doc.GetItem(2).PageBreakBefore());
}

// The rows have the same edges, so no cell spans and no slot is covered. Row and column numbers in
// the text, such as 2.17, make a misplaced cell show in the comparison.
TEST_F(BuilderTest, ManyColumnsStayExact) {
  // 63 cells in each of three rows.
  std::string rtf = kHead;
  std::string expected;
  for (int r = 0; r < 3; ++r) {
    rtf += "\\trowd";
    // Right edges 150 twips apart, from 150 to 9450; the left edge 0 is the start of the row and
    // is not written.
    for (int c = 0; c < 63; ++c) rtf += "\\cellx" + std::to_string(150 * (c + 1));
    rtf += "\\intbl ";
    if (r > 0) expected += " / ";
    for (int c = 0; c < 63; ++c) {
      const std::string text = std::to_string(r) + "." + std::to_string(c);
      rtf += text + "\\cell ";
      expected += (c > 0 ? "|" : "") + text;
    }
    rtf += "\\row ";
  }
  ASSERT_EQ(Load(rtf + "}"), rtf_rr_Ok);
  EXPECT_EQ(Tables(view.Data()), "[" + expected + "]");
}

TEST_F(BuilderTest, FormWithMoreBoundariesThanARowStaysExact) {
  // Two rows of 40 cells whose edges interleave: 81 boundaries, 80 columns.
  std::string rtf = kHead;
  for (int r = 0; r < 2; ++r) {
    rtf += "\\trowd";
    // Row 0 has its edges at 100, 200 and on to 4000, row 1 at 150, 250 and on to 4050. With the
    // start at 0 that makes 1 + 40 + 40 boundaries.
    for (int c = 0; c < 40; ++c) rtf += "\\cellx" + std::to_string(100 * (c + 1) + 50 * r);
    rtf += "\\intbl ";
    for (int c = 0; c < 40; ++c) rtf += std::string(1, r == 0 ? 'a' : 'b') + std::to_string(c) + "\\cell ";
    rtf += "\\row ";
  }
  // a0 runs from 0 to 100 with no edge of the other row inside it, so it has a single column.
  std::string first = "a0";
  std::string second;
  // a1 runs from 100 to 200 and is cut at 150, so it spans two columns, and so on up to a39.
  // Together with a0 that is 1 + 39 * 2 = 79 columns.
  for (int c = 1; c < 40; ++c) first += "|a" + std::to_string(c) + "{2,1}|.";
  // b0 runs from 0 to 150 and is cut at 100, so this row has spans of two from its first cell on:
  // 40 * 2 = 80.
  for (int c = 0; c < 40; ++c) second += (c > 0 ? "|b" : "b") + std::to_string(c) + "{2,1}|.";
  ASSERT_EQ(Load(rtf + "}"), rtf_rr_Ok);
  // The bar after the first row opens the 80th column, from 4000 to 4050, which row 0 fills with
  // an empty cell.
  EXPECT_EQ(Tables(view.Data()), "[" + first + "| / " + second + "]");
  EXPECT_EQ(FirstTable(view.Data()).ColCount(), 80);
}

// A list with one level, and the override \ls1 through which paragraphs refer to it. The level
// counts in Arabic numbers from 1, and its text has two characters, the number and a full stop,
// which gives "1.".
const std::string kList =
    "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
    "\\fi-360\\li720}\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}";

// Cell content moves in two ways here: into a wider cell, and out of an unfinished row back to the
// document. In both the bookmark has to go along and be counted by its new holder.
TEST_F(BuilderTest, MovedItemsKeepTheirCheckpointsAndMarkers) {
  // The bookmarked cell is joined into a wider one when the second row splits its column.
  ASSERT_EQ(Load(kHead + "\\trowd\\cellx2000\\intbl {\\*\\bkmkstart k}A\\cell\\row\\trowd\\cellx1000\\cellx2000"
                         "\\intbl B\\cell C\\cell\\row\\pard\\par}"),
            rtf_rr_Ok);
  const TDVTableCellData& joined = *FirstTable(view.Data()).CellAt(0, 0);
  ASSERT_EQ(joined.SpanColumns(), 2);
  EXPECT_EQ(joined.CheckpointCount(), 1);
  ASSERT_NE(joined.FirstCheckpoint(), nullptr);
  EXPECT_EQ(joined.FirstCheckpoint()->Name, "k");

  // A row never ended goes back to the document with its bookmark and its list marker.
  view.Clear();
  ASSERT_EQ(Load(kHead + kList + "Before\\par\\trowd\\cellx1000\\intbl {\\*\\bkmkstart m}A\\cell"
                                 "\\pard\\intbl\\ls1\\fi-360\\li720 item\\par}"),
            rtf_rr_Ok);
  const TCustomDVData& doc = view.Data();
  EXPECT_EQ(doc.CheckpointCount(), 1);
  ASSERT_NE(doc.FirstCheckpoint(), nullptr);
  EXPECT_EQ(doc.FirstCheckpoint()->Name, "m");
  // Compares addresses: the bookmark has to point at the item that now stands in the document,
  // right after "Before".
  EXPECT_EQ(doc.FirstCheckpoint()->ItemInfo, &doc.GetItem(1));
  // The list began inside a cell, so the document needs a marker list of its own once the items
  // arrive. Item 2, after A, is the marker, and the text "item" follows it.
  ASSERT_NE(doc.MarkerList(), nullptr);
  EXPECT_EQ(doc.GetItem(2).StyleNo, dvikListMarker);
}

struct TableHTMLCase {
  const char* name;
  std::string body;
  std::string html;
};

class TableHTML : public BuilderTest, public ::testing::WithParamInterface<TableHTMLCase> {};

// Compares the text as a whole with its \r\n line ends, so the order and nesting of the tags
// count, not just their presence.
TEST_P(TableHTML, Exact) { EXPECT_EQ(ArticleBody(kHead + GetParam().body + "}"), GetParam().html); }

// Cell widths are in pixels: 1000 twips give 67, 2000 give 133 and 3000 give 200. Notes are
// numbered in reading order through the cells and written after the rule; the anchor counts from 0
// and the visible number from 1, so footnote1 is shown as 2. Bookmarks come out as numbered
// anchors, not under their names. A table inside a footnote appears with the note's text, and the
// body paragraph runs on around the reference.
INSTANTIATE_TEST_SUITE_P(
    Table, TableHTML,
    ::testing::Values(
        TableHTMLCase{"a bookmark and a footnote in cells",
                      kRow12 + "{\\*\\bkmkstart here}A{\\*\\bkmkend here}\\cell B{\\super\\chftn}"
                               "{\\footnote\\pard\\plain\\fs20{\\super\\chftn} Note text.\\par}\\cell\\row\\pard After\\par",
                      "<div><table border=0 cellpadding=0 bordercolor=\"#000000\" cellspacing=-1>\r\n"
                      "<tr valign=top>\r\n"
                      "<td width=67 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div>\r\n"
                      "<a name=DocViewCheckpoint0></a>\r\n"
                      "A</div>\r\n"
                      "</font>\r\n"
                      "</td>\r\n"
                      "<td width=67 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div>B<sup><a href=\"#footnote0\">1</a></sup></div>\r\n"
                      "</font>\r\n"
                      "</td>\r\n"
                      "</tr>\r\n"
                      "</table>\r\n"
                      "</div>\r\n"
                      "<div>After</div>\r\n"
                      "</font>\r\n"
                      "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
                      "<a name=\"footnote0\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div><sup>1</sup> Note text.</div>\r\n"},
        TableHTMLCase{"a table in a footnote",
                      "Text{\\super\\chftn}{\\footnote\\pard\\plain\\fs20{\\super\\chftn} Note.\\par" + kRow12 +
                          "X\\cell Y\\cell\\row}\\pard After\\par",
                      "<div>Text<sup><a href=\"#footnote0\">1</a></sup>After</div>\r\n"
                      "</font>\r\n"
                      "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
                      "<a name=\"footnote0\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div><sup>1</sup> Note.</div>\r\n"
                      "<div><table border=0 cellpadding=0 bordercolor=\"#000000\" cellspacing=-1>\r\n"
                      "<tr valign=top>\r\n"
                      "<td width=67 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div>X</div>\r\n"
                      "</font>\r\n"
                      "</td>\r\n"
                      "<td width=67 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div>Y</div>\r\n"
                      "</font>\r\n"
                      "</td>\r\n"
                      "</tr>\r\n"
                      "</table>\r\n"
                      "</div>\r\n"},
        TableHTMLCase{"a joined cell keeps its bookmark and note",
                      "\\trowd\\cellx2000\\intbl {\\*\\bkmkstart k}A{\\super\\chftn}{\\footnote\\pard\\plain\\fs20"
                      "{\\super\\chftn} n}\\cell\\row\\trowd\\cellx1000\\cellx2000\\intbl B\\cell C{\\super\\chftn}"
                      "{\\footnote\\pard\\plain\\fs20{\\super\\chftn} m}\\cell\\row\\pard\\par",
                      "<div><table border=0 cellpadding=0 bordercolor=\"#000000\" cellspacing=-1>\r\n"
                      "<tr valign=top>\r\n"
                      "<td colspan=2 width=133 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div>\r\n"
                      "<a name=DocViewCheckpoint0></a>\r\n"
                      "A<sup><a href=\"#footnote0\">1</a></sup></div>\r\n"
                      "</font>\r\n"
                      "</td>\r\n"
                      "</tr>\r\n"
                      "<tr valign=top>\r\n"
                      "<td width=67 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div>B</div>\r\n"
                      "</font>\r\n"
                      "</td>\r\n"
                      "<td width=67 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div>C<sup><a href=\"#footnote1\">2</a></sup></div>\r\n"
                      "</font>\r\n"
                      "</td>\r\n"
                      "</tr>\r\n"
                      "</table>\r\n"
                      "</div>\r\n"
                      "<div><br></div>\r\n"
                      "</font>\r\n"
                      "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
                      "<a name=\"footnote0\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div><sup>1</sup> n</div>\r\n"
                      "</font>\r\n"
                      "<a name=\"footnote1\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div><sup>2</sup> m</div>\r\n"},
        TableHTMLCase{"a row never ended keeps its bookmark, note and list",
                      kList + "Before\\par\\trowd\\cellx1000\\intbl {\\*\\bkmkstart m}A{\\super\\chftn}"
                              "{\\footnote\\pard\\plain\\fs20{\\super\\chftn} n}\\cell\\pard\\intbl\\ls1\\fi-360\\li720 item\\par",
                      "<div>Before</div>\r\n"
                      "<div>\r\n"
                      "<a name=DocViewCheckpoint0></a>\r\n"
                      "A<sup><a href=\"#footnote0\">1</a></sup></div>\r\n"
                      "<ol>\r\n"
                      "<li value=1>item</li>\r\n"
                      "</ol>\r\n"
                      "</font>\r\n"
                      "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
                      "<a name=\"footnote0\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div><sup>1</sup> n</div>\r\n"},
        TableHTMLCase{"a list in a cell",
                      kList + "\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\ls1\\fi-360\\li720"
                      " One\\par Two\\cell\\pard\\intbl Plain\\cell\\row\\pard After\\par",
                      "<div><table border=0 cellpadding=0 bordercolor=\"#000000\" cellspacing=-1>\r\n"
                      "<tr valign=top>\r\n"
                      "<td width=200 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<ol>\r\n"
                      "<li value=1>One</li>\r\n"
                      "<li value=2>Two</li>\r\n"
                      "</ol>\r\n"
                      "</font>\r\n"
                      "</td>\r\n"
                      "<td width=200 valign=top><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
                      "<div>Plain</div>\r\n"
                      "</font>\r\n"
                      "</td>\r\n"
                      "</tr>\r\n"
                      "</table>\r\n"
                      "</div>\r\n"
                      "<div>After</div>\r\n"}),
    [](const auto& info) {
      // The same rule as for the grid cases: blanks in the case names have to go before GoogleTest
      // takes them.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

struct CorpusTable {
  const char* file;
  // Nested tables count as well, since the tags are counted wherever they stand in the page.
  int tables;
  // Counts cells, not slots: a spanning cell has one td tag with a colspan, and the slots it
  // covers have none.
  int cells;
};

class CorpusTables : public BuilderTest, public ::testing::WithParamInterface<CorpusTable> {};

// The search goes on one character after the start of a match, so overlapping matches would count
// too. The tag openings used here begin with "<" and have no second one, so they cannot overlap.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Real articles with tables: every table and cell reaches the HTML. The counts are those of
// another word processor's reading of the same files, except where noted.
TEST_P(CorpusTables, CellsReachTheHTML) {
  // Has to come before the file is opened, so that a missing corpus skips the test instead of
  // failing it.
  PENNARO_SKIP_WITHOUT_CORPUS();
  // Binary mode hands over line ends and raw bytes as they are in the file; text mode may change
  // them on some platforms.
  std::ifstream in(std::string(PENNARO_CORPUS_DIR) + "/" + GetParam().file, std::ios::binary);
  ASSERT_TRUE(in) << GetParam().file;
  // The extra parentheses around the first iterator keep this line from being read as the
  // declaration of a function named rtf.
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string html = ArticleHTML(rtf);
  // The tag is left open in the search text, so that tags with attributes match.
  EXPECT_EQ(Count(html, "<table"), GetParam().tables);
  EXPECT_EQ(Count(html, "<td"), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Table, CorpusTables,
                         ::testing::Values(CorpusTable{"pandoc/test_rtf_table_error_codes.rtf", 1, 54},
                                           CorpusTable{"pandoc/test_rtf_table_simple.rtf", 1, 2},
                                           // Three levels kept as three tables (the other reading
                                           // flattens the innermost into its parent).
                                           CorpusTable{"pandoc/test_rtf_table_nested.rtf", 3, 6},
                                           CorpusTable{"rtfjs/import-image.rtf", 3, 38},
                                           CorpusTable{"rtfjs/japanese-single-double-byte.rtf", 8, 440},
                                           CorpusTable{"rtfjs/sample.rtf", 1, 6},
                                           CorpusTable{"rtfjs/wmf-and-emf.rtf", 11, 21}),
                         [](const auto& info) {
                           // The parameter is a path, so its slash, dot and hyphens are replaced
                           // too.
                           std::string name = info.param.file;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace pennaro::test
