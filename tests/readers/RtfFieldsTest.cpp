// Fields, linked pictures, SYMBOL and SEQ fields, notes, bookmarks, headers and footers and page
// breaks: trace tables of RTF input and expected lines, and the reader's interface where the
// trace cannot show it (the names a linked picture is looked for under, FieldInstruction during
// a picture delivery, handlers that fail).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "RtfTestSupport.h"
#include "RtfTraceUtil.h"
#include "platform/DIB.h"
#include "platform/PictureLoader.h"

namespace pennaro {
namespace {

namespace fs = std::filesystem;
using test::Parse;
using test::PictureBytes;
using test::PictureHex;
using test::RecordPictures;
using test::SeenPicture;
using test::TraceLines;
using test::TraceRun;

using test::RunCases;
using test::TraceCase;

// The formatting part of a trace line for a run with default formatting. It is spelled out only
// when something follows it, such as an instruction or a symbol font, because the shortened form
// has no room for a suffix.
const std::string kPlain = " f=0 fs=12 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0";
// A text line; with default formatting and no suffix the trace helper shortens it.
std::string Text(int pos, const std::string& quoted, const std::string& suffix = "") {
  // The quoted argument carries its own quotes: Text(2, R"("A")") gives text 2 "A", while a suffix
  // brings in the whole of kPlain before it. Position 2 is expected for the first item of a
  // paragraph and 0 for one that continues it.
  return "text " + std::to_string(pos) + " " + quoted + (suffix.empty() ? "" : kPlain + suffix);
}
// Text inside a table differs from the default by tbl=1, so its line is not shortened and is
// written out in full here.
std::string InTable(int pos, const std::string& quoted) {
  return "text " + std::to_string(pos) + " " + quoted + " f=0 fs=12 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=1";
}
// Takes the instruction as it reads after RTF escapes are resolved, with single backslashes. The
// leading space matters, since the result is appended directly to the formatting.
std::string Fld(const std::string& instruction) { return " fld=" + TraceQuote(instruction); }

// Needed by the cases that expect headerfooter lines; with the default options a header group is
// expected to be skipped along with everything in it.
TraceRun Headers() {
  TraceRun r;
  r.options.headers = true;
  return r;
}

// Both arguments are pasted in as raw RTF, so a backslash of the instruction must already be
// escaped: the C++ text \\\\* is \\* in the RTF and \* in the instruction. The result may be plain
// text, a picture group or another field, which is how nested fields are built.
std::string Field(const std::string& instruction, const std::string& result) {
  return "{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt " + result + "}}";
}

// The order of the lines shows when text is flushed. A field's result is delivered when the field
// closes, but text still pending at the end of the document comes after endparsing: A, a PAGE
// field and B give A, 3, endparsing, B. The nested case checks that the outer instruction is
// restored once the inner field ends, so B is reported under HYPERLINK again.
TEST(RtfFields, InstructionVisibleWhileTheResultIsRead) {
  RunCases({
      {"hyperlink result", "{\\rtf1 " + Field("HYPERLINK \"x\"", "Go") + "}",
       {Text(2, R"("Go")", Fld("HYPERLINK \"x\"")), "endparsing", "result 0"}},
      {"instruction collected across its groups, result in a group",
       "{\\rtf1 {\\field{\\*\\fldinst {HYPER}{LINK \"x\"}}{\\fldrslt {\\b Go}}}}",
       {"text 2 \"Go\" f=0 fs=12 b=1 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0" + Fld("HYPERLINK \"x\""),
        "endparsing", "result 0"}},
      {"characters of the field group itself are dropped", "{\\rtf1 {\\field X{\\*\\fldinst PAGE}{\\fldrslt 3}}}",
       {Text(2, R"("3")", Fld("PAGE")), "endparsing", "result 0"}},
      {"text before the field is delivered first, text after has no instruction",
       "{\\rtf1 A" + Field("PAGE", "3") + "B}",
       {Text(2, R"("A")"), Text(0, R"("3")", Fld("PAGE")), "endparsing", Text(0, R"("B")"), "result 0"}},
      {"an inner field's instruction, then the outer one's again",
       "{\\rtf1 " + Field("HYPERLINK \"a\"", "A" + Field("PAGE", "1") + "B") + "}",
       {Text(2, R"("A")", Fld("HYPERLINK \"a\"")), Text(0, R"("1")", Fld("PAGE")),
        Text(0, R"("B")", Fld("HYPERLINK \"a\"")), "endparsing", "result 0"}},
      {"fldinst outside a field changes nothing: its text is text", "{\\rtf1 {\\*\\fldinst PAGE}A}",
       {Text(2, R"("PAGE")"), "endparsing", Text(0, R"("A")"), "result 0"}},
      {"a field result without instruction", "{\\rtf1 {\\field{\\fldrslt R}}}",
       {Text(2, R"("R")"), "endparsing", "result 0"}},
  });
}

// The cached result IV must not show up in any trace, because the seq event replaces it. Expected
// types are 0 arabic, 1 and 2 lower and upper letters, 3 and 4 lower and upper roman, with the
// case of the switch choosing within a pair. A restart counts only with digits: \r 3 gives reset=1
// start=3, \r y leaves both at 0. With roman written before alphabetic the type is still 1, so the
// order of the checks decides, not the order in the instruction.
TEST(RtfFields, SequenceFields) {
  auto seq = [](const std::string& instr) { return "{\\rtf1 " + Field(instr, "IV") + "}"; };
  RunCases({
      {"name, upper roman, restart", seq("SEQ Figure \\\\* ROMAN \\\\r 3"),
       {"seq 2 \"Figure\" type=4 reset=1 start=3", "endparsing", "result 0"}},
      {"lower letters", seq("SEQ Table \\\\* alphabetic"),
       {"seq 2 \"Table\" type=1 reset=0 start=0", "endparsing", "result 0"}},
      {"upper letters", seq("SEQ Table \\\\* ALPHABETIC"),
       {"seq 2 \"Table\" type=2 reset=0 start=0", "endparsing", "result 0"}},
      {"lower roman", seq("SEQ Table \\\\* roman"), {"seq 2 \"Table\" type=3 reset=0 start=0", "endparsing", "result 0"}},
      {"arabic by default", seq("SEQ Table \\\\* MERGEFORMAT"),
       {"seq 2 \"Table\" type=0 reset=0 start=0", "endparsing", "result 0"}},
      {"the name is not searched for switches", seq("SEQ roman"),
       {"seq 2 \"roman\" type=0 reset=0 start=0", "endparsing", "result 0"}},
      {"the first format found wins", seq("SEQ x \\\\* roman \\\\* alphabetic"),
       {"seq 2 \"x\" type=1 reset=0 start=0", "endparsing", "result 0"}},
      {"a restart switch without digits", seq("SEQ x \\\\r y"),
       {"seq 2 \"x\" type=0 reset=0 start=0", "endparsing", "result 0"}},
      {"quoted name, lower-case keyword", seq("seq \"My Figure\" \\\\r 12"),
       {"seq 2 \"My Figure\" type=0 reset=1 start=12", "endparsing", "result 0"}},
      {"after text in a paragraph", "{\\rtf1 A" + Field("SEQ F", "1") + "B}",
       {Text(2, R"("A")"), "seq 0 \"F\" type=0 reset=0 start=0", "endparsing", Text(0, R"("B")"), "result 0"}},
  });
}

// Without OnNewSeq the field degrades to its cached result as ordinary text. With a handler the
// result is dropped even if the handler throws, and the parse still succeeds, unlike the handlers
// that end it with rtf_rr_Exception.
TEST(RtfFields, SequenceFieldsWithoutTheirHandlerAndWithAFailingOne) {
  TDVRTFReader reader;
  std::vector<std::string> texts;
  reader.OnNewText = [&](TDVRTFReader&, const std::string& t, TDVRTFPosition) { texts.push_back(t); };
  const std::string rtf = "{\\rtf1 " + Field("SEQ Figure \\\\* ROMAN \\\\r 3", "IV") + "}";
  ASSERT_EQ(Parse(reader, rtf), rtf_rr_Ok);
  EXPECT_EQ(texts, std::vector<std::string>{"IV"});

  // The same reader parses again, so the text of the first run has to go before the final check
  // that nothing was delivered.
  texts.clear();
  int calls = 0;
  reader.OnNewSeq = [&](TDVRTFReader&, TDVRTFPosition, const std::string& name, TDVRTFSeqType type, bool reset,
                        std::int32_t start) {
    ++calls;
    EXPECT_EQ(name, "Figure");
    EXPECT_EQ(type, rtf_seq_UpperRoman);
    EXPECT_TRUE(reset);
    EXPECT_EQ(start, 3);
    throw std::runtime_error("ignored");
  };
  ASSERT_EQ(Parse(reader, rtf), rtf_rr_Ok);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(texts.empty());  // the result is still skipped
}

// The symbol run is added in front of the result, not in its place, so x still follows at position
// 0. Only the low byte of the code is used: 183 is 0xB7, and 321 is 0x141, which leaves 0x41, the
// letter A. Size 10.5 becomes 10 because halves go to the even number. Leaving out the font or
// size switch merely drops the symbol, while a number that cannot be read stops the parse before
// endparsing, with result 9 alone.
TEST(RtfFields, SymbolFields) {
  auto sym = [](const std::string& instr) { return "{\\rtf1 " + Field(instr, "x") + "}"; };
  // The instruction of the first case as the reader reports it; the RTF passed to sym holds the
  // same text with its backslashes doubled.
  const std::string symbolInstr = "SYMBOL 183 \\f \"Symbol\" \\s 10";
  RunCases({
      {"one run in the named font and size, then the result as usual", sym("SYMBOL 183 \\\\f \"Symbol\" \\\\s 10"),
       {"text 2 \"\\xb7\" f=0 fs=10 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0" + Fld(symbolInstr) +
            " sym=\"Symbol\"",
        Text(0, R"("x")", Fld(symbolInstr)), "endparsing", "result 0"}},
      {"the low byte of the code, a size rounded half to even", sym("SYMBOL 321 \\\\f \"Wingdings\" \\\\s 10.5"),
       {"text 2 \"A\" f=0 fs=10 b=0 i=0 u=0 s=0 cf=auto hidden=0 al=0 tbl=0" +
            Fld("SYMBOL 321 \\f \"Wingdings\" \\s 10.5") + " sym=\"Wingdings\"",
        Text(0, R"("x")", Fld("SYMBOL 321 \\f \"Wingdings\" \\s 10.5")), "endparsing", "result 0"}},
      {"no font switch: nothing", sym("SYMBOL 183 \\\\s 10"),
       {Text(2, R"("x")", Fld("SYMBOL 183 \\s 10")), "endparsing", "result 0"}},
      {"font name not quoted: nothing", sym("SYMBOL 183 \\\\f Symbol \\\\s 10"),
       {Text(2, R"("x")", Fld("SYMBOL 183 \\f Symbol \\s 10")), "endparsing", "result 0"}},
      {"no size switch: nothing", sym("SYMBOL 183 \\\\f \"Symbol\""),
       {Text(2, R"("x")", Fld("SYMBOL 183 \\f \"Symbol\"")), "endparsing", "result 0"}},
      {"a code that is not a number ends the parse", sym("SYMBOL x \\\\f \"Symbol\" \\\\s 10"), {"result 9"}},
      {"a size that is not a number ends the parse", sym("SYMBOL 183 \\\\f \"Symbol\" \\\\s ten"), {"result 9"}},
      {"a size switch with nothing after it ends the parse", sym("SYMBOL 183 \\\\f \"Symbol\" \\\\s"), {"result 9"}},
  });
}

// A folder of linked pictures for one test suite.
class RtfLinkedPictures : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The process id in the folder name keeps test
  // processes running at the same time apart, and dir_ must be set first because Outside() and
  // Base() are derived from it.
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("pennaro-linked-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "pics");
    for (const char* name : {"tiny.jpg", "rgb24.bmp", "tiny.png"}) Write(dir_ / name, PictureBytes(name));
    Write(dir_ / "a b.jpg", PictureBytes("tiny.jpg"));
    // PNG bytes under a JPEG name, so that a case can tell loading by content from loading by
    // extension.
    Write(dir_ / "png-named.jpg", PictureBytes("tiny.png"));
    Write(dir_ / "pics" / "in.jpg", PictureBytes("tiny.jpg"));
    // Beside the article's folder, not in it; and links from inside to either.
    Write(Outside(), PictureBytes("tiny.jpg"));
    // Two file links that differ only in where they lead: this one out of the folder, the next one
    // to a file within it. The first must be refused and the second loaded.
    fs::create_symlink(Outside(), dir_ / "out-link.jpg");
    fs::create_symlink(dir_ / "pics" / "in.jpg", dir_ / "in-link.jpg");
    // A link to the parent folder, through which up/ plus the outside file's name reaches that
    // file without any ".." in the name.
    fs::create_directory_symlink(dir_.parent_path(), dir_ / "up");
    // A JPEG header and then a hole to one byte past what a picture file may be.
    Write(dir_ / "huge.jpg", PictureBytes("tiny.jpg"));
    // Growing the file keeps the valid JPEG start, so only the size can be the reason for refusing
    // it, and one byte over the limit tests the exact boundary.
    fs::resize_file(dir_ / "huge.jpg", static_cast<std::uintmax_t>(kMaxPictureFileBytes) + 1);
  }
  static void TearDownTestSuite() {
    // remove_all deletes the link named up itself and does not follow it, so the parent folder
    // keeps its contents. The outside file is not under dir_ and needs its own removal.
    fs::remove_all(dir_);
    fs::remove(Outside());
  }
  // Lies directly in the parent of dir_, so "../" plus its file name leads to it from the
  // article's folder.
  static fs::path Outside() { return dir_.parent_path() / ("pennaro-outside-" + std::to_string(::getpid()) + ".jpg"); }
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before a later step resizes or links to it.
  static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  // The trailing slash is part of the base path: the expected file names are this text with the
  // link's name appended.
  static std::string Base() { return dir_.string() + "/"; }
  static TraceRun InBase() {
    TraceRun r;
    r.basePath = Base();
    return r;
  }

