// TDVRTFReader through its own interface: the state handlers read while events fire, the tables
// after the parse, the keyword hook, failures and result codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "readers/rtf/DVRTFGraphicHooks.h"
#include "readers/rtf/DVRTFReader.h"

namespace pennaro {
namespace {

// Handlers must be set on the reader before this call, because events fire while ParseStream runs.
// The reader belongs to the caller, so its tables and last state can still be read afterwards.
TDVRTFReadResult Parse(TDVRTFReader& reader, const std::string& rtf) {
  std::istringstream in(rtf);
  return reader.ParseStream(in);
}

// Runs the parse and calls check with the reader state at every OnNewText.
struct TextStates {
  // The three vectors grow together, so index i in each one describes the same delivery.
  std::vector<std::string> texts;
  std::vector<TDVRTFCharProperties> chars;
  std::vector<TDVRTFParaProperties> paras;
};

// Replaces any OnNewText already set. The handler stays on the reader and refers to the local s,
// so a reader that is parsed again after this needs a new OnNewText first. A wrong result code is
// reported but does not stop the test, so callers check the vector sizes before indexing.
TextStates CollectTexts(TDVRTFReader& reader, const std::string& rtf, TDVRTFReadResult expected = rtf_rr_Ok) {
  TextStates s;
  reader.OnNewText = [&s](TDVRTFReader& r, const std::string& text, TDVRTFPosition) {
    s.texts.push_back(text);
    // The properties are copied here because the reader's state moves on with the next keyword.
    s.chars.push_back(r.RTFState().CharProps);
    s.paras.push_back(r.RTFState().ParaProps);
  };
  EXPECT_EQ(Parse(reader, rtf), expected) << rtf;
  return s;
}

TEST(RtfReader, HighlightFollowsTheConversionSetting) {
  const std::string rtf = R"({\rtf1{\colortbl;\red1\green2\blue3;}\highlight3 A\highlight1 B\highlight0 C})";
  struct Case {
    TDVRTFHighlightConvert mode;
    std::vector<TColor> back;
  };
  // A TColor has red in its lowest byte, so RGB(1,2,3) is 0x030201 and 0xFFFF00 is full blue and
  // green without red. With fixed colours the document's table plays no part: \highlight1 gives
  // black although entry 1 is RGB(1,2,3).
  const Case cases[] = {
      {rtf_hl_FixedColors, {0xFFFF00, 0x000000, clNone}},
      {rtf_hl_Ignore, {clNone, clNone, clNone}},
      // Colour 3 does not exist; colour 1 is RGB(1,2,3); colour 0 is the automatic colour, which is none.
      {rtf_hl_ColorTable, {clNone, 0x030201, clNone}},
  };
  for (const Case& c : cases) {
    TDVRTFReader reader;
    // The mode has to be in place before the parse, since BackColor is already worked out when the
    // text event fires.
    reader.ConvertHighlight = c.mode;
    const TextStates s = CollectTexts(reader, rtf);
    ASSERT_EQ(s.chars.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(s.chars[i].BackColor, c.back[i]) << int(c.mode) << " run " << i;
  }
}

TEST(RtfReader, CharacterPropertiesOfRuns) {
  TDVRTFReader reader;
  // The semicolon right after \colortbl ends an empty entry 0, so the red entry is number 1.
  // \plain between A and B clears what A had set, and C follows without a \plain, so it shows
  // which properties the single keywords undo.
  const TextStates s = CollectTexts(
      reader,
      R"({\rtf1{\colortbl;\red255\green0\blue0;}\i\strike\caps\uld\ulc1\charscalex80\expndtw-20\super\up3\lang1031 A)"
      R"(\plain\dn4\sub\ulthdashdd\chcbpat1 B\uld0\nosupersub\chcbpat0 C})");
  ASSERT_EQ(s.chars.size(), 3u);
  const TDVRTFCharProperties& a = s.chars[0];
  EXPECT_EQ(a.StyleFlags, rtf_fs_Italic | rtf_fs_StrikeOut | rtf_fs_Underline);
  EXPECT_EQ(a.CapsFlags, rtf_caps_AllCaps);
  EXPECT_EQ(a.UnderlineKind, 3);
  EXPECT_EQ(a.UnderlineColor, 0x0000FFu);
  EXPECT_EQ(a.CharScale, 80);
  EXPECT_EQ(a.Spacing, -20);
  EXPECT_EQ(a.SubSuper, 2);
  EXPECT_EQ(a.VShift, 3);
  EXPECT_EQ(a.Language, 1031);
  const TDVRTFCharProperties& b = s.chars[1];
  EXPECT_EQ(b.StyleFlags, rtf_fs_Underline);
  EXPECT_EQ(b.UnderlineKind, 12);
  EXPECT_EQ(b.VShift, -4);
  EXPECT_EQ(b.SubSuper, 1);
  EXPECT_EQ(b.BackColor, 0x0000FFu);
  EXPECT_EQ(b.UnderlineColor, clNone);
  EXPECT_EQ(b.Language, 0);
  const TDVRTFCharProperties& c = s.chars[2];
  EXPECT_EQ(c.StyleFlags, 0);
  EXPECT_EQ(c.UnderlineKind, 12);  // \uld0 turns underline off and leaves the kind
  EXPECT_EQ(c.SubSuper, 0);
  EXPECT_EQ(c.BackColor, clNone);  // colour 0 is the automatic colour: no background
}

// Run A names \shading before its pattern colour and run B after it. Both come out right because
// the mixing waits until text is delivered, when all parts are known.
TEST(RtfReader, ShadingIsMixedAtTheNextDelivery) {
  TDVRTFReader reader;
  const TextStates s =
      CollectTexts(reader, R"({\rtf1{\colortbl;\red0\green0\blue0;\red255\green0\blue0;}\shading5000\cfpat1 A\par)"
                           R"(\pard\cbpat2\cfpat1\shading2500 B\par\pard\cbpat2 C})");
  ASSERT_EQ(s.paras.size(), 3u);
  // Shading is in hundredths of a percent, so 5000 is half. Without \cbpat the black pattern is
  // mixed into white: 255 * 0.5 = 127.5, cut to 127, or 0x7F in each channel.
  EXPECT_EQ(s.paras[0].ShadeColor, 0x7F7F7Fu);
  // The percentage reads 0 once it has been worked into ShadeColor, so a handler must not apply it
  // again.
  EXPECT_EQ(s.paras[0].ShadingPercent, 0);
  EXPECT_EQ(s.paras[1].ShadeColor, 0x0000BFu);  // red 255 * 0.75
  EXPECT_EQ(s.paras[2].ShadeColor, 0x0000FFu);  // no shading: the colour as given
}

TEST(RtfReader, ParagraphPropertiesTabsAndBorders) {
  TDVRTFReader reader;
  const TextStates s = CollectTexts(
      reader, R"({\rtf1{\colortbl;\red0\green128\blue0;}\pard\qc\li720\ri360\fi-360\sb120\sa240\sl-300\slmult0)"
              R"(\keep\keepn\ilvl2\tqc\tldot\tx1440\jclisttab\tx360\tqdec\tx2880)"
              R"(\brdrt\brdrs\brdrw15\brdrcf1\brsp40\brdrb\brdrdb\brdrth A\par\pard B})");
  ASSERT_EQ(s.paras.size(), 2u);
  const TDVRTFParaProperties& p = s.paras[0];
  EXPECT_EQ(p.Alignment, 2);
  EXPECT_EQ(p.LeftIndent, 720);
  EXPECT_EQ(p.RightIndent, 360);
  EXPECT_EQ(p.FirstIndent, -360);
  EXPECT_EQ(p.SpaceBefore, 120);
  EXPECT_EQ(p.SpaceAfter, 240);
  EXPECT_EQ(p.LineSpacing, -300);
  EXPECT_EQ(p.LineSpacingMult, 0);
  EXPECT_TRUE(p.KeepTogether);
  EXPECT_TRUE(p.KeepWithNext);
  EXPECT_EQ(p.ListLevel, 2);
  // The tab being built is dropped and the list tab moves to MarkerTabPos.
  ASSERT_TRUE(p.Tabs);
  ASSERT_EQ(p.Tabs->size(), 2u);
  // \tx ends a tab and uses the kind and leader named before it: \tqc gives kind 2 and \tldot
  // leader 1. Both start afresh for the next tab, which is why the one at 2880 has leader 0.
  EXPECT_EQ((*p.Tabs)[0], (TDVRTFTab{1440, 2, 1, false}));
  EXPECT_EQ((*p.Tabs)[1], (TDVRTFTab{2880, 3, 0, false}));
  EXPECT_TRUE(p.TabsFinal);
  EXPECT_EQ(p.MarkerTabPos, 360);
  ASSERT_TRUE(p.Border);
  // Sides are indexed left, top, right, bottom, so \brdrt fills 1 and \brdrb fills 3. The row
  // padding and spacing arrays use the same order.
  const auto& top = p.Border->Side[1];
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(*top, (TDVRTFBorderSide{1, 15, 0x008000, 40}));  // \brsp goes to the side chosen last
  const auto& bottom = p.Border->Side[3];
  ASSERT_TRUE(bottom.has_value());
  // No \brdrw was given for this side, so the width of 10 is the default. \brdrth after \brdrdb
  // changes nothing.
  EXPECT_EQ(*bottom, (TDVRTFBorderSide{4, 10, clNone, 0}));  // the first kind stays
  EXPECT_FALSE(p.Border->Side[0].has_value());
  // \pard releases everything.
  const TDVRTFParaProperties& q = s.paras[1];
  EXPECT_FALSE(q.Border);
  EXPECT_FALSE(q.Tabs);
  // An unset marker tab is rtf_NoTabPos and not 0, so test against the constant.
  EXPECT_EQ(q.MarkerTabPos, rtf_NoTabPos);
  EXPECT_EQ(q.LineSpacing, 240);
}

TEST(RtfReader, SectionAndDocumentProperties) {
  TDVRTFReader reader;
  // The outer group is never closed, hence the UnclosedGroup result. No closing brace restores an
  // earlier state, so the properties can still be read from the reader after the parse.
  ASSERT_EQ(Parse(reader, R"({\rtf1\paperw11906\paperh16838\margl1134\margr567\margt850\margb1701\pgnstart3)"
                          R"(\facingp\margmirror\landscape\viewscale120\viewzk2\sectd\cols2\sbkodd\pgnx100\pgny200)"
                          R"(\pgnlcrm\headery500\footery600 A)"),
            rtf_rr_UnclosedGroup);
  const TDVRTFReaderState& st = reader.RTFState();
  EXPECT_EQ(st.DocProps.PaperWidth, 11906);
  EXPECT_EQ(st.DocProps.PaperHeight, 16838);
  EXPECT_EQ(st.DocProps.MarginLeft, 1134);
  EXPECT_EQ(st.DocProps.MarginRight, 567);
  EXPECT_EQ(st.DocProps.MarginTop, 850);
  EXPECT_EQ(st.DocProps.MarginBottom, 1701);
  EXPECT_EQ(st.DocProps.FirstPageNo, 3);
  EXPECT_TRUE(st.DocProps.FacingPages && st.DocProps.MirrorMargins && st.DocProps.Landscape);
  EXPECT_EQ(st.DocProps.ViewScale, 120);
  EXPECT_EQ(st.DocProps.ViewZoomKind, 2);
  EXPECT_EQ(st.SectProps.Columns, 2);
  EXPECT_EQ(st.SectProps.BreakKind, 3);
  EXPECT_EQ(st.SectProps.PageNoX, 100);
  EXPECT_EQ(st.SectProps.PageNoY, 200);
  EXPECT_EQ(st.SectProps.PageNoFormat, 2);
  EXPECT_EQ(st.SectProps.HeaderDistance, 500);
  EXPECT_EQ(st.SectProps.FooterDistance, 600);
}

TEST(RtfReader, ColourTableLosesItsPlaceholderAtTheEnd) {
  TDVRTFReader reader;
  std::vector<std::size_t> sizesDuring;
  // During the parse the table holds three entries: the automatic colour, red, and a placeholder
  // for a colour not yet read. A handler that uses the size therefore counts one more than the two
  // left at the end.
  reader.OnNewText = [&](TDVRTFReader& r, const std::string&, TDVRTFPosition) {
    sizesDuring.push_back(r.ColorTable().size());
  };
  ASSERT_EQ(Parse(reader, R"({\rtf1{\colortbl;\red255\green0\blue0;}A})"), rtf_rr_Ok);
  EXPECT_EQ(sizesDuring, std::vector<std::size_t>{3});
  // An entry without \red, \green or \blue is stored as clWindowText.
  EXPECT_EQ(reader.ColorTable(), (TDVRTFColorList{clWindowText, 0x0000FF}));
}

TEST(RtfReader, StyleSheetEntries) {
  TDVRTFReader reader;
  ASSERT_EQ(Parse(reader, R"({\rtf1{\fonttbl{\f0 A;}{\f1 B;}}{\stylesheet{\ql\f1 Normal;})"
                          R"({\s1\qc\b\sbasedon0\snext2\additive heading 1;}{\*\cs10\shidden\f0 Default Font;})"
                          R"({\s2\sbasedon1\snext2 body;}{\ds3 section;}}\s1 Text})"),
            rtf_rr_Ok);
  const TDVRTFStyleSheet& ss = reader.StyleSheet();
  ASSERT_EQ(ss.Count(), 5u);
  EXPECT_EQ(ss[0].StyleName, "Normal");
  // An entry without a style number keyword is paragraph style 0. The kinds are 1 for paragraph, 0
  // for \cs and 2 for \ds.
  EXPECT_EQ(ss[0].StyleNum, 0);
  EXPECT_EQ(ss[0].StyleKind, 1);
  EXPECT_EQ(ss[1].StyleName, "heading 1");
  EXPECT_EQ(ss[1].StyleNum, 1);
  // BasedOn and NextStyle point at entries of the sheet itself, so an entry's address has to stay
  // valid while later ones are added.
  EXPECT_EQ(ss[1].BasedOn, &ss[0]);
  // A reference is looked up when it is read and not repaired later, so a forward reference stays
  // null.
  EXPECT_EQ(ss[1].NextStyle, nullptr);  // style 2 is read later
  EXPECT_TRUE(ss[1].Additive);
  // Formatting inside an entry is not recorded: the entry keeps what held where its group opened.
  EXPECT_EQ(ss[1].ParaProps.Alignment, 0);
  EXPECT_EQ(ss[1].CharProps.StyleFlags, 0);
  EXPECT_EQ(ss[2].StyleName, "Default Font");
  EXPECT_EQ(ss[2].StyleNum, 10);
  EXPECT_EQ(ss[2].StyleKind, 0);
  EXPECT_TRUE(ss[2].StyleHidden);
  // An entry can name itself in \snext, as this one does with \snext2.
  EXPECT_EQ(ss[3].NextStyle, &ss[3]);
  EXPECT_EQ(ss[4].StyleKind, 2);
  EXPECT_EQ(ss[4].BasedOn, nullptr);
  // Without \snext the next style is the entry itself, while a missing \sbasedon leaves BasedOn
  // null.
  EXPECT_EQ(ss[4].NextStyle, &ss[4]);
}

TEST(RtfReader, RowAndCellDefinitions) {
  TDVRTFReader reader;
  std::vector<TDVRTFRowProperties> rows;
  std::vector<std::pair<std::uint8_t, bool>> alignments;
  reader.OnTable = [&](TDVRTFReader& r, TDVRTFTableEventKind kind, bool&) {
    // Rows are copied at RowEnd because the next \trowd begins a new definition. RowProps can be
    // dereferenced here since each row in the input has one.
    if (kind == rtf_tbl_RowEnd) {
      rows.push_back(*r.RTFState().RowProps);
      alignments.emplace_back(r.RowAlignment(), r.RowAlignmentSet());
    }
  };
  ASSERT_EQ(Parse(reader,
                  R"({\rtf1{\colortbl;\red0\green0\blue0;\red255\green255\blue255;\red0\green0\blue255;})"
                  R"(\trowd\trqc\trgaph108\trleft-108\trrh-400\trhdr\lastrow\trftsWidth2\trwWidth2500)"
                  R"(\trpaddl108\trpaddfl3\trpaddr50\trpaddfr1\trspdt20\trspdft3)"
                  R"(\trbrdrt\brdrs\brdrw20\clbrdrl\brdrdb\chbrdr\brdrs)"
                  R"(\clvertalc\clcbpat3\clcfpat1\clshdng5000\clwWidth1200\clftsWidth3\cellx1000)"
                  R"(\clcbpat0\clftsWidth2\clwWidth2000\docviewcbh300\cellx2000)"
                  R"(\clshdng2000\clcfpat1\cellx3000)"
                  R"(\intbl A\cell B\cell C\cell\row)"
                  R"(\trowd\trwWidth2500\trftsWidth2\cellx500\row)"
                  R"(\trowd\trwWidth2500\trftsWidth1\docviewtbw777\cellx600\row})"),
            rtf_rr_Ok);
  // The second and third rows contain no \cell at all, yet \row still raises RowEnd for them.
  ASSERT_EQ(rows.size(), 3u);
  const TDVRTFRowProperties& r = rows[0];
  EXPECT_TRUE(r.WidthInPercent);
  // A percentage width is stored as a negative number: \trwWidth2500 with \trftsWidth2 becomes
  // -2500. Cells follow the same rule, so code that reads a width must look at the sign or at
  // WidthInPercent.
  EXPECT_EQ(r.Width, -2500);
  EXPECT_TRUE(r.HeaderRow);
  EXPECT_TRUE(r.LastRow);
  EXPECT_EQ(r.CellGap, 108);
  EXPECT_EQ(r.LeftPos, -108);
  // The minus sign of \trrh-400 is not kept in Height.
  EXPECT_EQ(r.Height, 400);
  EXPECT_EQ(r.Padding, (std::array<std::int32_t, 4>{108, 0, 50, 0}));
  // Only unit 3 sets the twips flag. \trpaddfr1 leaves it false, although the value 50 is stored
  // in Padding all the same.
  EXPECT_EQ(r.PaddingInTwips, (std::array<bool, 4>{true, false, false, false}));
  EXPECT_EQ(r.Spacing, (std::array<std::int32_t, 4>{0, 20, 0, 0}));
  EXPECT_EQ(r.SpacingInTwips, (std::array<bool, 4>{false, true, false, false}));
  ASSERT_TRUE(r.Border.Side[1].has_value());
  EXPECT_EQ(*r.Border.Side[1], (TDVRTFBorderSide{1, 20, clNone, 0}));
  // By RowEnd the shading has been mixed into the cell colours and no half-built cell is left
  // after the last \cellx, so Cells holds exactly the three defined cells.
  EXPECT_FALSE(r.ShadingPending);
  EXPECT_FALSE(r.CellPlaceholder);
  EXPECT_TRUE(r.HasBestSizes);
  ASSERT_EQ(r.Cells.size(), 3u);
  const TDVRTFCellProperties& c0 = r.Cells[0];
  EXPECT_EQ(c0.VertAlign, 2);
  EXPECT_EQ(c0.PrefWidth, 1200);
  EXPECT_FALSE(c0.WidthInPercent);
  EXPECT_EQ(c0.BackColor, 0x7F0000u);  // blue mixed half with black
  EXPECT_EQ(c0.ShadingPercent, 0);
  ASSERT_TRUE(c0.Borders.Side[0].has_value());
  EXPECT_EQ(*c0.Borders.Side[0], (TDVRTFBorderSide{4, 10, clNone, 0}));  // \chbrdr stopped the next kind
  EXPECT_EQ(c0.RightEdge, 1000);
  const TDVRTFCellProperties& c1 = r.Cells[1];
  EXPECT_EQ(c1.BackColor, clNone);  // the automatic colour is no colour
  EXPECT_TRUE(c1.WidthInPercent);
  EXPECT_EQ(c1.PrefWidth, -2000);
  EXPECT_EQ(c1.PrefHeight, 300);
  const TDVRTFCellProperties& c2 = r.Cells[2];
  // 2000 is 20 percent, and a cell without its own colour counts as white: 255 * 0.8 = 204, or
  // 0xCC.
  EXPECT_EQ(c2.BackColor, 0xCCCCCCu);  // white shaded 20 percent with black
  EXPECT_EQ(alignments[0], (std::pair<std::uint8_t, bool>{2, false}));  // the table opened after \trqc

  // Here \trwWidth comes before \trftsWidth, the reverse of the first row, and the result is the
  // same, so the order of the two does not matter.
  EXPECT_EQ(rows[1].Width, -2500);
  EXPECT_EQ(rows[1].Cells.size(), 1u);
  EXPECT_FALSE(rows[1].HeaderRow);
  // \trftsWidth1 is neither a percentage nor twips, and the width from \docviewtbw takes the place
  // of the 2500.
  EXPECT_EQ(rows[2].Width, 777);
  EXPECT_TRUE(rows[2].HasBestSizes);
}

// ListOverrideIndex is a position in the override table and not the number written after \ls. An
// unknown number gives -1, both before any table exists and after one whose single entry does not
// carry number 3.
TEST(RtfReader, ListOverrideReferenceWithoutSuchOverride) {
  TDVRTFReader reader;
  const TextStates s = CollectTexts(reader, R"({\rtf1\ls3 A\par{\*\listoverridetable{\listoverride}}\ls3 B})");
  ASSERT_EQ(s.paras.size(), 2u);
  EXPECT_EQ(s.paras[0].ListOverrideIndex, -1);
  EXPECT_EQ(s.paras[1].ListOverrideIndex, -1);
  EXPECT_EQ(reader.ListOverrideTable().size(), 1u);
}

TEST(RtfReader, LevelTextKeepsItsLengthPrefixAndUnicodeForm) {
  TDVRTFReader reader;
  ASSERT_EQ(Parse(reader, R"({\rtf1{\*\listtable{\list{\listname Name;}{\listlevel{\leveltext\'02\'00.;})"
                          R"({\levelnumbers\'01;}}{\listlevel{\leveltext\'02\u8226 ?.;}}}}})"),
            rtf_rr_Ok);
  ASSERT_EQ(reader.ListTable().size(), 1u);
  const TDVRTFList97& list = *reader.ListTable()[0];
  // The closing semicolon stays in ListName and LevelNumbers but is removed from LevelText.
  EXPECT_EQ(list.ListName, "Name;");
  ASSERT_EQ(list.Levels.size(), 2u);
  // The explicit length is needed because the second byte is zero; a plain literal would end after
  // the first byte.
  EXPECT_EQ(list.Levels[0]->LevelText, std::string("\x02\x00.", 3));
  EXPECT_EQ(list.Levels[0]->LevelNumbers, "\x01;");
  EXPECT_TRUE(list.Levels[0]->LevelTextW.empty());
  EXPECT_EQ(list.Levels[1]->LevelText, "\x02\x95.");
  EXPECT_EQ(list.Levels[1]->LevelTextW, u"\x02\u2022.");
}

TEST(RtfReader, OldStyleMarkerGoesToTheParagraph) {
  TDVRTFReader reader;
  const TextStates s = CollectTexts(reader, R"({\rtf1{\*\pn{\pntxtb \u8226?}{\pntxta .}}A\par\pard B})");
  ASSERT_EQ(s.paras.size(), 2u);
  // The \pn group has closed before A, yet the marker is still there. Other paragraph settings
  // made inside a group are undone at its end; a marker lasts until \pard.
  ASSERT_TRUE(s.paras[0].Marker);
  EXPECT_EQ(s.paras[0].Marker->TextBefore, "\x95");
  EXPECT_EQ(s.paras[0].Marker->TextAfter, ".");
  EXPECT_FALSE(s.paras[1].Marker);
}

TEST(RtfReader, MarkerTakesTheCharacterFormattingBeforeUpdateMarker) {
  TDVRTFReader reader;
  std::vector<TDVRTFMarkerProperties> seen;
  // The event can also come for a paragraph without a marker, so the pointer is tested before it
  // is copied.
  reader.OnUpdateMarker = [&](TDVRTFReader& r) {
    if (r.RTFState().ParaProps.Marker) seen.push_back(*r.RTFState().ParaProps.Marker);
  };
  ASSERT_EQ(Parse(reader, R"({\rtf1{\fonttbl{\f0 A;}{\f1 B;}}{\colortbl;\red9\green9\blue9;})"
                          R"({\pn{\pntxta .}}\f1\fs30\b\i\ul\cf1 A\par})"),
            rtf_rr_Ok);
  ASSERT_FALSE(seen.empty());
  const TDVRTFMarkerProperties& m = seen.front();
  EXPECT_EQ(m.MarkerFont, 1);
  // \fs counts half points, so \fs30 is size 15. The formatting follows the \pn group and still
  // reaches the marker, because it is taken over just before this event.
  EXPECT_EQ(m.MarkerSize, 15);
  EXPECT_EQ(m.MarkerColor, 0x090909u);
  EXPECT_EQ(m.MarkerStyle, rtf_fs_Bold | rtf_fs_Italic);  // underline is not taken
}

TEST(RtfReader, GroupsRestoreTheirState) {
  TDVRTFReader reader;
  const TextStates s = CollectTexts(
      reader, R"({\rtf1\b{\i\qc\cellx99\intbl\deflang7 A}B{\*\bkmkstart n}{\field{\*\fldinst X}{\fldrslt C}}D})");
  // The bookmark name and the field instruction go to their own state fields and do not appear as
  // text; only the field result C does.
  ASSERT_EQ(s.texts, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(s.chars[0].StyleFlags, rtf_fs_Bold | rtf_fs_Italic);
  EXPECT_EQ(s.paras[0].Alignment, 2);
  EXPECT_TRUE(s.paras[0].InTable);
  EXPECT_EQ(s.chars[1].StyleFlags, rtf_fs_Bold);
  EXPECT_EQ(s.paras[1].Alignment, 0);
  EXPECT_FALSE(s.paras[1].InTable);
  // \cellx99 created row properties inside the inner group, and closing that group removed them
  // again.
  EXPECT_FALSE(reader.RTFState().RowProps);
  EXPECT_EQ(reader.RTFState().DefLanguage, 0);
  EXPECT_EQ(reader.RTFState().FieldInstruction, "");
  EXPECT_EQ(reader.RTFState().BookmarkName, "");
}

TEST(RtfReader, TranslateKeywordHook) {
  TDVRTFReader reader;
  std::vector<std::string> seen;
  reader.OnTranslateKeyword = [&](TDVRTFReader&, std::string_view k, std::int32_t p, bool f, std::string& text,
                                  bool& doDefault) {
    seen.push_back(std::string(k) + ":" + std::to_string(p) + ":" + (f ? "1" : "0"));
    if (k == "zz") text = "<zz>";
    // With doDefault false the reader skips its own handling of \b.
    if (k == "b") doDefault = false;
  };
  const TextStates s = CollectTexts(reader, "{\\rtf1 \\zz A\\b B\\'41\\fs-3 C\\fs27", rtf_rr_UnclosedGroup);
  // A keyword without a number arrives as parameter 0 with the flag false, so \b and \b0 differ
  // only in the flag. A hex escape is reported as a keyword named by the apostrophe, without its
  // digits.
  EXPECT_EQ(seen, (std::vector<std::string>{"rtf:1:1", "zz:0:0", "b:0:0", "':0:0", "fs:-3:1", "fs:27:1"}));
  // The hook's text is read as text; \b was taken over by the hook, so nothing is bold; a keyword
  // at the very end keeps its digits and still flushes.
  ASSERT_EQ(s.texts, (std::vector<std::string>{"<zz>ABA", "C"}));
  EXPECT_EQ(s.chars[0].StyleFlags, 0);
}

// No exception leaves ParseStream. One thrown by a text handler becomes rtf_rr_HandlerFailed, and
// one from the table, progress, end or keyword handlers becomes rtf_rr_Exception.
TEST(RtfReader, HandlerExceptions) {
  struct Case {
    const char* name;
    std::function<void(TDVRTFReader&)> arm;
    std::string rtf;
    TDVRTFReadResult expected;
  };
  // The handlers hold this lambda by reference, so it has to live until the last case has run.
  auto thrower = [] { throw std::runtime_error("handler failed"); };
  const Case cases[] = {
      {"OnNewText", [&](TDVRTFReader& r) { r.OnNewText = [&](TDVRTFReader&, const std::string&, TDVRTFPosition) { thrower(); }; },
       R"({\rtf1 A})", rtf_rr_HandlerFailed},
      {"OnNewUnicodeText",
       [&](TDVRTFReader& r) { r.OnNewUnicodeText = [&](TDVRTFReader&, const std::u16string&, TDVRTFPosition) { thrower(); }; },
       R"({\rtf1 \u1234?})", rtf_rr_HandlerFailed},
      {"OnTable", [&](TDVRTFReader& r) { r.OnTable = [&](TDVRTFReader&, TDVRTFTableEventKind, bool&) { thrower(); }; },
       R"({\rtf1\intbl A})", rtf_rr_Exception},
      {"OnEndParsing", [&](TDVRTFReader& r) { r.OnEndParsing = [&](TDVRTFReader&) { thrower(); }; }, R"({\rtf1 A})",
       rtf_rr_Exception},
      {"OnProgress", [&](TDVRTFReader& r) { r.OnProgress = [&](TDVRTFReader&, TDVRTFProgressStage, std::uint8_t) { thrower(); }; },
       "{\\rtf1 " + std::string(30000, 'x') + "}", rtf_rr_Exception},
      {"OnTranslateKeyword",
       [&](TDVRTFReader& r) {
         r.OnTranslateKeyword = [&](TDVRTFReader&, std::string_view, std::int32_t, bool, std::string&, bool&) { thrower(); };
       },
       R"({\rtf1 A})", rtf_rr_Exception},
  };
  for (const Case& c : cases) {
    TDVRTFReader reader;
    c.arm(reader);
    EXPECT_EQ(Parse(reader, c.rtf), c.expected) << c.name;
  }
}

TEST(RtfReader, ProgressStagesAroundAFailure) {
  TDVRTFReader reader;
  std::vector<int> stages;
  reader.OnProgress = [&](TDVRTFReader&, TDVRTFProgressStage stage, std::uint8_t) { stages.push_back(stage); };
  EXPECT_EQ(Parse(reader, "{\\rtf1 " + std::string(30000, 'x') + "\\'zz}"), rtf_rr_BadHex);
  // The text is long enough for at least one report between Begin and Done, and the check also
  // protects front and back. Done arrives even though the parse ends in an error.
  ASSERT_GE(stages.size(), 3u);
  EXPECT_EQ(stages.front(), rtf_prg_Begin);
  EXPECT_EQ(stages.back(), rtf_prg_Done);
}

TEST(RtfReader, FilesAndRepeatedParses) {
  TDVRTFReader reader;
  // A file that cannot be opened gives a result code, and the same reader can be used again right
  // after it.
  EXPECT_EQ(reader.ParseFile("/nonexistent/dir/x.rtf"), rtf_rr_CannotOpen);

  const auto path = std::filesystem::path(PENNARO_TEST_DATA_DIR) / "rtf" / "small.rtf";
  std::vector<std::string> texts;
  reader.OnNewText = [&](TDVRTFReader&, const std::string& t, TDVRTFPosition) { texts.push_back(t); };
  ASSERT_EQ(reader.ParseFile(path.string()), rtf_rr_Ok);
  const std::size_t fonts = reader.FontTable().Count();
  const std::vector<std::string> first = texts;
  ASSERT_FALSE(first.empty());
  EXPECT_GT(fonts, 0u);
  // A second parse starts from a clean reader and gives the same events.
  texts.clear();
  ASSERT_EQ(reader.ParseFile(path.string()), rtf_rr_Ok);
  EXPECT_EQ(texts, first);
  EXPECT_EQ(reader.FontTable().Count(), fonts);
  // A failed parse leaves nothing behind for the next one.
  EXPECT_EQ(Parse(reader, R"({\rtf1{\fonttbl{\f0 X;}{\f1 Y;}{\f2 Z;}}\b\intbl{{{ A)"), rtf_rr_UnclosedGroup);
  texts.clear();
  ASSERT_EQ(reader.ParseFile(path.string()), rtf_rr_Ok);
  EXPECT_EQ(texts, first);
  EXPECT_EQ(reader.OpenTableLevels(), 0);
}

TEST(RtfReader, AFileReadsAsItsBytesDo) {
  // Several windows' worth, hex escapes and control words over their edges: the file and the
  // same bytes in memory give the same events and the same progress.
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
  for (int i = 0; i < 1500; ++i) rtf += "word " + std::to_string(i) + "\\'e9{\\b bold}\\par\n";
  rtf += "}";
  // The process id keeps test processes running at the same time from using one file.
  const auto path = std::filesystem::temp_directory_path() / ("pennaro-rtf-file-" + std::to_string(::getpid()) + ".rtf");
  // The temporary stream is destroyed at the end of this statement, so the file is complete and
  // closed before it is read. Binary mode keeps the line ends as they are in memory.
  std::ofstream(path, std::ios::binary) << rtf;
  const auto events = [](const std::function<TDVRTFReadResult(TDVRTFReader&)>& parse) {
    TDVRTFReader reader;
    std::vector<std::string> seen;
    reader.OnNewText = [&](TDVRTFReader&, const std::string& t, TDVRTFPosition) { seen.push_back(t); };
    // Progress goes into the same list as the text, so the order between the two kinds of event is
    // compared as well.
    reader.OnProgress = [&](TDVRTFReader&, TDVRTFProgressStage stage, std::uint8_t percent) {
      seen.push_back("progress " + std::to_string(int(stage)) + " " + std::to_string(percent));
    };
    // The parse runs while this argument is being built, so the result line lands after all the
    // events.
    seen.push_back("result " + std::to_string(int(parse(reader))));
    return seen;
  };
  const std::vector<std::string> fromFile = events([&](TDVRTFReader& r) { return r.ParseFile(path.string()); });
  const std::vector<std::string> fromMemory = events([&](TDVRTFReader& r) { return Parse(r, rtf); });
  std::filesystem::remove(path);
  // Each of the 1500 paragraphs gives a plain and a bold run, which makes 3000, and progress and
  // result lines come on top. The bound keeps two equally short lists from passing.
  EXPECT_GT(fromFile.size(), 3000u);
  EXPECT_EQ(fromFile, fromMemory);
}

TEST(RtfReader, KeywordsAndEscapesAcrossTheWindowEdge) {
  // Every split of a control word, its parameter, its delimiter and a hex escape over the end of
  // the 4096-byte window reads the same.
  const std::string tail = "\\fs27 A\\'41\\ulnone5 B\\-C}";
  // pad is the number of bytes before the 25-byte tail. At 4056 the tail ends before the edge, at
  // 4100 it starts behind it, and in between the edge passes through each of its positions.
  for (std::size_t pad = 4096 - 40; pad <= 4096 + 4; ++pad) {
    std::string rtf = "{\\rtf1 ";
    rtf.append(pad - rtf.size(), 'x');
    rtf += tail;
    TDVRTFReader reader;
    const TextStates s = CollectTexts(reader, rtf);
    ASSERT_EQ(s.texts.size(), 3u) << pad;
    // The opening "{\rtf1 " takes 7 of the pad bytes.
    EXPECT_EQ(s.texts[0], std::string(pad - 7, 'x')) << pad;
    EXPECT_EQ(s.texts[1], "AA") << pad;
    // 27 half points are 13.5, rounded up to 14.
    EXPECT_EQ(s.chars[1].Size, 14) << pad;
    // \- becomes the soft hyphen byte 0xAD inside the run. The literal is split because C is a hex
    // digit and would be read as part of the escape.
    EXPECT_EQ(s.texts[2], "B\xad" "C") << pad;
  }
}

TEST(RtfReader, LongControlWordsAndParameters) {
  TDVRTFReader reader;
  std::vector<std::string> seen;
  reader.OnTranslateKeyword = [&](TDVRTFReader&, std::string_view k, std::int32_t p, bool f, std::string&, bool&) {
    seen.push_back(std::string(k.substr(0, 3)) + ":" + std::to_string(k.size()) + ":" + std::to_string(p) + ":" +
                   (f ? "1" : "0"));
  };
  const std::string word(100, 'q');
  const TextStates s = CollectTexts(
      reader, "{\\rtf1 \\" + word + "12 A\\fs000000000000000000030 B\\fs-2147483648 C\\fs2147483647 D}");
  // Leading zeros do not count towards the limit, so the long parameter is 30. The limit applies
  // to the magnitude: 2147483648 is one too many even with a minus sign, and the keyword then
  // reports 0 with its flag still set.
  EXPECT_EQ(seen, (std::vector<std::string>{"rtf:3:1:1", "qqq:100:12:1", "fs:2:30:1", "fs:2:0:1", "fs:2:2147483647:1"}));
  ASSERT_EQ(s.chars.size(), 4u);
  EXPECT_EQ(s.texts[0], "A");
  EXPECT_EQ(s.chars[1].Size, 15);
  EXPECT_EQ(s.chars[2].Size, 0);  // a magnitude beyond 32 bits is 0
  // Rounding up the largest parameter gives (2147483647 + 1) / 2 = 1073741824, so the addition
  // must not overflow 32 bits.
  EXPECT_EQ(s.chars[3].Size, 1073741824);
}

TEST(RtfReader, GraphicHooks) {
  for (TGraphicKind kind : {TGraphicKind::Bitmap, TGraphicKind::JPEGImage, TGraphicKind::Metafile, TGraphicKind::Icon,
                            TGraphicKind::PNGImage}) {
    const std::unique_ptr<TGraphic> g = MakeEmptyGraphic(kind);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Kind(), kind);
    EXPECT_TRUE(g->Empty());
  }
  TBitmap bitmap(3, 2, 0x123456);
  // The hook leaves size and pixels as they were; (2, 1) is the last pixel of the 3 by 2 bitmap.
  PostProcessGraphic(bitmap);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(bitmap.Pixel(2, 1), 0x123456u);
}

TEST(RtfReader, DeepNestingNeedsNoCallStack) {
  TDVRTFReader reader;
  reader.OnNewText = [](TDVRTFReader&, const std::string&, TDVRTFPosition) {};
  // One call per group would need 100000 nested calls, so open groups have to be kept in memory
  // outside the call stack. The input also shows that a document without \rtf is read.
  std::string open(100000, '{');
  EXPECT_EQ(Parse(reader, open + "A"), rtf_rr_UnclosedGroup);
  // After a failed parse the depth still tells how many groups were open, and the next parse
  // starts again from 0.
  EXPECT_EQ(reader.GroupDepth(), 100000);
  std::vector<std::string> texts;
  reader.OnNewText = [&](TDVRTFReader&, const std::string& t, TDVRTFPosition) { texts.push_back(t); };
  EXPECT_EQ(Parse(reader, open + "\\b A" + std::string(100000, '}')), rtf_rr_Ok);
  EXPECT_EQ(texts, std::vector<std::string>{"A"});
  EXPECT_EQ(reader.GroupDepth(), 0);
}

// Keywords that share their first bytes, met again and again in any order (the reader keeps the
// ones it found last), each keep their own meaning; an unknown one stays unknown.
TEST(RTFReaderKeywords, KeywordsSharingAPrefixKeepTheirMeaningsWhenRepeated) {
  TDVRTFReader reader;
  std::string kinds;
  reader.OnNewText = [&kinds](TDVRTFReader& r, const std::string& text, TDVRTFPosition) {
    const TDVRTFCharProperties& cp = r.RTFState().CharProps;
    kinds += text + std::to_string(cp.UnderlineKind) + ((cp.StyleFlags & rtf_fs_Underline) ? "u " : "- ");
  };
  std::istringstream in(
      "{\\rtf1 {\\ul a}{\\uld b}{\\uldb c}{\\ul d}{\\uldash e}{\\uldb f}{\\uldbx g}{\\uld h}"
      "{\\ulnone i}{\\uldashd j}{\\uldbx k}{\\uldashdd l}{\\uldash m}}");
  ASSERT_EQ(reader.ParseStream(in), rtf_rr_Ok);
  EXPECT_EQ(kinds, "a0u b3u c2u d0u e5u f2u g0- h3u i0- j9u k0- l11u m5u ");
}

}  // namespace
}  // namespace pennaro
