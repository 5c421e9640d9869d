// Lookups by number in the reader's tables (fonts, style sheet, lists, list overrides): the first
// entry with the number wins, and an entry whose number is still being read is found once it
// has it. The tables are indexed, so these rules are checked here rather than left to a walk.
#include <gtest/gtest.h>

#include <string>

#include "RtfTestSupport.h"
#include "readers/rtf/DVRTFReader.h"

namespace pennaro::test {
namespace {

TEST(RtfTableLookup, TextTakesTheFirstFontWithItsNumberElseTheDefault) {
  TDVRTFReader reader;
  std::vector<std::int32_t> fonts;
  reader.OnNewText = [&fonts](TDVRTFReader& r, const std::string&, TDVRTFPosition) {
    fonts.push_back(r.RTFState().CharProps.FontNo);
  };
  ASSERT_EQ(Parse(reader, "{\\rtf1\\deff2{\\fonttbl{\\f1 A;}{\\f2 B;}{\\f1 C;}{\\f3 D;}}"
                          "{\\f1 x}{\\f3 y}{\\f9 z}}"),
            rtf_rr_Ok);
  EXPECT_EQ(fonts, (std::vector<std::int32_t>{0, 3, 1}));
}

TEST(RtfTableLookup, BasedOnFindsTheFirstStyleAndOneNumberedAfterTheLookup) {
  TDVRTFReader reader;
  // B asks for style 1 before its own number is read; C then asks for B's number.
  ASSERT_EQ(Parse(reader, "{\\rtf1{\\stylesheet{\\s1 A;}{\\sbasedon1\\s2 B;}{\\s1 A2;}{\\s3\\sbasedon2 C;}"
                          "{\\s4\\sbasedon1\\snext9 D;}{\\s5\\sbasedon5 E;}}}"),
            rtf_rr_Ok);
  const TDVRTFStyleSheet& styles = reader.StyleSheet();
  ASSERT_EQ(styles.Count(), 6u);
  EXPECT_EQ(styles[1].BasedOn, &styles[0]);
  EXPECT_EQ(styles[3].BasedOn, &styles[1]);
  EXPECT_EQ(styles[4].BasedOn, &styles[0]);
  EXPECT_EQ(styles[4].NextStyle, nullptr);
  EXPECT_EQ(styles[5].BasedOn, &styles[5]);  // its own number, read just before
}

TEST(RtfTableLookup, OverridesFindTheFirstListAndParagraphsTheFirstOverride) {
  TDVRTFReader reader;
  std::vector<std::int32_t> overrides;
  reader.OnNewText = [&overrides](TDVRTFReader& r, const std::string&, TDVRTFPosition) {
    overrides.push_back(r.RTFState().ParaProps.ListOverrideIndex);
  };
  ASSERT_EQ(Parse(reader, "{\\rtf1{\\*\\listtable{\\list\\listid5}{\\list\\listid7}{\\list\\listid5}}"
                          "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}{\\listoverride\\listid7\\ls2}"
                          "{\\listoverride\\listid8\\ls1}{\\listoverride\\listid7\\ls3}}"
                          "{\\pard\\ls1 a\\par}{\\pard\\ls3 b\\par}{\\pard\\ls4 c\\par}}"),
            rtf_rr_Ok);
  const TDVRTFListOverrideTable97& table = reader.ListOverrideTable();
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0]->ListNo, 0);
  EXPECT_EQ(table[1]->ListNo, 1);
  EXPECT_EQ(table[2]->ListNo, -1);
  EXPECT_EQ(table[3]->ListNo, 1);
  EXPECT_EQ(overrides, (std::vector<std::int32_t>{0, 3, -1}));
}

// A second table replaces the first, and its numbers are looked up afresh.
TEST(RtfTableLookup, ANewListTableStartsItsLookupsAfresh) {
  TDVRTFReader reader;
  ASSERT_EQ(Parse(reader, "{\\rtf1{\\*\\listtable{\\list\\listid5}{\\list\\listid6}}"
                          "{\\*\\listoverridetable{\\listoverride\\listid6\\ls1}}"
                          "{\\*\\listtable{\\list\\listid6}{\\list\\listid5}}"
                          "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}{\\listoverride\\listid6\\ls2}}}"),
            rtf_rr_Ok);
  const TDVRTFListOverrideTable97& table = reader.ListOverrideTable();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0]->ListNo, 1);
  EXPECT_EQ(table[1]->ListNo, 0);
}

}  // namespace
}  // namespace pennaro::test
