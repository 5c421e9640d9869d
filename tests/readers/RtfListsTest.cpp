// The list table, list overrides and old-style paragraph numbering: the records the reader fills
// (read through its tables and the paragraph state during OnNewText), the list and override
// lines of the trace, and the list-index failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RtfTestSupport.h"
#include "RtfTraceUtil.h"

namespace pennaro {
namespace {

using test::Parse;
using test::TraceLines;
using test::TraceRun;

// The font numbers are 0, 1 and 5, while the reader reports a font by its place in this table, so
// \f5 comes out as 2. The gap in the numbers is needed: without it a test could not tell a font
// number from an index.
const std::string kFonts = "{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}{\\f5 Courier;}}";
// The empty first entry is colour 0, so \cf1 is red and \cf2 is blue. The reader keeps red in the
// low byte, which makes them 0x0000FF and 0xFF0000 in the expectations.
const std::string kColors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// The paragraph properties at each text run.
std::vector<TDVRTFParaProperties> Paragraphs(TDVRTFReader& reader, const std::string& rtf,
                                             TDVRTFReadResult expected = rtf_rr_Ok) {
  // One entry per text run, in reading order; a paragraph without text leaves none. The properties
  // are copied when the text arrives, because later keywords go on changing the reader's state.
  // Callers check the size before they index.
  std::vector<TDVRTFParaProperties> paras;
  reader.OnNewText = [&](TDVRTFReader& r, const std::string&, TDVRTFPosition) {
    paras.push_back(r.RTFState().ParaProps);
  };
  // EXPECT and not ASSERT: a failing ASSERT returns without a value, so it cannot stand in a
  // function that returns one.
  EXPECT_EQ(Parse(reader, rtf), expected) << rtf;
  return paras;
}

TEST(RtfLists, ListAndOverrideLinesOfTheTrace) {
  TraceRun tables;
  tables.options.tables = true;
  // The overrides name the lists in another order than the table holds them, so the trace has to
  // show looked-up places and not ids: id 9 sits at place 1 and id 7 at place 0. Id 3 belongs to
  // no list and gives -1.
  const std::string rtf =
      "{\\rtf1{\\*\\listtable{\\list\\listtemplateid5\\listsimple{\\listlevel}{\\listname A;}\\listid7}"
      "{\\list\\listid9{\\listlevel}{\\listlevel}}}"
      "{\\*\\listoverridetable{\\listoverride\\listid9\\listoverridecount0\\ls1}{\\listoverride\\listid7\\ls2}"
      "{\\listoverride\\listid3\\ls3}}}";
  EXPECT_EQ(TraceLines(rtf, tables),
            (std::vector<std::string>{"endparsing", "list 0 id=7 simple=1 levels=1", "list 1 id=9 simple=0 levels=2",
                                      "override 0 list=1 ls=1", "override 1 list=0 ls=2", "override 2 list=-1 ls=3",
                                      "result 0"}));
}

TEST(RtfLists, LevelKeywords) {
  TDVRTFReader reader;
  // The first level sets nearly every field; the second sets few, to show the defaults and the
  // keywords that undo others. Order matters in the first: \af0 comes after \f5 and must not win,
  // and \pard comes after \li720, \fi-360 and \tx720 and must not clear them.
  ASSERT_EQ(Parse(reader, "{\\rtf1" + kFonts + kColors +
                              "{\\*\\listtable{\\list{\\listname Outline;}"
                              "{\\listlevel\\levelnfc23\\leveljc1\\levelstartat3\\levelindent100\\levelspace50"
                              "\\levelfollow1\\levelold\\levellegal1\\levelnorestart0\\b\\i\\ul\\strike\\fs25\\cf1"
                              "\\f5\\af0\\li720\\fi-360\\tx720\\pard\\ls9{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
                              "{\\listlevel\\af1\\cf7\\b\\b0\\ul\\ulnone\\fs27\\leveljc2\\leveljc3}}}}"),
            rtf_rr_Ok);
  ASSERT_EQ(reader.ListTable().size(), 1u);
  const TDVRTFList97& list = *reader.ListTable()[0];
  EXPECT_EQ(list.ListName, "Outline;");
  ASSERT_EQ(list.Levels.size(), 2u);
  const TDVRTFListLevel97& a = *list.Levels[0];
  EXPECT_EQ(a.NumberingKind, 6);  // bullet
  EXPECT_EQ(a.Alignment, 2);      // \leveljc1 is centred
  EXPECT_EQ(a.StartAt, 3);
  EXPECT_EQ(a.MarkerIndent, 100);
  EXPECT_EQ(a.MarkerSpace, 50);
  EXPECT_EQ(a.Follow, 1);
  EXPECT_TRUE(a.OldStyle);
  EXPECT_TRUE(a.Legal);
  EXPECT_FALSE(a.NoRestart);
  EXPECT_EQ(a.MarkerStyle, rtf_fs_Bold | rtf_fs_Italic | rtf_fs_Underline | rtf_fs_StrikeOut);
  EXPECT_EQ(a.MarkerSize, 12);  // 25 half-points, half to even
  EXPECT_TRUE(a.SizeGiven);
  EXPECT_EQ(a.MarkerColor, 0x0000FFu);
  EXPECT_EQ(a.MarkerFont, 2);  // \f5 is the third font; \af does not replace it
  EXPECT_EQ(a.LevelLeftIndent, 720);
  EXPECT_EQ(a.LevelFirstIndent, -360);
  EXPECT_EQ(a.LevelTabPos, 720);
  // The length is passed because the text holds a zero byte, which would end a plain literal. In
  // RTF the first byte counts the characters that follow: here 2, the placeholder 00 for the first
  // level and the full stop. The semicolon beyond that count is gone, while the level numbers and
  // the list name keep theirs.
  EXPECT_EQ(a.LevelText, std::string("\x02\x00.", 3));
  EXPECT_EQ(a.LevelNumbers, "\x01;");
  const TDVRTFListLevel97& b = *list.Levels[1];
  EXPECT_EQ(b.MarkerFont, 1);               // \af alone sets the font
  EXPECT_EQ(b.MarkerColor, clWindowText);  // colour 7 does not exist
  EXPECT_EQ(b.MarkerStyle, 0);
  // \fs27 is 13.5 points and goes up to the even 14, where the 12.5 points of the first level went
  // down to 12.
  EXPECT_EQ(b.MarkerSize, 14);
  EXPECT_EQ(b.Alignment, 1);  // \leveljc2 right; \leveljc3 leaves it
  // Without \levelnfc the kind stays 0. That differs from \levelnfc0, which gives 1.
  EXPECT_EQ(b.NumberingKind, 0);
  EXPECT_EQ(b.LevelTabPos, rtf_NoTabPos);
}

TEST(RtfLists, NumberFormats) {
  // Formats 5, 22 and 255 have no kind of their own and come out as 1, the same as format 0.
  const struct {
    int nfc;
    int kind;
  } cases[] = {{0, 1}, {1, 5}, {2, 4}, {3, 3}, {4, 2}, {23, 6}, {5, 1}, {22, 1}, {255, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nfc);
    TDVRTFReader reader;
    ASSERT_EQ(Parse(reader, "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc" + std::to_string(c.nfc) + "}}}}"),
              rtf_rr_Ok);
    EXPECT_EQ(reader.ListTable().at(0)->Levels.at(0)->NumberingKind, c.kind);
  }
}

TEST(RtfLists, OverridesAndTheirLevels) {
  TDVRTFReader reader;
  // Paragraph A uses \ls5 before either table is read, B uses it afterwards, and D names a number
  // that no override has. The overrides stand in the order 7, 5, so \ls7 must give index 0 and
  // \ls5 index 1.
  const auto paras = Paragraphs(
      reader,
      "{\\rtf1\\ls5 A\\par{\\*\\listtable{\\list\\listid1{\\listlevel}}{\\list\\listid2}}"
      "{\\*\\listoverridetable{\\listoverride\\listid2\\ls7}"
      "{\\listoverride\\listid1\\listoverridecount2\\ls5{\\lfolevel\\listoverridestartat\\levelstartat4}{\\lfolevel}"
      "{\\listlevel\\levelnfc3}}}"
      "\\ls5\\ilvl2 B\\par\\ls7 C\\par\\ls8 D}");
  const auto& overrides = reader.ListOverrideTable();
  ASSERT_EQ(overrides.size(), 2u);
  // ListNo is a place in the list table, not a \listid: id 2 belongs to the second list, hence 1.
  EXPECT_EQ(overrides[0]->ListNo, 1);
  EXPECT_EQ(overrides[0]->LsNumber, 7);
  EXPECT_EQ(overrides[1]->ListNo, 0);
  EXPECT_EQ(overrides[1]->OverrideCount, 2);
  EXPECT_EQ(overrides[1]->LsNumber, 5);
  ASSERT_EQ(overrides[1]->Levels.size(), 2u);
  // Only the first \lfolevel carries \listoverridestartat. The second is empty, so it keeps the
  // default start of 1 with the flag unset.
  EXPECT_TRUE(overrides[1]->Levels[0]->StartGiven);
  EXPECT_EQ(overrides[1]->Levels[0]->StartAt, 4);
  EXPECT_FALSE(overrides[1]->Levels[1]->StartGiven);
  EXPECT_EQ(overrides[1]->Levels[1]->StartAt, 1);
  // A list level inside an override is skipped: the list keeps its one level.
  EXPECT_EQ(reader.ListTable()[0]->Levels.size(), 1u);
  EXPECT_TRUE(reader.ListTable()[1]->Levels.empty());
  // \ls is resolved when it is read.
  ASSERT_EQ(paras.size(), 4u);
  EXPECT_EQ(paras[0].ListOverrideIndex, -1);
  EXPECT_EQ(paras[1].ListOverrideIndex, 1);
  EXPECT_EQ(paras[1].ListLevel, 2);
  EXPECT_EQ(paras[2].ListOverrideIndex, 0);
  EXPECT_EQ(paras[3].ListOverrideIndex, -1);
}

TEST(RtfLists, AnOverrideNamingAListNotYetReadHasNone) {
  TDVRTFReader reader;
  ASSERT_EQ(Parse(reader, "{\\rtf1{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
                          "{\\*\\listtable{\\list\\listid1}}}"),
            rtf_rr_Ok);
  // The id is looked up while the override is read; the list table that follows does not fill it
  // in afterwards.
  EXPECT_EQ(reader.ListOverrideTable().at(0)->ListNo, -1);
}

// A list or override table opened inside itself empties the table, so the entry whose group is
// still open no longer exists. The next keyword or text for it finds nothing, and the parse has to
// end with a result instead of touching the lost entry. The cases do this to a level, a list, a
// level's text, an override level and an override.
TEST(RtfLists, KeywordsForAMissingListLevelOrOverrideEndTheParseWith9) {
  const char* cases[] = {
      // The table emptied under the level being read.
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\*\\listtable}\\levelnfc1}}}}",
      "{\\rtf1{\\*\\listtable{\\list{\\*\\listtable}\\listid1}}}",
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext{\\*\\listtable}\\'01}}}}}",
      "{\\rtf1{\\*\\listoverridetable{\\listoverride{\\lfolevel{\\*\\listoverridetable}\\levelstartat2}}}}",
      "{\\rtf1{\\*\\listoverridetable{\\listoverride{\\*\\listoverridetable}\\ls2}}}",
  };
  for (const char* rtf : cases) {
    SCOPED_TRACE(rtf);
    TDVRTFReader reader;
    EXPECT_EQ(Parse(reader, rtf), rtf_rr_Exception);
  }
}

