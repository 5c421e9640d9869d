// The group state: what a group changes is undone when it closes, and what it does not change is
// shared with the enclosing groups instead of being copied (tab lists, rows, field instructions),
// so that opening a group costs the same however much state came before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RtfTestSupport.h"
#include "readers/rtf/DVRTFReader.h"

namespace pennaro::test {
namespace {

// One line per text run: the text, the tab positions, the bordered sides, the cell edges of the
// row being defined and the field instruction.
std::string Describe(const TDVRTFReader& r, const std::string& text) {
  const TDVRTFReaderState& st = r.RTFState();
  std::string s = text + " tabs=";
  if (st.ParaProps.Tabs)
    for (const TDVRTFTab& tab : *st.ParaProps.Tabs) s += std::to_string(tab.Position) + ",";
  s += " sides=";
  if (st.ParaProps.Border)
    for (int i = 0; i < 4; ++i)
      if (st.ParaProps.Border->Side[i] && st.ParaProps.Border->Side[i]->Kind != 0) s += std::to_string(i);
  s += " cells=";
  if (st.RowProps)
    for (const TDVRTFCellProperties& cell : st.RowProps->Cells) s += std::to_string(cell.RightEdge) + ",";
  s += " fld=" + st.FieldInstruction.str();
  return s;
}

std::vector<std::string> Runs(const std::string& rtf) {
  TDVRTFReader reader;
  reader.TabAsSeparateText = true;
  std::vector<std::string> runs;
  reader.OnNewText = [&runs](TDVRTFReader& r, const std::string& text, TDVRTFPosition) {
    runs.push_back(Describe(r, text));
  };
  EXPECT_EQ(Parse(reader, rtf), rtf_rr_Ok) << rtf;
  return runs;
}

struct GroupCase {
  const char* rtf;
  std::vector<std::string> runs;
};

class GroupStateTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupStateTest, GroupChangesEndWithTheGroup) {
  EXPECT_EQ(Runs(GetParam().rtf), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(
    Records, GroupStateTest,
    ::testing::Values(
        // A tab set in a group; the outer list is delivered completed (without the tab being built).
        GroupCase{"{\\rtf1\\pard\\tx100 {\\tx200 a}b}",
                  {"a tabs=100,200, sides= cells= fld=", "b tabs=100, sides= cells= fld="}},
        // Sibling groups share the outer list and each completes it the same way (the list tab
        // at 300 leaves the list).
        GroupCase{"{\\rtf1\\pard\\tx100\\jclisttab\\tx300\\tx400 {a}{b}c}",
                  {"a tabs=100,400, sides= cells= fld=", "b tabs=100,400, sides= cells= fld=",
                   "c tabs=100,400, sides= cells= fld="}},
        GroupCase{"{\\rtf1\\pard\\brdrt\\brdrs {\\brdrb\\brdrs a}b}",
                  {"a tabs= sides=13 cells= fld=", "b tabs= sides=1 cells= fld="}},
        GroupCase{"{\\rtf1\\cellx100 {\\cellx200 a}b}",
                  {"a tabs= sides= cells=100,200,0, fld=", "b tabs= sides= cells=100,0, fld="}},
        // The instruction outlives the groups inside the instruction, and the field.
        GroupCase{"{\\rtf1{\\field{\\*\\fldinst A{B}C}{\\fldrslt {x}y}}z}",
                  {"x tabs= sides= cells= fld=ABC", "y tabs= sides= cells= fld=ABC",
                   "z tabs= sides= cells= fld="}},
        // Text coming out while the instruction is read sees the instruction so far; a group that
        // leaves the instruction gives back what it added, and the instruction goes on without it.
        GroupCase{"{\\rtf1{\\field{\\*\\fldinst A{B}{C{\\fldrslt x}}{D}}{\\fldrslt y}}}",
                  {"x tabs= sides= cells= fld=ABC", "y tabs= sides= cells= fld=ABCD"}},
        GroupCase{"{\\rtf1{\\field{\\*\\fldinst A{B\\fldrslt x}C{D\\fldrslt y}}{\\fldrslt z}}}",
                  {"x tabs= sides= cells= fld=AB", "y tabs= sides= cells= fld=ACD", "z tabs= sides= cells= fld=AC"}},
        // A row finished inside a group: the outer row definition keeps its placeholder cell.
        GroupCase{"{\\rtf1\\trowd\\cellx100\\cellx200 {\\intbl a\\cell\\row}b}",
                  {"a tabs= sides= cells=100,200,0, fld=", "b tabs= sides= cells=100,200,0, fld="}}));

// What the current state points at for each text run.
struct Seen {
  const void* tabs;
  const void* row;
  const char* instruction;
};

std::vector<Seen> Pointers(const std::string& rtf) {
  TDVRTFReader reader;
  std::vector<Seen> seen;
  reader.OnNewText = [&seen](TDVRTFReader& r, const std::string&, TDVRTFPosition) {
    const TDVRTFReaderState& st = r.RTFState();
    seen.push_back({st.ParaProps.Tabs.get(), st.RowProps.get(), st.FieldInstruction.data()});
  };
  EXPECT_EQ(Parse(reader, rtf), rtf_rr_Ok);
  return seen;
}

// The state a run sees, in the fields the cases below change.
std::string StateOf(const TDVRTFReader& r) {
  const TDVRTFReaderState& st = r.RTFState();
  const TDVRTFCharProperties& cp = st.CharProps;
  const TDVRTFParaProperties& pp = st.ParaProps;
  return "fs=" + std::to_string(cp.Size) + " flags=" + std::to_string(cp.StyleFlags) + " f=" +
         std::to_string(cp.FontNo) + " q=" + std::to_string(pp.Alignment) + " li=" + std::to_string(pp.LeftIndent) +
         " shade=" + std::to_string(pp.ShadingPercent) + "/" + std::to_string(pp.ShadeColor) +
         " tabs=" + std::to_string(pp.Tabs ? pp.Tabs->size() : 0) + " intbl=" + std::to_string(pp.InTable) +
         " lang=" + std::to_string(st.DefLanguage) + " cols=" + std::to_string(st.SectProps.Columns) +
         " margl=" + std::to_string(st.DocProps.MarginLeft) + " row=" + std::to_string(static_cast<bool>(st.RowProps)) +
         " dest=" + std::to_string(st.Destination);
}

TEST(GroupRestore, AGroupThatAlsoChangesMoreThanCharactersGivesAllOfItBack) {
  // Each change comes after a character change in the group, in the group's own text or a group
  // inside it; the text after the group must see the state the text before it saw.
  const char* changes[] = {
      "\\qc ",           "\\li300 ",          "\\deflang1049 ", "\\cols2 ",   "\\margl100 ",
      "\\cellx100 ",        "\\shading5000 x", "\\tx300 x",       "\\intbl x",  "{\\qc x}\\qr ",
      "{\\qc x}",         "\\plain\\f1 ",       "\\'41\\li10 ",     "{\\*\\zz x}\\qj ",
  };
  for (const char* change : changes) {
    TDVRTFReader reader;
    std::vector<std::string> seen;
    reader.OnNewText = [&seen](TDVRTFReader& r, const std::string& text, TDVRTFPosition) {
      seen.push_back(text + ": " + StateOf(r));
    };
    const std::string rtf = std::string("{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}\\pard\\plain A{\\b\\fs30 X") + change +
                            " B}C}";
    ASSERT_EQ(Parse(reader, rtf), rtf_rr_Ok) << rtf;
    ASSERT_GE(seen.size(), 3u) << rtf;
    EXPECT_EQ(seen.back().substr(3), seen.front().substr(3)) << rtf;
    EXPECT_EQ(seen.back().substr(0, 1), "C") << rtf;
  }
}

TEST(GroupSharing, NestedGroupsReadTheSameTabListRowAndInstruction) {
  const std::vector<Seen> seen = Pointers(
      "{\\rtf1\\pard\\tx100\\tx200\\trowd\\cellx100\\cellx200"
      "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt {{{d}c}b}a}}}");
  ASSERT_EQ(seen.size(), 4u);
  for (const Seen& s : seen) {
    EXPECT_NE(s.tabs, nullptr);
    EXPECT_EQ(s.tabs, seen[0].tabs);
    EXPECT_EQ(s.row, seen[0].row);
    EXPECT_EQ(s.instruction, seen[0].instruction);
  }
}

TEST(GroupSharing, GroupsInsideAnInstructionAddToItInPlace) {
  // Each group inside the instruction adds to the one buffer rather than to a copy of it.
  const std::vector<Seen> seen = Pointers("{\\rtf1{\\field{\\*\\fldinst A{B{\\fldrslt x}}{C{\\fldrslt y}}}{\\fldrslt z}}}");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].instruction, seen[0].instruction);
  EXPECT_EQ(seen[2].instruction, seen[0].instruction);
}

TEST(GroupSharing, CellsInTheirOwnGroupsShareTheRowDefinition) {
  TDVRTFReader reader;
  std::vector<const void*> rows;
  reader.OnTable = [&rows](TDVRTFReader& r, TDVRTFTableEventKind kind, bool&) {
    if (kind == rtf_tbl_CellEnd) rows.push_back(r.RTFState().RowProps.get());
  };
  std::string rtf = "{\\rtf1\\trowd";
  for (int i = 1; i <= 50; ++i) rtf += "\\cellx" + std::to_string(100 * i);
  rtf += "\\pard\\intbl";
  for (int i = 0; i < 50; ++i) rtf += "{a}\\cell";
  rtf += "\\row}";
  EXPECT_EQ(Parse(reader, rtf), rtf_rr_Ok);
  ASSERT_EQ(rows.size(), 50u);
  for (const void* row : rows) EXPECT_EQ(row, rows[0]);
}

TEST(GroupSharing, ACellPropertySetInAGroupCopiesOnlyTheCellBeingDefined) {
  TDVRTFReader reader;
  struct Row {
    const void* firstCell;
    std::string edgesAndTopBorders;
  };
  std::vector<Row> rows;
  reader.OnNewText = [&rows](TDVRTFReader& r, const std::string&, TDVRTFPosition) {
    const TDVRTFRowProperties& row = *r.RTFState().RowProps;
    std::string edges;
    for (const TDVRTFCellProperties& cell : row.Cells)
      edges += std::to_string(cell.RightEdge) + (cell.Borders.Side[1] ? "t," : ",");
    rows.push_back({&row.Cells[0], edges});
  };
  // Edges without \\trowd: the row being defined after a \\trowd keeps what its groups set.
  EXPECT_EQ(Parse(reader, "{\\rtf1\\cellx100\\cellx200{\\clbrdrt\\brdrs a}b}"), rtf_rr_Ok);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].edgesAndTopBorders, "100,200,0t,");  // the cell being defined has the border
  EXPECT_EQ(rows[1].edgesAndTopBorders, "100,200,0,");   // and loses it with the group
  EXPECT_EQ(rows[0].firstCell, rows[1].firstCell) << "the finished cells are shared, not copied";
}

