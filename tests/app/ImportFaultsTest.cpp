// What an import leaves after the faults a live site meets: stray files beside the articles,
// files that are empty or not what their name says, a picture that cannot be written, a run over
// the same folder again. Each case: the folder, what goes in, the picture files left, the
// message and the exit code of pennaro-import against the test server.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PictureCodecs.h"

namespace fs = std::filesystem;

namespace pennaro::test {
namespace {

using pennaro::testing::EncodePNG;
using pennaro::testing::HexOf;

// An RTF article with a picture of noise: its JPEG is far larger than its pixel count suggests.
std::string NoisePictureArticle(int side) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
  for (std::uint32_t& p : pixels) p = 0xFF000000u | (QRandomGenerator::global()->generate() & 0xFFFFFFu);
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Noise {\\pict\\pngblip " + HexOf(EncodePNG(side, side, pixels)) +
         "} end.\\par}";
}

std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) names.insert(it->path().filename());
  return names;
}

class ImportFaults : public ScratchDatabaseTest {
 protected:
  std::set<QString> TitlesSince(std::size_t before) const {
    std::set<QString> titles;
    const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
    for (std::size_t i = before; i < rows.size(); ++i) titles.insert(rows[i].Text("title"));
    return titles;
  }
};

TEST_F(ImportFaults, FolderOrFaultGivesRowsFilesLeftMessageAndExitCode) {
  const std::string jpeg("\xff\xd8\xff\xe0\0\x10JFIF\0\x01", 12);
  // A picture larger than the files the tool may write: its write fails with EFBIG.
  const QStringList smallFiles{U("sh"), U("-c"), U("trap '' XFSZ; exec prlimit --fsize=40000 \"$0\" \"$@\"")};
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    QStringList options;
    QStringList launcher;
    std::set<QString> rows;          // titles that went in
    std::set<std::string> pictures;  // what the picture folder holds after the run
    std::vector<std::string> messages;  // on stderr, with FOLDER for the article folder, PICTURES for the picture folder
    int exitCode;
  };
  const Case cases[] = {
      {"files no reader takes",
       {{"a.txt", "alpha"}, {"photo.jpg", jpeg}, {"Thumbs.db", "thumbs"}, {"notes.md", "# notes"}},
       {}, {}, {U("A")}, {},
       {"3 files skipped: no article reader for .db, .jpg, .md"}, 0},
      {"files no reader takes, listed by a dry run",
       {{"a.txt", "alpha"}, {"photo.jpg", jpeg}},
       {U("--dry-run")}, {}, {}, {},
       {"skipped FOLDERphoto.jpg: no article reader", "1 file skipped: no article reader for .jpg"}, 0},
      {"an empty file, a picture named .rtf, an RTF without text",
       {{"empty.txt", ""}, {"pic.rtf", jpeg}, {"blank.rtf", "{\\rtf1\\ansi }"}},
       {}, {}, {U("Empty"), U("Pic"), U("Blank")}, {},
       {"warning: FOLDERempty.txt: the file is empty (0 bytes)",
        "warning: FOLDERpic.rtf: is not an RTF file (it does not begin with {\\rtf but with the bytes ff d8 ff e0)",
        "warning: FOLDERblank.rtf: holds no text: the article is empty", "3 warnings"},
       0},
      {"a picture that cannot be written ends the run",
       {{"noise.rtf", NoisePictureArticle(300)}},
       {}, smallFiles, {}, {},
       {"Cannot save the article file \"FOLDERnoise.rtf\": Cannot write the picture file \"PICTURES1.jpg\": File too large"},
       1},
      {"a picture that cannot be written, --keep-going",
       {{"noise.rtf", NoisePictureArticle(300)}, {"plain.txt", "plain"}},
       {U("--keep-going")}, smallFiles, {U("Plain")}, {},
       {"Cannot write the picture file \"PICTURES1.jpg\": File too large", "1 of 2 articles imported, 1 failed"}, 2},
      {"a dry run into a picture folder that cannot be made",
       {{"a.txt", "alpha"}},
       {U("--dry-run")}, {}, {}, {},
       {"Cannot create the picture folder"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder articles, site;
    for (const auto& [name, bytes] : c.files) articles.Write(name, bytes);
    std::string pictures = site.Path() + "pics/";
    if (std::string(c.what).find("cannot be made") != std::string::npos) {
      site.Write("occupied", "a file where the folder should go");
      pictures = site.Path() + "occupied/pics/";
    }
    const std::size_t before = ReadContent(Admin(), Scratch()).size();
    const ToolResult r = RunImportTool(ImportToolArguments() << c.options << U("--pictures-dir")
                                           << QString::fromStdString(pictures) << U("--pictures-url") << U("images")
                                           << QString::fromStdString(articles.Path()),
                                       server().password, {}, c.launcher);
    const std::string err = r.err.toStdString();
    EXPECT_EQ(r.exitCode, c.exitCode) << err;
    EXPECT_EQ(TitlesSince(before), c.rows);
    EXPECT_EQ(FilesIn(pictures), c.pictures);
    for (std::string message : c.messages) {
      for (const auto& [name, value] : {std::pair<std::string, std::string>{"FOLDER", articles.Path()}, {"PICTURES", pictures}})
        for (std::size_t at; (at = message.find(name)) != std::string::npos;) message.replace(at, name.size(), value);
      EXPECT_NE(err.find(message), std::string::npos) << "missing: " << message << "\n" << err;
    }
  }
}

TEST_F(ImportFaults, SkipExistingInsertsNothingTwice) {
  ScratchFolder articles;
  articles.Write("first.txt", "one");
  articles.Write("second.rtf", "{\\rtf1 two}");
  const QStringList arguments = ImportToolArguments() << U("--skip-existing") << QString::fromStdString(articles.Path());
  const std::size_t before = ReadContent(Admin(), Scratch()).size();
  const ToolResult first = RunImportTool(arguments, server().password);
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  EXPECT_EQ(TitlesSince(before), (std::set<QString>{U("First"), U("Second")}));
  // The folder grew by one; the second run adds only that one.
  articles.Write("third.txt", "three");
  const std::size_t afterFirst = ReadContent(Admin(), Scratch()).size();
  const ToolResult second = RunImportTool(arguments, server().password);
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_EQ(TitlesSince(afterFirst), std::set<QString>{U("Third")});
  EXPECT_TRUE(second.err.contains("2 articles skipped: their alias is in the category already")) << second.err.toStdString();
  EXPECT_TRUE(second.err.contains(("skipped " + articles.Path() + "first.txt").c_str())) << second.err.toStdString();
  // Without the option every run inserts every article, as the window always did.
  const std::size_t afterSecond = ReadContent(Admin(), Scratch()).size();
  ASSERT_EQ(RunImportTool(ImportToolArguments() << QString::fromStdString(articles.Path()), server().password).exitCode, 0);
  EXPECT_EQ(ReadContent(Admin(), Scratch()).size(), afterSecond + 3);
}

TEST_F(ImportFaults, ACategoryOfAnotherSectionIsRefusedNamingBoth) {
  ScratchFolder articles;
  articles.Write("a.txt", "alpha");
  const std::size_t before = ReadContent(Admin(), Scratch()).size();
  // Category 3 (Essays) belongs to section 2.
  const ToolResult r = RunImportTool(ImportToolArguments("1", "3", "62") << QString::fromStdString(articles.Path()), server().password);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("--category 3 belongs to section 2 (jos_categories.section), not to --section 1")) << r.err.toStdString();
  EXPECT_EQ(ReadContent(Admin(), Scratch()).size(), before);
}

}  // namespace
}  // namespace pennaro::test