TEST(RtfOldNumbering, PnKeywordsFillTheParagraphMarker) {
  TDVRTFReader reader;
  const auto paras = Paragraphs(
      reader, "{\\rtf1" + kFonts + kColors +
                  "{\\*\\pn\\pnlvlbody\\pnucrm\\pnb\\pni0\\pnul\\pnstrike\\pncf1\\pnf5\\pnfs21\\pnindent360\\pnsp120"
                  "\\pnqc\\pnstart4\\pnhang{\\pntxtb (}{\\pntxta )}}A\\par"
                  "{\\*\\pn\\pnlvlblt\\pnlcltr\\pnul\\pnulnone\\pncf9}B\\par{\\*\\pn\\pnlvl3\\pndec\\pnqr}C\\par\\pard D}");
  ASSERT_EQ(paras.size(), 4u);
  ASSERT_TRUE(paras[0].Marker);
  const TDVRTFMarkerProperties& a = *paras[0].Marker;
  EXPECT_EQ(a.Level, 10);
  EXPECT_EQ(a.NumberingKind, 5);
  EXPECT_EQ(a.MarkerStyle, rtf_fs_Bold | rtf_fs_Underline | rtf_fs_StrikeOut);
  EXPECT_EQ(a.MarkerColor, 0x0000FFu);
  EXPECT_EQ(a.MarkerFont, 2);
  EXPECT_EQ(a.MarkerSize, 10);  // 21 half-points, half to even
  // The flags record which of font, size and colour the marker was given by its own keywords; a
  // later refresh from the text leaves those alone.
  EXPECT_EQ(a.FixedProps, rtf_mfp_Font | rtf_mfp_Size | rtf_mfp_Color);
  EXPECT_EQ(a.MarkerIndent, 360);
  EXPECT_EQ(a.MarkerSpace, 120);
  EXPECT_EQ(a.Alignment, 2);
  EXPECT_EQ(a.StartAt, 4);
  EXPECT_TRUE(a.Hanging);
  EXPECT_EQ(a.TextBefore, "(");
  EXPECT_EQ(a.TextAfter, ")");
  // A new \pn starts afresh; a colour that does not exist still fixes the colour.
  ASSERT_TRUE(paras[1].Marker);
  EXPECT_EQ(paras[1].Marker->Level, 11);
  EXPECT_EQ(paras[1].Marker->NumberingKind, 2);
  EXPECT_EQ(paras[1].Marker->MarkerStyle, 0);
  EXPECT_EQ(paras[1].Marker->MarkerColor, clWindowText);
  EXPECT_EQ(paras[1].Marker->FixedProps, rtf_mfp_Color);
  EXPECT_TRUE(paras[1].Marker->TextBefore.empty());
  ASSERT_TRUE(paras[2].Marker);
  EXPECT_EQ(paras[2].Marker->Level, 3);
  EXPECT_EQ(paras[2].Marker->NumberingKind, 1);
  EXPECT_EQ(paras[2].Marker->Alignment, 1);
  EXPECT_FALSE(paras[3].Marker);  // \pard releases it
}