TEST(GroupSharing, ACellPropertySetInAGroupAfterTheRowCopiesOnlyTheLastCell) {
  // After \\row the last cell is finished too; a group writing to it takes it out by value.
  TDVRTFReader reader;
  std::vector<std::pair<const void*, std::string>> seen;  // the first cell, edges and top borders
  reader.OnTranslateKeyword = [&seen](TDVRTFReader& r, std::string_view keyword, std::int32_t, bool, std::string&,
                                      bool&) {
    if (keyword != "v") return;
    const TDVRTFRowProperties& row = *r.RTFState().RowProps;
    std::string edges;
    for (const TDVRTFCellProperties& cell : row.Cells)
      edges += std::to_string(cell.RightEdge) + (cell.Borders.Side[1] ? "t," : ",");
    seen.push_back({&row.Cells[0], edges});
  };
  EXPECT_EQ(Parse(reader, "{\\rtf1\\trowd\\cellx100\\cellx200\\pard\\intbl a\\cell b\\cell\\row"
                          "{\\clbrdrt\\brdrs\\v}\\v}"),
            rtf_rr_Ok);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].second, "100,200t,");
  EXPECT_EQ(seen[1].second, "100,200,");
  EXPECT_EQ(seen[0].first, seen[1].first) << "the cells before the last are shared, not copied";
}

