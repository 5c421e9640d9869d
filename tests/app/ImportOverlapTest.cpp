// The import run converts the next article while one goes in: its events still come on the
// calling thread in article order, a cancelled article is never converted, and a run that ends
// early leaves no picture of the article converted ahead.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PictureCodecs.h"
#include "platform/Graphics.h"
#include "platform/JPEGEncoder.h"

namespace fs = std::filesystem;

namespace pennaro::test {
namespace {

using pennaro::testing::HexOf;

// An RTF article with one embedded JPEG.
std::string PictureArticle(const char* text) {
  // A real JPEG of 8 by 6 pixels, so that the reader has a whole picture to extract. RTF carries
  // picture bytes as hexadecimal text, two digits for each byte.
  const std::string jpeg = EncodeJPEG(TBitmap(8, 6, 0x2040C0));
  return std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + text + " {\\pict\\jpegblip " + HexOf(jpeg) + "}\\par}";
}

// The directory iterator throws when the folder is missing, so expecting an empty set also demands
// that the folder is there.
std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A file that cannot be opened gives an empty string and no error. A check that some text is
// absent therefore needs another that expected text is present.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ImportOverlap : public ImportRunFixture {
 protected:
  // Four RTF articles A to D with one picture each, written to the picture folder as 1.jpg to
  // 4.jpg in article order.
  void AddPictureArticles() {
    for (const char* name : {"A", "B", "C", "D"})
      catalogue_.Append(folder_.Write(std::string(name) + ".rtf", PictureArticle(name)), U(name), U(name));
  }
  // The directory is where the files are written and the URL is what the HTML says: B's picture is
  // the file site/2.jpg and appears as "images/2.jpg".
  TImportOptions PictureOptions() const {
    TImportOptions options;
    options.PicturesDir = pictures_.Path() + "site";
    options.PicturesURL = "images";
    return options;
  }
  // Has to name the same folder as PicturesDir in PictureOptions. Tests delete it between cases,
  // so each run starts without it.
  fs::path PictureFolder() const { return fs::path(pictures_.Path()) / "site"; }
  // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // too. The trigger name is fixed: an earlier one must be dropped before the next call.
  void RefuseTitle(const char* title) {
    ASSERT_TRUE(execSql(admin_.db(), QStringLiteral("CREATE TRIGGER `%1`.`refuse_one` BEFORE INSERT ON `%1`.`jos_content` "
                                                    "FOR EACH ROW BEGIN IF NEW.`title` = '%2' THEN SIGNAL SQLSTATE "
                                                    "'45000' SET MESSAGE_TEXT = 'refused by the test'; END IF; END")
                                     .arg(scratch_->name(), U(title))));
  }
  // Titles come in id order, so comparing them as a vector checks the order of the inserts as well
  // as which articles went in.
  std::vector<QString> Titles() const {
    std::vector<QString> titles;
    for (const ContentRow& row : ReadContent(admin_.db(), scratch_->name())) titles.push_back(row.Text("title"));
    return titles;
  }

