// The RTF reader seen through its event trace: tables of (input, expected trace lines).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RtfTraceUtil.h"

namespace pennaro {
namespace {

using test::TraceLines;
using test::TraceRun;

using test::RunCases;
using test::TraceCase;

TraceRun Unicode() {
  TraceRun r;
  r.options.unicode = true;
  return r;
}
// Adds font and color lines, which come after endparsing and before the result. Cases that define
// fonts without this option still use them, as the f= index shows, but list none.
TraceRun Tables() {
  TraceRun r;
  r.options.tables = true;
  return r;
}
// Without this option a header or footer group is skipped whole, so its text leaves no line at
// all.
TraceRun Headers() {
  TraceRun r;
  r.options.headers = true;
  return r;
}
// The flag sits in the TraceRun itself, not in its options. It adds updatemarker lines between the
// events, which most tables leave off because they would bury the order being tested.
TraceRun Markers() {
  TraceRun r;
  r.markers = true;
  return r;
}

// These suffixes start with a space because they are appended straight to the quoted text. The
// cases spell a suffix out where some property differs from f=0 fs=12 with the rest off or auto;
// \fs25 halves to 12.5, rounds to 12 and so goes without one.
const std::string kBold = " f=0 fs=12 b=1 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0";
const std::string kHidden = " f=0 fs=12 b=0 i=0 u=0 s=0 cf=auto hidden=1 al=0 tbl=0";
// Default formatting except for tbl, the nesting level at which the text was delivered. Text in a
// nested cell, for example, ends in tbl=2.
std::string InTable(int level) { return " f=0 fs=12 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=" + std::to_string(level); }

// Text is held back until something forces it out, so closing the outermost group gives endparsing
// first and the text after it. An unclosed group loses its pending text and leaves just result 3,
// while input with no group at all still delivers its text, without an endparsing line.
TEST(RtfTrace, GroupsAndEndOfInput) {
  // Reading stops at the first decisive point: "{}}" is result 0 because the stray brace comes
  // after the outermost group has closed, and "}{" is result 1 at its first byte. A trailing
  // backslash gives 7, not 3, although its group is open too.
  RunCases({
      {"outermost group closes", R"({\rtf1 A})", {"endparsing", R"(text 2 "A")", "result 0"}},
      {"unclosed group delivers nothing", R"({\rtf1 A)", {"result 3"}},
      {"closing brace first", "}", {"result 1"}},
      {"closing brace before any opening one", "}{", {"result 1"}},
      {"no braces at all", "Hello world", {R"(text 2 "Hello world")", "result 0"}},
      {"bytes after the outermost group are never read", R"({\rtf1 A}\'zz})",
       {"endparsing", R"(text 2 "A")", "result 0"}},
      {"empty group then a stray brace", "{}}", {"endparsing", "result 0"}},
      {"input ends right after a backslash", R"({\rtf1 \)", {"result 7"}},
      {"line ends are not text", "{\\rtf1 A\r\nB\nC\r}", {"endparsing", R"(text 2 "ABC")", "result 0"}},
  });
}

// The number after "text" is the position: 2 starts a paragraph, 1 follows a line break and 0
// continues the same paragraph. A backslash before a line end therefore makes the next text a 2. A
// skipped group does not split a run, so the text on both sides of it arrives as one "AB".
TEST(RtfTrace, ControlWordsAndParameters) {
  // Font sizes are half-points, halved with ties going to the even number: 27 gives 13.5 and then
  // 14, -5 gives -2.5 and then -2. The expected lines are raw strings, so \xa0 and the doubled
  // backslash in them are the trace's own escapes, not C++ ones.
  RunCases({
      {"bold on and off, forced ulnone",
       R"({\rtf1 \b A\b0 B\ul C\ulnone5 D})",
       {R"(text 2 "A")" + kBold, R"(text 0 "B")",
        R"(text 0 "C" f=0 fs=12 b=0 i=0 u=1 s=0 cf=auto hidden=0 al=0 tbl=0)", "endparsing", R"(text 0 "D")",
        "result 0"}},
      {"unknown and overlong control words are ignored",
       R"({\rtf1 A\foo12 B\averyveryverylongkeywordnotinthetable C})",
       {"endparsing", R"(text 2 "ABC")", "result 0"}},
      {"unknown starred destination skips its group", R"({\rtf1 A{\*\foo text {\b inner}}B})",
       {"endparsing", R"(text 2 "AB")", "result 0"}},
      {"starred known destination is read", R"({\rtf1 {\*\bkmkstart x}A})",
       {R"(bookmark "x")", "endparsing", R"(text 2 "A")", "result 0"}},
      {"font size halves round to even", R"({\rtf1 \fs25 A\fs27 B})",
       {R"(text 2 "A")", "endparsing", R"(text 0 "B" f=0 fs=14 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0)",
        "result 0"}},
      {"negative odd size rounds to even", R"({\rtf1 \fs-5 A})",
       {"endparsing", R"(text 2 "A" f=0 fs=-2 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0)", "result 0"}},
      {"parameter beyond 32 bits becomes 0", R"({\rtf1 \fs99999999999 A})",
       {"endparsing", R"(text 2 "A" f=0 fs=0 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0)", "result 0"}},
      {"a minus without digits is dropped", R"({\rtf1 \b-x})", {"endparsing", R"(text 2 "x")" + kBold, "result 0"}},
      {"the space after a control symbol is text", R"({\rtf1 \~ A\{\}\\})",
       {"endparsing", R"(text 2 "\xa0 A{}\\")", "result 0"}},
      {"backslash line end is a paragraph break", "{\\rtf1 A\\\nB}",
       {R"(text 2 "A")", "endparsing", R"(text 2 "B")", "result 0"}},
      {"control word at the very end keeps its letters", R"(A\par)", {R"(text 2 "A")", "result 0"}},
  });
}

// A binary run is counted in bytes and never parsed, in skipped groups too. In the \bin2 case the
// run takes both braces, X still belongs to the skipped group, the next brace closes that group,
// and Y is text. Were the count ignored, the second brace would end the document before Y.
TEST(RtfTrace, HexAndBinary) {
  // Line ends between the two hex digits are passed over, so 4 and 1 still make 0x41. A bad digit
  // is result 4 in text that is read, but a skipped group does not decode its escapes and lets
  // \'zz pass.
  RunCases({
      {"two hex escapes", R"({\rtf1 \'41\'42})", {"endparsing", R"(text 2 "AB")", "result 0"}},
      {"a line end inside an escape", "{\\rtf1 \\'4\r\n1}", {"endparsing", R"(text 2 "A")", "result 0"}},
      {"bad hex digit", R"({\rtf1 \'4g})", {"result 4"}},
      {"binary run swallows braces and backslashes", R"({\rtf1 \bin3 {}\})",
       {"endparsing", R"(text 2 "{}\\")", "result 0"}},
      {"bin0 reads no byte", R"({\rtf1 \bin0 AB})", {"endparsing", R"(text 2 "AB")", "result 0"}},
      {"binary run in a skipped group is skipped byte for byte", R"({\rtf1 {\*\foo \bin2 }}X}Y})",
       {"endparsing", R"(text 2 "Y")", "result 0"}},
      {"hex escape in a skipped group is ignored", R"({\rtf1 {\*\foo \'zz}Y})",
       {"endparsing", R"(text 2 "Y")", "result 0"}},
  });
}

TEST(RtfTrace, UnicodeEscapesAndSkipCounts) {
  RunCases({
      {"unicode handler takes the character and drops the fallback", R"({\rtf1 \u8364?})",
       {"endparsing", R"(utext 2 "\xe2\x82\xac")", "result 0"}, Unicode()},
      {"uc0 keeps the fallback", R"({\rtf1 \uc0\u8364?})",
       {R"(utext 2 "\xe2\x82\xac")", "endparsing", R"(text 0 "?")", "result 0"}, Unicode()},
      {"without the handler the fallback is text", R"({\rtf1 \u8364?})",
       {"endparsing", R"(text 2 "?")", "result 0"}},
      {"negative parameter addresses the upper half", R"({\rtf1 \u-3913?})",
       {"endparsing", R"(utext 2 "\xef\x82\xb7")", "result 0"}, Unicode()},
      {"hex escapes count as fallback units", R"({\rtf1 \uc2\u8364\'41\'42C})",
       {R"(utext 2 "\xe2\x82\xac")", "endparsing", R"(text 0 "C")", "result 0"}, Unicode()},
      {"character keywords count as fallback units", R"({\rtf1 \u8364\par X})",
       {R"(utext 2 "\xe2\x82\xac")", "endparsing", R"(text 0 "X")", "result 0"}, Unicode()},
      {"braces cancel the skip count", R"({\rtf1 \uc3\u8364{}AB})",
       {R"(utext 2 "\xe2\x82\xac")", "endparsing", R"(text 0 "AB")", "result 0"}, Unicode()},
      {"line ends and other keywords do not count", "{\\rtf1 \\u8364\r\n\\b0 ?X}",
       {R"(utext 2 "\xe2\x82\xac")", "endparsing", R"(text 0 "X")", "result 0"}, Unicode()},
      {"uc persists across group ends", R"({\rtf1 {\uc0}\u8364?})",
       {R"(utext 2 "\xe2\x82\xac")", "endparsing", R"(text 0 "?")", "result 0"}, Unicode()},
      {"surrogate pair", R"({\rtf1 \u-10179?\u-9047?})",
       {"endparsing", R"(utext 2 "\xf0\x9f\x92\xa9")", "result 0"}, Unicode()},
      {"lone surrogate becomes U+FFFD", R"({\rtf1 \u-10179?})",
       {"endparsing", R"(utext 2 "\xef\xbf\xbd")", "result 0"}, Unicode()},
      {"wide-character keywords without the handler give their 8-bit form", R"({\rtf1 \lquote x\rquote\emdash})",
       {"endparsing", R"(text 2 "\x91x\x92\x97")", "result 0"}},
      {"wide-character keywords with the handler", R"({\rtf1 \lquote x\rquote})",
       {R"(utext 2 "\xe2\x80\x98")", R"(text 0 "x")", "endparsing", R"(utext 0 "\xe2\x80\x99")", "result 0"},
       Unicode()},
      {"unicode text outside every group is delivered at the end", R"(A\u66)",
       {R"(text 2 "A")", R"(utext 0 "B")", "result 0"}, Unicode()},
      {"unicode in a font name goes through the code page", R"({\rtf1{\fonttbl{\f0 Caf\u233?;}}})",
       {"endparsing", R"(font 0 num=0 charset=1 family=0 "Caf\xe9")", "result 0"}, Tables()},
      {"unicode in a font name with uc0 is dropped", R"({\rtf1\uc0{\fonttbl{\f0 Caf\u233 e;}}})",
       {"endparsing", R"(font 0 num=0 charset=1 family=0 "Cafe")", "result 0"}, Tables()},
  });
}

// Pending text is delivered whenever its formatting or position is about to change, so each run
// carries the properties it was read with. An empty paragraph must still be reported, as an empty
// text at position 2, and a tab gets a text of its own whether it is written as a keyword or as a
// byte.
TEST(RtfTrace, TextRunsAndPositions) {
  // Switching hidden text on delivers an empty hidden text first, even with nothing pending. In
  // the {\v}X case that empty text uses up the paragraph start, leaving X with position 0. Charset
  // 254 converts bytes from 0x80 up, here 80 to c7 and e2 to df, while A and 7f stay as they are.
  RunCases({
      {"empty paragraph between two", R"({\rtf1 A\par\par B})",
       {R"(text 2 "A")", R"(text 2 "")", "endparsing", R"(text 2 "B")", "result 0"}},
      {"line break", R"({\rtf1 A\line B})", {R"(text 2 "A")", "endparsing", R"(text 1 "B")", "result 0"}},
      {"formatting group", R"({\rtf1 A{\b B}C})",
       {R"(text 2 "A")", R"(text 0 "B")" + kBold, "endparsing", R"(text 0 "C")", "result 0"}},
      {"hidden text with nothing pending", R"({\rtf1 {\v}X})",
       {R"(text 2 "")" + kHidden, "endparsing", R"(text 0 "X")", "result 0"}},
      {"hidden text between visible text", R"({\rtf1 A\v B\v0 C})",
       {R"(text 2 "A")", R"(text 0 "")" + kHidden, R"(text 0 "B")" + kHidden, "endparsing", R"(text 0 "C")",
        "result 0"}},
      {"tabs as separate texts", R"({\rtf1 a\tab b})",
       {R"(text 2 "a")", R"(text 0 "\x09")", "endparsing", R"(text 0 "b")", "result 0"}},
      {"a tab byte is a tab too", "{\\rtf1 a\tb}",
       {R"(text 2 "a")", R"(text 0 "\x09")", "endparsing", R"(text 0 "b")", "result 0"}},
      {"paragraph style keyword in the body keeps the text", R"({\rtf1\pard\s1 A})",
       {"endparsing", R"(text 2 "A")", "result 0"}},
      {"colour-table and picture keywords in the body do nothing", R"({\rtf1 \red255\picw100\listid5 A})",
       {"endparsing", R"(text 2 "A")", "result 0"}},
      {"page break flushes first", R"({\rtf1 A\page B})",
       {R"(text 2 "A")", "pagebreak", "endparsing", R"(text 0 "B")", "result 0"}},
      {"OEM text in a charset 254 font", R"({\rtf1{\fonttbl{\f0\fcharset254 Terminal;}}\f0 \'80\'e2A\'7f})",
       {"endparsing", R"(text 2 "\xc7\xdfA\x7f")", "result 0"}},
      {"field result carries the instruction", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt Go}}})",
       {R"(text 2 "Go" f=0 fs=12 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0 fld="HYPERLINK \"x\"")", "endparsing",
        "result 0"}},
      {"nesttableprops is text, nonesttables is skipped", R"({\rtf1 {\*\nesttableprops A}{\nonesttables B}C})",
       {R"(text 2 "A")", "endparsing", R"(text 0 "C")", "result 0"}},
      {"skipped destinations", R"({\rtf1 {\info{\title T}{\author X}}{\*\pntext 1.}{\listtext 2.}A})",
       {"endparsing", R"(text 2 "A")", "result 0"}},
  });
}

