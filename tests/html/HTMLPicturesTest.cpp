// Pictures in HTML: the img element and its attributes, the numbered picture files beside the
// HTML file (or where the prefix and picture target point), the bytes in them, and failures.
#include "html/HTMLPictures.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HTMLTestSupport.h"
#include "MetafileData.h"
#include "PictureCodecs.h"
#include "PictureData.h"
#include "html/HTMLWriter.h"
#include "platform/Graphics.h"

namespace pennaro {
namespace {

namespace fs = std::filesystem;
using namespace pennaro::testing;

std::unique_ptr<TBitmap> Bitmap(int w, int h, std::uint32_t rgb = 0x336699) { return std::make_unique<TBitmap>(w, h, rgb); }

// Checks the load with EXPECT, because the fatal ASSERT macros cannot be used in a function that
// returns a value. The image is returned even if loading failed.
std::unique_ptr<TJPEGImage> Jpeg(const std::string& bytes) {
  auto jpeg = std::make_unique<TJPEGImage>();
  EXPECT_TRUE(jpeg->LoadFromBytes(bytes));
  return jpeg;
}

class HTMLPictures : public ScratchFolderTest {
 protected:
  // Saves into dir_/a.html; the body of the file (between the body line and the end line).
  std::string SaveBody(const TestDoc& d, const std::string& prefix = "", const THTMLPictureTarget& target = {},
                       TDVSaveOptions options = {}) {
    // A failed save is reported but does not stop the function, so the text returned afterwards
    // still shows what was written.
    EXPECT_TRUE(SaveHTML(d.view, Html(), "", prefix, options, target));
    const std::string html = ReadFile(Html());
    // Guards the unsigned subtraction below against a file shorter than head and end together.
    if (html.size() < kHead.size() + kEnd.size()) return "(short file) " + html;
    return html.substr(kHead.size(), html.size() - kHead.size() - kEnd.size());
  }
  // Directory iteration has no fixed order, so the names are sorted to make them comparable.
  // Folders are listed along with files.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

struct ImgCase {
  const char* name;
  std::function<void(TDVGraphicItemInfo&)> set;
  const char* img;
};

// All cases use a picture of 30 x 40. Setting one display size writes both attributes, the other
// one taken from the picture: a width of 100 gives width=100 height=40.
TEST_F(HTMLPictures, ImgElementAttributes) {
  const ImgCase cases[] = {
      {"no attributes", [](TDVGraphicItemInfo&) {}, "<img src=\"1.jpg\">"},
      {"display width only: the picture's own height", [](TDVGraphicItemInfo& p) { p.ImageWidth = 100; },
       "<img width=100 height=40 src=\"1.jpg\">"},
      {"display height only: the picture's own width", [](TDVGraphicItemInfo& p) { p.ImageHeight = 7; },
       "<img width=30 height=7 src=\"1.jpg\">"},
      {"middle with a hint",
       [](TDVGraphicItemInfo& p) {
         p.VAlign = TDVVAlign::dvvaMiddle;
         p.SetHint("x");
       },
       "<img align=middle title=\"x\" src=\"1.jpg\">"},
      {"absolute top", [](TDVGraphicItemInfo& p) { p.VAlign = TDVVAlign::dvvaAbsTop; }, "<img align=abstop src=\"1.jpg\">"},
      {"absolute bottom", [](TDVGraphicItemInfo& p) { p.VAlign = TDVVAlign::dvvaAbsBottom; },
       "<img align=absbottom src=\"1.jpg\">"},
      {"absolute middle", [](TDVGraphicItemInfo& p) { p.VAlign = TDVVAlign::dvvaAbsMiddle; },
       "<img align=absmiddle src=\"1.jpg\">"},
      {"alternative text is escaped as an attribute", [](TDVGraphicItemInfo& p) { p.Alt = "a\"b <&> c"; },
       "<img alt=\"a&quot;b &lt;&amp;&gt; c\" src=\"1.jpg\">"},
      {"a hint is escaped as an attribute too", [](TDVGraphicItemInfo& p) { p.SetHint("a\"b <&>"); },
       "<img title=\"a&quot;b &lt;&amp;&gt;\" src=\"1.jpg\">"},
      {"spacing", [](TDVGraphicItemInfo& p) { p.SetSpacing(5); }, "<img hspace=5 vspace=5 src=\"1.jpg\">"},
      {"every part in order",
       [](TDVGraphicItemInfo& p) {
         p.VAlign = TDVVAlign::dvvaAbsMiddle;
         p.ImageWidth = 60;
         p.ImageHeight = 80;
         p.Alt = "alt";
         p.SetSpacing(2);
         p.SetHint("hint");
       },
       "<img align=absmiddle width=60 height=80 alt=\"alt\" hspace=2 vspace=2 title=\"hint\" src=\"1.jpg\">"},
      {"size attributes suppressed",
       [](TDVGraphicItemInfo& p) {
         // The suppression wins over a display width that is set, so neither size attribute is
         // written.
         p.ImageWidth = 60;
         p.NoHTMLImageSize = true;
       },
       "<img src=\"1.jpg\">"},
  };
  for (const ImgCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Existing files are skipped when a number is chosen, so without this the second case would
    // write 2.jpg and miss its expected src.
    fs::remove(dir_ / "1.jpg");
    TestDoc d;
    // The attributes are set on the item after it has joined the document, through the reference
    // that Picture returns.
    c.set(d.Picture(Bitmap(30, 40)));
    EXPECT_EQ(SaveBody(d), Body("<div>" + std::string(c.img) + "</div>\r\n"));
  }
}

TEST_F(HTMLPictures, PicturesInTextAndInLinks) {
  TestDoc d;
  d.Text("a");
  d.Picture(Bitmap(2, 2));
  d.More("b");
  d.Picture(Bitmap(2, 2), true).SetHint("h");  // a picture inside a hyperlink carries its hint twice
  d.Picture(Bitmap(2, 2), true);             // without a hint it has no anchor
  EXPECT_EQ(SaveBody(d), Body("<div>a<img src=\"1.jpg\">b<a title=\"h\"><img title=\"h\" src=\"2.jpg\"></a>"
                              "<img src=\"3.jpg\"></div>\r\n"));
}

// The item texts hold single bytes, which become UTF-8: E9 turns into C3 A9, and 80 into E2 82 AC,
// the euro sign as in Windows-1252. The blank after \xE9 also ends the escape, which would
// otherwise take in any hex digits that follow.
TEST_F(HTMLPictures, AlternativeTextUnderTheUtf8Option) {
  TestDoc d;
  d.Picture(Bitmap(2, 2)).Alt = "caf\xE9 \"1\"";
  d.Picture(Bitmap(2, 2)).SetHint("\x80");
  EXPECT_EQ(SaveBody(d, "", {}, {TDVSaveOption::dvsoUTF8}),
            Body("<div><img alt=\"caf\xC3\xA9 &quot;1&quot;\" src=\"1.jpg\"><img title=\"\xE2\x82\xAC\" src=\"2.jpg\"></div>\r\n"));
}

// Each picture takes the next number that is free. With 2.jpg present, the first picture gets 1,
// and the second passes over 2 and gets 3.
TEST_F(HTMLPictures, FilesAreNumberedPastExistingOnes) {
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    std::vector<std::string> written;  // by the two pictures, in order
  };
  const Case cases[] = {
      {"none taken", {}, {"1.jpg", "2.jpg"}},
      {"1.jpg exists", {"1.jpg"}, {"2.jpg", "3.jpg"}},
      {"a gap is used", {"2.jpg"}, {"1.jpg", "3.jpg"}},
      {"1.jpg to 3.jpg exist", {"1.jpg", "2.jpg", "3.jpg"}, {"4.jpg", "5.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the folder, including the last case's HTML file, so that only the files named by
    // this case count as taken.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    for (const std::string& name : c.existing) std::ofstream(dir_ / name) << "old";
    TestDoc d;
    d.Picture(Bitmap(2, 2));
    d.Picture(Bitmap(2, 2));
    EXPECT_EQ(SaveBody(d), Body("<div><img src=\"" + c.written[0] + "\"><img src=\"" + c.written[1] + "\"></div>\r\n"));
    for (const std::string& name : c.existing) EXPECT_EQ(ReadFile(dir_ / name), "old") << name << " is never overwritten";
    for (const std::string& name : c.written) EXPECT_TRUE(DecodeJPEG(ReadFile(dir_ / name)).bitmap) << name;
  }
}

// A dangling link does not exist as far as fs::exists is concerned, since that looks at the
// target. Number 1 must still count as taken, and so must the folder at 2, which leaves 3.
TEST_F(HTMLPictures, NamesThatAreLinksOrFoldersAreSkipped) {
  fs::create_symlink(dir_ / "elsewhere.jpg", dir_ / "1.jpg");  // dangling: must not be followed
  fs::create_directory(dir_ / "2.jpg");
  TestDoc d;
  d.Picture(Bitmap(2, 2));
  EXPECT_EQ(SaveBody(d), Body("<div><img src=\"3.jpg\"></div>\r\n"));
  // Writing through the link would have created its target, so the target's absence shows that the
  // link was not followed.
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere.jpg"));
}

// Numbers follow the order of writing, not the order in the document. The note stands before the
// second picture, but its text is written in the section at the end, so its picture gets 2.
TEST_F(HTMLPictures, OneCounterForTheMainTextAndTheNotes) {
  TestDoc d;
  d.Text("a");
  TDVFootnoteItemInfo& note = d.Footnote("");
  TestDoc::Picture(note.Document(), Bitmap(2, 2));
  d.Picture(Bitmap(2, 2));
  EXPECT_EQ(SaveBody(d), Body("<div>a<a href=\"#footnote0\">1</a><img src=\"1.jpg\"></div>\r\n") + kNoteLine +
                             "<a name=\"footnote0\"></a>" + Body("<div><img src=\"2.jpg\"></div>\r\n"));
}

// The prefix is put directly in front of the number, so it names a folder only up to its last
// slash: "img" gives img1.jpg, "pics/" gives 1.jpg inside pics. A relative prefix counts from the
// HTML file's folder, and an absolute one is used as it is for both the file and the src.
TEST_F(HTMLPictures, ImagesPrefix) {
  fs::create_directory(dir_ / "pics");
  // The folder is abs, and "p" is the beginning of the file name, so the file is p1.jpg.
  const std::string absolute = (dir_ / "abs" / "p").string();
  fs::create_directory(dir_ / "abs");
  struct Case {
    std::string prefix;
    std::string src;
    fs::path file;
  };
  const Case cases[] = {
      {"img", "img1.jpg", dir_ / "img1.jpg"},
      {"pics/", "pics/1.jpg", dir_ / "pics" / "1.jpg"},
      {"pics/img", "pics/img1.jpg", dir_ / "pics" / "img1.jpg"},
      {absolute, absolute + "1.jpg", dir_ / "abs" / "p1.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    TestDoc d;
    d.Picture(Bitmap(2, 2));
    EXPECT_EQ(SaveBody(d, c.prefix), Body("<div><img src=\"" + c.src + "\"></div>\r\n"));
    EXPECT_TRUE(fs::is_regular_file(c.file));
  }
}

// With a picture URL the prefix decides only where the files go, and the src is built from the
// URL, a slash and the file name. A URL ending in two slashes loses one and gets one back, so both
// appear in the src.
TEST_F(HTMLPictures, PictureURLNamesTheFilesWrittenIntoThePictureFolder) {
  const fs::path folder = dir_ / "site";
  fs::create_directory(folder);
  struct Case {
    std::string url;
    std::string src;
  };
  const Case cases[] = {
      {"images/stories/pennaro", "images/stories/pennaro/1.jpg"},
      {"images/stories/pennaro/", "images/stories/pennaro/1.jpg"},  // one trailing slash dropped
      {"http://example.com/a//", "http://example.com/a//1.jpg"},
      {"/p?a=1&b=\"2\"<x>", "/p?a=1&amp;b=&quot;2&quot;&lt;x&gt;/1.jpg"},  // escaped as a whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Removes the last case's picture, so that each case writes number 1 again.
    fs::remove(folder / "1.jpg");
    TestDoc d;
    d.Picture(Bitmap(2, 2));
    EXPECT_EQ(SaveBody(d, folder.string() + "/", {c.url, nullptr}), Body("<div><img src=\"" + c.src + "\"></div>\r\n"));
    EXPECT_TRUE(fs::is_regular_file(folder / "1.jpg"));
    EXPECT_FALSE(fs::exists(dir_ / "1.jpg")) << "nothing beside the HTML file";
  }
}

// The note's text is written separately from the main text, so the folder and the URL have to
// reach it as well.
TEST_F(HTMLPictures, NotesTakeThePictureURLAndFolderToo) {
  const fs::path folder = dir_ / "site";
  fs::create_directory(folder);
  TestDoc d;
  d.Text("a");
  TestDoc::Picture(d.Footnote("").Document(), Bitmap(2, 2));
  EXPECT_EQ(SaveBody(d, folder.string() + "/", {"pics", nullptr}),
            Body("<div>a<a href=\"#footnote0\">1</a></div>\r\n") + kNoteLine + "<a name=\"footnote0\"></a>" +
                Body("<div><img src=\"pics/1.jpg\"></div>\r\n"));
  EXPECT_TRUE(fs::is_regular_file(folder / "1.jpg"));
}

// The first two saves share the numbering object and write 1 to 4. The third save does without it,
// finds 1 free, and then has to pass 2, 3 and 4 to reach 5.
TEST_F(HTMLPictures, RunNumberingContinuesPastTheLastNumberOfTheFolder) {
  THTMLPictureNumbering numbering;
  TestDoc d;
  d.Picture(Bitmap(2, 2));
  d.Picture(Bitmap(2, 2));
  EXPECT_EQ(SaveBody(d, "", {"", &numbering}), Body("<div><img src=\"1.jpg\"><img src=\"2.jpg\"></div>\r\n"));
  fs::remove(dir_ / "1.jpg");
  // The next save of the run starts after 2, although 1.jpg is free again; one without the run's
  // numbering probes from 1.
  EXPECT_EQ(SaveBody(d, "", {"", &numbering}), Body("<div><img src=\"3.jpg\"><img src=\"4.jpg\"></div>\r\n"));
  EXPECT_EQ(SaveBody(d), Body("<div><img src=\"1.jpg\"><img src=\"5.jpg\"></div>\r\n"));
  // The two files of the third save are not counted, because that save was not given the
  // numbering.
  EXPECT_EQ(numbering.FilesWritten(), 4);
  // Last numbers are kept per folder, named with its trailing slash. A folder without any numbered
  // file gives 0.
  EXPECT_EQ(numbering.Last(dir_.string() + "/"), 4);
  EXPECT_EQ(numbering.Last("/elsewhere/"), 0);
}

// Comparing the bytes shows that the picture is not decoded and encoded again, which would change
// them, as JPEG encoding loses detail.
TEST_F(HTMLPictures, JpegIsCopiedByteForByte) {
  const std::string bytes = PictureFixture("tiny.jpg");
  TestDoc d;
  d.Picture(Jpeg(bytes));
  SaveBody(d);
  EXPECT_EQ(ReadFile(dir_ / "1.jpg"), bytes);
}

TEST_F(HTMLPictures, BitmapsPNGsAndMetafilesAreEncodedAtTheirSize) {
  // A bitmap of two halves.
  auto bitmap = Bitmap(40, 20, 0xFF0000);
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x) bitmap->SetPixel(x, y, 0x0000FF);
  // A PNG: opaque green left, fully transparent right.
  std::vector<std::uint32_t> argb;
  // Alpha is in the top byte: the left 16 columns are opaque green, and the right 16 have alpha 0
  // and must take on the background.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) argb.push_back(x < 16 ? 0xFF00FF00 : 0x00000000);
  auto png = std::make_unique<TPNGImage>();
  ASSERT_TRUE(png->LoadFromBytes(EncodePNG(32, 16, argb)));
  auto metafile = std::make_unique<TMetafile>();
  metafile->SetBytes("\x01\x00\x09\x00", false);
  metafile->SetSize(24, 12);
  auto icon = std::make_unique<TIcon>();
  // The icon has a size but no drawn content, so the whole of its JPEG is expected in the
  // background colour.
  icon->SetSize(16, 16);
  // A metafile that draws: a red brush filling the left half of its 24 x 12 window.
  auto drawn = std::make_unique<TMetafile>();
  // The brush record holds red in the lowest byte, so its 0x0000FF is checked below as the pixel
  // colour 0xFF0000.
  drawn->SetBytes(testing::Wmf({testing::WmfRec(0x020C, testing::Bytes().u16(12).u16(24).str()),
                                testing::WmfRec(0x02FC, testing::Bytes().u16(0).u32(0x0000FF).u16(0).str()),
                                testing::WmfRec(0x012D, testing::Bytes().u16(0).str()),
                                testing::WmfRec(0x041B, testing::Bytes().u16(12).u16(12).u16(0).u16(0).str())}),
                  false);
  drawn->SetSize(24, 12);

  struct Check {
    const char* file;
    int width, height;
    std::vector<std::pair<std::pair<int, int>, std::uint32_t>> pixels;
  };
  // Two backgrounds are needed to show that empty areas take the view's colour. With the window
  // colour alone, a fixed white would pass too.
  for (const TColor background : {clWindow, clYellow}) {
    SCOPED_TRACE(background);
    // The folder is emptied so that the second round numbers its files from 1 again, as the checks
    // expect.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    TestDoc d;
    d.view.Color = background;
    // The document takes ownership of each picture, so both rounds are given clones and the
    // originals stay available.
    d.Picture(bitmap->Clone());
    d.Picture(png->Clone());
    d.Picture(metafile->Clone());
    d.Picture(icon->Clone());
    d.Picture(drawn->Clone());
    SaveBody(d);
    const std::uint32_t bg = background == clYellow ? 0xFFFF00 : 0xFFFFFF;
    const Check checks[] = {
        {"1.jpg", 40, 20, {{{2, 2}, 0xFF0000}, {{37, 17}, 0x0000FF}, {{10, 10}, 0xFF0000}}},
        {"2.jpg", 32, 16, {{{2, 2}, 0x00FF00}, {{29, 13}, bg}}},
        {"3.jpg", 24, 12, {{{0, 0}, bg}, {{23, 11}, bg}}},
        {"4.jpg", 16, 16, {{{8, 8}, bg}}},
        {"5.jpg", 24, 12, {{{4, 6}, 0xFF0000}, {{20, 6}, bg}}},
    };
    for (const Check& c : checks) {
      SCOPED_TRACE(c.file);
      const DecodedJPEG decoded = DecodeJPEG(ReadFile(dir_ / c.file));
      ASSERT_TRUE(decoded.bitmap);
      // The files are expected as non-progressive JPEGs with three colour components, whatever
      // kind of picture they come from.
      EXPECT_FALSE(decoded.progressive);
      EXPECT_EQ(decoded.components, 3);
      EXPECT_EQ(decoded.bitmap->Width(), c.width);
      EXPECT_EQ(decoded.bitmap->Height(), c.height);
      // Colours are compared with a tolerance because JPEG is lossy. The points within
      // two-coloured pictures lie away from the dividing edge, where the colours may run into each
      // other: x is 2, 10 or 37 where the halves meet at 20.
      for (const auto& [at, rgb] : c.pixels)
        EXPECT_TRUE(NearColor(decoded.bitmap->Pixel(at.first, at.second), rgb))
            << at.first << "," << at.second << " " << std::hex << decoded.bitmap->Pixel(at.first, at.second);
    }
  }
}

// A metafile's size comes from the file: one too large for a JPEG, or for memory, is drawn
// smaller in its proportions rather than failing the save or taking gigabytes.
TEST_F(HTMLPictures, HugeMetafilesAreDrawnSmallerInTheirProportions) {
  struct Case {
    int width, height;
    int drawnWidth, drawnHeight;
  };
  // A side is held to 65500 and the other follows, rounded down: 50 * 65500 / 1511811 is about 2.2
  // and gives 2, and 30 * 65500 / 65600 is about 29.95 and gives 29. The area is limited as well:
  // 64000 x 64000 comes down to 4000 x 4000, 16,000,000 pixels, while 8000 x 2000 has just that
  // many and keeps its size.
  const Case cases[] = {{1511811, 50, 65500, 2}, {64000, 64000, 4000, 4000}, {8000, 2000, 8000, 2000}, {30, 65600, 29, 65500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    auto metafile = std::make_unique<TMetafile>();
    metafile->SetBytes("\x01\x00\x09\x00", false);
    metafile->SetSize(c.width, c.height);
    TestDoc d;
    d.Picture(std::move(metafile));
    EXPECT_EQ(SaveBody(d), Body("<div><img src=\"1.jpg\"></div>\r\n"));
    const DecodedJPEG decoded = DecodeJPEG(ReadFile(dir_ / "1.jpg"));
    ASSERT_TRUE(decoded.bitmap);
    EXPECT_EQ(decoded.bitmap->Width(), c.drawnWidth);
    EXPECT_EQ(decoded.bitmap->Height(), c.drawnHeight);
  }
}

// A picture without pixels, or no picture at all, gives neither an img element nor a file and uses
// up no number, so the one real picture is still 1.jpg.
TEST_F(HTMLPictures, PicturesWithoutPixelsWriteNothing) {
  TestDoc d;
  d.Text("a");
  d.Picture(std::make_unique<TBitmap>());
  d.Picture(std::make_unique<TJPEGImage>());
  d.Picture(std::make_unique<TPNGImage>());
  d.Picture(nullptr);
  d.Picture(Bitmap(2, 2));
  EXPECT_EQ(SaveBody(d), Body("<div>a<img src=\"1.jpg\"></div>\r\n"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"1.jpg", "a.html"}));
}

// The save returns false at the picture and leaves the HTML file as far as it got: the head, the
// base font and the text before the picture. Neither the later text nor the end line follows.
TEST_F(HTMLPictures, AFailedPictureFileEndsTheSave) {
  TestDoc d;
  d.Text("a");
  d.Picture(Bitmap(2, 2));
  d.More("never written");
  // The prefix names a folder that does not exist.
  EXPECT_FALSE(SaveHTML(d.view, Html(), "", "missing/", {}));
  EXPECT_EQ(ReadFile(Html()), kHead + kBaseFont + "<div>a");
  // A folder that cannot be written into.
  if (::geteuid() != 0) {
    fs::create_directory(dir_ / "locked");
    // Reading and entering the folder stay allowed, so that it can be listed at the end, but
    // creating a file in it is not.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(SaveHTML(d.view, Html(), "", "locked/", {}));
    EXPECT_EQ(ReadFile(Html()), kHead + kBaseFont + "<div>a");
  }
  // The list is built in sorted order to match Files, which also reports the locked folder.
  std::vector<std::string> expected = {"a.html"};
  if (::geteuid() != 0) expected.push_back("locked");
  EXPECT_EQ(Files(), expected) << "no picture file anywhere";
  if (::geteuid() != 0) {
    EXPECT_TRUE(fs::is_empty(dir_ / "locked"));
  }
}

TEST_F(HTMLPictures, AFailedWriteLeavesNoHalfFile) {
  // A file size limit stands in for a full disk: writes beyond it fail with EFBIG.
  TestDoc d;
  auto noise = Bitmap(200, 200);
  // Noise compresses badly, so the JPEG grows past the 4096 byte limit set below, which a picture
  // of one colour might not. The unsigned product wraps around, and the shift by 8 leaves a 24-bit
  // colour.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) noise->SetPixel(x, y, std::uint32_t(x * 7919 + y * 104729) * 2654435761u >> 8);
  d.Picture(std::move(noise));
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit also raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write returns an error that the save can handle.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  // Lowering the soft limit alone allows it to be raised again afterwards without special rights.
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The result is kept and checked later, because the limit and the signal handling apply to the
  // whole process and are put back before anything is reported.
  const bool saved_ok = SaveHTML(d.view, Html(), "", "", {});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(saved_ok);
  // The partly written picture must be gone after the failure, while the HTML file stays.
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.html"}));
}

}  // namespace
}  // namespace pennaro
