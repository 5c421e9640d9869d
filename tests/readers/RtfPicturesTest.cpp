// Embedded pictures and objects: trace tables of RTF input and expected lines, with the picture
// fixtures of tests/data/pictures, and the reader's own interface for the decoded data and graphics.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "RtfTestSupport.h"
#include "RtfTraceUtil.h"
#include "readers/rtf/DVRTFReader.h"

namespace pennaro {
namespace {

using test::Hex;
using test::Parse;
using test::PictureBytes;
using test::PictureHex;
using test::RecordPictures;
using test::SeenPicture;
using test::TraceLines;
using test::TraceRun;

using test::RunCases;
using test::TraceCase;

// With this option the trace receives objects through the reader's object handler. A run without
// it has no such handler, and the reader then passes on only the object's result text.
TraceRun Objects() {
  TraceRun r;
  r.options.objects = true;
  return r;
}

// The DIB of a bitmap file, without its 14-byte file header, as RTF carries it.
std::string PackedDibHex(const std::string& file) { return Hex(PictureBytes(file).substr(14)); }

// The line end separates the last keyword from the data and cannot be left out. Hex data may begin
// with decimal digits, as a DIB header does with 28000000, and \pich2 directly before that would
// be read as \pich228000000. The picture is alone in its paragraph, so its position in the trace
// is 2.
std::string Pict(const std::string& keywords, const std::string& data) {
  return "{\\rtf1{\\pict" + keywords + "\r\n" + data + "}}";
}

// pos tells where the picture falls in the text: in these tables 2 opens a paragraph and 0 goes on
// in one. kind is the number chosen by the keyword, and it stays even when the graphic turns out
// to have another format.
std::string Line(int pos, int kind, const std::string& rest) {
  return "picture " + std::to_string(pos) + " kind=" + std::to_string(kind) + " " + rest;
}

// w and h are pixels at 96 to the inch. Goal sizes are twips, 1440 to the inch, so 1440x720 gives
// 96x48; with only one of the two, nothing is sized. A Windows metafile without goal sizes uses
// \picw and \pich in hundredths of a millimetre: 5080 * 96 / 2540 = 192. For the DIBs and the
// device-dependent bitmap, \picw and \pich leave w and h at 0.
TEST(RtfPictures, EveryKindWithItsGraphic) {
  const std::string tail = "endparsing";
  // data counts the bytes after the reader has put the 14-byte file header before a DIB: the 64
  // bytes of the 24-bit one become 78, and a DIB without data still counts 14. The placeable
  // metafile counts its 22 header bytes with the 76 of the metafile, 98 in all. Under the PNG,
  // JPEG and DIB keywords, no data gives an empty graphic, which is not the same as no graphic.
  RunCases({
      {"JPEG with goal sizes", Pict("\\jpegblip\\picw423\\pich212\\picwgoal1440\\pichgoal720", PictureHex("tiny.jpg")),
       {Line(2, 2, "w=96 h=48 goal=1440x720 scale=100x100 data=181 shp=0 graphic=jpeg size=16x8"), tail, "result 0"}},
      {"24-bit DIB gets its file header", Pict("\\dibitmap0\\picw3\\pich2", PackedDibHex("rgb24.bmp")),
       {Line(2, 6, "w=0 h=0 goal=0x0 scale=100x100 data=78 shp=0 graphic=bitmap size=3x2"), tail, "result 0"}},
      {"8-bit palette DIB", Pict("\\dibitmap0\\picw5\\pich3", PackedDibHex("pal8.bmp")),
       {Line(2, 6, "w=0 h=0 goal=0x0 scale=100x100 data=94 shp=0 graphic=bitmap size=5x3"), tail, "result 0"}},
      {"Windows metafile holding one bitmap yields the bitmap",
       Pict("\\wmetafile8\\picw2540\\pich2540", PictureHex("onebitmap.wmf")),
       {Line(2, 5, "w=96 h=96 goal=0x0 scale=100x100 data=136 shp=0 graphic=bitmap size=2x2"), tail, "result 0"}},
      {"vector Windows metafile is kept, sized by picw and pich",
       Pict("\\wmetafile8\\picw5080\\pich2540", PictureHex("vector.wmf")),
       {Line(2, 5, "w=192 h=96 goal=0x0 scale=100x100 data=76 shp=0 graphic=metafile size=192x96"), tail,
        "result 0"}},
      {"goal sizes replace the metafile sizing, not the metafile's size",
       Pict("\\wmetafile8\\picw2540\\pich2540\\picwgoal720\\pichgoal360", PictureHex("vector.wmf")),
       {Line(2, 5, "w=48 h=24 goal=720x360 scale=100x100 data=76 shp=0 graphic=metafile size=96x96"), tail,
        "result 0"}},
      {"Windows metafile without extents", Pict("\\wmetafile8", PictureHex("vector.wmf")),
       {Line(2, 5, "w=0 h=0 goal=0x0 scale=100x100 data=76 shp=0 graphic=metafile size=0x0"), tail, "result 0"}},
      {"placeable Windows metafile header is valid too",
       Pict("\\wmetafile8\\picw2540\\pich2540",
            "d7cdc69a0000000000006400640060000000000000" "00" + PictureHex("vector.wmf")),
       {Line(2, 5, "w=96 h=96 goal=0x0 scale=100x100 data=98 shp=0 graphic=metafile size=96x96"), tail, "result 0"}},
      {"enhanced metafile stays a metafile, sized by its frame", Pict("\\emfblip", PictureHex("onebitmap.emf")),
       {Line(2, 0, "w=0 h=0 goal=0x0 scale=100x100 data=260 shp=0 graphic=metafile size=96x48"), tail, "result 0"}},
      {"vector enhanced metafile", Pict("\\emfblip\\picwgoal720\\pichgoal720", PictureHex("vector.emf")),
       {Line(2, 0, "w=48 h=48 goal=720x720 scale=100x100 data=140 shp=0 graphic=metafile size=48x48"), tail,
        "result 0"}},
      {"PNG is decoded", Pict("\\pngblip\\picwgoal300\\pichgoal300", PictureHex("tiny.png")),
       {Line(2, 1, "w=20 h=20 goal=300x300 scale=100x100 data=75 shp=0 graphic=png size=2x2"), tail, "result 0"}},
      {"PNG data that does not decode has no graphic", Pict("\\pngblip", PictureHex("tiny.png").substr(0, 100)),
       {Line(2, 1, "w=0 h=0 goal=0x0 scale=100x100 data=50 shp=0 graphic=none size=0x0"), tail, "result 0"}},
      {"PNG above the pixel cap has no graphic", Pict("\\pngblip", PictureHex("huge.png")),
       {Line(2, 1, "w=0 h=0 goal=0x0 scale=100x100 data=33 shp=0 graphic=none size=0x0"), tail, "result 0"}},
      {"PNG without data is an empty PNG", Pict("\\pngblip", ""),
       {Line(2, 1, "w=0 h=0 goal=0x0 scale=100x100 data=0 shp=0 graphic=png size=0x0"), tail, "result 0"}},
      {"Macintosh PICT has no graphic", Pict("\\macpict", "0011"),
       {Line(2, 3, "w=0 h=0 goal=0x0 scale=100x100 data=2 shp=0 graphic=none size=0x0"), tail, "result 0"}},
      {"OS/2 metafile has no graphic", Pict("\\pmmetafile", "0011"),
       {Line(2, 4, "w=0 h=0 goal=0x0 scale=100x100 data=2 shp=0 graphic=none size=0x0"), tail, "result 0"}},
      {"device-dependent bitmap", Pict("\\wbitmap0\\picw3\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2", "a0004000"),
       {Line(2, 7, "w=0 h=0 goal=0x0 scale=100x100 data=4 shp=0 graphic=bitmap size=3x2"), tail, "result 0"}},
      {"picture without data", Pict("\\jpegblip", ""),
       {Line(2, 2, "w=0 h=0 goal=0x0 scale=100x100 data=0 shp=0 graphic=jpeg size=0x0"), tail, "result 0"}},
      {"DIB without data is its file header only", Pict("\\dibitmap0", ""),
       {Line(2, 6, "w=0 h=0 goal=0x0 scale=100x100 data=14 shp=0 graphic=bitmap size=0x0"), tail, "result 0"}},
      {"scales are kept, not applied", Pict("\\jpegblip\\picscalex50\\picscaley75", PictureHex("tiny.jpg")),
       {Line(2, 2, "w=0 h=0 goal=0x0 scale=50x75 data=181 shp=0 graphic=jpeg size=16x8"), tail, "result 0"}},
      {"one goal size alone sizes nothing", Pict("\\jpegblip\\picwgoal1440", PictureHex("tiny.jpg")),
       {Line(2, 2, "w=0 h=0 goal=1440x0 scale=100x100 data=181 shp=0 graphic=jpeg size=16x8"), tail, "result 0"}},
      {"default kind is the enhanced metafile", Pict("", PictureHex("vector.emf")),
       {Line(2, 0, "w=0 h=0 goal=0x0 scale=100x100 data=140 shp=0 graphic=metafile size=48x48"), tail, "result 0"}},
  });
}

// The data's signature decides the format; the keyword only when the data shows none.
TEST(RtfPictures, TheDataDecidesTheFormatNotTheKeyword) {
  const std::string tail = "endparsing";
  // Sizing follows the data too: a standard metafile under \emfblip takes 96x96 from its \picw and
  // \pich, while enhanced data under \wmetafile8 ignores them and keeps the 96x48 of its frame.
  // \dibitmap adds its file header whatever the data is, so the JPEG counts 181 + 14 = 195 bytes
  // and has to be recognised behind that header. The packed DIB under \jpegblip gets none and
  // counts 80. Raw bits show no signature, which leaves the keyword to decide.
  RunCases({
      {"GIF under the PNG keyword", Pict("\\pngblip", PictureHex("tiny.gif")),
       {Line(2, 1, "w=0 h=0 goal=0x0 scale=100x100 data=63 shp=0 graphic=png size=3x2"), tail, "result 0"}},
      {"JPEG under the PNG keyword", Pict("\\pngblip", PictureHex("tiny.jpg")),
       {Line(2, 1, "w=0 h=0 goal=0x0 scale=100x100 data=181 shp=0 graphic=jpeg size=16x8"), tail, "result 0"}},
      {"PNG under the JPEG keyword", Pict("\\jpegblip", PictureHex("tiny.png")),
       {Line(2, 2, "w=0 h=0 goal=0x0 scale=100x100 data=75 shp=0 graphic=png size=2x2"), tail, "result 0"}},
      {"JPEG bytes as a DIB", Pict("\\dibitmap0", PictureHex("tiny.jpg")),
       {Line(2, 6, "w=0 h=0 goal=0x0 scale=100x100 data=195 shp=0 graphic=jpeg size=16x8"), tail, "result 0"}},
      {"a whole bitmap file under the PNG keyword", Pict("\\pngblip", PictureHex("rgb24.bmp")),
       {Line(2, 1, "w=0 h=0 goal=0x0 scale=100x100 data=78 shp=0 graphic=bitmap size=3x2"), tail, "result 0"}},
      {"a packed DIB under the JPEG keyword", Pict("\\jpegblip", PackedDibHex("pal8.bmp")),
       {Line(2, 2, "w=0 h=0 goal=0x0 scale=100x100 data=80 shp=0 graphic=bitmap size=5x3"), tail, "result 0"}},
      {"enhanced metafile bytes as a Windows metafile",
       Pict("\\wmetafile8\\picw100\\pich100", PictureHex("onebitmap.emf")),
       {Line(2, 5, "w=0 h=0 goal=0x0 scale=100x100 data=260 shp=0 graphic=metafile size=96x48"), tail, "result 0"}},
      {"a standard Windows metafile as an enhanced one", Pict("\\emfblip\\picw2540\\pich2540", PictureHex("vector.wmf")),
       {Line(2, 0, "w=96 h=96 goal=0x0 scale=100x100 data=76 shp=0 graphic=metafile size=96x96"), tail, "result 0"}},
      {"a GIF in a Macintosh picture", Pict("\\macpict", PictureHex("tiny.gif")),
       {Line(2, 3, "w=0 h=0 goal=0x0 scale=100x100 data=63 shp=0 graphic=png size=3x2"), tail, "result 0"}},
      {"raw bits keep their keyword", Pict("\\wbitmap0\\picw3\\pich2\\wbmbitspixel1", "a0004000"),
       {Line(2, 7, "w=0 h=0 goal=0x0 scale=100x100 data=4 shp=0 graphic=bitmap size=3x2"), tail, "result 0"}},
  });
}

// Picture data that decodes as nothing is no picture (the picture handler gets none), and the
// article goes on after it.
TEST(RtfPictures, UndecodableDataIsNoPictureAndTheTextGoesOn) {
  // Text stands on both sides of the picture, so a case shows both that the text before it was
  // delivered and that reading went on after the picture's group.
  auto around = [](const std::string& keywords, const std::string& data) {
    return "{\\rtf1 A{\\pict" + keywords + "\r\n" + data + "}B}";
  };
  // The trace still reports the picture, with its description and without a graphic. The position
  // is 0 because the picture follows "A" in the same paragraph. For a DIB, bytes has to include
  // the 14 of the added file header.
  auto none = [](int kind, int bytes) {
    return Line(0, kind, "w=0 h=0 goal=0x0 scale=100x100 data=" + std::to_string(bytes) +
                             " shp=0 graphic=none size=0x0");
  };
  // "B" is expected after endparsing: no paragraph end follows it, so this last run is held back
  // until the input is finished.
  const std::string a = R"(text 2 "A")", tail = "endparsing", b = R"(text 0 "B")";
  // A DIB header of 2 x 2 pixels, top-down (which run-length bits cannot be), 8 bits, run-length
  // compressed, two colours.
  const std::string rle8 = "28000000" "02000000" "feffffff" "0100" "0800" "01000000" "00000000" "00000000" "00000000"
                           "02000000" "00000000" "00000000" "ffffff00";
  // The DIB cut to 100 digits has 50 bytes, 64 with its file header, where the whole one has 78.
  // The run-length DIB has 40 bytes of header, 8 of palette and 2 of bits, which is again 50 + 14.
  // The bitmap of 100 x 100 pixels would need 10000 bits and gets one byte.
  RunCases({
      {"a JPEG without its start of image", around("\\jpegblip", "0102"), {a, none(2, 2), tail, b, "result 0"}},
      {"a JPEG with a zero-length table", around("\\jpegblip", "ffd8ffdb0000ffc0001108000a000a03012200021101031101"),
       {a, none(2, 25), tail, b, "result 0"}},
      {"a packed DIB a few bytes short", around("\\dibitmap0", PackedDibHex("rgb24.bmp").substr(0, 100)),
       {a, none(6, 64), tail, b, "result 0"}},
      {"a run-length DIB that cannot be", around("\\dibitmap0", rle8 + "0001"), {a, none(6, 64), tail, b, "result 0"}},
      {"a device-dependent bitmap without its bits", around("\\wbitmap0\\picw100\\pich100", "00"),
       {a, none(7, 1), tail, b, "result 0"}},
      {"a device-dependent bitmap of no size", around("\\wbitmap0", "00"), {a, none(7, 1), tail, b, "result 0"}},
      {"an enhanced metafile that is none", around("\\emfblip", "0102"), {a, none(0, 2), tail, b, "result 0"}},
      {"a Windows metafile that is none", around("\\wmetafile8", "0102"), {a, none(5, 2), tail, b, "result 0"}},
      {"a GIF cut short", around("\\pngblip", PictureHex("tiny.gif").substr(0, 60)), {a, none(1, 30), tail, b, "result 0"}},
  });
}

TEST(RtfPictures, WhatStillEndsTheParse) {
  // These are faults in the structure of the RTF and not in the picture data, so they are not
  // passed over. Only the result line is expected: even the "A" before the unfinished picture does
  // not reach the trace.
  RunCases({
      {"a picture inside a picture", "{\\rtf1{\\pict\\jpegblip{\\pict\\jpegblip}}}", {"result 10"}},
      {"the input ends inside picture data", "{\\rtf1 A{\\pict\\pngblip 00112233", {"result 3"}},
  });
}

TEST(RtfPictures, ShapePictureAndItsAlternative) {
  // The shape picture and its alternative are of different kinds, 2 and 5, so the trace line tells
  // which of them was read.
  const std::string jpeg = PictureHex("tiny.jpg");
  const std::string wmf = PictureHex("vector.wmf");
  // shp=1 marks a picture read inside \shppict. The alternative is skipped only when that picture
  // was taken, and inside a shape a picture without a graphic does not count as taken. If it did,
  // the second case would lose the metafile that can be shown. Outside a shape the same Macintosh
  // picture counts as taken, and the text goes on at position 0.
  RunCases({
      {"a taken shape picture skips the alternative",
       "{\\rtf1{\\*\\shppict{\\pict\\jpegblip " + jpeg + "}}{\\nonshppict{\\pict\\wmetafile8 " + wmf + "}}X}",
       {Line(2, 2, "w=0 h=0 goal=0x0 scale=100x100 data=181 shp=1 graphic=jpeg size=16x8"), "endparsing",
        R"(text 0 "X")", "result 0"}},
      {"a shape picture without graphic is not taken: the alternative is read",
       "{\\rtf1{\\*\\shppict{\\pict\\macpict 0011}}{\\nonshppict{\\pict\\wmetafile8\\picw2540\\pich2540 " + wmf +
           "}}X}",
       {Line(2, 3, "w=0 h=0 goal=0x0 scale=100x100 data=2 shp=1 graphic=none size=0x0"),
        Line(2, 5, "w=96 h=96 goal=0x0 scale=100x100 data=76 shp=0 graphic=metafile size=96x96"), "endparsing",
        R"(text 0 "X")", "result 0"}},
      {"a picture outside a shape is taken even without graphic", "{\\rtf1 A{\\pict\\macpict 00}B}",
       {R"(text 2 "A")", Line(0, 3, "w=0 h=0 goal=0x0 scale=100x100 data=1 shp=0 graphic=none size=0x0"),
        "endparsing", R"(text 0 "B")", "result 0"}},
  });
}

TEST(RtfPictures, PositionsAroundPictures) {
  const std::string jpeg = PictureHex("tiny.jpg");
  // Whichever comes first in a paragraph, text or picture, gets position 2 and what follows it
  // gets 0; after \par the count starts again with "B". In the table case the hex digits are read
  // inside \intbl. A single "table open" is expected, before the picture, and no cell text from
  // the digits.
  RunCases({
      {"picture starts a paragraph, text continues it",
       "{\\rtf1{\\pict\\jpegblip " + jpeg + "}A\\par B{\\pict\\jpegblip " + jpeg + "}\\par}",
       {Line(2, 2, "w=0 h=0 goal=0x0 scale=100x100 data=181 shp=0 graphic=jpeg size=16x8"), R"(text 0 "A")",
        R"(text 2 "B")", Line(0, 2, "w=0 h=0 goal=0x0 scale=100x100 data=181 shp=0 graphic=jpeg size=16x8"),
        "endparsing", "result 0"}},
      {"picture data is no text and does not open a table level",
       "{\\rtf1\\intbl{\\pict\\jpegblip " + jpeg + "}\\cell\\row}",
       {"table open", Line(2, 2, "w=0 h=0 goal=0x0 scale=100x100 data=181 shp=0 graphic=jpeg size=16x8"),
        "table cellend", "table rowend left=0 cells=0 edges= merge=", "endparsing", "table closeatend", "result 0"}},
  });
}

// Decoded picture data, read through the handler.
std::string DataOf(const std::string& rtf, TDVRTFReadResult expected = rtf_rr_Ok) {
  // The inputs use \pngblip, under which no file header is added, so the picture's data can be
  // compared directly with the bytes that were written.
  TDVRTFReader reader;
  std::vector<SeenPicture> seen;
  RecordPictures(reader, seen);
  EXPECT_EQ(Parse(reader, rtf), expected);
  // A plain return instead of ASSERT, which cannot leave a function that returns a value. It also
  // keeps seen[0] from being read when no picture came. The message is cut at 200 characters
  // because some inputs are hundreds of thousands long.
  if (seen.size() != 1) {
    ADD_FAILURE() << seen.size() << " pictures in " << rtf.substr(0, 200);
    return {};
  }
  return seen[0].picture.Data;
}

TEST(RtfPictures, HexDataDecoding) {
  // Digits are taken in pairs, the high half first. A line end between the halves is passed over,
  // so "1\r\nb" is still 1B. A space or another character drops a half already read: in "0g1b" the
  // 0 is lost and 1B is whole. After a skipped group, decoding goes on in the same picture.
  const struct {
    const char* name;
    std::string data;  // between "{\pict\pngblip " and "}"
    std::string bytes;
  } cases[] = {
      {"lower case", "0a1bff", "\x0a\x1b\xff"},
      {"upper case", "0A1BFF", "\x0a\x1b\xff"},
      {"split by line ends", "0a\r\n1\r\nb\nf\rf", "\x0a\x1b\xff"},
      {"a space ends a run and is consumed", "0a 1b", "\x0a\x1b"},
      {"a lone digit before an interruption is dropped", "0a1 b2", "\x0a\xb2"},
      {"a lone digit at the end is dropped", "0a1", "\x0a"},
      {"other characters are consumed one by one", "zz0a?!1b", "\x0a\x1b"},
      {"a non-hex letter splits a pair", "0g1b", "\x1b"},
      {"a skipped group inside the data", "0a{\\*\\unknown zz}1b", "\x0a\x1b"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The blank after \pngblip ends the keyword and is no part of the data. Without it the case
    // that starts with "zz" would be read as the keyword \pngblipzz.
    EXPECT_EQ(DataOf("{\\rtf1{\\pict\\pngblip " + c.data + "}}"), c.bytes);
  }
}

TEST(RtfPictures, LargeHexAndBinaryDataCrossTheInputWindowAndTheStagingBuffer) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated. The cast below
  // keeps the low eight bits of each number, which lets zero bytes, braces and backslashes occur
  // among the data.
  std::mt19937 rng(2024);
  std::string bytes(200000, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  std::string hex = Hex(bytes);
  std::string lines;
  // The 400000 digits make 3125 lines of 128, each followed by CR LF. The same digits are then
  // read without line ends, so the buffers fill up at other points of the data.
  for (std::size_t i = 0; i < hex.size(); i += 128) lines += hex.substr(i, 128) + "\r\n";
  EXPECT_EQ(DataOf("{\\rtf1{\\pict\\pngblip\r\n" + lines + "}}"), bytes);
  EXPECT_EQ(DataOf("{\\rtf1{\\pict\\pngblip " + hex + "}}"), bytes);
  // Binary: every byte, braces and backslashes included, exactly the count given.
  EXPECT_EQ(DataOf("{\\rtf1{\\pict\\pngblip\\bin200000 " + bytes + "}}"), bytes);
  // The length 5 is passed because the literal starts with a zero byte. The blank after \bin5 ends
  // the keyword and is not counted; the brace after the fifth byte is syntax again and closes the
  // picture.
  EXPECT_EQ(DataOf("{\\rtf1{\\pict\\pngblip\\bin5 " + std::string("\0{}\\\xff", 5) + "}}"),
            std::string("\0{}\\\xff", 5));
  // Hex, binary and hex again.
  EXPECT_EQ(DataOf("{\\rtf1{\\pict\\pngblip 0a\\bin2 XY1b}}"), "\x0aXY\x1b");
  // A binary run that the input cuts short ends the parse unclosed.
  TDVRTFReader reader;
  std::vector<SeenPicture> seen;
  RecordPictures(reader, seen);
  // The count promises 100 bytes and only three are there. The handler must not be given the part
  // that was read.
  EXPECT_EQ(Parse(reader, "{\\rtf1{\\pict\\pngblip\\bin100 abc"), rtf_rr_UnclosedGroup);
  EXPECT_TRUE(seen.empty());
}

TEST(RtfPictures, KeywordWhoseTranslatedTextReadsDataAcrossTheWindowStillTakesEffect) {
  // The hook's text goes through the character path, which reads the picture's hex data on to
  // its end and so refills the input window; the keyword read before it must still act.
  struct Case {
    std::string keyword;
    std::size_t pad;  // filler bytes before the picture
    std::int32_t scaleX;
    std::int32_t scaleY;
  };
  // The scale that a case does not name stays at its default of 100, so a keyword that set the
  // wrong field would show. The fillers move the keyword to different places in the input window.
  // The negative scale is kept as it was written.
  const Case cases[] = {
      {"\\picscalex50 ", 0, 50, 100},
      {"\\picscaley70 ", 0, 100, 70},
      {"\\picscalex50 ", 3000, 50, 100},
      {"\\picscaley-7 ", 1900, 100, -7},
  };
  for (const Case& c : cases) {
    TDVRTFReader reader;
    std::vector<SeenPicture> seen;
    RecordPictures(reader, seen);
    // The hook answers both scale keywords with the text "0" and leaves its last argument alone.
    // The digit then becomes part of the picture's data, and the keyword has to set its scale as
    // well.
    reader.OnTranslateKeyword = [](TDVRTFReader&, std::string_view k, std::int32_t, bool, std::string& text, bool&) {
      if (k.starts_with("picscale")) text = "0";
    };
    const std::string rtf =
        "{\\rtf1 " + std::string(c.pad, 'x') + "{\\pict\\pngblip" + c.keyword + std::string(9000, 'f') + "}}";
    ASSERT_EQ(Parse(reader, rtf), rtf_rr_Ok) << c.keyword << c.pad;
    ASSERT_EQ(seen.size(), 1u) << c.keyword << c.pad;
    EXPECT_EQ(seen[0].picture.ScaleX, c.scaleX) << c.keyword << c.pad;
    EXPECT_EQ(seen[0].picture.ScaleY, c.scaleY) << c.keyword << c.pad;
    // The hook's digit comes first: "0" and 9000 "f" make 4500 bytes, the last digit unpaired.
    EXPECT_EQ(seen[0].picture.Data, "\x0f" + std::string(4499, '\xff')) << c.keyword << c.pad;
  }
}

TEST(RtfPictures, GraphicsCarryTheFixturePixelsAndBytes) {
  struct Expect {
    std::string rtf;
    TGraphicKind kind;
    std::vector<std::uint32_t> pixels;  // row by row, for bitmaps
    std::string bytes;                  // for JPEG images and metafiles
    // Used for metafiles only; it tells the enhanced format from the Windows one.
    bool enhanced = false;
  };
  // The one-bit bitmap can be traced by hand. Each row has two bytes, of which the first three
  // bits are pixels: A0 is 1010 0000 and gives white, black, white; 40 is 0100 0000 and gives
  // black, white, black. In the binary case \bin64 is the 78-byte bitmap file less its 14-byte
  // file header.
  const std::vector<Expect> cases = {
      {Pict("\\jpegblip", PictureHex("tiny.jpg")), TGraphicKind::JPEGImage, {}, PictureBytes("tiny.jpg")},
      {Pict("\\dibitmap0", PackedDibHex("rgb24.bmp")), TGraphicKind::Bitmap,
       {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x123456}, {}},
      {Pict("\\dibitmap0", PackedDibHex("pal8.bmp")), TGraphicKind::Bitmap,
       {0x000000, 0xFF8000, 0x0080FF, 0xFFFFFF, 0x000000, 0xFF8000, 0xFF8000, 0xFF8000, 0xFF8000, 0xFF8000,
        0xFFFFFF, 0x0080FF, 0xFF8000, 0x000000, 0xFFFFFF},
       {}},
      // The same DIB as binary data.
      {"{\\rtf1{\\pict\\dibitmap0\\bin64 " + PictureBytes("rgb24.bmp").substr(14) + "}}", TGraphicKind::Bitmap,
       {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x123456}, {}},
      {Pict("\\wmetafile8\\picw2540\\pich2540", PictureHex("onebitmap.wmf")), TGraphicKind::Bitmap,
       {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {}},
      {Pict("\\wmetafile8\\picw2540\\pich2540", PictureHex("vector.wmf")), TGraphicKind::Metafile, {},
       PictureBytes("vector.wmf"), false},
      {Pict("\\emfblip", PictureHex("onebitmap.emf")), TGraphicKind::Metafile, {}, PictureBytes("onebitmap.emf"),
       true},
      {Pict("\\wbitmap0\\picw3\\pich2\\wbmbitspixel1\\wbmplanes1", "a0004000"), TGraphicKind::Bitmap,
       {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000}, {}},
  };
  for (const Expect& c : cases) {
    // Cut to 60 characters, since the RTF holds whole pictures, one of them as raw bytes.
    SCOPED_TRACE(c.rtf.substr(0, 60));
    TDVRTFReader reader;
    std::vector<SeenPicture> seen;
    RecordPictures(reader, seen);
    ASSERT_EQ(Parse(reader, c.rtf), rtf_rr_Ok);
    ASSERT_EQ(seen.size(), 1u);
    // Both checks have to be ASSERTs: the lines below dereference the graphic and cast it by its
    // kind, and static_cast does not check the type. A wrong kind must therefore stop the test
    // here.
    ASSERT_NE(seen[0].graphic, nullptr);
    ASSERT_EQ(seen[0].graphic->Kind(), c.kind);
    if (c.kind == TGraphicKind::Bitmap) {
      const auto& b = static_cast<const TBitmap&>(*seen[0].graphic);
      std::vector<std::uint32_t> pixels(b.Pixels().begin(), b.Pixels().end());
      EXPECT_EQ(pixels, c.pixels);
    } else if (c.kind == TGraphicKind::JPEGImage) {
      EXPECT_EQ(static_cast<const TJPEGImage&>(*seen[0].graphic).Bytes(), c.bytes);
    } else {
      const auto& m = static_cast<const TMetafile&>(*seen[0].graphic);
      // A metafile keeps its data as it was read, so the graphic has to return the fixture byte
      // for byte.
      EXPECT_EQ(m.Bytes(), c.bytes);
      EXPECT_EQ(m.Enhanced(), c.enhanced);
    }
  }
}

TEST(RtfPictures, MetafileBitmapsAreTakenOutOnlyWhenAsked) {
  TDVRTFReader reader;
  // This is on by default: the same fixture gives a bitmap in the tests that leave it alone.
  reader.ExtractMetafileBitmaps = false;
  std::vector<SeenPicture> seen;
  RecordPictures(reader, seen);
  // \pich1270 is half an inch, 1270 * 96 / 2540 = 48 pixels. The metafile takes its 96x48 from
  // these extents, where the bitmap inside it would report its own 2x2.
  ASSERT_EQ(Parse(reader, Pict("\\wmetafile8\\picw2540\\pich1270", PictureHex("onebitmap.wmf"))), rtf_rr_Ok);
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_NE(seen[0].graphic, nullptr);
  ASSERT_EQ(seen[0].graphic->Kind(), TGraphicKind::Metafile);
  EXPECT_EQ(static_cast<const TMetafile&>(*seen[0].graphic).Bytes(), PictureBytes("onebitmap.wmf"));
  EXPECT_EQ(seen[0].graphic->Width(), 96);
  EXPECT_EQ(seen[0].graphic->Height(), 48);
}

TEST(RtfPictures, DescriptionFields) {
  // \wmetafile keeps 8 and 2 as the mapping mode, while 9, 0 and a missing number all become 1;
  // the PNG cases have mode 0. Bits per pixel and planes start at 1, and their keywords without a
  // number leave them there. \picbmp0 switches the bitmap flag off and does not count as its
  // presence.
  const struct {
    const char* keywords;
    int mapMode, kind, bitsPixel, planes, widthBytes;
    bool hasBitmap;
  } cases[] = {
      {"\\wmetafile8", 8, 5, 1, 1, 0, false},
      {"\\wmetafile2", 2, 5, 1, 1, 0, false},
      {"\\wmetafile", 1, 5, 1, 1, 0, false},
      {"\\wmetafile9", 1, 5, 1, 1, 0, false},
      {"\\wmetafile0", 1, 5, 1, 1, 0, false},
      {"\\pngblip\\picbmp\\wbmbitspixel8\\wbmplanes1\\wbmwidthbytes12", 0, 1, 8, 1, 12, true},
      {"\\pngblip\\picbmp0\\wbmbitspixel\\wbmplanes", 0, 1, 1, 1, 0, false},
      {"\\jpegblip\\pngblip", 0, 1, 1, 1, 0, false},  // the last kind keyword wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keywords);
    TDVRTFReader reader;
    std::vector<SeenPicture> seen;
    RecordPictures(reader, seen);
    // The pictures have no data, so the fields checked below come from the keywords and the
    // defaults alone.
    Parse(reader, std::string("{\\rtf1{\\pict") + c.keywords + "}}");
    ASSERT_EQ(seen.size(), 1u);
    const TDVRTFPicture& p = seen[0].picture;
    EXPECT_EQ(p.MapMode, c.mapMode);
    EXPECT_EQ(p.PicKind, c.kind);
    EXPECT_EQ(p.BmBitsPixel, c.bitsPixel);
    EXPECT_EQ(p.BmPlanes, c.planes);
    EXPECT_EQ(p.BmWidthBytes, c.widthBytes);
    EXPECT_EQ(p.HasBitmap, c.hasBitmap);
  }
}

TEST(RtfPictures, PictureKeywordsOutsideAPictureChangeNothing) {
  TDVRTFReader reader;
  std::vector<SeenPicture> seen;
  RecordPictures(reader, seen);
  // The first three keywords stand where no picture is being read. They must neither fail nor
  // carry over: the picture that follows starts from its own defaults, with width 0, and takes its
  // kind from its own \pngblip.
  ASSERT_EQ(Parse(reader, "{\\rtf1\\picw100\\jpegblip\\wmetafile8 A{\\pict\\pngblip 00}}"), rtf_rr_Ok);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].picture.PicW, 0);
  EXPECT_EQ(seen[0].picture.PicKind, 1);
}

TEST(RtfPictures, WithoutAHandlerPicturesAreDroppedAndNeverFail) {
  TDVRTFReader reader;
  std::vector<std::string> texts;
  reader.OnNewText = [&](TDVRTFReader&, const std::string& t, TDVRTFPosition) { texts.push_back(t); };
  // Neither picture holds data that could be decoded, and without a handler that has no effect on
  // the result. The pictures still divide the text into three runs, whereas skipped \objdata
  // outside an object leaves "AB" in one.
  EXPECT_EQ(Parse(reader, "{\\rtf1 A{\\pict\\jpegblip 0102}B{\\pict\\wmetafile8 zz}C}"), rtf_rr_Ok);
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(RtfPictures, HandlerFailureIsResult11AndALeftGraphicIsFreed) {
  TDVRTFReader reader;
  // The exception must not leave Parse: the reader catches it and reports it as a result.
  reader.OnNewPicture = [](TDVRTFReader&, const TDVRTFPicture*, std::unique_ptr<TGraphic>&, TDVRTFPosition,
                           const std::string&, bool&) { throw std::runtime_error("handler"); };
  EXPECT_EQ(Parse(reader, Pict("\\jpegblip", PictureHex("tiny.jpg"))), rtf_rr_HandlerFailed);
  // A handler that declines leaves the graphic with the reader, which frees it (the leak check
  // of the sanitizer build would see it otherwise).
  reader.OnNewPicture = [](TDVRTFReader&, const TDVRTFPicture*, std::unique_ptr<TGraphic>& g, TDVRTFPosition,
                           const std::string&, bool& inserted) {
    // The graphic arrives as a reference to the owning pointer, so a handler takes it by moving
    // from it. This one only looks, and ownership stays where it was.
    EXPECT_NE(g, nullptr);
    inserted = false;
  };
  // The same reader parses again after the failed run, so the failure must not carry over into the
  // next parse.
  EXPECT_EQ(Parse(reader, Pict("\\jpegblip", PictureHex("tiny.jpg"))), rtf_rr_Ok);
}

TEST(RtfPictures, RoundingHalvesToEven) {
  // Halves go to the even neighbour: 1.5 and 2.5 both give 2, 3.5 gives 4 and -1.5 gives -2. Other
  // quotients go to the nearest number, so 2539 * 96 / 2540, about 95.96, gives 96.
  EXPECT_EQ(RTFRoundDiv(3, 2), 2);
  EXPECT_EQ(RTFRoundDiv(5, 2), 2);
  EXPECT_EQ(RTFRoundDiv(7, 2), 4);
  EXPECT_EQ(RTFRoundDiv(-3, 2), -2);
  EXPECT_EQ(RTFRoundDiv(1440 * 96, 1440), 96);
  EXPECT_EQ(RTFRoundDiv(2539 * 96, 2540), 96);
  // The quotient 2^40 does not fit in 32 bits and is held at the largest signed value instead of
  // wrapping round.
  EXPECT_EQ(RTFRoundDiv(std::int64_t{1} << 40, 1), 0x7FFFFFFF);
}

TEST(RtfObjects, ObjectsThroughTheirHandler) {
  // The object is reported before its result, and as this handler does not take it, the result is
  // then read as text. Object data is stricter than picture data: line ends may stand between the
  // digits, but a space or a letter ends the parse with result 10. With \bin3 the braces and the
  // backslash are the three bytes themselves, and the brace after them closes the group.
  RunCases({
      {"object with size and data, result read when not inserted",
       "{\\rtf1 A{\\object\\objlink\\objw100\\objh50{\\*\\objdata 01020304}{\\result R}}}",
       {R"(text 2 "A")", "object 0 kind=1 w=100 h=50 data=4", R"(text 0 "R")", "endparsing", "result 0"},
       Objects()},
      {"line ends in object data", "{\\rtf1{\\object{\\*\\objdata 01\r\n02\n03}}}",
       {"object 2 kind=0 w=0 h=0 data=3", "endparsing", "result 0"}, Objects()},
      {"binary object data", "{\\rtf1{\\object{\\*\\objdata \\bin3 {}\\}}}",
       {"object 2 kind=0 w=0 h=0 data=3", "endparsing", "result 0"}, Objects()},
      {"a lone digit at the end is dropped", "{\\rtf1{\\object{\\*\\objdata 012}}}",
       {"object 2 kind=0 w=0 h=0 data=1", "endparsing", "result 0"}, Objects()},
      {"a space in object data is result 10", "{\\rtf1{\\object{\\*\\objdata 01 02}}}", {"result 10"}, Objects()},
      {"a letter in object data is result 10", "{\\rtf1{\\object{\\*\\objdata 01zz}}}", {"result 10"}, Objects()},
      {"objdata outside an object is skipped", "{\\rtf1 A{\\*\\objdata 01 zz}B}",
       {"endparsing", R"(text 2 "AB")", "result 0"}, Objects()},
      {"without the handler the object is text and its data skipped",
       "{\\rtf1{\\object\\objw100{\\*\\objdata 01 zz}{\\result R}}}", {R"(text 2 "R")", "endparsing", "result 0"}},
  });
  // The place of each keyword in this array is the kind number expected for it, so the order must
  // not change. An object without such a keyword also has kind 0, as the table above shows.
  const char* kinds[] = {"objemb", "objlink", "objautlink", "objsub", "objpub", "objicemb", "objhtml", "objocx"};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(kinds[k]);
    EXPECT_EQ(TraceLines(std::string("{\\rtf1{\\object\\") + kinds[k] + "{\\*\\objdata 00}}}", Objects()).at(0),
              "object 2 kind=" + std::to_string(k) + " w=0 h=0 data=1");
  }
}

TEST(RtfObjects, InsertedObjectSkipsItsResult) {
  // Both handlers write to the same list, so the comparison checks the order of object and text as
  // well as their content.
  TDVRTFReader reader;
  std::vector<std::string> events;
  reader.OnNewText = [&](TDVRTFReader&, const std::string& t, TDVRTFPosition) { events.push_back("text " + t); };
  reader.OnNewObject = [&](TDVRTFReader&, const TDVRTFObject& o, TDVRTFPosition, bool& inserted) {
    events.push_back("object " + Hex(o.Data));
    // This tells the reader that the object was taken, and it then skips \result. Left unset, "R"
    // would arrive as text before "X".
    inserted = true;
  };
  ASSERT_EQ(Parse(reader, "{\\rtf1{\\object\\objemb{\\*\\objdata 0a0b}{\\result R}}X}"), rtf_rr_Ok);
  EXPECT_EQ(events, (std::vector<std::string>{"object 0a0b", "text X"}));

  // The handler is replaced on the same reader. An exception from the object handler has to end as
  // the same result as one from the picture handler.
  reader.OnNewObject = [](TDVRTFReader&, const TDVRTFObject&, TDVRTFPosition, bool&) {
    throw std::runtime_error("handler");
  };
  EXPECT_EQ(Parse(reader, "{\\rtf1{\\object\\objemb{\\*\\objdata 0a0b}{\\result R}}X}"), rtf_rr_HandlerFailed);
}

}  // namespace
}  // namespace pennaro
