// The border of a table as the HTML writes it: <table border=N> comes from the average width of
// the row's present border sides, in pixels, and a border too thin to round to a pixel still
// shows as 1 once it is wider than 4 twips.
#include <gtest/gtest.h>

#include <string>

#include "RtfBuilderTestSupport.h"

namespace pennaro::test {
namespace {

struct TableBorderCase {
  const char* name;
  const char* rowBorders;  // \trbrdr* groups of the one row
  int border;              // the table's border attribute
};

class TableBorders : public BuilderTest, public ::testing::WithParamInterface<TableBorderCase> {};

// The four row sides, each in style with width twips.
std::string FourSides(const std::string& style, int twips) {
  std::string out;
  for (const char* side : {"t", "l", "b", "r"})
    out += std::string("\\trbrdr") + side + "\\" + style + "\\brdrw" + std::to_string(twips);
  return out;
}

TEST_P(TableBorders, BorderAttribute) {
  const std::string html = ArticleHTML(std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd") +
                                       GetParam().rowBorders + "\\cellx2000\\intbl A\\cell\\row\\pard\\par}");
  const std::size_t at = html.find("<table border=");
  ASSERT_NE(at, std::string::npos) << html;
  EXPECT_EQ(html.substr(at, html.find(' ', at + 7) - at), "<table border=" + std::to_string(GetParam().border));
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
        // 15 twips make a pixel at 96 pixels per inch; below half of it the width rounds to 0, and
        // only the widths of 4 twips or less leave no border.
        TableBorderCase{"Single1", kSingle1.c_str(), 0}, TableBorderCase{"Single4", kSingle4.c_str(), 0},
        TableBorderCase{"Single5", kSingle5.c_str(), 1}, TableBorderCase{"Single7", kSingle7.c_str(), 1},
        TableBorderCase{"Single8", kSingle8.c_str(), 1}, TableBorderCase{"Single22", kSingle22.c_str(), 1},
        TableBorderCase{"Single23", kSingle23.c_str(), 2}, TableBorderCase{"Single45", kSingle45.c_str(), 3},
        TableBorderCase{"Single75", kSingle75.c_str(), 5}, TableBorderCase{"Thick4", kThick4.c_str(), 0},
        TableBorderCase{"Thick5", kThick5.c_str(), 1}, TableBorderCase{"Thick30", kThick30.c_str(), 2},
        // The threshold is on the average of the present sides: 4 and 6 twips average 5.
        TableBorderCase{"TopAndBottom4And6", "\\trbrdrt\\brdrs\\brdrw4\\trbrdrb\\brdrs\\brdrw6", 1},
        TableBorderCase{"TopAndBottom3And5", "\\trbrdrt\\brdrs\\brdrw3\\trbrdrb\\brdrs\\brdrw5", 0},
        // Sides without a border style are absent, whatever their width.
        TableBorderCase{"NoStyle", kNone.c_str(), 0}, TableBorderCase{"NoBorders", "", 0}),
    CaseName());

}  // namespace
}  // namespace pennaro::test
