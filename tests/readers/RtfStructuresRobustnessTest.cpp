// The trace on malformed pictures, objects, lists, fields, notes and tables: inputs cut at every
// byte, shuffled, or carrying corrupt picture data, and cut copies of the corpus files. Nothing
// may crash, hang or read out of bounds (the sanitizer build checks that); every run ends with a
// result line, and the codes are the ones the damage can cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "RtfTestSupport.h"
#include "RtfTraceUtil.h"
#include "SharedCorpus.h"

namespace pennaro {
namespace {

namespace fs = std::filesystem;
using test::Hex;
using test::PictureBytes;
using test::PictureHex;

int Trace(const std::string& rtf, std::string* output = nullptr) {
  return test::TraceWithEveryHandler(rtf, std::string(PENNARO_TEST_DATA_DIR) + "/pictures/", output);
}

// One of everything this part of the reader reads, with the picture fixtures.
std::string RichDocument() {
  std::string s =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}"
      "{\\*\\listtable{\\list\\listid5{\\listlevel\\levelnfc23\\leveljc0\\fs20\\f1{\\leveltext\\'01\\u8226 ?;}"
      "{\\levelnumbers;}}{\\listname L;}}}"
      "{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount1{\\lfolevel\\listoverridestartat"
      "\\levelstartat2}\\ls1}}"
      "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}"
      "{\\header H{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}}"
      "\\pard\\ls1\\ilvl0 Item\\par\\pard{\\*\\pn\\pnlvl1\\pnf1{\\pntxtb\\u-3913 ?}}Old\\par\\pard ";
  s += "{\\pict\\jpegblip\\picwgoal1440\\pichgoal720 " + PictureHex("tiny.jpg") + "}";
  s += "{\\pict\\dibitmap0\\picw3\\pich2 " + Hex(PictureBytes("rgb24.bmp").substr(14)) + "}";
  s += "{\\pict\\wmetafile8\\picw2540\\pich2540 " + PictureHex("onebitmap.wmf") + "}";
  s += "{\\*\\shppict{\\pict\\emfblip " + PictureHex("onebitmap.emf") + "}}{\\nonshppict{\\pict\\pngblip " +
       PictureHex("tiny.png") + "}}";
  s += "{\\pict\\wbitmap0\\picw3\\pich2\\wbmbitspixel1 a0004000}{\\pict\\dibitmap0\\bin80 " +
       PictureBytes("pal8.bmp").substr(14) + "}";
  s += "{\\object\\objemb\\objw10\\objh10{\\*\\objdata 0102030405}{\\result R}}";
  s += "A{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Note\\intbl N\\cell\\row}B";
  s += "{\\field{\\*\\fldinst SEQ Figure \\\\* ROMAN \\\\r 3}{\\fldrslt IV}}";
  s += "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt x}}";
  s += "{\\field{\\*\\fldinst HYPERLINK \"h\"}{\\fldrslt{\\field{\\*\\fldinst INCLUDEPICTURE \"tiny.jpg\"}"
       "{\\fldrslt{\\pict\\pngblip 00}}}}}";
  s += "{\\*\\bkmkstart Mark}\\page\\trowd\\cellx1000\\cellx2000\\intbl C1\\cell C2\\cell\\row\\pard End}";
  return s;
}

TEST(RtfStructuresRobustness, TheRichDocumentReadsWhole) {
  std::string out;
  ASSERT_EQ(Trace(RichDocument(), &out), 0);
  // Every structure of the seed is read, so that its damaged copies damage something.
  for (const char* line : {"graphic=jpeg size=16x8", "graphic=bitmap size=3x2", "graphic=bitmap size=2x2",
                           "kind=0 w=0 h=0 goal=0x0 scale=100x100 data=260 shp=1 graphic=metafile",
                           "kind=7", "graphic=bitmap size=5x3", "object 0 kind=0 w=10 h=10 data=5",
                           "note textstart", "seq 0 \"Figure\" type=4", "sym=\"Symbol\"",
                           "kind=- graphic=jpeg size=16x8", "bookmark \"Mark\"", "pagebreak",
                           "table rowend", "headerfooter 1 end", "list 0 id=5 simple=0 levels=1",
                           "override 0 list=0 ls=1"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(out.find("kind=1 w=0 h=0 goal=0x0 scale=100x100 data=75"), std::string::npos)
      << "the alternative of a taken shape picture is skipped";
}

TEST(RtfStructuresRobustness, EveryPrefixOfTheRichDocument) {
  const std::string rtf = RichDocument();
  const std::size_t closing = rtf.rfind('}');
  for (std::size_t n = 0; n < rtf.size(); ++n) {
    const int code = Trace(rtf.substr(0, n));
    const bool whole = n == 0 || n > closing;
    // Cut short, the input ends in a group, a keyword or (inside the binary DIB) its binary run.
    EXPECT_TRUE(whole ? code == 0 : (code == 3 || code == 7)) << "prefix " << n << " gave " << code;
  }
}

// Pieces that start at a brace or a backslash, so that shuffling them moves whole groups and
// keywords around.
std::vector<std::string> Pieces(const std::string& s) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '{' || s[i] == '}' || s[i] == '\\') {
      pieces.push_back(s.substr(start, i - start));
      start = i;
    }
  }
  pieces.push_back(s.substr(start));
  return pieces;
}