// The \pnseclvl groups close before the paragraphs: their markers must outlive the groups.
TEST(RtfOldNumbering, SectionLevelsAndTheFixedAwareCopy) {
  TDVRTFReader reader;
  // \pnlvl copies the marker of that section level into the paragraph's marker at the moment it is
  // read. The font, size and colour keywords therefore stand before it, so that the copy meets
  // values already set and has to choose between the two.
  const auto paras = Paragraphs(
      reader, "{\\rtf1" + kFonts + kColors +
                  "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang\\pnf1\\pnfs30\\pncf1{\\pntxta .}}"
                  "{\\*\\pnseclvl2\\pnlcltr\\pnstart2\\pnqc}"
                  "{\\*\\pn\\pnf0\\pnfs20\\pncf2\\pnlvl1}A\\par"
                  "{\\*\\pn\\pnf0\\pnfs20\\pnlvl2}B\\par}");
  ASSERT_EQ(paras.size(), 2u);
  ASSERT_TRUE(paras[0].Marker);
  const TDVRTFMarkerProperties& a = *paras[0].Marker;
  EXPECT_EQ(a.Level, 1);
  EXPECT_EQ(a.NumberingKind, 5);
  EXPECT_EQ(a.StartAt, 1);
  EXPECT_EQ(a.MarkerIndent, 720);
  EXPECT_TRUE(a.Hanging);
  EXPECT_TRUE(a.TextAfter.empty());  // \pntxta is read only inside \pn
  // The section level fixes font, size and colour: the marker keeps its own.
  EXPECT_EQ(a.MarkerFont, 0);
  EXPECT_EQ(a.MarkerSize, 10);
  EXPECT_EQ(a.MarkerColor, 0xFF0000u);
  EXPECT_EQ(a.FixedProps, rtf_mfp_Font | rtf_mfp_Size | rtf_mfp_Color);
  // Level 2 fixes nothing: its font, size and colour replace the marker's.
  ASSERT_TRUE(paras[1].Marker);
  const TDVRTFMarkerProperties& b = *paras[1].Marker;
  EXPECT_EQ(b.Level, 2);
  EXPECT_EQ(b.NumberingKind, 2);
  EXPECT_EQ(b.StartAt, 2);
  EXPECT_EQ(b.Alignment, 2);
  EXPECT_EQ(b.MarkerFont, -1);
  EXPECT_EQ(b.MarkerSize, 12);
  EXPECT_EQ(b.MarkerColor, clWindowText);
  // The flags come from the section level as well, so those set by \pnf0 and \pnfs20 are gone.
  EXPECT_EQ(b.FixedProps, 0);
}

