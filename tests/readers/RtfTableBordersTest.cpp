// The border of a table as the HTML writes it: <table border=N> comes from the average width of
// the row's present border sides, in pixels, else from that of the cells' sides. Every side with
// a visible border style counts, however thin: a border too thin to round to a pixel, or one
// without a width, still shows as 1. The web writer draws a border exactly when the classic one
// gives a width above 0.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "RtfBuilderTestSupport.h"
#include "html/WebHTMLOptions.h"
#include "html/WebHTMLWriter.h"

namespace pennaro::test {
namespace {

struct TableBorderCase {
  const char* name;
  const char* rowBorders;  // \trbrdr* groups of the one row
  int border;              // the table's border attribute
  const char* cellBorders = "";  // \clbrdr* groups of each of the row's two cells
};

class TableBorders : public BuilderTest, public ::testing::WithParamInterface<TableBorderCase> {};

// The four sides of a row (prefix trbrdr) or a cell (clbrdr), each in style with width twips.
std::string FourSides(const std::string& style, int twips, const std::string& prefix = "trbrdr") {
  std::string out;
  for (const char* side : {"t", "l", "b", "r"})
    out += "\\" + prefix + side + "\\" + style + "\\brdrw" + std::to_string(twips);
  return out;
}
std::string CellSides(const std::string& style, int twips) { return FourSides(style, twips, "clbrdr"); }

TEST_P(TableBorders, BorderAttribute) {
  const TableBorderCase& c = GetParam();
  const std::string rtf = std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd") + c.rowBorders +
                          c.cellBorders + "\\cellx2000" + c.cellBorders +
                          "\\cellx4000\\intbl A\\cell B\\cell\\row\\pard\\par}";
  const std::string html = ArticleHTML(rtf);
  const std::size_t at = html.find("<table border=");
  ASSERT_NE(at, std::string::npos) << html;
  EXPECT_EQ(html.substr(at, html.find(' ', at + 7) - at), "<table border=" + std::to_string(c.border));

  std::ostringstream web;
  ASSERT_TRUE(SaveWebHTMLToStream(view, web, dir + "/", "", "", TWebHTMLOptions{}));
  EXPECT_NE(web.str().find(c.border > 0 ? "<table border=\"1\">" : "<table>"), std::string::npos) << web.str();
}

const std::string kSingle1 = FourSides("brdrs", 1), kSingle4 = FourSides("brdrs", 4), kSingle5 = FourSides("brdrs", 5),
                  kSingle7 = FourSides("brdrs", 7), kSingle8 = FourSides("brdrs", 8),
                  kSingle22 = FourSides("brdrs", 22), kSingle23 = FourSides("brdrs", 23),
                  kSingle45 = FourSides("brdrs", 45), kSingle75 = FourSides("brdrs", 75),
                  kThick4 = FourSides("brdrth", 4), kThick5 = FourSides("brdrth", 5),
                  kThick30 = FourSides("brdrth", 30), kNone = FourSides("brdrnone", 15);

INSTANTIATE_TEST_SUITE_P(
    Widths, TableBorders,
    ::testing::Values(
        // 15 twips make a pixel at 96 pixels per inch; a width that rounds to 0 pixels is 1, so
        // the first step is from 22 twips to 23.
        TableBorderCase{"Single1", kSingle1.c_str(), 1}, TableBorderCase{"Single4", kSingle4.c_str(), 1},
        TableBorderCase{"Single5", kSingle5.c_str(), 1}, TableBorderCase{"Single7", kSingle7.c_str(), 1},
        TableBorderCase{"Single8", kSingle8.c_str(), 1}, TableBorderCase{"Single22", kSingle22.c_str(), 1},
        TableBorderCase{"Single23", kSingle23.c_str(), 2}, TableBorderCase{"Single45", kSingle45.c_str(), 3},
        TableBorderCase{"Single75", kSingle75.c_str(), 5}, TableBorderCase{"Thick4", kThick4.c_str(), 1},
        TableBorderCase{"Thick5", kThick5.c_str(), 1}, TableBorderCase{"Thick30", kThick30.c_str(), 2},
        // The width is the average of the present sides: 15 and 30 twips average 1.5 pixels.
        TableBorderCase{"TopAndBottom15And30", "\\trbrdrt\\brdrs\\brdrw15\\trbrdrb\\brdrs\\brdrw30", 2},
        TableBorderCase{"TopAndBottom15And29", "\\trbrdrt\\brdrs\\brdrw15\\trbrdrb\\brdrs\\brdrw29", 1},
        // A style without a width is a line all the same.
        TableBorderCase{"SingleWithoutWidth", "\\trbrdrt\\brdrs\\trbrdrb\\brdrs", 1},
        // Sides without a border style are absent, whatever their width.
        TableBorderCase{"NoStyle", kNone.c_str(), 0}, TableBorderCase{"NoBorders", "", 0}),
    CaseName());

const std::string kCellSingle10 = CellSides("brdrs", 10), kCellDouble15 = CellSides("brdrdb", 15),
                  kCellDouble45 = CellSides("brdrdb", 45), kCellDot10 = CellSides("brdrdot", 10),
                  kCellHair10 = CellSides("brdrhair", 10), kCellTriple10 = CellSides("brdrtriple", 10),
                  kCellThickThin10 = CellSides("brdrtnthmg", 10), kCellDash5 = CellSides("brdrdash", 5),
                  kCellDash4 = CellSides("brdrdash", 4),
                  kCellHair1 = CellSides("brdrhair", 1), kCellNone = CellSides("brdrnone", 15),
                  kRowSingle10 = FourSides("brdrs", 10), kRowSingle45 = FourSides("brdrs", 45),
                  kRowSingle15 = FourSides("brdrs", 15);

INSTANTIATE_TEST_SUITE_P(
    CellBorders, TableBorders,
    ::testing::Values(
        // Borders set only on the cells, in any style, are the table's border.
        TableBorderCase{"CellsSingle", "", 1, kCellSingle10.c_str()},
        TableBorderCase{"CellsDouble", "", 1, kCellDouble15.c_str()},
        TableBorderCase{"CellsDoubleWide", "", 3, kCellDouble45.c_str()},
        TableBorderCase{"CellsDotted", "", 1, kCellDot10.c_str()},
        TableBorderCase{"CellsHairline", "", 1, kCellHair10.c_str()},
        TableBorderCase{"CellsTriple", "", 1, kCellTriple10.c_str()},
        TableBorderCase{"CellsThickThin", "", 1, kCellThickThin10.c_str()},
        // As for rows, however thin: a hairline as one word processor writes it (1 twip), and
        // sides without a width.
        TableBorderCase{"CellsDash5", "", 1, kCellDash5.c_str()},
        TableBorderCase{"CellsDash4", "", 1, kCellDash4.c_str()},
        TableBorderCase{"CellsHairline1", "", 1, kCellHair1.c_str()},
        TableBorderCase{"CellsDoubleWithoutWidth", "", 1, "\\clbrdrt\\brdrdb\\clbrdrb\\brdrdb"},
        TableBorderCase{"CellsNoStyle", "", 0, kCellNone.c_str()},
        // Only a rule under each cell, as a header row is often drawn.
        TableBorderCase{"CellsBottomOnly", "", 1, "\\clbrdrb\\brdrs\\brdrw15"},
        // Equal row and cell widths, as most word processors write a grid: the row's own width
        // is taken back, the cells' remains.
        TableBorderCase{"RowAndCellsEqual", kRowSingle10.c_str(), 1, kCellSingle10.c_str()},
        // Different widths: the row's width is the table's.
        TableBorderCase{"RowWiderThanCells", kRowSingle45.c_str(), 3, kCellSingle10.c_str()},
        TableBorderCase{"CellsWiderThanRow", kRowSingle15.c_str(), 1, kCellDouble45.c_str()}),
    CaseName());

}  // namespace
}  // namespace pennaro::test
