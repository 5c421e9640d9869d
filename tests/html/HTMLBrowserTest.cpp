// What a browser makes of a converted article: an RTF article with an embedded JPEG, bitmap and
// PNG picture and a footnote goes through pennaro-convert (pictures beside OUTPUT.html), and
// headless Chromium opens the page. The screenshot must show each picture's colour block at its
// size (so src paths, file formats and sizes are right as a browser sees them), and the page's
// DOM must hold the footnote link and its anchor. A rich article as web HTML (heading, list,
// table, picture, footnote) must show its heading larger than its text, its picture at its size,
// and keep in the DOM the structure as written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HTMLTestSupport.h"
#include "PictureCodecs.h"
#include "platform/Graphics.h"
#include "platform/JPEGEncoder.h"

namespace pennaro {
namespace {

namespace fs = std::filesystem;
using namespace pennaro::testing;

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// Runs the program with its arguments, stdout into outFile; false on a non-zero exit or when it
// runs longer than a minute (then it is killed).
bool RunProgram(const std::vector<std::string>& argv, const fs::path& outFile) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setpgid(0, 0);
    FILE* out = std::freopen(outFile.c_str(), "w", stdout);
    FILE* err = std::freopen("/dev/null", "w", stderr);
    if (!out || !err) ::_exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A packed 24-bit bottom-up DIB (info header and pixels) of one colour 0xRRGGBB, as hex.
std::string PackedDIB(int width, int height, std::uint32_t rgb) {
  std::string bytes;
  auto u32 = [&bytes](std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) bytes += char((v >> shift) & 0xFF);
  };
  const int stride = (width * 3 + 3) / 4 * 4;
  // Header size, width, height, one plane and 24 bits, no compression, image size, 72 dpi, no palette.
  for (std::uint32_t v : {40u, std::uint32_t(width), std::uint32_t(height), 1u | 24u << 16, 0u,
                          std::uint32_t(stride * height), 2835u, 2835u, 0u, 0u})
    u32(v);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bytes += char(rgb & 0xFF);
      bytes += char((rgb >> 8) & 0xFF);
      bytes += char((rgb >> 16) & 0xFF);
    }
    bytes.append(std::size_t(stride - width * 3), '\0');
  }
  return HexOf(bytes);
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// The bounding box of the screenshot's pixels near colour 0xRRGGBB (in columns fromX to toX).
Box BoxOf(const TPNGImage& shot, std::uint32_t rgb, int fromX = 0, int toX = 1 << 30, int tolerance = 24) {
  Box box;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = std::max(fromX, 0); x < std::min(toX, shot.Width()); ++x)
      if (NearColor(shot.Pixel(x, y) & 0xFFFFFF, rgb, tolerance)) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// Headless Chromium with a window of 800 x 600 at one pixel a pixel.
std::vector<std::string> ChromiumCommand(const std::string& chromium) {
  std::vector<std::string> command = {chromium};
  if (::geteuid() == 0) command.push_back("--no-sandbox");  // Chromium refuses to run as root otherwise
  for (const char* flag : {"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                           "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                           "--force-device-scale-factor=1", "--window-size=800,600"})
    command.push_back(flag);
  return command;
}

// The page at url as dir/shot.png.
bool Screenshot(std::vector<std::string> command, const std::string& url, const fs::path& dir) {
  command.push_back("--user-data-dir=" + (dir / "profile-shot").string());
  command.push_back("--screenshot=" + (dir / "shot.png").string());
  command.push_back(url);
  return RunProgram(command, dir / "shot.out");
}

class HTMLInABrowser : public ScratchFolderTest {};