// The number is checked when a marker is addressed, not when \pnseclvl is read: \pnseclvl12 alone
// passes, and \pndec after it fails. \pnlvl12 fails only while there are section markers to copy
// from.
TEST(RtfOldNumbering, LevelNumbersOutsideOneToElevenEndTheParseWith9) {
  const struct {
    const char* rtf;
    TDVRTFReadResult result;
  } cases[] = {
      {"{\\rtf1{\\*\\pnseclvl12\\pndec}}", rtf_rr_Exception},
      {"{\\rtf1{\\*\\pnseclvl0\\pndec}}", rtf_rr_Exception},
      {"{\\rtf1{\\*\\pnseclvl12}}", rtf_rr_Ok},  // no keyword addresses the marker
      {"{\\rtf1{\\*\\pnseclvl1\\pndec}{\\*\\pn\\pnlvl12}}", rtf_rr_Exception},
      {"{\\rtf1{\\*\\pn\\pnlvl12}}", rtf_rr_Ok},  // no section markers: only the level is set
      {"{\\rtf1{\\*\\pnseclvl1\\pndec}\\sectd{\\*\\pn\\pnlvl12}}", rtf_rr_Ok},  // \sectd releases them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    TDVRTFReader reader;
    EXPECT_EQ(Parse(reader, c.rtf), c.result);
  }
}