TEST(GroupSharing, ATabPropertySetInAGroupCopiesOnlyTheTabBeingBuilt) {
  // Each \\v shows the tab list as it is then: in the group after \\tqr, and after the group.
  TDVRTFReader reader;
  std::vector<std::pair<const void*, std::string>> seen;  // the first tab, the alignments
  reader.OnTranslateKeyword = [&seen](TDVRTFReader& r, std::string_view keyword, std::int32_t, bool, std::string&,
                                      bool&) {
    if (keyword != "v") return;
    const TDVRTFTabList& tabs = *r.RTFState().ParaProps.Tabs;
    std::string aligns;
    for (const TDVRTFTab& tab : tabs) aligns += std::to_string(tab.Align);
    seen.push_back({&tabs[0], aligns});
  };
  EXPECT_EQ(Parse(reader, "{\\rtf1\\pard\\tx100\\tx200{\\tqr\\v}\\v a\\par}"), rtf_rr_Ok);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].second, "001");  // the tab being built is right-aligned in the group
  EXPECT_EQ(seen[1].second, "000");  // and not after it
  EXPECT_EQ(seen[0].first, seen[1].first) << "the finished tabs are shared, not copied";
}

// The character values' generation: equal generations always hold equal values, a change gives
// a new one, and closing a group brings back a generation of the values from before it (that of
// an earlier group with the same values, when the group state shares those).
TEST(CharacterGeneration, EqualGenerationsHoldEqualValuesAndGroupsBringTheirsBack) {
  TDVRTFReader reader;
  struct Run {
    std::string text;
    std::uint64_t generation;
    TDVRTFCharScalars values;
  };
  std::vector<Run> runs;
  reader.OnNewText = [&runs](TDVRTFReader& r, const std::string& text, TDVRTFPosition) {
    const TDVRTFCharProperties& cp = r.RTFState().CharProps;
    runs.push_back({text, cp.Generation, cp});
  };
  const std::string rtf =
      "{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}\\plain a{\\b b}c{\\i\\fs30 d{\\f1 e}f}g\\b h\\b0 i{\\v j}k\\plain l}";
  ASSERT_EQ(Parse(reader, rtf), rtf_rr_Ok);
  // Each letter is a run of its own (a run ending a hidden part may come separately).
  auto find = [&runs](char c) -> const Run& {
    for (const Run& run : runs)
      if (run.text == std::string(1, c)) return run;
    ADD_FAILURE() << "no run " << c;
    return runs.front();
  };
  for (const Run& x : runs)
    for (const Run& y : runs) {
      if (x.generation == y.generation) {
        EXPECT_TRUE(x.values == y.values) << x.text << " " << y.text;
      }
    }
  auto gen = [&find](char c) { return find(c).generation; };
  EXPECT_TRUE(find('a').values == find('c').values);  // after {\b b}
  EXPECT_EQ(gen('c'), gen('g'));
  EXPECT_EQ(gen('d'), gen('f'));  // after {\f1 e}
  EXPECT_TRUE(find('i').values == find('k').values);  // after {\v j}
  EXPECT_NE(gen('a'), gen('b'));
  EXPECT_NE(gen('d'), gen('e'));
  EXPECT_NE(gen('g'), gen('h'));
  EXPECT_NE(gen('h'), gen('i'));
  EXPECT_NE(gen('k'), gen('l'));
  EXPECT_NE(find('a').values.StyleFlags, find('b').values.StyleFlags);
}

}  // namespace
}  // namespace pennaro::test