TEST_F(HTMLInABrowser, PicturesShowAtTheirSizesAndTheFootnoteAnchorExists) {
  const std::string chromium = FindOnPath("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not on PATH (scripts/install-deps installs it)";

  constexpr std::uint32_t kRed = 0xDC1414, kGreen = 0x14A014, kMagenta = 0xC800C8;
  // A PNG whose right half is transparent: only its left half, 32 x 32, is magenta on the page.
  std::vector<std::uint32_t> argb;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) argb.push_back(x < 32 ? 0xFF000000 | kMagenta : 0x00000000);
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Pictures {\\pict\\jpegblip " +
                          HexOf(EncodeJPEG(TBitmap(96, 64, kRed))) + "} {\\pict\\dibitmap0 " + PackedDIB(80, 48, kGreen) +
                          "} {\\pict\\pngblip " + HexOf(EncodePNG(64, 32, argb)) +
                          "} and a note{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} The note text.}\\par}";
  std::ofstream(dir_ / "article.rtf", std::ios::binary) << rtf;
  ASSERT_TRUE(RunProgram({PENNARO_CONVERT_EXE, (dir_ / "article.rtf").string(), Html()}, dir_ / "convert.out"));
  for (const char* picture : {"1.jpg", "2.jpg", "3.jpg"}) EXPECT_TRUE(fs::is_regular_file(dir_ / picture)) << picture;

  const std::vector<std::string> common = ChromiumCommand(chromium);
  const std::string url = "file://" + Html();
  ASSERT_TRUE(Screenshot(common, url, dir_));
  TPNGImage screenshot;
  ASSERT_TRUE(screenshot.LoadFromBytes(ReadFile(dir_ / "shot.png")));

  struct Expected {
    const char* what;
    std::uint32_t rgb;
    int width, height;
    int slack;  // the PNG's edge between colour and blended background lies inside its JPEG,
                // where chroma is shared by neighbouring pixels: one pixel either way
  };
  const Expected pictures[] = {
      {"JPEG", kRed, 96, 64, 0}, {"bitmap", kGreen, 80, 48, 0}, {"PNG", kMagenta, 32, 32, 1}};
  for (const Expected& p : pictures) {
    SCOPED_TRACE(p.what);
    const Box box = BoxOf(screenshot, p.rgb);
    EXPECT_NEAR(box.Width(), p.width, p.slack);
    EXPECT_EQ(box.Height(), p.height);
  }
  // The PNG's transparent half shows the page colour.
  const Box pngBox = BoxOf(screenshot, kMagenta);
  EXPECT_TRUE(NearColor(screenshot.Pixel(pngBox.left + 48, pngBox.top + 16) & 0xFFFFFF, 0xFFFFFF, 8));
  EXPECT_LT(BoxOf(screenshot, kRed).right, BoxOf(screenshot, kGreen).left) << "in document order";

  std::vector<std::string> dom = common;
  dom.push_back("--user-data-dir=" + (dir_ / "profile-dom").string());
  dom.push_back("--dump-dom");
  dom.push_back(url);
  ASSERT_TRUE(RunProgram(dom, dir_ / "dom.html"));
  const std::string page = ReadFile(dir_ / "dom.html");
  EXPECT_NE(page.find("<a href=\"#footnote0\">1</a>"), std::string::npos) << page;
  EXPECT_NE(page.find("<a name=\"footnote0\"></a>"), std::string::npos) << page;
  EXPECT_NE(page.find("The note text."), std::string::npos);
}

TEST_F(HTMLInABrowser, WebHTMLShowsItsHeadingListTablePictureAndNote) {
  const std::string chromium = FindOnPath("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not on PATH (scripts/install-deps installs it)";
  constexpr std::uint32_t kRed = 0xDC1414, kYellow = 0xFFFF00, kCyan = 0x00FFFF, kMagenta = 0xFF00FF;
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green255\\blue0;\\red0\\green255\\blue255;"
      "\\red255\\green0\\blue255;}{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}}"
      "{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}}}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
      "{\\pard\\s1 {\\highlight1 Heading}\\par}\\pard Body {\\highlight2 text}\\par"
      "\\pard\\ls1 one\\par\\pard\\ls1 two\\par"
      "\\trowd\\trhdr\\clbrdrb\\brdrs\\cellx2000\\clbrdrb\\brdrs\\cellx4000\\pard\\intbl Name\\cell Value\\cell\\row"
      "\\trowd\\clbrdrb\\brdrs\\cellx2000\\clbrdrb\\brdrs\\cellx4000\\pard\\intbl {\\highlight3 A}\\cell B\\cell\\row"
      "\\pard {\\pict\\jpegblip " +
      HexOf(EncodeJPEG(TBitmap(96, 64, kRed))) +
      "} and a note{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} The note text.}\\par}";
  std::ofstream(dir_ / "rich.rtf", std::ios::binary) << rtf;
  ASSERT_TRUE(RunProgram({PENNARO_CONVERT_EXE, (dir_ / "rich.rtf").string(), Html(), "--html", "web"},
                         dir_ / "convert.out"));
  const std::vector<std::string> common = ChromiumCommand(chromium);
  const std::string url = "file://" + Html();
  ASSERT_TRUE(Screenshot(common, url, dir_));
  TPNGImage screenshot;
  ASSERT_TRUE(screenshot.LoadFromBytes(ReadFile(dir_ / "shot.png")));
  const Box heading = BoxOf(screenshot, kYellow), body = BoxOf(screenshot, kCyan), cell = BoxOf(screenshot, kMagenta);
  const Box picture = BoxOf(screenshot, kRed);
  ASSERT_GT(heading.Width(), 0);
  ASSERT_GT(body.Width(), 0);
  EXPECT_GT(heading.Height(), body.Height() + 4) << "the heading is set larger than the text";
  EXPECT_LT(heading.bottom, body.top);
  EXPECT_LT(body.bottom, cell.top) << "the table follows the text and the list";
  EXPECT_EQ(picture.Width(), 96);
  EXPECT_EQ(picture.Height(), 64);
  EXPECT_LT(cell.bottom, picture.top);

  std::vector<std::string> dom = common;
  dom.push_back("--user-data-dir=" + (dir_ / "profile-dom").string());
  dom.push_back("--dump-dom");
  dom.push_back(url);
  ASSERT_TRUE(RunProgram(dom, dir_ / "dom.html"));
  const std::string page = ReadFile(dir_ / "dom.html");
  // The parser kept every element where the writer put it.
  for (const char* part : {"<h2><span style=\"background-color:#ffff00\">Heading</span></h2>",
                           "<ol><li>one</li>\n<li>two</li></ol>", "<table border=\"1\">\n<thead>\n<tr><th>Name</th>",
                           "<img src=\"1.jpg\" alt=\"\" width=\"96\" height=\"64\">",
                           "<sup><a href=\"#fn-rich-1\" id=\"fnref-rich-1\">1</a></sup>",
                           "<section class=\"footnotes\">\n<ol>\n<li id=\"fn-rich-1\"> The note text.<a href=\"#fnref-rich-1\">"})
    EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
}

// An article with a chart (a Windows metafile picture) and an equation object (whose result is a
// Windows metafile of text and a rule): the page shows the chart's bars at their places and
// sizes, and the equation's navy ink beside it.
TEST_F(HTMLInABrowser, MetafileChartAndEquationAreDrawn) {
  const std::string chromium = FindOnPath("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not on PATH (scripts/install-deps installs it)";
  const fs::path pictures = fs::path(PENNARO_TEST_DATA_DIR) / "pictures";
  const std::string chart = ReadFile(pictures / "chart.wmf").substr(22);  // without its placeable header
  const std::string equation = ReadFile(pictures / "equation.wmf");
  ASSERT_FALSE(chart.empty());
  ASSERT_FALSE(equation.empty());
  // The chart is 200 x 120 pixels (5292 x 3175 hundredths of a mm), the equation 96 x 32.
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 A chart {\\pict\\wmetafile8\\picw5292\\pich3175 " +
                          HexOf(chart) + "} and an equation {\\object\\objemb{\\*\\objclass Equation.3}\\objw1440\\objh480" +
                          "{\\*\\objdata 0102}{\\result{\\pict\\wmetafile8\\picw2540\\pich847 " + HexOf(equation) +
                          "}}} in a line.\\par}";
  std::ofstream(dir_ / "article.rtf", std::ios::binary) << rtf;
  ASSERT_TRUE(RunProgram({PENNARO_CONVERT_EXE, (dir_ / "article.rtf").string(), Html()}, dir_ / "convert.out"));
  ASSERT_TRUE(Screenshot(ChromiumCommand(chromium), "file://" + Html(), dir_));
  TPNGImage shot;
  ASSERT_TRUE(shot.LoadFromBytes(ReadFile(dir_ / "shot.png")));

  // The bars inside their two-pixel outlines: 28 x 58, 28 x 88 and 28 x 38 pixels, 40 apart,
  // standing on one line (the chart's small bitmap left of them has red and blue too; a JPEG
  // blurs the colour of blue next to black the most).
  const Box green = BoxOf(shot, 0x00AA00);
  const int chartLeft = green.left - 81;
  const Box red = BoxOf(shot, 0xFF0000, chartLeft + 30, chartLeft + 200);
  const Box blue = BoxOf(shot, 0x0000FF, chartLeft + 30, chartLeft + 200, 64);
  EXPECT_NEAR(red.Width(), 28, 2);
  EXPECT_NEAR(red.Height(), 58, 2);
  EXPECT_NEAR(green.Height(), 88, 2);
  EXPECT_NEAR(blue.Height(), 38, 2);
  EXPECT_NEAR(green.left - red.left, 40, 1);
  EXPECT_NEAR(blue.left - green.left, 40, 1);
  EXPECT_NEAR(red.bottom, blue.bottom, 1);
  // After the chart, the equation's green ink: its rule spans 88 of its 96 pixels, its letters
  // rise above the rule.
  const Box ink = BoxOf(shot, 0x00A000, chartLeft + 200, 1 << 30, 64);
  EXPECT_NEAR(ink.Width(), 88, 3);
  EXPECT_GE(ink.Height(), 18);
}

}  // namespace
}  // namespace pennaro