TEST(RtfOldNumbering, SymbolFontTextBeforeTakesTheLowByte) {
  const struct {
    const char* font;
    std::string before;
  } cases[] = {{"\\pnf1", "\xb7"}, {"\\pnf0", "?"}, {"", "?"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    TDVRTFReader reader;
    const auto paras =
        Paragraphs(reader, "{\\rtf1" + kFonts + "{\\*\\pn" + c.font + "{\\pntxtb\\u-3913 ?}}A\\par}");
    ASSERT_EQ(paras.size(), 1u);
    ASSERT_TRUE(paras[0].Marker);
    EXPECT_EQ(paras[0].Marker->TextBefore, c.before);
  }
}

TEST(RtfOldNumbering, MarkerRefreshKeepsFixedPropertiesAndTakesTheStyle) {
  TDVRTFReader reader;
  std::vector<TDVRTFMarkerProperties> seen;
  reader.OnUpdateMarker = [&](TDVRTFReader& r) {
    if (r.RTFState().ParaProps.Marker) seen.push_back(*r.RTFState().ParaProps.Marker);
  };
  // The text differs from the marker in each property: font 0 against 1, 15 points against 10,
  // blue against red, and italic with strikeout against bold with underline.
  ASSERT_EQ(Parse(reader, "{\\rtf1" + kFonts + kColors +
                              "{\\*\\pn\\pnf1\\pnfs20\\pncf1\\pnb\\pnul{\\pntxta .}}\\f0\\fs30\\cf2\\i\\strike A\\par}"),
            rtf_rr_Ok);
  ASSERT_FALSE(seen.empty());
  const TDVRTFMarkerProperties& m = seen.front();
  EXPECT_EQ(m.MarkerFont, 1);
  EXPECT_EQ(m.MarkerSize, 10);
  EXPECT_EQ(m.MarkerColor, 0x0000FFu);
  // Bold, italic and strikeout follow the text; underline stays the marker's.
  EXPECT_EQ(m.MarkerStyle, rtf_fs_Italic | rtf_fs_StrikeOut | rtf_fs_Underline);
}

}  // namespace
}  // namespace pennaro
