// RTF tables built from hostile input: rows that keep shifting their cell edges, one long row
// definition repeated by bare row ends, edges out of order, rows without cells, deep nesting and
// every cut of a document with nested tables, notes and lists. Each load must finish with whole
// grids within the growth bound, and every text of the input must still be in the document.
#include <gtest/gtest.h>

#include <string>

#include "RtfBuilderTestSupport.h"
#include "document/DVTable.h"
#include "readers/builder/DVRTFBuildTables.h"

namespace pennaro::test {
namespace {

const std::string kHead = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\fs20 ";

// Every text of the tree, in document order.
void CollectText(TCustomDVData& doc, std::string& out) {
  for (int i = 0; i < doc.ItemCount(); ++i) {
    out += doc.GetItemText(i);
    TCustomDVItemInfo& item = doc.GetItem(i);
    for (int k = 0, n = item.SubDocumentCount(); k < n; ++k)
      if (TCustomDVData* sub = item.SubDocument(k)) CollectText(*sub, out);
  }
}

// Checks every table of the tree: a whole grid within the bound for inputBytes.
void CheckTables(TCustomDVData& doc, std::int64_t inputBytes, int& tables) {
  for (int i = 0; i < doc.ItemCount(); ++i) {
    TCustomDVItemInfo& item = doc.GetItem(i);
    if (item.StyleNo == dvikTable) {
      auto& t = static_cast<TDVTableItemInfo&>(item);
      ++tables;
      EXPECT_EQ(t.GridProblem(), "");
      EXPECT_LE(std::int64_t(t.RowCount()) * t.ColCount(),
                2 * TDVRTFTableBuilder::kSlotsPerByte * inputBytes + TDVRTFTableBuilder::kSlotBase);
      // Cells: half the bytes and the base, and the last row's before it was compacted.
      EXPECT_LE(t.SubDocumentCount(),
                inputBytes / 2 + TDVRTFTableBuilder::kSlotBase + t.ColCount());
    }
    for (int k = 0, n = item.SubDocumentCount(); k < n; ++k)
      if (TCustomDVData* sub = item.SubDocument(k)) CheckTables(*sub, inputBytes, tables);
  }
}

class TableRobustness : public BuilderTest {
 protected:
  // Loads rtf (whatever the result), checks the tables and returns all the text read.
  std::string LoadAndCheck(const std::string& rtf, int* tableCount = nullptr) {
    view.Clear();
    Load(rtf);
    int tables = 0;
    CheckTables(view.Data(), static_cast<std::int64_t>(rtf.size()), tables);
    if (tableCount) *tableCount = tables;
    std::string text;
    CollectText(view.Data(), text);
    return text;
  }
};

TEST_F(TableRobustness, ShiftingEdgesStayWithinTheBound) {
  // Every row has new edges: done literally the grid grows as rows x rows.
  std::string rtf = kHead;
  const int rows = 1500;
  for (int r = 0; r < rows; ++r) {
    rtf += "\\trowd\\trleft" + std::to_string(r % 7) + "\\cellx" + std::to_string(1000 + 3 * r) + "\\cellx" +
           std::to_string(5000 + 5 * r) + "\\intbl <" + std::to_string(r) + ">\\cell x\\cell\\row\n";
  }
  int tables = 0;
  const std::string text = LoadAndCheck(rtf + "}", &tables);
  ASSERT_EQ(tables, 1);
  // Snapped edges, but a row for every row.
  EXPECT_EQ(static_cast<const TDVTableItemInfo&>(view.Data().GetItem(0)).RowCount(), rows);
  for (int r = 0; r < rows; ++r) ASSERT_NE(text.find("<" + std::to_string(r) + ">"), std::string::npos) << r;
}

TEST_F(TableRobustness, RepeatedRowEndsOfAWideRow) {
  // One definition of 2000 cells, then bare row ends: each would add a row of 2000 cells.
  std::string rtf = kHead + "\\trowd";
  for (int c = 0; c < 2000; ++c) rtf += "\\cellx" + std::to_string(10 * (c + 1));
  rtf += "\\intbl first\\cell";
  for (int r = 0; r < 10000; ++r) rtf += (r % 1000 == 0 ? "<" + std::to_string(r) + ">\\cell" : "") + "\\row";
  const std::string text = LoadAndCheck(rtf + "}");
  EXPECT_NE(text.find("first"), std::string::npos);
  for (int r = 0; r < 10000; r += 1000) EXPECT_NE(text.find("<" + std::to_string(r) + ">"), std::string::npos) << r;
}

struct OddTable {
  const char* name;
  std::string body;
  std::string texts;  // what CollectText finds
};

class OddTables : public TableRobustness, public ::testing::WithParamInterface<OddTable> {};

TEST_P(OddTables, FinishWithTheirText) { EXPECT_EQ(LoadAndCheck(kHead + GetParam().body), GetParam().texts); }

INSTANTIATE_TEST_SUITE_P(
    Table, OddTables,
    ::testing::Values(
        OddTable{"edges out of order", "\\trowd\\cellx3000\\cellx1000\\cellx2000\\intbl a\\cell b\\cell c\\cell\\row}", "abc"},
        OddTable{"a row without cells", "\\trowd\\intbl a\\cell b\\cell\\row\\pard c\\par}", "abc"},
        OddTable{"more cell ends than cells", "\\trowd\\cellx1000\\intbl a\\cell b\\cell c\\cell\\row}", "abc"},
        OddTable{"equal edges", "\\trowd\\cellx1000\\cellx1000\\cellx1000\\intbl a\\cell b\\cell c\\cell\\row}", "abc"},
        OddTable{"a merge continuing nothing", "\\trowd\\clmrg\\cellx1000\\clvmrg\\cellx2000\\intbl a\\cell b\\cell\\row}",
                 "ab"},
        OddTable{"a first merged cell ending the row",
                 "\\trowd\\cellx1000\\intbl a\\cell\\row\\trowd\\clmgf\\cellx2000\\intbl b\\cell\\row}", "ab"},
        OddTable{"vertical merges over shifted rows",
                 "\\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\trowd\\trleft500\\clvmrg\\cellx1500"
                 "\\clvmrg\\cellx2500\\intbl c\\cell d\\cell\\row}",
                 "abcd"},
        OddTable{"a cell end after the last row", "\\trowd\\cellx1000\\intbl a\\cell\\row\\cell\\cell b\\cell}", "ab"},
        OddTable{"nesting deeper than the reader keeps",
                 "\\pard\\intbl\\itap100 a\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}\\pard b\\par}", "ab"},
        OddTable{"a paragraph break inside a footnote in a cell",
                 "\\trowd\\cellx1000\\intbl a{\\footnote\\pard n\\par m}b\\cell\\row\\pard c\\par}", "anmbc"},
        OddTable{"an unclosed table in an unclosed note",
                 "\\trowd\\cellx1000\\intbl a{\\footnote\\trowd\\cellx500\\pard\\intbl n\\cell", "an"}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(TableRobustness, EveryCutOfANestedDocument) {
  const std::string rtf =
      kHead +
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}\\li720}\\listid1}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
      "\\trowd\\clvmgf\\cellx1000\\clmgf\\cellx2000\\clmrg\\cellx3000\\intbl {\\*\\bkmkstart k}a\\cell"
      "\\pard\\intbl\\ls1 b\\par c{\\footnote\\pard f\\par}\\cell\\cell\\row"
      "\\trowd\\trleft300\\clvmrg\\cellx1000\\cellx2500\\lastrow\\intbl\\cell"
      "\\pard\\intbl\\itap2 d\\nestcell{\\*\\nesttableprops\\trowd\\cellx700\\nestrow}\\pard\\intbl\\itap1 e\\cell\\row"
      "\\trowd\\cellx900\\intbl g\\cell\\row\\pard h\\par}";
  for (std::size_t cut = 0; cut <= rtf.size(); ++cut) {
    SCOPED_TRACE(cut);
    LoadAndCheck(rtf.substr(0, cut));
  }
  const std::string text = LoadAndCheck(rtf);
  for (const char* piece : {"a", "b", "c", "f", "d", "e", "g", "h"}) EXPECT_NE(text.find(piece), std::string::npos);
}

}  // namespace
}  // namespace pennaro::test