// Pins the complete order with markers and tables switched on together: the text comes out at the
// final \par, ahead of endparsing, and the table lines follow the last marker. The closing \par
// adds no empty text, since nothing comes after it.
TEST(RtfTrace, EventOrderOfASmallDocument) {
  RunCases({
      {"every event of a small document, line for line",
       R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}\pard\plain\f0\fs20 Hello\par})",
       {"updatemarker", R"(text 2 "Hello" f=0 fs=10 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0)", "updatemarker",
        "updatemarker", "endparsing", "updatemarker", R"(font 0 num=0 charset=1 family=0 "Arial")", "color 0 auto",
        "color 1 ff0000", "result 0"},
       [] {
         // Each helper sets a single switch, so a case that needs two starts from one helper's run
         // and adds the other. The lambda is called on the spot to keep the case a single
         // initializer.
         TraceRun r = Markers();
         r.options.tables = true;
         return r;
       }()},
  });
}

// f= in a text line is the index in the font table, not the number in the RTF. With \f3 and \f4
// defined, \f4 shows as f=1. A number that is not in the table falls back to the \deff font, and
// when that is missing too, to index 0.
TEST(RtfTrace, FontAndColourTables) {
  // The first semicolon of a colour table makes entry 0, the automatic colour, so \cf1 is the
  // first colour written out. \cf5 lies beyond the table and leaves the earlier colour in force: B
  // is still 0000ff. A charset suffix is cut from a font name just when the font's charset matches
  // it, so "Arial Cyr" keeps its ending under charset 0.
  RunCases({
      {"charset suffixes are stripped only for their charset",
       R"({\rtf1{\fonttbl{\f0\froman\fcharset204 Arial Cyr;}{\f1\fcharset0 Arial Cyr;}{\f2\fcharset238 Times CE;})"
       R"({\f3\fcharset161 Greek;}{\f4\fcharset162 Courier TUR;}{\f5\fcharset300 Mac;}}})",
       {"endparsing", R"(font 0 num=0 charset=204 family=1 "Arial")", R"(font 1 num=1 charset=0 family=0 "Arial Cyr")",
        R"(font 2 num=2 charset=238 family=0 "Times")", R"(font 3 num=3 charset=161 family=0 "Greek")",
        R"(font 4 num=4 charset=162 family=0 "Courier")", R"(font 5 num=5 charset=77 family=0 "Mac")", "result 0"},
       Tables()},
      {"missing font number selects the default font",
       R"({\rtf1\deff1{\fonttbl{\f0 A;}{\f1 B;}}\f7 x})",
       {"endparsing", R"(text 2 "x" f=1 fs=12 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0)", "result 0"}},
      {"missing font and missing default font select font 0",
       R"({\rtf1\deff9{\fonttbl{\f3 A;}{\f4 B;}}\f7 x\f4 y})",
       {R"(text 2 "x")", "endparsing", R"(text 0 "y" f=1 fs=12 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0)",
        "result 0"}},
      {"plain goes back to the default font", R"({\rtf1\deff4{\fonttbl{\f3 A;}{\f4 B;}}\f3 x\plain y})",
       {R"(text 2 "x")", "endparsing", R"(text 0 "y" f=1 fs=12 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0)",
        "result 0"}},
      {"colour references inside and outside the table",
       R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf2 A\cf5 B\cf1 C})",
       {R"(text 2 "A" f=0 fs=12 b=0 i=0 u=0 s=0 cf=0000ff hidden=0 al=0 tbl=0)",
        R"(text 0 "B" f=0 fs=12 b=0 i=0 u=0 s=0 cf=0000ff hidden=0 al=0 tbl=0)", "endparsing",
        R"(text 0 "C" f=0 fs=12 b=0 i=0 u=0 s=0 cf=ff0000 hidden=0 al=0 tbl=0)", "color 0 auto", "color 1 ff0000",
        "color 2 0000ff", "result 0"},
       Tables()},
      {"only colour keywords count in the colour table", R"({\rtf1{\colortbl;\b\red10\fs3 ;}})",
       {"endparsing", "color 0 auto", "color 1 0a0000", "result 0"}, Tables()},
      {"a last colour without its semicolon is kept", R"({\rtf1{\colortbl;\red255\green0\blue0}})",
       {"endparsing", "color 0 auto", "color 1 ff0000", "result 0"}, Tables()},
      {"a font name before any font number names no font", R"({\rtf1{\fonttbl Arial;}})",
       {"endparsing", "result 0"}, Tables()},
  });
}