  // Static because the suite's set-up fills it once and all of its tests share the folder.
  static fs::path dir_;
};
fs::path RtfLinkedPictures::dir_;

// A link that loads is expected as kind=- with the graphic's type, size and the path used. A link
// that does not load leaves the field's result to be read as usual, so its embedded picture
// appears with kind=1. The one-byte picture cannot be decoded, hence graphic=none, and so cannot
// be mistaken for a linked file.
TEST_F(RtfLinkedPictures, LoadedFromTheBasePathAndOtherPlaces) {
  const std::string jpegLine = "picture 2 kind=- graphic=jpeg size=16x8 file=";
  const std::string pict = "{\\pict\\pngblip 00}";
  const std::string embedded = "picture 2 kind=1 w=0 h=0 goal=0x0 scale=100x100 data=1 shp=0 graphic=none size=0x0";
  auto link = [&](const std::string& instr, const std::string& result = "") {
    return "{\\rtf1 " + Field(instr, result) + "}";
  };
  // Backslashes pass through two levels of escaping. The Windows name is written with eight in
  // C++, which is four in the RTF and two in the instruction, and these end up as the single slash
  // of pics/in.jpg.
  RunCases({
      {"JPEG relative to the base path", link("INCLUDEPICTURE \"tiny.jpg\" \\\\* MERGEFORMAT"),
       {jpegLine + TraceQuote(Base() + "tiny.jpg"), "endparsing", "result 0"}, InBase()},
      {"bitmap file", link("INCLUDEPICTURE rgb24.bmp"),
       {"picture 2 kind=- graphic=bitmap size=3x2 file=" + TraceQuote(Base() + "rgb24.bmp"), "endparsing",
        "result 0"},
       InBase()},
      {"IMPORT, lower case, a switch before the name", link("import \\\\d tiny.jpg"),
       {jpegLine + TraceQuote(Base() + "tiny.jpg"), "endparsing", "result 0"}, InBase()},
      {"a leading backslash of the instruction is dropped", link("\\\\INCLUDEPICTURE tiny.jpg"),
       {jpegLine + TraceQuote(Base() + "tiny.jpg"), "endparsing", "result 0"}, InBase()},
      {"percent-decoded on a second try", link("INCLUDEPICTURE \"a%20b.jpg\""),
       {jpegLine + TraceQuote(Base() + "a b.jpg"), "endparsing", "result 0"}, InBase()},
      {"a quoted name with a space", link("INCLUDEPICTURE \"a b.jpg\" \\\\* MERGEFORMAT"),
       {jpegLine + TraceQuote(Base() + "a b.jpg"), "endparsing", "result 0"}, InBase()},
      {"a relative name written on Windows", link("INCLUDEPICTURE \"pics\\\\\\\\in.jpg\""),
       {jpegLine + TraceQuote(Base() + "pics/in.jpg"), "endparsing", "result 0"}, InBase()},
      {"an absolute path", link("INCLUDEPICTURE \"" + Base() + "tiny.jpg\""),
       {jpegLine + TraceQuote(Base() + "tiny.jpg"), "endparsing", "result 0"}, InBase()},
      {"a drive-letter path does not load; the result's picture is delivered",
       link("INCLUDEPICTURE \"C:\\\\\\\\pics\\\\\\\\tiny.jpg\"", pict), {embedded, "endparsing", "result 0"},
       InBase()},
      {"a PNG file", link("INCLUDEPICTURE tiny.png", pict),
       {"picture 2 kind=- graphic=png size=2x2 file=" + TraceQuote(Base() + "tiny.png"), "endparsing", "result 0"},
       InBase()},
      {"a PNG file named as a JPEG loads by its bytes", link("INCLUDEPICTURE png-named.jpg", pict),
       {"picture 2 kind=- graphic=png size=2x2 file=" + TraceQuote(Base() + "png-named.jpg"), "endparsing",
        "result 0"},
       InBase()},
      {"a missing file does not load", link("INCLUDEPICTURE missing.jpg", pict), {embedded, "endparsing", "result 0"},
       InBase()},
      {"a loaded link suppresses the picture of the result", link("INCLUDEPICTURE tiny.jpg", pict),
       {jpegLine + TraceQuote(Base() + "tiny.jpg"), "endparsing", "result 0"}, InBase()},
      {"after text in the paragraph", "{\\rtf1 A" + Field("INCLUDEPICTURE tiny.jpg", "") + "B}",
       {Text(2, R"("A")"), "picture 0 kind=- graphic=jpeg size=16x8 file=" + TraceQuote(Base() + "tiny.jpg"),
        "endparsing", Text(0, R"("B")"), "result 0"},
       InBase()},
      {"other instructions load nothing", link("HYPERLINK \"tiny.jpg\"", "R"),
       {Text(2, R"("R")", Fld("HYPERLINK \"tiny.jpg\"")), "endparsing", "result 0"}, InBase()},
  });
}

// Only the article's own folder tree: however a name leads out of it, the file is not read (the
// field result's picture is delivered instead).
TEST_F(RtfLinkedPictures, OnlyFromTheArticlesFolderTree) {
  const std::string pict = "{\\pict\\pngblip 00}";
  const std::string embedded = "picture 2 kind=1 w=0 h=0 goal=0x0 scale=100x100 data=1 shp=0 graphic=none size=0x0";
  const std::string outside = Outside().filename().string();
  // Builds a case whose link must not load. The embedded picture of the result is the evidence: it
  // is delivered only when the field itself has supplied no picture.
  auto refused = [&](const char* name, const std::string& file) {
    return TraceCase{name, "{\\rtf1 " + Field("INCLUDEPICTURE \"" + file + "\"", pict) + "}",
                     {embedded, "endparsing", "result 0"}, InBase()};
  };
  // The last two cases guard against refusing too much: neither a symbolic link nor ".." is
  // rejected as such, only a name that ends up outside the folder. The file name in the trace
  // stays as joined, pics/../tiny.jpg, and is not resolved.
  RunCases({
      refused("up and out", "../" + outside),
      refused("up and out, percent-encoded", "..%2F" + outside),
      refused("down and up and out", "pics/../../" + outside),
      refused("the absolute path of a file outside", Outside().string()),
      refused("a symbolic link inside to a file outside", "out-link.jpg"),
      refused("through a linked folder", "up/" + outside),
      refused("a file larger than a picture may be", "huge.jpg"),
      {"a symbolic link inside to a file inside", "{\\rtf1 " + Field("INCLUDEPICTURE in-link.jpg", "") + "}",
       {"picture 2 kind=- graphic=jpeg size=16x8 file=" + TraceQuote(Base() + "in-link.jpg"), "endparsing", "result 0"},
       InBase()},
      {"up and down again inside", "{\\rtf1 " + Field("INCLUDEPICTURE pics/../tiny.jpg", "") + "}",
       {"picture 2 kind=- graphic=jpeg size=16x8 file=" + TraceQuote(Base() + "pics/../tiny.jpg"), "endparsing",
        "result 0"},
       InBase()},
  });
}

// Checks which names are asked for and in what order, independent of the file system. A name with
// %20 is tried as written and then decoded, while one with %0A or %0d is tried only as written.
// Separators of a relative Windows name become slashes, but a drive-letter path keeps its
// backslashes and gets no base path.
TEST(RtfLinkedPictureNames, TheNamesTriedForALink) {
  const struct {
    const char* name;
    std::string instruction;  // as the field instruction reads, after RTF escapes
    std::string basePath;
    std::vector<std::string> tried;
  } cases[] = {
      {"percent-decoding retry", "INCLUDEPICTURE \"a%20b.png\"", "/doc/", {"/doc/a%20b.png", "/doc/a b.png"}},
      {"doubled backslashes, drive letter", "INCLUDEPICTURE \"C:\\\\pic\\\\a.png\"", "/doc/", {"C:\\pic\\a.png"}},
      {"encoded line ends stay", "INCLUDEPICTURE a%0Ab%0d.png", "/doc/", {"/doc/a%0Ab%0d.png"}},
      {"Windows relative name", "INCLUDEPICTURE pics\\\\a.png", "/doc/", {"/doc/pics/a.png"}},
      {"leading backslash: relative to the base folder", "INCLUDEPICTURE \"\\\\pics\\\\a.png\"", "/doc/",
       {"/doc/pics/a.png"}},
      {"absolute path", "INCLUDEPICTURE \"/abs/a b.png\"", "/doc/", {"/abs/a b.png"}},
      {"no base path", "IMPORT x.png", "", {"x.png"}},
      {"unquoted name ends at a space", "INCLUDEPICTURE a.png \\* MERGEFORMAT", "/d/", {"/d/a.png"}},
      {"quoted name ends after its closing quote", "INCLUDEPICTURE \"a \"b\".png\" x", "/d/", {"/d/a \"b\".png"}},
      {"not a linked picture", "HYPERLINK \"a.png\"", "/doc/", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDVRTFReader reader;
    reader.BasePath = c.basePath;
    std::vector<std::string> tried;
    // Records the name and leaves the graphic null, which tells the reader that this try failed
    // and makes it go on to the next name, if there is one.
    reader.OnImportPicture = [&](TDVRTFReader&, const std::string& location, std::unique_ptr<TGraphic>& g,
                                 bool& invalid) {
      tried.push_back(location);
      // Each try must start with an empty graphic and the invalid flag cleared, so nothing carries
      // over from the try before.
      EXPECT_EQ(g, nullptr);
      EXPECT_FALSE(invalid);
    };
    std::vector<SeenPicture> seen;
    RecordPictures(reader, seen);
    // Characters of the instruction that RTF would treat specially are written as escapes.
    std::string escaped;
    // The table holds instructions as the reader should see them, so the escapes are added here:
    // two backslashes after C: become four in the RTF and are read back as two.
    for (const char ch : c.instruction) {
      if (ch == '\\' || ch == '{' || ch == '}') escaped.push_back('\\');
      escaped.push_back(ch);
    }
    ASSERT_EQ(Parse(reader, "{\\rtf1 " + Field(escaped, "") + "}"), rtf_rr_Ok);
    EXPECT_EQ(tried, c.tried);
    // With no graphic supplied and an empty result there is nothing to deliver, so the picture
    // handler must not be called at all.
    EXPECT_TRUE(seen.empty());
  }
}

// OnImportPicture that supplies a 4 x 4 bitmap, marked invalid or not.
void SupplyBitmap(TDVRTFReader& reader, bool invalid) {
  // The flag is captured by value because the handler outlives this call. Assigning it replaces
  // any import handler the reader had.
  reader.OnImportPicture = [invalid](TDVRTFReader&, const std::string&, std::unique_ptr<TGraphic>& g, bool& inv) {
    // The 4 x 4 size tells this picture from tiny.jpg, which is 16 x 8.
    g = std::make_unique<TBitmap>(4, 4);
    inv = invalid;
  };
}

// Inserted as the document builder does: unless there is no graphic for a shape picture.
bool AsTheBuilder(const SeenPicture& s) { return !(s.graphic == nullptr && s.picture.FromShpPict); }

// The linked picture sits in the result of a hyperlink and must be reported with the hyperlink's
// instruction, not its own INCLUDEPICTURE, so that the document can make it a link. As it was
// delivered and not marked invalid, the JPEG in the inner result is passed over.
TEST(RtfLinkedPictureDelivery, ASuppliedPictureIsDeliveredInTheEnclosingGroupsInstruction) {
  TDVRTFReader reader;
  SupplyBitmap(reader, false);
  std::vector<SeenPicture> seen;
  RecordPictures(reader, seen, AsTheBuilder);
  const std::string rtf = "{\\rtf1 " +
                          Field("HYPERLINK \"h\"", Field("INCLUDEPICTURE \"a.png\"", "{\\pict\\jpegblip " +
                                                                                          PictureHex("tiny.jpg") + "}")) +
                          "}";
  ASSERT_EQ(Parse(reader, rtf), rtf_rr_Ok);
  ASSERT_EQ(seen.size(), 1u);  // the result's own picture is not delivered
  EXPECT_FALSE(seen[0].described);
  ASSERT_NE(seen[0].graphic, nullptr);
  EXPECT_EQ(seen[0].graphic->Width(), 4);
  EXPECT_EQ(seen[0].fileName, "a.png");
  EXPECT_EQ(seen[0].fieldInstruction, "HYPERLINK \"h\"");
  EXPECT_EQ(seen[0].position, rtf_pos_ParaBreak);
}

// A picture marked invalid is held back while the field's result is read, and serves only if the
// result yields none that is taken. If it follows a refused picture, it arrives inside the field,
// with INCLUDEPICTURE as the instruction; if it arrives when the field ends, the instruction is
// already empty. Its file name is empty in both cases, unlike that of a valid linked picture.
TEST(RtfLinkedPictureDelivery, AnInvalidPictureIsKeptForLater) {
  const std::string jpegPict = "{\\pict\\jpegblip " + PictureHex("tiny.jpg") + "}";
  // A shape picture whose single byte gives no graphic, which is exactly what AsTheBuilder
  // declines to insert.
  const std::string untakenPict = "{\\*\\shppict{\\pict\\pngblip 00}}";
  const struct {
    const char* name;
    std::string result;
    std::vector<std::string> seen;  // "embedded KIND" or "kept WxH file=F fld=I"
  } cases[] = {
      {"the result's picture is taken: the kept one is dropped", jpegPict, {"embedded 2"}},
      {"the result's picture is not taken: the kept one follows it", untakenPict,
       {"embedded 1", "kept 4x4 file= fld=INCLUDEPICTURE a.png"}},
      {"no picture in the result: the kept one comes when the field ends", "R", {"kept 4x4 file= fld="}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDVRTFReader reader;
    SupplyBitmap(reader, true);
    std::vector<SeenPicture> seen;
    RecordPictures(reader, seen, AsTheBuilder);
    ASSERT_EQ(Parse(reader, "{\\rtf1 " + Field("INCLUDEPICTURE a.png", c.result) + "}"), rtf_rr_Ok);
    std::vector<std::string> got;
    for (const SeenPicture& s : seen) {
      if (s.described) {
        got.push_back("embedded " + std::to_string(s.picture.PicKind));
      } else {
        // A missing graphic prints as 0x0, so a failure shows up in the comparison below instead
        // of as a null dereference.
        got.push_back("kept " + std::to_string(s.graphic ? s.graphic->Width() : 0) + "x" +
                      std::to_string(s.graphic ? s.graphic->Height() : 0) + " file=" + s.fileName +
                      " fld=" + s.fieldInstruction);
      }
    }
    EXPECT_EQ(got, c.seen);
  }
}

// An exception while a link is imported or delivered costs only the linked picture: the parse
// returns rtf_rr_Ok and the picture in the field's result is offered instead.
TEST(RtfLinkedPictureDelivery, FailuresWhileLinkingAreIgnored) {
  TDVRTFReader reader;
  reader.OnImportPicture = [](TDVRTFReader&, const std::string&, std::unique_ptr<TGraphic>&, bool&) {
    throw std::runtime_error("import");
  };
  std::vector<SeenPicture> seen;
  RecordPictures(reader, seen);
  const std::string rtf = "{\\rtf1 " + Field("INCLUDEPICTURE a.png", "{\\pict\\pngblip 00}") + "}";
  ASSERT_EQ(Parse(reader, rtf), rtf_rr_Ok);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].described);

  // The handler fails for the linked picture only: the field delivered none, so the result's
  // picture is offered.
  SupplyBitmap(reader, false);
  int linked = 0;
  // Replaces the recording handler set above, so seen now grows only through the push_back below.
  // A null pic identifies the linked picture, since an embedded one comes with its description.
  reader.OnNewPicture = [&](TDVRTFReader&, const TDVRTFPicture* pic, std::unique_ptr<TGraphic>&, TDVRTFPosition,
                            const std::string&, bool& inserted) {
    if (pic == nullptr) {
      ++linked;
      throw std::runtime_error("linked");
    }
    inserted = true;
    // An empty entry is enough, as only the number of embedded pictures is checked.
    seen.push_back({});
  };
  seen.clear();
  ASSERT_EQ(Parse(reader, rtf), rtf_rr_Ok);
  EXPECT_EQ(linked, 1);
  EXPECT_EQ(seen.size(), 1u);
}

// With no OnNewPicture there is nobody to take a picture, so the reader must not even ask for the
// file.
TEST(RtfLinkedPictureDelivery, NothingIsLinkedWithoutAPictureHandler) {
  TDVRTFReader reader;
  int imports = 0;
  reader.OnImportPicture = [&](TDVRTFReader&, const std::string&, std::unique_ptr<TGraphic>&, bool&) { ++imports; };
  ASSERT_EQ(Parse(reader, "{\\rtf1 " + Field("INCLUDEPICTURE a.png", "R") + "}"), rtf_rr_Ok);
  EXPECT_EQ(imports, 0);
}

// The text before a note is delivered before its events, and the note's own text falls between
// textstart and textend. The endnote event comes after textstart, because \ftnalt is read only
// once the note's group is open, so a handler learns the kind of note after it has started. In the
// table case N has tbl=0, while A and B on either side have tbl=1.
TEST(RtfNotes, NoteEventsAroundTheirText) {
  RunCases({
      {"reference mark, note text with its own mark, text after",
       "{\\rtf1 A{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note\\par More}B}",
       {Text(2, R"("A")"), "note refmark 0", "note textstart 0", "note refmark 0", Text(0, R"(" Note")"),
        Text(2, R"("More")"), "note textend 0", "endparsing", Text(0, R"("B")"), "result 0"}},
      {"an endnote", "{\\rtf1 {\\chftn}{\\footnote\\ftnalt {\\chftn} E}}",
       {"note refmark 2", "note textstart 0", "note endnote 0", "note refmark 0", Text(0, R"(" E")"),
        "note textend 0", "endparsing", "result 0"}},
      {"ftnalt outside a note does nothing", "{\\rtf1 A\\ftnalt B}", {"endparsing", Text(2, R"("AB")"), "result 0"}},
      {"a footnote in a table: the note starts outside any table, the table is open again after",
       "{\\rtf1\\intbl A{\\footnote N}B\\cell\\row}",
       {"table open", InTable(2, R"("A")"), "note textstart 0", Text(0, R"("N")"), "note textend 0",
        InTable(0, R"("B")"),
        "table cellend", "table rowend left=0 cells=0 edges= merge=", "endparsing", "table closeatend",
        "result 0"}},
  });
}

// The mark and the note vanish, but their groups still split the text, so A and B arrive as two
// runs.
TEST(RtfNotes, WithoutTheHandlerNotesAreSkipped) {
  TDVRTFReader reader;
  std::vector<std::string> texts;
  reader.OnNewText = [&](TDVRTFReader&, const std::string& t, TDVRTFPosition) { texts.push_back(t); };
  ASSERT_EQ(Parse(reader, "{\\rtf1 A{\\chftn}{\\footnote N}B}"), rtf_rr_Ok);
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B"}));  // no note text
}

// A bookmark's end mark does not split the text, so B and C arrive as one run, whereas its start,
// a page break and a handled header first flush what came before. That flush keeps D in the main
// text instead of the header. The escape \'41 is the letter A, which makes the second bookmark
// name aAb. The number after headerfooter is 1 for a header and 2 for a footer.
TEST(RtfHeadersBookmarksPages, TraceTables) {
  RunCases({
      {"bookmark: text before is delivered, the end mark is skipped",
       "{\\rtf1 A{\\*\\bkmkstart Intro}B{\\*\\bkmkend Intro}C}",
       {Text(2, R"("A")"), "bookmark \"Intro\"", "endparsing", Text(0, R"("BC")"), "result 0"}},
      {"bookmark name with escapes", "{\\rtf1 {\\*\\bkmkstart a\\'41b}X}",
       {"bookmark \"aAb\"", "endparsing", Text(2, R"("X")"), "result 0"}},
      {"required page break", "{\\rtf1 A\\page B}", {Text(2, R"("A")"), "pagebreak", "endparsing", Text(0, R"("B")"), "result 0"}},
      {"a header holds fields and bookmarks", "{\\rtf1 {\\header{\\*\\bkmkstart H}" + Field("PAGE", "1") + "}}",
       {"headerfooter 1 start", "bookmark \"H\"", Text(2, R"("1")", Fld("PAGE")), "headerfooter 1 end", "endparsing",
        "result 0"},
       Headers()},
      {"text before a header stays in the main text", "{\\rtf1 D{\\header H}E}",
       {Text(2, R"("D")"), "headerfooter 1 start", Text(0, R"("H")"), "headerfooter 1 end", "endparsing",
        Text(0, R"("E")"), "result 0"},
       Headers()},
      {"footer, and the variants always skipped", "{\\rtf1 {\\footer F}{\\headerr R}{\\footerf X}}",
       {"headerfooter 2 start", Text(2, R"("F")"), "headerfooter 2 end", "endparsing", "result 0"}, Headers()},
      {"a header without a handler is skipped with its fields", "{\\rtf1 {\\header " + Field("SEQ x", "1") + "}A}",
       {"endparsing", Text(2, R"("A")"), "result 0"}},
  });
}

// Unlike failures in a SEQ handler or while linking a picture, an exception from these handlers
// stops the parse. One reader serves for all four, which also shows that it can parse again after
// a failed run.
TEST(RtfHeadersBookmarksPages, HandlersThatFailEndTheParseWith9) {
  TDVRTFReader reader;
  reader.OnBookmarkStart = [](TDVRTFReader&, const std::string&) { throw std::runtime_error("x"); };
  EXPECT_EQ(Parse(reader, "{\\rtf1 {\\*\\bkmkstart a}}"), rtf_rr_Exception);
  // Each handler is removed before the next is set, so the failure can come only from the one
  // under test.
  reader.OnBookmarkStart = nullptr;
  reader.OnRequiredPageBreak = [](TDVRTFReader&) { throw std::runtime_error("x"); };
  EXPECT_EQ(Parse(reader, "{\\rtf1 A\\page}"), rtf_rr_Exception);
  reader.OnRequiredPageBreak = nullptr;
  reader.OnNote = [](TDVRTFReader&, TDVRTFNoteEventType, TDVRTFPosition) { throw std::runtime_error("x"); };
  EXPECT_EQ(Parse(reader, "{\\rtf1 {\\footnote a}}"), rtf_rr_Exception);
  reader.OnNote = nullptr;
  reader.OnHeaderFooter = [](TDVRTFReader&, TDVRTFHeaderFooterType, bool, bool&) { throw std::runtime_error("x"); };
  EXPECT_EQ(Parse(reader, "{\\rtf1 {\\header a}}"), rtf_rr_Exception);
}

}  // namespace
}  // namespace pennaro
