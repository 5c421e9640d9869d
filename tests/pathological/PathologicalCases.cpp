/*
 * Generates documents that are costly to convert and measures how the converter copes with them.
 * Each row of kCases ties a name and file extension to a default size and a function that writes
 * the input for a size n to a stream. RunConvert calls that function into a scratch folder, then
 * starts the converter in a child process under limits and gathers time, peak memory, exit state,
 * output size and error text. The size is passed in separately from the row, so a caller can run
 * one case at several sizes and compare. Writers share small helpers that repeat a piece of text,
 * which keeps most inputs from being held in memory.
 */
#include "PathologicalCases.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace pennaro::pathological {
namespace {

// Counts use decimal units and byte sizes binary ones: 100 * kK is 100,000 items, while 50 * kMB
// is 52,428,800 bytes.
constexpr std::int64_t kK = 1000;
constexpr std::int64_t kM = 1000 * kK;
constexpr std::int64_t kMB = 1024 * 1024;

// Writes piece exactly n times, and nothing for n of zero or less. For "a" and n of 100,000,
// perBlock is 65536 / 2 = 32,768, so three blocks cover 98,304 and the last loop writes the other
// 1,696.
void Repeat(std::ostream& out, std::string_view piece, std::int64_t n) {
  // In blocks: a million small writes through the stream would dominate the generation.
  std::string block;
  // The added 1 avoids a division by zero for an empty piece, which Nest passes when there is
  // nothing to close; the lower bound of 1 serves pieces longer than a block.
  const std::int64_t perBlock = std::max<std::int64_t>(1, 65536 / static_cast<std::int64_t>(piece.size() + 1));
  for (std::int64_t i = 0; i < perBlock; ++i) block += piece;
  for (; n >= perBlock; n -= perBlock) out << block;
  for (; n > 0; --n) out << piece;
}

// head, then open n times, middle, close n times, tail.
void Nest(std::ostream& out, std::string_view head, std::string_view open, std::string_view middle,
          std::string_view close, std::int64_t n, std::string_view tail) {
  // With an empty close this is just a repeated piece between a head and a tail, which is how the
  // flat cases below use it.
  out << head;
  Repeat(out, open, n);
  out << middle;
  Repeat(out, close, n);
  out << tail;
}

// The smallest JPEG frame header that loads: start of image, then a baseline frame of 10 x 10.
const std::string kJpegHeader("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x0A\x00\x0A\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 21);

void NestedGroups(std::ostream& out, std::int64_t n) { Nest(out, "{\\rtf1 ", "{", "a", "}", n, "}"); }

void Paragraphs(std::ostream& out, std::int64_t n) { Nest(out, "{\\rtf1\\pard ", "\\par", "", "", n, "}"); }

// A row definition of n cells, 10 twips apart.
void RowOfCells(std::ostream& out, std::int64_t n) {
  out << "\\trowd";
  // \cellx gives a cell's right edge, so counting from 1 keeps the edges rising: 10, 20, 30.
  for (std::int64_t i = 1; i <= n; ++i) out << "\\cellx" << 10 * i;
}

void CellsInOneRow(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1";
  RowOfCells(out, n);
  out << "\\pard\\intbl ";
  Repeat(out, "a\\cell ", n);
  out << "\\row}";
}

// No two rows share an edge. Row 0 has edges at 20000, 40000 and so on, row 1 at 20001, 40001; the
// default 10,000 rows thus give 50,000 different edges for one table's column grid.
void ShiftingRows(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1 ";
  for (std::int64_t i = 0; i < n; ++i) {
    out << "\\trowd";
    for (int j = 1; j <= 5; ++j) out << "\\cellx" << j * 20000 + i;
    out << "\\pard\\intbl a\\cell b\\cell c\\cell d\\cell e\\cell\\row\n";
  }
  out << "}";
}

void VerticalMerges(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1 \\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\n";
  // The first row opens the merge and these n - 1 rows continue it, so a single cell ends up n
  // rows high.
  Repeat(out, "\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl \\cell b\\cell\\row\n", n - 1);
  out << "\\pard}";
}

void NestedFields(std::ostream& out, std::int64_t n) {
  // Each result holds the next field, and the closing pair ends first the result, then the field.
  Nest(out, "{\\rtf1 ", "{\\field{\\*\\fldinst HYPERLINK \"http://example.com/\"}{\\fldrslt ", "a", "}}", n, "}");
}

void Footnotes(std::ostream& out, std::int64_t n) {
  Nest(out, "{\\rtf1 ", "a{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} note}", "", "", n, "}");
}

void Bookmarks(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1 ";
  // The names differ by their number, so n separate bookmarks must be kept, each around one
  // letter.
  for (std::int64_t i = 0; i < n; ++i) out << "{\\*\\bkmkstart b" << i << "}a{\\*\\bkmkend b" << i << "} ";
  out << "}";
}

// n / 8 pairs of runs, bold and not: the smallest input that makes items of their own.
void ManyRuns(std::ostream& out, std::int64_t n) { Repeat(out, "\\b a\\b0a", n / 8); }

// Leaves the outer group open; the functions that start with it write the last closing brace
// themselves.
const char kArticleHead[] = "{\\rtf1{\\fonttbl{\\f0 Arial;}}";

// One field whose instruction holds something of length, then many runs in its result: what
// each run repeats of the field must not make the HTML grow with length x runs.
void LinkOverManyRuns(std::ostream& out, std::int64_t n, std::string_view before, std::int64_t length,
                      std::string_view after) {
  out << kArticleHead << "{\\field{\\*\\fldinst HYPERLINK " << before;
  Repeat(out, "b", length);
  out << after << "}{\\fldrslt ";
  // The runs get what the long string leaves over, so the file stays near n bytes. For 1 MB and
  // half of it as target, 524,288 bytes remain, which is 65,536 pairs of 8 bytes.
  ManyRuns(out, n - length);
  out << "}}}";
}

void LongLinkTarget(std::ostream& out, std::int64_t n) { LinkOverManyRuns(out, n, "\"http://x/", n / 2, "\""); }
void LinkTargetOf2083(std::ostream& out, std::int64_t n) { LinkOverManyRuns(out, n, "\"http://x/", 2083 - 9, "\""); }
void LongScreenTip(std::ostream& out, std::int64_t n) {
  // The doubled backslash is RTF's escape for one, so the field instruction reads \o followed by
  // the quoted tip.
  LinkOverManyRuns(out, n, "\"http://x/\" \\\\o \"", n / 2, "\"");
}

void LongBookmarkLink(std::ostream& out, std::int64_t n) {
  out << kArticleHead << "{\\*\\bkmkstart ";
  Repeat(out, "b", n / 3);
  out << "}x{\\field{\\*\\fldinst HYPERLINK \\\\l \"";
  // Same letter and same count as the name above, so the link points at that bookmark; a different
  // length would make it a link to nothing.
  Repeat(out, "b", n / 3);
  out << "\"}{\\fldrslt ";
  ManyRuns(out, n / 3);
  out << "}}}";
}

// A link's instruction made of n bytes of one piece repeated: groups nested in it, and text that
// comes out while it is still being read (results and notes nested in it, between pieces of it).
void PiecesInLinkInstruction(std::ostream& out, std::int64_t n, std::string_view piece) {
  // The instruction group stays open across all the pieces and is only closed after them, before
  // the field's real result r.
  out << kArticleHead << "{\\field{\\*\\fldinst HYPERLINK \"http://x/\" ";
  // Dividing by the piece's length keeps the input near n bytes: for 1 MB, 349,525 pieces of "{a}"
  // or 74,898 of the 14-byte result piece.
  Repeat(out, piece, n / static_cast<std::int64_t>(piece.size()));
  out << "}{\\fldrslt r}}}";
}
void ResultsInLinkInstruction(std::ostream& out, std::int64_t n) { PiecesInLinkInstruction(out, n, "{\\fldrslt a}bb"); }
void GroupsInLinkInstruction(std::ostream& out, std::int64_t n) { PiecesInLinkInstruction(out, n, "{a}"); }
void NotesInLinkInstruction(std::ostream& out, std::int64_t n) { PiecesInLinkInstruction(out, n, "{\\footnote a}bb"); }

void LongFontName(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 ";
  Repeat(out, "F", n / 2);
  // The font is selected once for all the runs, so a converter that names the font on each run
  // repeats n / 2 characters every time.
  out << ";}}\\f1 ";
  ManyRuns(out, n / 2);
  out << "}";
}

void Fonts(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1{\\fonttbl";
  for (std::int64_t i = 0; i < n; ++i) out << "{\\f" << i << "\\fswiss Font" << i << ";}";
  out << "}\n";
  // Selects each font once, so none of the n table entries can be skipped as unused.
  for (std::int64_t i = 0; i < n; ++i) out << "\\f" << i << " a";
  out << "}";
}

void Colors(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1{\\colortbl;";
  // Splits i into base 256 digits, which keeps the colours distinct up to 16,777,216 of them: 300
  // becomes red 44, green 1, blue 0.
  for (std::int64_t i = 0; i < n; ++i)
    out << "\\red" << i % 256 << "\\green" << i / 256 % 256 << "\\blue" << i / 65536 % 256 << ';';
  out << "}\n";
  // Counts from 1 because the table opens with an empty entry; \cf1 is the colour made for i = 0.
  for (std::int64_t i = 1; i <= n; ++i) out << "\\cf" << i << " a";
  out << "}";
}

void Styles(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1{\\stylesheet";
  // The size runs from 16 to 55 half-points and starts again, while number and name stay unique.
  for (std::int64_t i = 0; i < n; ++i) out << "{\\s" << i << "\\fs" << 16 + i % 40 << " Style" << i << ";}";
  out << "}\n";
  for (std::int64_t i = 0; i < n; ++i) out << "\\pard\\s" << i << " a\\par";
  out << "}";
}

// A paragraph's \ls number leads to an override, and that to a list of the same number. The three
// loops must therefore cover the same range; the result is n lists of one item each.
void Lists(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1{\\*\\listtable";
  for (std::int64_t i = 1; i <= n; ++i)
    out << "{\\list\\listtemplateid" << i << "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
        << "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid" << i << "}";
  out << "}{\\*\\listoverridetable";
  for (std::int64_t i = 1; i <= n; ++i) out << "{\\listoverride\\listid" << i << "\\listoverridecount0\\ls" << i << "}";
  out << "}\n";
  for (std::int64_t i = 1; i <= n; ++i) out << "\\pard\\ls" << i << " a\\par";
  out << "}";
}

void RowThenNestedGroups(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1\\trowd";
  // Finishes 63 bordered cells before the groups begin. Were they copied whenever a group opens, a
  // million groups would copy 63 million cells.
  for (int i = 1; i <= 63; ++i) out << "\\clbrdrt\\brdrs\\cellx" << 100 * i;
  Nest(out, "\\pard\\intbl ", "{", "a", "}", n, "\\cell\\row}");
}

// A cell property set in a group of its own, after n cell definitions: the group must not copy
// the finished cells.
void RowThenCellPropertyGroups(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1";
  RowOfCells(out, n);
  // Each group opens, sets one border property and closes. Copying n cells per group would cost n
  // * n, or 10 billion copies for 100,000.
  Repeat(out, "{\\clbrdrt}", n);
  out << "\\pard\\intbl a\\cell\\row}";
}

// The same after the row: its last cell is finished, and each group writes to it again.
void FinishedRowThenCellPropertyGroups(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1";
  RowOfCells(out, n);
  out << "\\pard\\intbl a\\cell\\row";
  // Comes after \row, so the properties meet a row that is already complete; a second row of
  // content then uses the definition again.
  Repeat(out, "{\\clbrdrt}", n);
  out << "\\pard\\intbl b\\cell\\row}";
}

// The same for the tab being built, after n tab stops.
void TabStopsThenTabPropertyGroups(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1\\pard";
  for (std::int64_t i = 1; i <= n; ++i) out << "\\tx" << 10 * i;
  // \tqr sets the alignment of a tab whose \tx has yet to come. None follows in the group, so that
  // tab stays unfinished beside the n stops already set.
  Repeat(out, "{\\tqr}", n);
  out << " a\\par}";
}

void BinaryPicture(std::ostream& out, std::int64_t n) {
  // \bin states how many raw bytes follow its one space. Header and padding must add up to exactly
  // n, or the reader would take braces for picture data; n must be at least the 21 bytes of the
  // header.
  out << "{\\rtf1{\\pict\\jpegblip\\picw10\\pich10\\bin" << n << " " << kJpegHeader;
  // Built as a string with an explicit length, since a view made from the literal "\0" would end
  // at the zero byte and be empty.
  Repeat(out, std::string(1, '\0'), n - static_cast<std::int64_t>(kJpegHeader.size()));
  out << "}}";
}

void HexPicture(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1{\\pict\\jpegblip\\picw10\\pich10 ";
  static const char* const kDigits = "0123456789abcdef";
  // The cast comes before the shift because a plain char may be signed: 0xFF would turn negative
  // and index before the digits.
  for (const char c : kJpegHeader) out << kDigits[static_cast<unsigned char>(c) >> 4] << kDigits[c & 15];
  // Here n counts hex digits, two to a byte: after the header's 42 digits, 200 MB of text makes
  // about 100 MB of picture.
  Repeat(out, "00", (n - 2 * static_cast<std::int64_t>(kJpegHeader.size())) / 2);
  out << "}}";
}

// A Windows metafile of n hundredths of a millimetre a side: a few dozen bytes whose picture size
// alone could ask the writer for gigabytes.
void HugeMetafile(std::ostream& out, std::int64_t n) {
  // Standard header (type 1, 9 words, version 0x300, 12 words, no objects, largest record 3
  // words), then the end record.
  static const char kWmf[] = "0100090000030c0000000000030000000000030000000000";
  // The default 1,700,000 hundredths of a millimetre are 17,000 mm, or 17 metres a side.
  out << "{\\rtf1{\\pict\\wmetafile8\\picw" << n << "\\pich" << n << " " << kWmf << "}}";
}

// Little-endian words of a metafile as hex, the form RTF pictures carry.
class HexWriter {
 public:
  explicit HexWriter(std::ostream& out) : out_(out) {}
  // Writes out what is still buffered. Callers put the writer in a block of its own so that this
  // happens before they add the closing braces to the same stream.
  ~HexWriter() { Flush(); }
  // Low byte first: 0x0103 comes out as 0301. Byte masks its argument, so higher bits do no harm.
  HexWriter& U16(std::uint32_t v) { return Byte(v).Byte(v >> 8); }
  HexWriter& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  HexWriter& Byte(std::uint32_t v) {
    static const char kDigits[] = "0123456789abcdef";
    buffer_ += kDigits[(v >> 4) & 0xF];
    buffer_ += kDigits[v & 0xF];
    // Keeps the buffer near 64 KB however many records are written, with no stream call for each
    // digit.
    if (buffer_.size() >= 65536) Flush();
    return *this;
  }
  void Flush() {
    out_ << buffer_;
    buffer_.clear();
  }

 private:
  std::ostream& out_;
  std::string buffer_;
};

// A Windows metafile of n line records zigzagging over its window: a chart of a million points.
void MetafileOfRecords(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1{\\pict\\wmetafile8\\picw10000\\pich10000 ";
  {
    HexWriter hex(out);
    // The header states the file's length in 16-bit words: 9 for itself, 4 + 5 + 5 for the set-up
    // records, 5 for each line and 3 for the end. A record added below must be added here too.
    const std::uint32_t words = 9 + 4 + 5 + 5 + std::uint32_t(n) * 5 + 3;
    hex.U16(1).U16(9).U16(0x0300).U32(words).U16(1).U32(5).U16(0);
    // A record starts with its own length in words, counting the two words of the length and the
    // one of the function: 2 + 1 + 1 = 4.
    hex.U32(4).U16(0x0103).U16(8);                    // anisotropic
    hex.U32(5).U16(0x020C).U16(1000).U16(1000);       // window extents
    hex.U32(5).U16(0x0214).U16(0).U16(0);             // move to the corner
    // The first coordinate jumps by 919 modulo 1000 while the second goes up by one: 0 and 0, 919
    // and 1, 838 and 2. Long strokes across the window are the result.
    for (std::int64_t i = 0; i < n; ++i)
      hex.U32(5).U16(0x0213).U16(std::uint32_t(i * 7919 % 1000)).U16(std::uint32_t(i % 1000));  // line to
    hex.U32(3).U16(0);
  }
  out << "}}";
}

// An enhanced metafile whose frame is n hundredths of a millimetre a side (a gigapixel and more
// at 96 pixels an inch), drawn over with an ellipse, a filled rectangle and text: the writer
// draws it at its capped size.
void MetafileOfAGigapixel(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1{\\pict\\emfblip ";
  {
    HexWriter hex(out);
    // Multiplied in 64 bits before the cast. For n of 1,000,000 this gives 37,795 pixels, so about
    // 1.4 billion for the square.
    const std::int32_t side = std::int32_t(n * 96 / 2540);  // device pixels at 96 a inch
    auto rect = [&](std::uint32_t type, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
      hex.U32(type).U32(24).U32(l).U32(t).U32(r).U32(b);
    };
    // 76 fixed bytes, then the four letters of "Huge" at two bytes each.
    const std::uint32_t text = 76 + 8;
    // Must equal the bytes really written: the nine terms are the header, brush, select,
    // rectangle, ellipse, font, select, text and end records, in that order. The next lines also
    // state their number, 9.
    const std::uint32_t bytes = 88 + 24 + 12 + 24 + 24 + 104 + 12 + text + 20;
    hex.U32(1).U32(88).U32(0).U32(0).U32(side).U32(side).U32(0).U32(0).U32(std::uint32_t(n)).U32(std::uint32_t(n));
    hex.U32(0x464D4520).U32(0x10000).U32(bytes).U32(9).U16(4).U16(0).U32(0).U32(0).U32(0);
    // 25,400 millimetres are 1,000 inches, and 96,000 pixels over them make 96 an inch.
    hex.U32(96000).U32(96000).U32(25400).U32(25400);  // a device of 96 pixels an inch
    hex.U32(39).U32(24).U32(1).U32(0).U32(0x00FF8000).U32(0);  // a solid brush
    // Selects object 1, the brush just made; it has to come before the shapes that are to be
    // filled with it.
    hex.U32(37).U32(12).U32(1);
    rect(43, side / 10, side / 10, side / 2, side / 2);  // rectangle
    rect(42, side / 4, side / 4, side, side);            // ellipse
    // A negative height asks for the height of the characters themselves and not of the line cell,
    // here a tenth of the side.
    hex.U32(82).U32(104).U32(2).U32(std::uint32_t(-(side / 10))).U32(0).U32(0).U32(0).U32(400).U32(0).U32(0);
    for (const char c : std::string("DejaVu Sans")) hex.U16(std::uint32_t(c));
    // The face name is a fixed field of 32 characters; "DejaVu Sans" takes 11, and zeros fill the
    // rest.
    for (int i = 11; i < 32; ++i) hex.U16(0);
    hex.U32(37).U32(12).U32(2);
    hex.U32(84).U32(text);
    for (int i = 0; i < 4; ++i) hex.U32(0);
    // The 76 is where the text starts within the record; it holds because exactly five more values
    // are written before the letters.
    hex.U32(1).U32(0).U32(0).U32(std::uint32_t(side / 10)).U32(std::uint32_t(side / 10)).U32(4).U32(76).U32(0);
    for (int i = 0; i < 5; ++i) hex.U32(0);
    for (const char c : std::string("Huge")) hex.U16(std::uint32_t(c));
    hex.U32(14).U32(20).U32(0).U32(16).U32(20);
  }
  out << "}}";
}

// The space in the tail ends the control word, so b is text again after n letters.
void LongControlWord(std::ostream& out, std::int64_t n) { Nest(out, "{\\rtf1 a\\", "x", "", "", n, " b}"); }

void LongParameter(std::ostream& out, std::int64_t n) { Nest(out, "{\\rtf1 a\\fs", "9", "", "", n, " b}"); }

void UnicodeEscapes(std::ostream& out, std::int64_t n) { Nest(out, "{\\rtf1\\uc5 ", "\\u1078 abcde", "", "", n, "}"); }

void ThreeLevelList(std::ostream& out, std::int64_t n) {
  out << "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1";
  for (int level = 0; level < 3; ++level)
    out << "{\\listlevel\\levelnfc" << level << "\\levelstartat1{\\leveltext\\'02\\'0" << level
        << ".;}{\\levelnumbers\\'01;}\\fi-360\\li" << 720 * (level + 1) << "}";
  out << "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n";
  // Levels run 0, 1, 2, 0, 1, 2, so two lists open and both close again within every three items.
  for (std::int64_t i = 0; i < n; ++i) out << "\\pard\\ls1\\ilvl" << i % 3 << " item\\par\n";
  out << "}";
}

void OneLine(std::ostream& out, std::int64_t n) { Repeat(out, "a", n); }
void Tabs(std::ostream& out, std::int64_t n) { Repeat(out, "\t", n); }
void FormFeeds(std::ostream& out, std::int64_t n) { Repeat(out, "\f", n); }
void CarriageReturns(std::ostream& out, std::int64_t n) { Repeat(out, "\r", n); }

// A .docx package of stored (not deflated) parts around a document body, so that its size is
// that of its XML.
std::uint32_t Crc32(std::string_view data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= static_cast<unsigned char>(c);
    // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is applied only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Writes the headers with their data first, then the directory, then the end record. Offsets and
// sizes are 32-bit fields, so the whole package must stay below 4 GB.
void StoredZip(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& parts) {
  const auto u16 = [&out](std::uint32_t v) { out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>((v >> 8) & 0xFF)); };
  const auto u32 = [&u16](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  std::string central;
  std::uint32_t offset = 0, count = 0;
  std::vector<std::uint32_t> offsets, crcs;
  for (const auto& [name, data] : parts) {
    offsets.push_back(offset);
    crcs.push_back(Crc32(data));
    u32(0x04034b50), u16(20), u16(0), u16(0), u16(0), u16(0x21), u32(crcs.back());
    // The size appears twice, as packed and as unpacked, and both agree because nothing is
    // compressed.
    u32(static_cast<std::uint32_t>(data.size())), u32(static_cast<std::uint32_t>(data.size()));
    u16(static_cast<std::uint32_t>(name.size())), u16(0);
    out << name << data;
    // A local header has 30 fixed bytes, followed by name and data, so a first part named
    // "_rels/.rels" puts the second at 30 + 11 + its data.
    offset += static_cast<std::uint32_t>(30 + name.size() + data.size());
  }
  const std::uint32_t centralStart = offset;
  // Goes through the parts in the same order as the first loop, since count picks the checksum and
  // offset recorded there.
  for (const auto& [name, data] : parts) {
    u32(0x02014b50), u16(20), u16(20), u16(0), u16(0), u16(0), u16(0x21), u32(crcs[count]);
    u32(static_cast<std::uint32_t>(data.size())), u32(static_cast<std::uint32_t>(data.size()));
    u16(static_cast<std::uint32_t>(name.size())), u16(0), u16(0), u16(0), u16(0), u32(0), u32(offsets[count]);
    out << name;
    offset += static_cast<std::uint32_t>(46 + name.size());
    ++count;
  }
  // offset has moved on past the directory, so the difference is the directory's length.
  u32(0x06054b50), u16(0), u16(0), u16(count), u16(count), u32(offset - centralStart), u32(centralStart), u16(0);
}

void Docx(std::ostream& out, const std::string& body) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  StoredZip(out, {{"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                  "<Relationship Id=\"r\" Type=\"" + rel + "officeDocument\" Target=\"word/document.xml\"/>"
                                  "</Relationships>"},
                  {"word/document.xml", "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                                        "<w:body>" + body + "</w:body></w:document>"}});
}

// Built in memory, unlike the RTF inputs, because the checksum and length stand before the data in
// the package.
std::string Repeated(std::string_view piece, std::int64_t n) {
  std::string s;
  s.reserve(piece.size() * static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) s += piece;
  return s;
}

void DocxParagraphs(std::ostream& out, std::int64_t n) { Docx(out, Repeated("<w:p><w:r><w:t>a</w:t></w:r></w:p>", n)); }
void DocxEmptyParagraphs(std::ostream& out, std::int64_t n) { Docx(out, Repeated("<w:p/>", n)); }
void DocxFormattedRuns(std::ostream& out, std::int64_t n) {
  // Bold and italic take turns, so neighbouring runs never share a format and cannot be joined; n
  // / 2 pairs make n runs.
  Docx(out, "<w:p>" + Repeated("<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t></w:r>", n / 2) + "</w:p>");
}
void DocxCellsInOneRow(std::ostream& out, std::int64_t n) {
  Docx(out, "<w:tbl><w:tr>" + Repeated("<w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>", n) + "</w:tr></w:tbl>");
}
void DocxRowsOfMergedCells(std::ostream& out, std::int64_t n) {
  // A vMerge without a value continues a merge, yet no row here starts one. The second cell spans
  // three grid columns.
  Docx(out, "<w:tbl>" + Repeated("<w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:gridSpan w:val=\"3\"/>"
                                 "</w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc></w:tr>", n) + "</w:tbl>");
}
// Tables in cells past the nesting bound: the article keeps the part before it.
void DocxNestedTables(std::ostream& out, std::int64_t n) {
  // The closing piece begins with an empty paragraph, so that each cell ends in a paragraph and
  // not in the table nested in it.
  Docx(out, Repeated("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p>", n) + Repeated("<w:p/></w:tc></w:tr></w:tbl>", n));
}
void DocxFieldsNeverEnded(std::ostream& out, std::int64_t n) {
  // Fields begin and reach their result but have no end mark, so each one opens inside the result
  // of the one before.
  Docx(out, "<w:p>" + Repeated("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>HYPERLINK \"x\"</w:instrText></w:r>"
                               "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>a</w:t></w:r>", n) + "</w:p>");
}
void DocxHugeAttribute(std::ostream& out, std::int64_t n) {
  Docx(out, "<w:p><w:pPr><w:pStyle w:val=\"" + std::string(static_cast<std::size_t>(n), 'S') + "\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>");
}

// The number is the default n, and the writer decides its unit: items for most rows, bytes for
// those sized in kMB, hundredths of a millimetre for two of the metafiles.
const PathologicalCase kCases[] = {
    {"nested-groups-100k", "rtf", 100 * kK, NestedGroups},
    {"nested-groups-1m", "rtf", kM, NestedGroups},
    {"paragraphs-1m", "rtf", kM, Paragraphs},
    {"cells-in-one-row-100k", "rtf", 100 * kK, CellsInOneRow},
    {"rows-with-shifting-edges-10k", "rtf", 10 * kK, ShiftingRows},
    {"rows-with-vertical-merges-100k", "rtf", 100 * kK, VerticalMerges},
    {"nested-fields-100k", "rtf", 100 * kK, NestedFields},
    {"footnotes-100k", "rtf", 100 * kK, Footnotes},
    {"bookmarks-100k", "rtf", 100 * kK, Bookmarks},
    {"fonts-100k", "rtf", 100 * kK, Fonts},
    {"link-target-of-half-the-input-over-many-runs-1mb", "rtf", kMB, LongLinkTarget},
    {"link-target-of-2083-characters-over-many-runs-1mb", "rtf", kMB, LinkTargetOf2083},
    {"screen-tip-of-half-the-input-over-many-runs-1mb", "rtf", kMB, LongScreenTip},
    {"bookmark-link-of-a-third-of-the-input-over-many-runs-1mb", "rtf", kMB, LongBookmarkLink},
    {"font-name-of-half-the-input-over-many-runs-1mb", "rtf", kMB, LongFontName},
    {"results-nested-in-a-link-instruction-1mb", "rtf", kMB, ResultsInLinkInstruction},
    {"notes-nested-in-a-link-instruction-1mb", "rtf", kMB, NotesInLinkInstruction},
    {"groups-nested-in-a-link-instruction-1mb", "rtf", kMB, GroupsInLinkInstruction},
    {"colours-100k", "rtf", 100 * kK, Colors},
    {"styles-100k", "rtf", 100 * kK, Styles},
    {"lists-100k", "rtf", 100 * kK, Lists},
    {"row-of-63-cells-then-1m-groups", "rtf", kM, RowThenNestedGroups},
    {"row-of-100k-cells-then-100k-cell-property-groups", "rtf", 100 * kK, RowThenCellPropertyGroups},
    {"finished-row-of-100k-cells-then-100k-cell-property-groups", "rtf", 100 * kK, FinishedRowThenCellPropertyGroups},
    {"tab-stops-100k-then-100k-tab-property-groups", "rtf", 100 * kK, TabStopsThenTabPropertyGroups},
    {"binary-picture-200mb", "rtf", 200 * kMB, BinaryPicture},
    {"hex-picture-200mb", "rtf", 200 * kMB, HexPicture},
    {"metafile-of-17-metres-a-side", "rtf", 1'700'000, HugeMetafile},
    {"metafile-of-1m-records", "rtf", kM, MetafileOfRecords},
    {"metafile-of-a-gigapixel", "rtf", 1'000'000, MetafileOfAGigapixel},
    {"control-word-of-1m-letters", "rtf", kM, LongControlWord},
    {"parameter-of-1m-digits", "rtf", kM, LongParameter},
    {"unicode-escapes-1m", "rtf", kM, UnicodeEscapes},
    {"list-of-100k-items-in-3-levels", "rtf", 100 * kK, ThreeLevelList},
    {"text-one-line-50mb", "txt", 50 * kMB, OneLine},
    {"text-only-tabs", "txt", 8 * kMB, Tabs},
    {"text-only-form-feeds", "txt", 8 * kMB, FormFeeds},
    {"text-only-carriage-returns", "txt", 8 * kMB, CarriageReturns},
    {"docx-paragraphs-1m", "docx", kM, DocxParagraphs},
    {"docx-empty-paragraphs-4m", "docx", 4 * kM, DocxEmptyParagraphs},
    {"docx-formatted-runs-1m", "docx", kM, DocxFormattedRuns},
    {"docx-cells-in-one-row-100k", "docx", 100 * kK, DocxCellsInOneRow},
    {"docx-rows-of-merged-cells-100k", "docx", 100 * kK, DocxRowsOfMergedCells},
    {"docx-tables-nested-1k", "docx", kK, DocxNestedTables},
    {"docx-link-fields-never-ended-100k", "docx", 100 * kK, DocxFieldsNeverEnded},
    {"docx-attribute-of-50mb", "docx", 50 * kMB, DocxHugeAttribute},
};

// A scratch folder made with mkdtemp, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennaro-patho-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer; path_ is taken from it afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    // The error_code form does not throw on a file system error, which matters in a destructor
    // that may run while another exception is on its way.
    std::filesystem::remove_all(path_, ec);
  }
  // With two owners, the first to go would delete the folder that the other still uses.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::span<const PathologicalCase> PathologicalCases() { return kCases; }

// Gives nullptr for an unknown name; a pointer it does return stays valid for the whole run, as
// the table is static.
const PathologicalCase* FindPathologicalCase(const std::string& name) {
  for (const PathologicalCase& c : kCases)
    if (name == c.name) return &c;
  return nullptr;
}

// Throws when the test's own set-up fails, while a converter that fails is a result: its exit code
// or signal is returned. An addressSpaceLimit of zero or less sets no limit.
ConvertRun RunConvert(const std::string& convertExe, const PathologicalCase& c, std::int64_t n,
                      std::int64_t addressSpaceLimit) {
  ScratchFolder scratch;
  const std::string input = (scratch.Path() / (std::string("input.") + c.extension)).string();
  const std::string output = (scratch.Path() / "output.html").string();
  const std::string errors = (scratch.Path() / "errors.txt").string();
  {
    // The block closes the file before its size is taken and the child reads it.
    std::ofstream out(input, std::ios::binary);
    c.write(out, n);
    if (!out) throw std::runtime_error("cannot write " + input);
  }
  ConvertRun run;
  run.inputBytes = static_cast<std::int64_t>(std::filesystem::file_size(input));

  // Starts after the input is written, so the time covers the converter and its launch but not the
  // generation.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    // A file and not a pipe: the parent only waits, so a child writing much error text to a pipe
    // nobody reads would block for good.
    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) ::dup2(fd, 2);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    // Output past the bound is cut off (the converter then fails), so that a case gone
    // quadratic cannot fill the disk.
    const rlim_t outputLimit = static_cast<rlim_t>(kOutputPerInputByte * run.inputBytes + kMB);
    const rlimit fileSize{outputLimit, outputLimit};
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
    if (addressSpaceLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(addressSpaceLimit), static_cast<rlim_t>(addressSpaceLimit)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execl(convertExe.c_str(), convertExe.c_str(), input.c_str(), output.c_str(), "--utf8", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, where getrusage would mix in children of earlier
  // runs. A signal can interrupt it, hence the loop.
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Linux gives ru_maxrss in kilobytes.
  run.peakRssBytes = static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
  if (WIFEXITED(status)) {
    // A converter that could not be started shows up here as 127, the status the child leaves with
    // when execl returns.
    run.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  std::error_code ec;
  // The file may be absent if the converter failed early, so the form that does not throw is used,
  // and its error value is replaced by 0 below.
  run.outputBytes = static_cast<std::int64_t>(std::filesystem::file_size(output, ec));
  if (ec) run.outputBytes = 0;
  std::ifstream err(errors, std::ios::binary);
  // Read into the result now, because the scratch folder is removed when this function returns.
  run.errorText.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace pennaro::pathological