// A table opens lazily, at the first content that needs it, with one open event per level. It
// closes with "close" when later text is outside it, or with "closeatend" when the input ends
// while it is still open. \absnoovrlp delays the closing: B is delivered at level 0 before the
// table closes.
TEST(RtfTrace, TableRowsAndCells) {
  // A rowend line lists the left edge, the right edges of the cells and a horizontal/vertical
  // merge pair for each cell, where 1 starts a merge and 2 continues one. A start is kept
  // whichever keyword comes first, so both orders of \clmgf and \clmrg give 1/0. Cells defined
  // after \trowd outlive their group until the row ends, but \cellx without \trowd is undone when
  // the group closes, leaving cells=0.
  RunCases({
      {"two-cell row",
       R"({\rtf1\trowd\cellx1000\cellx2000\intbl A\cell B\cell\row})",
       {"updatemarker", "table open", R"(text 2 "A")" + InTable(1), "updatemarker", "table cellend",
        R"(text 2 "B")" + InTable(1), "updatemarker", "table cellend", "updatemarker",
        "table rowend left=0 cells=2 edges=1000,2000 merge=0/0,0/0", "updatemarker", "endparsing", "updatemarker",
        "updatemarker", "table closeatend", "result 0"},
       Markers()},
      {"row never defined", R"({\rtf1\intbl A\cell\row})",
       {"table open", R"(text 2 "A")" + InTable(1), "table cellend", "table rowend left=0 cells=0 edges= merge=",
        "endparsing", "table closeatend", "result 0"}},
      {"two levels open at the first character", R"({\rtf1\intbl\itap2 A})",
       {"table open", "table open", "endparsing", R"(text 2 "A")" + InTable(2), "table closeatend",
        "table closeatend", "result 0"}},
      {"merges never overwrite a first cell",
       R"({\rtf1\trowd\trleft-108\clmrg\clmgf\cellx1000\clmgf\clmrg\cellx2000\clvmgf\cellx3000\clvmrg\cellx4000\row})",
       {"table open", "table rowend left=-108 cells=4 edges=1000,2000,3000,4000 merge=1/0,1/0,0/1,0/2", "endparsing",
        "table closeatend", "result 0"}},
      {"leaving the table closes it", R"({\rtf1\trowd\cellx1000\intbl A\cell\row\pard B\par})",
       {"table open", R"(text 2 "A")" + InTable(1), "table cellend",
        "table rowend left=0 cells=1 edges=1000 merge=0/0", "table close", R"(text 2 "B")", "endparsing",
        "result 0"}},
      {"absnoovrlp keeps the table open", R"({\rtf1\intbl A\cell\row\pard\absnoovrlp B\par\pard C})",
       {"table open", R"(text 2 "A")" + InTable(1), "table cellend", "table rowend left=0 cells=0 edges= merge=",
        R"(text 2 "B")", "table close", "endparsing", R"(text 2 "C")", "result 0"}},
      {"nested table closes its inner level",
       R"({\rtf1\intbl A\cell\pard\intbl\itap2 B\nestcell{\*\nesttableprops\trowd\cellx500\nestrow})"
       R"({\nonesttables x}\pard\intbl\itap1 \cell\row})",
       {"table open", R"(text 2 "A")" + InTable(1), "table cellend", "table open", R"(text 2 "B")" + InTable(2),
        "table cellend", "table rowend left=0 cells=1 edges=500 merge=0/0", "table close", "table cellend",
        "table rowend left=0 cells=0 edges= merge=", "endparsing", "table closeatend", "result 0"}},
      {"a row defined in a group stays defined until its row ends", R"({\rtf1{\trowd\cellx100\cellx200}\row})",
       {"table open", "table rowend left=0 cells=2 edges=100,200 merge=0/0,0/0", "endparsing", "table closeatend",
        "result 0"}},
      {"cell edges without a row definition follow the group", R"({\rtf1{\cellx100\cellx200}\row})",
       {"table rowend left=0 cells=0 edges= merge=", "endparsing", "result 0"}},
      {"an absurd nesting level is capped", R"({\rtf1\itap100000000 A})",
       [] {
         // The requested level of 100000000 is cut to 64, so exactly 64 tables open before the
         // single character. Without the cap this short input would ask for a hundred million open
         // events.
         std::vector<std::string> v(64, "table open");
         v.push_back("endparsing");
         v.push_back(R"(text 2 "A")" + InTable(64));
         // Nothing in the input leaves the tables, so all 64 levels are closed at the end, after
         // the text and before the result.
         for (int i = 0; i < 64; ++i) v.push_back("table closeatend");
         v.push_back("result 0");
         return v;
       }()},
      {"a negative nesting level is no table", R"({\rtf1\intbl\itap-5 A})",
       {"endparsing", R"(text 2 "A")", "result 0"}},
  });
}

