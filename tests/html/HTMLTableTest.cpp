// Tables in HTML: the table, row and cell tags with their attributes, cell bodies written through
// the document writer (pictures numbered with the main text, notes in the main note section,
// checkpoint anchors numbered per cell), nested tables. Expectations are the exact bytes.
#include "html/HTMLTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HTMLTestSupport.h"
#include "document/DVTable.h"
#include "html/HTMLText.h"
#include "html/HTMLWriter.h"

namespace pennaro {
namespace {

using namespace pennaro::testing;

// A table appended to the document as its own paragraph.
TDVTableItemInfo& AddTable(TCustomDVData& into, int rows, int cols) {
  auto table = std::make_unique<TDVTableItemInfo>(rows, cols, into);
  // Gives the table its own div in paragraph style 0.
  table->ParaNo = 0;
  // The document owns the table from here on; the reference is good for as long as the document
  // keeps the item.
  return TestDoc::Add(into, std::move(table));
}

// A cell's only paragraph set to text.
void SetText(TDVTableCellData& cell, const std::string& text) { cell.SetItemText(0, text); }

// The body of a cell holding the given div lines.
std::string CellBody(const std::string& divs) { return kBaseFont + divs + "</font>\r\n"; }

// The tag of a table with nothing set: the tests below change one property at a time and compare
// against these defaults.
const std::string kNewTable = "<table border=0 cellpadding=1 cellspacing=2 bgcolor=\"#ffffff\">\r\n";
// The short form of a cell whose only item is empty and in text and paragraph style 0: a bare br,
// without the base font around it.
const std::string kEmptyCell = "<td><br>\r\n</td>\r\n";

// Needs the scratch folder because saving a document with pictures writes the picture files next
// to a.html.
class HTMLTable : public ScratchFolderTest {
 protected:
  // Saves into dir_/a.html; the body of the file (between the body line and the end line).
  std::string SaveBody(const TestDoc& d) {
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_TRUE(SaveHTML(d.view, Html(), "", ""));
    const std::string html = ReadFile(Html());
    // Without this check the length below would wrap around for a short file, or substr would
    // throw. The marked text makes the comparison fail and shows what was written.
    if (html.size() < kHead.size() + kEnd.size()) return "(short file) " + html;
    // Cuts by length only: the text of the head and end lines is not compared here.
    return html.substr(kHead.size(), html.size() - kHead.size() - kEnd.size());
  }
};

TEST_F(HTMLTable, NewTable) {
  TestDoc d;
  AddTable(d.data, 2, 2);
  EXPECT_EQ(SaveBody(d), Body("<div>" + kNewTable + "<tr valign=top>\r\n" + kEmptyCell + kEmptyCell + "</tr>\r\n" +
                              "<tr valign=top>\r\n" + kEmptyCell + kEmptyCell + "</tr>\r\n</table>\r\n</div>\r\n"));
}

TEST_F(HTMLTable, EmptyTableGivenItsFirstRowAndColumn) {
  TestDoc d;
  // Starts with no rows and no columns. After one insertion of each, the output is that of a new
  // table of one cell.
  TDVTableItemInfo& table = AddTable(d.data, 0, 0);
  table.InsertRowsAt(0, 1);
  table.InsertColumnsAt(0, 1);
  EXPECT_EQ(SaveBody(d), Body("<div>" + kNewTable + "<tr valign=top>\r\n" + kEmptyCell + "</tr>\r\n</table>\r\n</div>\r\n"));
}

struct TagCase {
  const char* name;
  std::function<void(TDVTableItemInfo&)> set;
  // Without the line break, which the test adds after it.
  const char* tag;
};

// The single cellspacing value is the mean of the vertical and horizontal spacing, with halves
// going to the even number: 2 and 3 give 2.5 and so 2, while 3 and 4 give 3.5 and so 4. A positive
// width is in pixels and a negative one in percent, so -50 is written as "50%".
TEST_F(HTMLTable, TableTagAttributes) {
  using S = TDVTableBorderStyle;
  // A raised border writes BorderLightColor as bordercolorlight and BorderColor as
  // bordercolordark; a lowered one swaps the two, so setting BorderLightColor to lime there shows
  // up as the dark colour. A plain colour border writes BorderColor alone.
  const TagCase cases[] = {
      {"spacing 2 and 3 round to 2", [](auto& t) { t.CellVSpacing = 2; t.CellHSpacing = 3; },
       "<table border=0 cellpadding=1 cellspacing=2 bgcolor=\"#ffffff\">"},
      {"spacing 3 and 4 round to 4", [](auto& t) { t.CellVSpacing = 3; t.CellHSpacing = 4; },
       "<table border=0 cellpadding=1 cellspacing=4 bgcolor=\"#ffffff\">"},
      {"spacing -1 and -1 (not given)", [](auto& t) { t.CellVSpacing = -1; t.CellHSpacing = -1; },
       "<table border=0 cellpadding=1 cellspacing=-1 bgcolor=\"#ffffff\">"},
      {"percent width", [](auto& t) { t.BestWidth = -50; },
       "<table width=\"50%\" border=0 cellpadding=1 cellspacing=2 bgcolor=\"#ffffff\">"},
      {"pixel width", [](auto& t) { t.BestWidth = 120; },
       "<table width=120 border=0 cellpadding=1 cellspacing=2 bgcolor=\"#ffffff\">"},
      {"border and vertical padding only",
       [](auto& t) {
         t.BorderWidth = 3;
         // Only the vertical padding reaches the tag: the result is cellpadding=4, and the 9 set
         // below appears nowhere.
         t.CellVPadding = 4;
         t.CellHPadding = 9;
       },
       "<table border=3 cellpadding=4 cellspacing=2 bgcolor=\"#ffffff\">"},
      {"colour border", [](auto& t) { t.BorderStyle = S::dvtbColor; t.BorderColor = clRed; },
       "<table border=0 cellpadding=1 bordercolor=\"#ff0000\" cellspacing=2 bgcolor=\"#ffffff\">"},
      {"raised colour border", [](auto& t) { t.BorderStyle = S::dvtbRaisedColor; t.BorderColor = clBlue; },
       "<table border=0 cellpadding=1 bordercolorlight=\"#ffffff\" bordercolordark=\"#0000ff\" cellspacing=2 "
       "bgcolor=\"#ffffff\">"},
      {"lowered colour border", [](auto& t) { t.BorderStyle = S::dvtbLoweredColor; t.BorderLightColor = clLime; },
       "<table border=0 cellpadding=1 bordercolorlight=\"#000000\" bordercolordark=\"#00ff00\" cellspacing=2 "
       "bgcolor=\"#ffffff\">"},
      {"no colour, no attribute",
       [](auto& t) {
         t.BorderStyle = S::dvtbRaisedColor;
         // Drops the light attribute alone; the dark one is still written with the border colour,
         // black by default.
         t.BorderLightColor = clNone;
       },
       "<table border=0 cellpadding=1 bordercolordark=\"#000000\" cellspacing=2 bgcolor=\"#ffffff\">"},
      {"lowered writes no colours", [](auto& t) { t.BorderStyle = S::dvtbLowered; },
       "<table border=0 cellpadding=1 cellspacing=2 bgcolor=\"#ffffff\">"},
      {"no table colour", [](auto& t) { t.Color = clNone; }, "<table border=0 cellpadding=1 cellspacing=2>"},
      {"explicit table colour", [](auto& t) { t.Color = 0x00123456; },
       "<table border=0 cellpadding=1 cellspacing=2 bgcolor=\"#563412\">"},
  };
  // A new document for each case keeps one case's settings out of the next.
  for (const TagCase& c : cases) {
    TestDoc d;
    TDVTableItemInfo& table = AddTable(d.data, 1, 1);
    c.set(table);
    EXPECT_EQ(SaveBody(d), Body(std::string("<div>") + c.tag + "\r\n<tr valign=top>\r\n" + kEmptyCell +
                                "</tr>\r\n</table>\r\n</div>\r\n"))
        << c.name;
  }
}

struct CellCase {
  const char* name;
  // Gets the table as well as its only cell, since the row alignment and the colour comparison
  // depend on both.
  std::function<void(TDVTableItemInfo&, TDVTableCellData&)> set;
  const char* row;  // the tr line and the td tag
};

// A cell writes valign only when it has an alignment of its own, and bgcolor only when its colour
// differs from the table's. Colours are compared after system colours are resolved: clWhite on a
// new table gives no attribute, as both come out as #ffffff.
TEST_F(HTMLTable, RowAndCellAttributes) {
  using V = TDVCellVAlign;
  const CellCase cases[] = {
      {"percent width", [](auto&, auto& c) { c.BestWidth = -50; }, "<tr valign=top>\r\n<td width=\"50%\">"},
      {"pixel width", [](auto&, auto& c) { c.BestWidth = 120; }, "<tr valign=top>\r\n<td width=120>"},
      {"width and height",
       [](auto&, auto& c) {
         c.BestWidth = 7;
         // The sign rule of the table width holds for each dimension by itself: 7 stays in pixels
         // while -20 becomes "20%".
         c.BestHeight = -20;
       },
       "<tr valign=top>\r\n<td width=7 height=\"20%\">"},
      {"pixel height", [](auto&, auto& c) { c.BestHeight = 30; }, "<tr valign=top>\r\n<td height=30>"},
      {"cell alignment", [](auto&, auto& c) { c.VAlign = V::dvcMiddle; }, "<tr valign=top>\r\n<td valign=middle>"},
      {"bottom", [](auto&, auto& c) { c.VAlign = V::dvcBottom; }, "<tr valign=top>\r\n<td valign=bottom>"},
      {"top", [](auto&, auto& c) { c.VAlign = V::dvcTop; }, "<tr valign=top>\r\n<td valign=top>"},
      {"row without alignment", [](auto& t, auto&) { t.Rows()[0].RowVAlign = V::dvcVDefault; }, "<tr>\r\n<td>"},
      {"row in the middle", [](auto& t, auto&) { t.Rows()[0].RowVAlign = V::dvcMiddle; },
       "<tr valign=middle>\r\n<td>"},
      {"colour of the table", [](auto& t, auto& c) { c.Color = t.Color; }, "<tr valign=top>\r\n<td>"},
      {"white as the table's system colour", [](auto&, auto& c) { c.Color = clWhite; }, "<tr valign=top>\r\n<td>"},
      {"colour of its own", [](auto&, auto& c) { c.Color = clRed; }, "<tr valign=top>\r\n<td bgcolor=\"#ff0000\">"},
      {"table without colour",
       [](auto& t, auto& c) {
         // With no table colour there is nothing for white to match, so the cell writes it out.
         t.Color = clNone;
         c.Color = clWhite;
       },
       "<tr valign=top>\r\n<td bgcolor=\"#ffffff\">"},
      {"everything",
       [](auto&, auto& c) {
         // With all four set, the order in the tag is fixed: width, height, valign, bgcolor.
         c.BestWidth = 10;
         c.BestHeight = 20;
         c.VAlign = V::dvcBottom;
         c.Color = clBlue;
       },
       "<tr valign=top>\r\n<td width=10 height=20 valign=bottom bgcolor=\"#0000ff\">"},
  };
  for (const CellCase& c : cases) {
    TestDoc d;
    TDVTableItemInfo& table = AddTable(d.data, 1, 1);
    c.set(table, *table.CellAt(0, 0));
    // The expected table tag follows the table as the case left it: HTMLColor gives an empty
    // string for clNone, and then the tag has no bgcolor.
    const std::string tableTag = HTMLColor(table.Color, true).empty()
                                     ? "<table border=0 cellpadding=1 cellspacing=2>\r\n"
                                     : kNewTable;
    // The row text ends with the td tag, so the br of the empty cell follows it directly.
    EXPECT_EQ(SaveBody(d), Body("<div>" + tableTag + c.row + "<br>\r\n</td>\r\n</tr>\r\n</table>\r\n</div>\r\n"))
        << c.name;
  }
}

TEST_F(HTMLTable, MergedCellsWriteSpansAndEmptySlotsNothing) {
  TestDoc d;
  TDVTableItemInfo& table = AddTable(d.data, 2, 3);
  SetText(*table.CellAt(0, 0), "A");
  SetText(*table.CellAt(1, 0), "B");
  SetText(*table.CellAt(1, 1), "C");
  SetText(*table.CellAt(1, 2), "D");
  // Joins two rows and two columns from the top left cell. The contents are gathered row by row as
  // A, B, C; the empty cell (0, 1) adds no div. The covered slots write no td, which leaves only D
  // in the second row.
  table.MergeTableCells(0, 0, 2, 2, false);
  d.Text("after");
  EXPECT_EQ(SaveBody(d), Body("<div>" + kNewTable + "<tr valign=top>\r\n<td colspan=2 rowspan=2>" +
                              CellBody("<div>A</div>\r\n<div>B</div>\r\n<div>C</div>\r\n") + "</td>\r\n" +
                              kEmptyCell + "</tr>\r\n<tr valign=top>\r\n<td>" + CellBody("<div>D</div>\r\n") +
                              "</td>\r\n</tr>\r\n</table>\r\n</div>\r\n<div>after</div>\r\n"));
}

// The bare br is used only when the empty item has both text style 0 and paragraph style 0.
// Otherwise the cell gets a full body, with the br inside the div or font tags its style asks for.
TEST_F(HTMLTable, StrictContentDecidesTheBreak) {
  TestDoc d;
  TDVTableItemInfo& table = AddTable(d.data, 1, 2);
  table.CellAt(0, 0)->GetItem(0).ParaNo = 1;  // empty, but not in paragraph style 0
  table.CellAt(0, 1)->GetItem(0).StyleNo = 1;
  EXPECT_EQ(SaveBody(d), Body("<div>" + kNewTable + "<tr valign=top>\r\n<td>" +
                              CellBody("<div align=center><br></div>\r\n") + "</td>\r\n<td>" +
                              CellBody("<div><font color=\"#0000ff\"><b><br></b></font></div>\r\n") +
                              "</td>\r\n</tr>\r\n</table>\r\n</div>\r\n"));
}

// One picture counter runs through the whole save in document order: main text 1, left cell 2,
// main text 3. Notes work the same way: the cell's note takes footnote0 and shows 1, the main note
// takes footnote1 and shows 2.
TEST_F(HTMLTable, CellBodiesShareThePicturesAndTheNotesOfTheSave) {
  TestDoc d;
  d.Picture(std::make_unique<TBitmap>(2, 2));
  TDVTableItemInfo& table = AddTable(d.data, 1, 2);
  TDVTableCellData& left = *table.CellAt(0, 0);
  SetText(left, "x");
  // Sets no paragraph, so the picture continues the div that holds "x".
  TestDoc::Picture(left, std::make_unique<TBitmap>(2, 2));
  TDVTableCellData& right = *table.CellAt(0, 1);
  SetText(right, "n");
  // The note is added to the cell, yet its text is expected after the note line that follows the
  // main body, ahead of the main note's.
  TestDoc::AddNote<TDVFootnoteItemInfo>(right, "note text");
  // This opens a new div although it sets no paragraph, because the table before it stands alone
  // in its own.
  d.Picture(std::make_unique<TBitmap>(2, 2));
  d.Footnote("main note");
  EXPECT_EQ(SaveBody(d), Body("<div><img src=\"1.jpg\"></div>\r\n<div>" + kNewTable + "<tr valign=top>\r\n<td>" +
                              CellBody("<div>x<img src=\"2.jpg\"></div>\r\n") + "</td>\r\n<td>" +
                              CellBody("<div>n<a href=\"#footnote0\">1</a></div>\r\n") +
                              "</td>\r\n</tr>\r\n</table>\r\n</div>\r\n"
                              "<div><img src=\"3.jpg\"><a href=\"#footnote1\">2</a></div>\r\n") +
                             kNoteLine + "<a name=\"footnote0\"></a>" + Body("<div>note text</div>\r\n") +
                             "<a name=\"footnote1\"></a>" + Body("<div>main note</div>\r\n"));
}

TEST_F(HTMLTable, CheckpointsAreNumberedPerCellBody) {
  TestDoc d;
  d.data.AddNamedCheckpoint("main", false, 0);
  d.Text("m");
  TDVTableItemInfo& table = AddTable(d.data, 1, 2);
  for (int c = 0; c < 2; ++c) {
    TDVTableCellData& cell = *table.CellAt(0, c);
    // Removes the empty item a new cell starts with, so that the checkpoint belongs to the text
    // added next and not to anything before it.
    cell.ClearItems();
    cell.AddNamedCheckpoint("bookmark", false, 0);
    cell.AppendTextItem(c == 0 ? "a" : "b", 0, 0, 0, false);
  }
  // No item follows this checkpoint, so its anchor comes after the closing font tag of the body,
  // as number 1 of this cell.
  table.CellAt(0, 1)->AddNamedCheckpoint("trailing", false, 0);
  // The main text keeps its own count across the table: this is checkpoint 1, however many the
  // cells had.
  d.data.AddNamedCheckpoint("end", false, 0);
  // Expected three times, in the main text and in both cells, since each body starts again at 0.
  const std::string anchor0 = "\r\n<a name=DocViewCheckpoint0></a>\r\n";
  EXPECT_EQ(SaveBody(d),
            Body("<div>" + anchor0 + "m</div>\r\n<div>" + kNewTable + "<tr valign=top>\r\n<td>" +
                 CellBody("<div>" + anchor0 + "a</div>\r\n") + "</td>\r\n<td>" +
                 CellBody("<div>" + anchor0 + "b</div>\r\n") + "<a name=DocViewCheckpoint1></a>\r\n" +
                 "</td>\r\n</tr>\r\n</table>\r\n</div>\r\n") +
                "<a name=DocViewCheckpoint1></a>\r\n");
}

TEST_F(HTMLTable, ATableInACellWritesInsideThatCell) {
  TestDoc d;
  TDVTableItemInfo& outer = AddTable(d.data, 1, 2);
  TDVTableCellData& cell = *outer.CellAt(0, 0);
  cell.Color = clYellow;
  SetText(cell, "before");
  // A cell is itself a document, so the helper that fills the main text also nests a table.
  TDVTableItemInfo& inner = AddTable(cell, 1, 1);
  // The inner tag then has no bgcolor at all: the yellow of the cell around it is not passed on.
  inner.Color = clNone;
  SetText(*inner.CellAt(0, 0), "inner");
  // The inner cell opens a base font of its own, inside the one already open in the outer cell.
  const std::string innerTable = "<table border=0 cellpadding=1 cellspacing=2>\r\n<tr valign=top>\r\n<td>" +
                                 CellBody("<div>inner</div>\r\n") + "</td>\r\n</tr>\r\n</table>\r\n";
  EXPECT_EQ(SaveBody(d), Body("<div>" + kNewTable + "<tr valign=top>\r\n<td bgcolor=\"#ffff00\">" +
                              CellBody("<div>before</div>\r\n<div>" + innerTable + "</div>\r\n") + "</td>\r\n" +
                              kEmptyCell + "</tr>\r\n</table>\r\n</div>\r\n"));
}

TEST_F(HTMLTable, BackgroundPicturesBecomePictureFiles) {
  TestDoc d;
  TDVTableItemInfo& table = AddTable(d.data, 1, 1);
  // The table tag is written before its cells, so this picture takes number 1 and the cell's takes
  // number 2.
  table.BackgroundImage = std::make_unique<TBitmap>(2, 2);
  table.CellAt(0, 0)->BackgroundImage = std::make_unique<TBitmap>(2, 2);
  // Shows that colour and picture can stand together, with bgcolor first.
  table.CellAt(0, 0)->Color = clRed;
  EXPECT_EQ(SaveBody(d), Body("<div><table border=0 cellpadding=1 cellspacing=2 bgcolor=\"#ffffff\" "
                              "background=\"1.jpg\">\r\n<tr valign=top>\r\n<td bgcolor=\"#ff0000\" "
                              "background=\"2.jpg\"><br>\r\n</td>\r\n</tr>\r\n</table>\r\n</div>\r\n"));
  // The tag only names the file; this checks that the file was written to the folder.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "2.jpg"));
}

}  // namespace
}  // namespace pennaro