  ScratchFolder pictures_;
};

TEST_F(ImportOverlap, EventsComeOnTheCallingThreadInArticleOrder) {
  // The next article is asked for before the one in hand goes in; each article's own events
  // come at its turn, after those of the article before it.
  struct Case {
    const char* name;
    bool dryRun;
    std::vector<std::string> events;
  };
  // Each list has 11 events: five questions, five outcomes and one warning. Gone may be converted
  // while A is still going in, yet its warning waits until "imported A" has been reported. The
  // number in a question is the article's place in the catalogue, not how many went in.
  const Case cases[] = {
      {"insert",
       false,
       {"article 0 A", "article 1 Gone", "imported A", "unreadable Gone", "article 2 C", "imported Gone",
        "article 3 D", "imported C", "article 4 E", "failed D", "imported E"}},
      {"dry run",
       true,
       {"article 0 A", "article 1 Gone", "dry run A", "unreadable Gone", "article 2 C", "dry run Gone",
        "article 3 D", "dry run C", "article 4 E", "dry run D", "dry run E"}},
  };
  catalogue_.Append(folder_.Write("a.txt", "text of a"), U("A"), U("a"));
  catalogue_.Append(folder_.Path() + "gone.txt", U("Gone"), U("gone"));  // no such file
  catalogue_.Append(folder_.Write("c.rtf", "{\\rtf1\\ansi text of {\\b c}\\par}"), U("C"), U("c"));
  catalogue_.Append(folder_.Write("d.txt", "text of d"), U("D"), U("d"));
  catalogue_.Append(folder_.Write("e.txt", "text of e"), U("E"), U("e"));
  // The trigger stays for the dry run too, where D still counts as converted: without an insert
  // there is nothing to refuse.
  ASSERT_NO_FATAL_FAILURE(RefuseTitle("D"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows of the case before stay in the table, so the check below is on the growth and not on
    // the total.
    const long long before = CountContent(admin_.db(), scratch_->name());
    std::vector<std::string> events;
    const std::thread::id caller = std::this_thread::get_id();
    // The thread is compared inside each event, so a call from the converting thread is reported
    // with the event's name.
    const auto record = [&](const std::string& event) {
      EXPECT_EQ(std::this_thread::get_id(), caller) << event;
      events.push_back(event);
    };
    TImportEvents handlers;
    handlers.OnArticle = [&](std::size_t done, std::size_t total, const TArticleFile& next) {
      EXPECT_EQ(total, 5u);
      record("article " + std::to_string(done) + " " + next.NAME.toStdString());
      return true;
    };
    handlers.OnImported = [&](const TArticleFile& file, const QVariant&) { record("imported " + file.NAME.toStdString()); };
    handlers.OnDryRun = [&](const TArticleFile& file, const TDryRunArticle&) { record("dry run " + file.NAME.toStdString()); };
    handlers.OnFailed = [&](const TArticleFile& file, const QString&) { record("failed " + file.NAME.toStdString()); };
    handlers.OnUnreadable = [&](const TArticleFile& file, const QString&) { record("unreadable " + file.NAME.toStdString()); };
    TImportOptions options;
    options.KeepGoing = true;
    options.DryRun = c.dryRun;
    const TImportResult result = TImportRun(connection_, doc_, temp_, options).Execute(catalogue_, fields_, handlers);
    EXPECT_EQ(events, c.events);
    // A, Gone, C and E make the 4. Gone counts because it goes in as an empty article; the dry run
    // adds D.
    EXPECT_EQ(result.Imported, c.dryRun ? 5u : 4u);
    EXPECT_EQ(result.Failed, c.dryRun ? 0u : 1u);
    EXPECT_EQ(result.Unreadable, 1u);
    EXPECT_EQ(CountContent(admin_.db(), scratch_->name()), before + (c.dryRun ? 0 : 4));
  }
}

// A no at one article does not take back the one before it: with the no at B, A is already
// converted and still goes in, leaving one row and 1.jpg.
TEST_F(ImportOverlap, CancelledArticleIsNeverConverted) {
  struct Case {
    std::size_t cancelAt;  // the article whose question is answered no
    std::vector<QString> titles;
    std::set<std::string> pictures;
  };
  const Case cases[] = {
      {0, {}, {}},
      {1, {U("A")}, {"1.jpg"}},
      {3, {U("A"), U("B"), U("C")}, {"1.jpg", "2.jpg", "3.jpg"}},
  };
  AddPictureArticles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancelAt);
    // Titles and FilesIn look at everything there is, so rows and pictures of the case before have
    // to go first.
    ASSERT_TRUE(execSql(admin_.db(), QStringLiteral("DELETE FROM `%1`.`jos_content`").arg(scratch_->name())));
    fs::remove_all(PictureFolder());
    TImportEvents events;
    std::size_t asked = 0;
    events.OnArticle = [&](std::size_t done, std::size_t, const TArticleFile&) {
      ++asked;
      return done != c.cancelAt;
    };
    const TImportResult result = TImportRun(connection_, doc_, temp_, PictureOptions()).Execute(catalogue_, fields_, events);
    EXPECT_TRUE(result.Cancelled);
    // The no is the last question: with the no at article 3, articles 0 to 3 are asked for, which
    // makes 4.
    EXPECT_EQ(asked, c.cancelAt + 1);
    EXPECT_EQ(result.Imported, c.cancelAt);
    EXPECT_EQ(result.PicturesWritten, c.cancelAt);
    EXPECT_EQ(Titles(), c.titles);
    // Converting an article writes its picture, so a 2.jpg after a no at B would mean that B was
    // converted all the same.
    EXPECT_EQ(FilesIn(PictureFolder()), c.pictures);
  }
}