// Note events carry a position as text does, and a note does not use up the paragraph start of the
// text around it: B after a leading footnote still has position 2. A header read through its
// handler does use it up, so the A that follows has position 0.
TEST(RtfTrace, NotesHeadersAndFields) {
  // Inside a note, \intbl alone opens no table, but a row defined there with \trowd does, and that
  // table must close before the note's textend. A nested footnote is dropped without splitting the
  // outer one, whose A and C arrive as a single "AC". Headerfooter 1 is \header and 2 is \footer;
  // \footerl and \headerf are skipped even with the handler on.
  RunCases({
      {"footnote text between its events", R"({\rtf1 A{\footnote B}C})",
       {R"(text 2 "A")", "note textstart 0", R"(text 0 "B")", "note textend 0", "endparsing", R"(text 0 "C")",
        "result 0"}},
      {"a footnote inside a footnote is skipped", R"({\rtf1 {\footnote A{\footnote B}C}})",
       {"note textstart 2", R"(text 2 "AC")", "note textend 2", "endparsing", "result 0"}},
      {"reference mark", R"({\rtf1 A{\super\chftn}B})",
       {R"(text 2 "A")", "note refmark 0", "endparsing", R"(text 0 "B")", "result 0"}},
      {"endnote inside note text", R"({\rtf1{\footnote\ftnalt A}})",
       {"note textstart 2", "note endnote 2", R"(text 2 "A")", "note textend 2", "endparsing", "result 0"}},
      {"the \\intbl of a note's paragraph opens no table", R"({\rtf1{\footnote\pard\intbl A}B})",
       {"note textstart 2", R"(text 2 "A")", "note textend 2", "endparsing", R"(text 2 "B")", "result 0"}},
      {"a table a note defines closes with it", R"({\rtf1{\footnote\trowd\cellx100\pard\intbl A\cell\row}B})",
       {"note textstart 2", "table open", R"(text 2 "A")" + InTable(1), "table cellend",
        "table rowend left=0 cells=1 edges=100 merge=0/0", "table close", "note textend 2", "endparsing",
        R"(text 2 "B")", "result 0"}},
      {"header without handler is skipped", R"({\rtf1 {\header H}A})", {"endparsing", R"(text 2 "A")", "result 0"}},
      {"supported header is read between its events", R"({\rtf1 {\header H}A})",
       {"headerfooter 1 start", R"(text 2 "H")", "headerfooter 1 end", "endparsing", R"(text 0 "A")", "result 0"},
       Headers()},
      {"footer variants are always skipped", R"({\rtf1 {\footerl F}{\headerf H}A})",
       {"endparsing", R"(text 2 "A")", "result 0"}, Headers()},
      {"no footnote in a header", R"({\rtf1 {\footer {\footnote N}F}})",
       {"headerfooter 2 start", R"(text 2 "F")", "headerfooter 2 end", "endparsing", "result 0"}, Headers()},
  });
}