TEST(RtfStructuresRobustness, ShuffledPiecesOfTheRichDocument) {
  const std::vector<std::string> pieces = Pieces(RichDocument());
  std::mt19937 rng(31337);
  std::set<int> codes;
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> p = pieces;
    switch (round % 4) {
      case 0:  // shuffle a stretch
      {
        const std::size_t a = rng() % p.size(), len = 1 + rng() % 40;
        std::shuffle(p.begin() + std::ptrdiff_t(a), p.begin() + std::ptrdiff_t(std::min(p.size(), a + len)), rng);
        break;
      }
      case 1:  // drop pieces
        for (int k = 0; k < 5; ++k) p.erase(p.begin() + std::ptrdiff_t(rng() % p.size()));
        break;
      case 2:  // repeat pieces elsewhere
        for (int k = 0; k < 5; ++k) p.insert(p.begin() + std::ptrdiff_t(rng() % p.size()), p[rng() % p.size()]);
        break;
      default:  // everything shuffled
        std::shuffle(p.begin(), p.end(), rng);
        break;
    }
    std::string s;
    for (const auto& x : p) s += x;
    codes.insert(Trace(s));
  }
  for (int c : codes) EXPECT_TRUE(c >= 0 && c <= 11) << c;
  EXPECT_GT(codes.size(), 1u);  // the damage shows in the results
}

TEST(RtfStructuresRobustness, CorruptPictureDataIsResult10OrAGraphicNeverACrash) {
  const struct {
    const char* keywords;
    const char* file;
    std::size_t skip;  // leading bytes of the file not carried in RTF
  } pictures[] = {
      {"\\jpegblip", "tiny.jpg", 0},       {"\\dibitmap0", "rgb24.bmp", 14}, {"\\dibitmap0", "pal8.bmp", 14},
      {"\\wmetafile8\\picw100\\pich100", "onebitmap.wmf", 0}, {"\\wmetafile8", "vector.wmf", 0},
      {"\\emfblip", "onebitmap.emf", 0},   {"\\emfblip", "vector.emf", 0},   {"\\pngblip", "tiny.png", 0},
      {"\\wbitmap0\\picw5\\pich3\\wbmbitspixel8", "pal8.bmp", 14},
  };
  std::mt19937 rng(99);
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.file);
    const std::string bytes = PictureBytes(p.file).substr(p.skip);
    auto run = [&](const std::string& data) {
      const int code = Trace(std::string("{\\rtf1{\\pict") + p.keywords + " " + Hex(data) + "}}");
      EXPECT_TRUE(code == 0 || code == 10) << code;
    };
    for (std::size_t n = 0; n <= bytes.size(); ++n) run(bytes.substr(0, n));
    for (int round = 0; round < 300; ++round) {
      std::string m = bytes;
      const int changes = 1 + int(rng() % 6);
      for (int k = 0; k < changes; ++k) {
        const std::size_t at = rng() % m.size();
        // Sizes and counts are where forged values hurt: favour 0, 0xFF and 0x7F.
        const unsigned char forged[] = {0x00, 0xFF, 0x7F, 0x80, static_cast<unsigned char>(rng())};
        m[at] = static_cast<char>(forged[rng() % 5]);
      }
      run(m);
    }
  }
}

TEST(RtfStructuresRobustness, CutCopiesOfTheCorpus) {
  PENNARO_SKIP_WITHOUT_CORPUS();
  const fs::path dir(PENNARO_CORPUS_DIR);
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".rtf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    std::ifstream in(f, std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Trace(rtf), 0);
    // Twenty cuts spread over the file. A cut ends inside a group or a keyword, or after a first
    // outermost group that ends early (some corpus files are fragments): nothing else.
    for (int k = 1; k <= 20; ++k) {
      const int code = Trace(rtf.substr(0, rtf.size() * std::size_t(k) / 21));
      EXPECT_TRUE(code == 3 || code == 7 || code == 0) << "cut " << k << " gave " << code;
    }
  }
}

}  // namespace
}  // namespace pennaro