TEST_F(ImportOverlap, RunEndedEarlyLeavesNoPictureOfTheArticleConvertedAhead) {
  // B ends the run while C is converted ahead: C's picture goes, and B's unless its row went
  // in; the temporary file holds B's HTML, the article that failed.
  enum class TEnd { RefusedInsert, ThrowingEvent };
  struct Case {
    const char* name;
    TEnd end;
    std::vector<QString> titles;
    std::set<std::string> pictures;
  };
  // The insert event comes after the row is in, so the throwing case keeps B's row and 2.jpg. A
  // refused insert leaves no row, and 2.jpg goes with it. C's 3.jpg belongs in neither.
  const Case cases[] = {
      {"refused insert", TEnd::RefusedInsert, {U("A")}, {"1.jpg"}},
      {"event that throws", TEnd::ThrowingEvent, {U("A"), U("B")}, {"1.jpg", "2.jpg"}},
  };
  AddPictureArticles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(execSql(admin_.db(), QStringLiteral("DELETE FROM `%1`.`jos_content`").arg(scratch_->name())));
    // The throwing case needs B to go in, so the refusing trigger of the case before must not
    // survive into it.
    ASSERT_TRUE(execSql(admin_.db(), QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`refuse_one`").arg(scratch_->name())));
    if (c.end == TEnd::RefusedInsert) {
      ASSERT_NO_FATAL_FAILURE(RefuseTitle("B"));
    }
    fs::remove_all(PictureFolder());
    TImportEvents events;
    events.OnImported = [&](const TArticleFile& file, const QVariant&) {
      // An exception from a handler passes out of Execute unchanged, which is why its text is
      // compared whole below.
      if (c.end == TEnd::ThrowingEvent && file.NAME == U("B")) throw std::runtime_error("stopped by the test");
    };
    // A named object, because the path of its temporary file is still needed after Execute has
    // thrown.
    TImportRun run(connection_, doc_, temp_, PictureOptions());
    std::string error;
    try {
      run.Execute(catalogue_, fields_, events);
      ADD_FAILURE() << "the run did not fail";
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (c.end == TEnd::RefusedInsert)
      EXPECT_NE(error.find("Cannot insert the article file \"" + folder_.Path() + "B.rtf\" (1 inserted before it): "
                           "refused by the test"),
                std::string::npos)
          << error;
    else
      EXPECT_EQ(error, "stopped by the test");
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_EQ(FilesIn(PictureFolder()), c.pictures);
    const std::string html = ReadFile(run.TempHTMLPath());
    // 2.jpg is B's picture and 3.jpg would be C's. Converting C ahead must not overwrite the file
    // that shows the failed article.
    EXPECT_NE(html.find("src=\"images/2.jpg\""), std::string::npos) << html;
    EXPECT_EQ(html.find("3.jpg"), std::string::npos) << html;
  }
  ASSERT_TRUE(execSql(admin_.db(), QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`refuse_one`").arg(scratch_->name())));

  // With KeepGoing the refused article is passed over, its picture removed, and the run ends
  // whole; the numbers go on past it.
  ASSERT_TRUE(execSql(admin_.db(), QStringLiteral("DELETE FROM `%1`.`jos_content`").arg(scratch_->name())));
  ASSERT_NO_FATAL_FAILURE(RefuseTitle("B"));
  fs::remove_all(PictureFolder());
  TImportOptions options = PictureOptions();
  options.KeepGoing = true;
  // No handlers are set: without OnArticle nothing is asked and the run goes on to the last
  // article.
  const TImportResult result = TImportRun(connection_, doc_, temp_, options).Execute(catalogue_, fields_, TImportEvents{});
  EXPECT_EQ(result.Failed, 1u);
  EXPECT_EQ(Titles(), (std::vector<QString>{U("A"), U("C"), U("D")}));
  // C is converted while B is going in, before the refusal is known, so its HTML already names
  // 3.jpg and the gap at 2 stays.
  EXPECT_EQ(FilesIn(PictureFolder()), (std::set<std::string>{"1.jpg", "3.jpg", "4.jpg"}));
  // Counts the pictures that stay: four articles had one each, and B's was removed.
  EXPECT_EQ(result.PicturesWritten, 3u);
}

}  // namespace
}  // namespace pennaro::test