TEST(RtfTrace, PictureAndObjectDestinations) {
  // One case below needs the object handler, to compare with the same kind of object read without
  // it, where the result is ordinary text and no object line appears.
  TraceRun objects;
  objects.options.objects = true;
  // data= counts decoded bytes, so the eight hex digits 89504e47 give 4. With the handler on, the
  // X that stands directly in the object group is dropped, while the \result group is still read
  // because the object was not inserted. Likewise, \nonshppict is read here because the shape
  // picture before it was not taken.
  RunCases({
      {"a picture inside a picture", R"({\rtf1{\pict{\pict}}})", {"result 10"}},
      {"picture data is not text", R"({\rtf1 A{\pict\pngblip 89504e47}B})",
       {R"(text 2 "A")", "picture 0 kind=1 w=0 h=0 goal=0x0 scale=100x100 data=4 shp=0 graphic=none size=0x0",
        "endparsing", R"(text 0 "B")", "result 0"}},
      {"an object without its handler is read as text, its data skipped",
       R"({\rtf1 {\object\objemb{\*\objdata 0102}{\result R}}})", {R"(text 2 "R")", "endparsing", "result 0"}},
      {"an object with its handler keeps its result when not inserted",
       R"({\rtf1 {\object\objemb X{\*\objdata 0102}{\result R}}})",
       {"object 2 kind=0 w=0 h=0 data=2", R"(text 0 "R")", "endparsing", "result 0"}, objects},
      {"the alternative of an untaken shape picture is read",
       R"({\rtf1{\*\shppict{\pict\pngblip 00}}{\nonshppict N}})",
       {"picture 2 kind=1 w=0 h=0 goal=0x0 scale=100x100 data=1 shp=1 graphic=none size=0x0", R"(text 2 "N")",
        "endparsing", "result 0"}},
  });
}

