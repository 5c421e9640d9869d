// Pictures of imported RTF articles: with pennaro-import's picture folder and URL, the rows name
// files that exist in the folder, at their pixel sizes; without them, bare numbered names in the
// run's temporary folder; the window's memo names the folder that holds them.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "PictureCodecs.h"
#include "platform/Graphics.h"
#include "platform/JPEGEncoder.h"

namespace fs = std::filesystem;

namespace pennaro::test {
namespace {

using pennaro::testing::DecodeJPEG;
using pennaro::testing::EncodePNG;
using pennaro::testing::HexOf;

// An RTF article with an embedded JPEG of width x height pixels and, when pngWidth > 0, a PNG.
std::string Article(int width, int height, int pngWidth = 0, int pngHeight = 0) {
  // The tests check the pixel size of what the import writes, never its colours, so one flat
  // bitmap per picture is enough.
  const std::string jpeg = EncodeJPEG(TBitmap(width, height, 0x2040C0));
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Pictures {\\pict\\jpegblip " + HexOf(jpeg) + "}";
  if (pngWidth > 0) {
    // The cast comes before the multiplication so that the product is a std::size_t; 20 x 10 gives
    // the 200 pixels the encoder is handed.
    const std::string png = EncodePNG(pngWidth, pngHeight, std::vector<std::uint32_t>(std::size_t(pngWidth) * pngHeight, 0xFFC04020));
    rtf += " and {\\pict\\pngblip " + HexOf(png) + "}";
  }
  return rtf + " end.\\par}";
}

// The src attributes of the img elements of an intro text, in order.
std::vector<std::string> Sources(const QByteArray& introtext) {
  std::vector<std::string> sources;
  // The pattern wants src to be the last attribute, directly before the closing bracket. An img
  // written any other way is not matched, and the callers notice it as a wrong number of sources.
  const QRegularExpression img(QStringLiteral("<img[^>]* src=\"([^\"]*)\">"));
  for (auto it = img.globalMatch(QString::fromUtf8(introtext)); it.hasNext();) sources.push_back(it.next().captured(1).toStdString());
  return sources;
}

// The defaulted comparison is what lets EXPECT_EQ compare two sizes as a whole. A failed decode
// gives -1 x -1, which equals no size a test expects.
struct Size {
  int width, height;
  bool operator==(const Size&) const = default;
};

// A file that cannot be opened reads as an empty string, so a missing picture surfaces as a failed
// comparison and not as an exception.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixel size of a JPEG file; -1 x -1 when it is missing or does not decode.
Size JPEGSize(const fs::path& file) {
  const auto decoded = DecodeJPEG(ReadBytes(file));
  return decoded.bitmap ? Size{decoded.bitmap->Width(), decoded.bitmap->Height()} : Size{-1, -1};
}

// The tool's outcome with its output turned into std::string, so the tests can search it with
// find() and print it on failure.
struct ToolRun {
  int exitCode = -1;
  std::string out, err;
};

class ImportPictures : public ScratchDatabaseTest {
 protected:
  // The extra options go after the common arguments and before the article directory, which stays
  // the last argument.
  ToolRun Import(const std::string& directory, const QStringList& extra) const {
    const ToolResult result =
        RunImportTool(ImportToolArguments() << extra << QString::fromStdString(directory), server().password);
    return {result.exitCode, result.out.toStdString(), result.err.toStdString()};
  }

};

// The rows of jos_content by title.
std::map<std::string, ContentRow> RowsByTitle(const QSqlDatabase& db, const QString& database) {
  std::map<std::string, ContentRow> rows;
  // The key is taken before the row's contents are moved into the map. With two rows of the same
  // title the later one replaces the earlier, so this suits a table where titles are unique.
  for (ContentRow& row : ReadContent(db, database)) rows[row.Text("title").toStdString()] = std::move(row);
  return rows;
}

// Three pictures in two articles go to a folder that already holds 1.jpg. The test ties both ends
// together: every src in the rows has the URL prefix, and the name after it is a file of the right
// pixel size.
TEST_F(ImportPictures, PictureFolderAndURL) {
  ScratchFolder articles, site;
  articles.Write("Two pictures.rtf", Article(24, 16, 20, 10));
  articles.Write("One picture.rtf", Article(40, 8));
  articles.Write("No picture.txt", "plain");
  site.Write("pennaro/1.jpg", "an older picture");  // the folder exists and holds 1.jpg already
  const fs::path folder = fs::path(site.Path()) / "pennaro";

  // The URL has a trailing slash here and none in the second run below. The sources must come out
  // with a single slash before the name.
  const ToolRun run = Import(articles.Path(), {U("--pictures-dir"), QString::fromStdString(folder.string()),
                                               U("--pictures-url"), U("images/stories/pennaro/")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("3 picture files written to " + folder.string() + "/"), std::string::npos) << run.err;

  const std::map<std::string, ContentRow> rows = RowsByTitle(Admin(), Scratch());
  ASSERT_EQ(rows.size(), 3u);
  // Sizes stand in the order of the pictures within the article, the JPEG before the PNG. The PNG
  // is also read back with JPEGSize, so it has to arrive in the folder as a JPEG.
  const std::map<std::string, std::vector<Size>> expected = {
      {"Two pictures", {{24, 16}, {20, 10}}}, {"One picture", {{40, 8}}}, {"No picture", {}}};
  std::vector<std::string> names;
  for (const auto& [title, sizes] : expected) {
    SCOPED_TRACE(title);
    const std::vector<std::string> sources = Sources(rows.at(title).Introtext);
    ASSERT_EQ(sources.size(), sizes.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const std::string prefix = "images/stories/pennaro/";
      // This has to be an ASSERT: on a source shorter than the prefix, the substr below would
      // throw.
      ASSERT_EQ(sources[i].substr(0, prefix.size()), prefix);
      const std::string name = sources[i].substr(prefix.size());
      names.push_back(name);
      EXPECT_EQ(JPEGSize(folder / name), sizes[i]) << name;
    }
  }
  // The names were collected in title order, which need not be the order of the run. Sorting as
  // text works because the numbers have one digit; 10.jpg would come before 2.jpg.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"2.jpg", "3.jpg", "4.jpg"})) << "numbered over the run, past 1.jpg";
  EXPECT_EQ(ReadBytes(folder / "1.jpg"), "an older picture");

  // A second run into the same folder takes the next numbers.
  ASSERT_EQ(Import(articles.Path(), {U("--pictures-dir"), QString::fromStdString(folder.string()), U("--pictures-url"),
                                     U("images/stories/pennaro")})
                .exitCode,
            0);
  // One old file plus three from each of the two runs makes 7. Had the second run reused the
  // numbers 2 to 4, there would be 4.
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(folder)) files += e.path().extension() == ".jpg";
  EXPECT_EQ(files, 7u);
}

TEST_F(ImportPictures, NumbersStartPastTheHighestNumberInTheFolder) {
  // A gap (a deleted picture of an old article) is never filled: the old article would show the new picture.
  struct Case {
    const char* what;
    std::vector<std::string> present;
    std::vector<std::string> expected;  // the names the two pictures of the article get
  };
  // The highest number is found by value, not by text: with 2, 3 and 10 present the next is 11,
  // although "3.jpg" sorts after "10.jpg". The last case shows that a number counts only as the
  // whole name before an extension, so "9" alone does not.
  const Case cases[] = {
      {"empty folder", {}, {"1.jpg", "2.jpg"}},
      {"gaps below the highest", {"2.jpg", "3.jpg", "10.jpg"}, {"11.jpg", "12.jpg"}},
      {"any extension counts", {"4.png", "1.jpg"}, {"5.jpg", "6.jpg"}},
      {"names that are not numbers", {"7a.jpg", "x8.jpg", "9", "notes.txt"}, {"1.jpg", "2.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New folders for each case, since pictures left by one case would raise the numbers of the
    // next.
    ScratchFolder articles, site;
    articles.Write("Two pictures.rtf", Article(24, 16, 20, 10));
    // Made explicitly because the first case writes no file that would bring the folder into
    // being.
    fs::create_directories(fs::path(site.Path()) / "pics");
    for (const std::string& name : c.present) site.Write("pics/" + name, "older");
    const ToolRun run = Import(articles.Path(), {U("--pictures-dir"), QString::fromStdString(site.Path() + "pics"),
                                                 U("--pictures-url"), U("images")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The database is shared by all the cases and every article has the same title, so the row of
    // this case is taken from the end and not looked up by title.
    const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(Sources(rows.back().Introtext), (std::vector<std::string>{"images/" + c.expected[0], "images/" + c.expected[1]}));
    for (const std::string& name : c.present) EXPECT_EQ(ReadBytes(site.Path() + "pics/" + name), "older") << name;
  }
}

TEST_F(ImportPictures, WithoutOptionsPicturesStayInTheTemporaryFolderUnderBareNames) {
  ScratchFolder articles;
  articles.Write("Two pictures.rtf", Article(24, 16, 20, 10));
  const ToolRun run = Import(articles.Path(), {});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string marker = "2 picture files written to ";
  const std::size_t at = run.err.find(marker);
  ASSERT_NE(at, std::string::npos) << run.err;
  // The folder is the rest of that line. The marker is 27 characters long, so with the marker at 0
  // and the line break at 37 the length is 37 - 0 - 27 = 10. Without a line break the huge count
  // simply runs to the end of the text.
  const fs::path folder = run.err.substr(at + marker.size(), run.err.find('\n', at) - at - marker.size());
  const std::vector<std::string> sources = Sources(RowsByTitle(Admin(), Scratch()).at("Two pictures").Introtext);
  EXPECT_EQ(sources, (std::vector<std::string>{"1.jpg", "2.jpg"}));
  EXPECT_EQ(JPEGSize(folder / "1.jpg"), (Size{24, 16}));
  EXPECT_EQ(JPEGSize(folder / "2.jpg"), (Size{20, 10}));
  EXPECT_FALSE(fs::exists(folder / "jos_content.html"));
  // The tool leaves the folder behind because it holds pictures, so the test has to delete it.
  fs::remove_all(folder);
}

TEST_F(ImportPictures, FolderAndURLGoTogether) {
  ScratchFolder articles;
  articles.Write("a.rtf", Article(8, 8));
  // A folder alone, a URL alone, and a folder given as an empty value beside a URL: all three are
  // refused alike.
  for (const QStringList& options :
       {QStringList{U("--pictures-dir"), QString::fromStdString(articles.Path() + "p")},
        QStringList{U("--pictures-url"), U("images")}, QStringList{U("--pictures-dir="), U("--pictures-url=x")}}) {
    SCOPED_TRACE(options.join(U(" ")).toStdString());
    const ToolRun run = Import(articles.Path(), options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("--pictures-"), std::string::npos) << run.err;
  }
  // Counted after the loop, so it covers the three runs together.
  EXPECT_EQ(CountContent(Admin(), Scratch()), 0);
  EXPECT_FALSE(fs::exists(articles.Path() + "p"));
}

TEST_F(ImportPictures, AFolderThatCannotBeMadeStopsTheRunBeforeAnyInsert) {
  ScratchFolder articles;
  articles.Write("a.rtf", Article(8, 8));
  // A path below a regular file can never become a directory, whatever rights the test runs with.
  // The file has no article ending, so it does not join the import.
  const std::string blocked = articles.Write("file", "not a folder") + "/pictures";
  const ToolRun run = Import(articles.Path(), {U("--pictures-dir"), QString::fromStdString(blocked), U("--pictures-url"), U("x")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Cannot create the picture folder"), std::string::npos) << run.err;
  EXPECT_EQ(CountContent(Admin(), Scratch()), 0);
}

TEST_F(ImportPictures, ADryRunLeavesThePictureFolderAlone) {
  ScratchFolder articles;
  articles.Write("a.rtf", Article(8, 8));
  const std::string folder = articles.Path() + "site";
  const ToolRun run = Import(articles.Path(), {U("--dry-run"), U("--pictures-dir"), QString::fromStdString(folder),
                                               U("--pictures-url"), U("images")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The folder did not exist before, so its absence shows that a dry run does not even create it.
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(CountContent(Admin(), Scratch()), 0);
}

class ImportPicturesWindow : public ImportWindowFixture {};

TEST_F(ImportPicturesWindow, MemoNamesTheFolderAfterAnImportThatWrotePictures) {
  ScratchFolder articles;
  articles.Write("Text only.txt", "no pictures");
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(articles.Path()));
  f.Import();
  ExpectImported(f);
  EXPECT_FALSE(f->filesMemo->toPlainText().contains(U("picture files"))) << "no line without pictures";

  // The second Open lists both articles and the text one is imported again, but the two pictures
  // come from the new article alone.
  articles.Write("With pictures.rtf", Article(24, 16, 20, 10));
  // Drops the message of the first import, so that ExpectImported judges the second one by itself.
  f.dialogs->Shown.clear();
  ASSERT_NO_FATAL_FAILURE(f.Open(articles.Path()));
  f.Import();
  ExpectImported(f);
  const QString folder = f->GetTempDirectory();
  const QStringList lines = f->filesMemo->toPlainText().split(QLatin1Char('\n'));
  EXPECT_EQ(lines.last(), U("2 picture files of the articles are in ") + folder);
  const std::vector<std::string> sources = Sources(RowsByTitle(Admin(), Scratch()).at("With pictures").Introtext);
  ASSERT_EQ(sources.size(), 2u);
  for (const std::string& name : sources) {
    EXPECT_EQ(name.find('/'), std::string::npos) << "bare names beside the temporary HTML file";
    EXPECT_TRUE(fs::is_regular_file(folder.toStdString() + name)) << name;
    // The import does not delete its pictures, so the test clears them away one by one.
    fs::remove(folder.toStdString() + name);
  }
}

}  // namespace
}  // namespace pennaro::test