// The limit is 20480 bytes: input of that size reports no progress, and one byte more reports all
// of it.
TEST(RtfTrace, ProgressOnlyAboveTheThreshold) {
  // Builds a valid document of exactly the given size, which must be at least 8 or the unsigned
  // subtraction wraps. For 20481 the opening takes 7 bytes and the closing brace 1, leaving 20473
  // letters.
  auto input = [](std::size_t size) {
    std::string s = "{\\rtf1 ";
    s.append(size - s.size() - 1, 'x');
    s.push_back('}');
    return s;
  };
  TraceRun run;
  run.options.progress = true;
  const auto big = TraceLines(input(20481), run);
  // Must stop the test here if it fails: the lines below index the second entry and the last but
  // one, and on a shorter trace size() - 2 could wrap.
  ASSERT_GE(big.size(), 4u);
  // The first number is the stage: 0 at the start, 1 for each step and 2 at the end, just before
  // the result line.
  EXPECT_EQ(big.front(), "progress 0 0");
  EXPECT_EQ(big[1], "progress 1 0");
  EXPECT_EQ(big[big.size() - 2], "progress 2 0");
  EXPECT_EQ(big.back(), "result 0");
  // Text and endparsing lines may fall between the steps, so the steps are picked out by prefix
  // before being compared.
  std::vector<std::string> steps;
  for (const auto& l : big)
    if (l.rfind("progress 1 ", 0) == 0) steps.push_back(l);
  // Comparing the whole list also catches a repeated, missing or misordered percentage, not just a
  // wrong one.
  EXPECT_EQ(steps, (std::vector<std::string>{"progress 1 0", "progress 1 20", "progress 1 40", "progress 1 60",
                                             "progress 1 80", "progress 1 100"}));

  // Uses the same run with progress still switched on, so the silence comes from the size of the
  // input and not from the option.
  for (const auto& l : TraceLines(input(20480), run)) EXPECT_EQ(l.rfind("progress", 0), std::string::npos) << l;
}

}  // namespace
}  // namespace pennaro
