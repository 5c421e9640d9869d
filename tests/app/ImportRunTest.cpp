// The run without the window: the reader choice, the statement and its fixed texts, the private
// temporary directory, the catalogue of pennaro-import, and rows that fail in the middle of a
// run (connection lost, table gone, HTML not written).
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include "app/ArticleCatalogue.h"
#include "readers/ArticleLoader.h"
#include "app/DatabaseConnection.h"
#include "app/ImportRun.h"
#include "app/Joomla15Target.h"
#include "app/JoomlaSite.h"
#include "document/DVStyle.h"
#include "document/DocView.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlQuery>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace pennaro::test {
namespace {

// The test name fits rtf and txt, which match with or without a dot before them. Docx is matched
// with its dot: ".docx" is enough, "newsdocx" is not.
TEST(ArticleReader, ChosenByTheLastThreeLettersInAnyCase) {
  struct Case {
    const char* name;
    TArticleReader reader;
  };
  // The edges are names no longer than the ending ("rtf"), shorter than it ("tx") or empty, and
  // endings that merely resemble one: "b.text" ends in "ext" and gets no reader.
  const Case cases[] = {
      {"/a/news.rtf", TArticleReader::RTF},   {"/a/NEWS.RTF", TArticleReader::RTF},
      {"/a/news.Rtf", TArticleReader::RTF},   {"/a/reportrtf", TArticleReader::RTF},
      {"rtf", TArticleReader::RTF},           {"/a/b.txt", TArticleReader::Text},
      {"/a/b.TxT", TArticleReader::Text},     {"/a/notestxt", TArticleReader::Text},
      {"/a/b.text", TArticleReader::None},    {"/a/c.jpg", TArticleReader::None},
      {"/a/d.doc", TArticleReader::None},     {"/a/rtf.html", TArticleReader::None},
      {"tx", TArticleReader::None},           {"", TArticleReader::None},
      {"/a/news.docx", TArticleReader::Docx}, {"/a/NEWS.DocX", TArticleReader::Docx},
      {".docx", TArticleReader::Docx},        {"/a/newsdocx", TArticleReader::None},
      {"/a/caf\xc3\xa9.rtf", TArticleReader::RTF},
      {"/a/b.t\xc3\x98t", TArticleReader::None},  // only ASCII letters change case
  };
  for (const Case& c : cases) EXPECT_EQ(ArticleReaderFor(c.name), c.reader) << c.name;
}

TEST(ImportStatement, FourLinesWithEveryColumnInBackquotesAndItsPlaceholder) {
  const QStringList lines = InsertStatementLines();
  // ASSERT, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], U("INSERT INTO jos_content"));
  // The server pairs columns and values by position, so this list and the placeholders in the last
  // line must keep the same order of 29 names. The backquotes are needed because fulltext is a
  // reserved word in MySQL.
  EXPECT_EQ(lines[1],
            U("(`title`, `alias`, `title_alias`, `introtext`, `fulltext`, `state`, `sectionid`, `mask`, `catid`, "
              "`created`, `created_by`, `created_by_alias`, `modified`, `modified_by`, `checked_out`, "
              "`checked_out_time`, `publish_up`, `publish_down`, `images`, `urls`, `attribs`, `version`, `parentid`, "
              "`ordering`, `metakey`, `metadesc`, `access`, `hits`, `metadata`)"));
  EXPECT_EQ(lines[2], U("VALUES"));
  EXPECT_EQ(lines[3],
            U("(:title, :alias, :title_alias, :introtext, :fulltext, :state, :sectionid, :mask, :catid, :created, "
              ":created_by, :created_by_alias, :modified, :modified_by, :checked_out, :checked_out_time, :publish_up, "
              ":publish_down, :images, :urls, :attribs, :version, :parentid, :ordering, :metakey, :metadesc, :access, "
              ":hits, :metadata)"));
  EXPECT_EQ(InsertStatement(), lines.join(QLatin1Char('\n')));
  EXPECT_EQ(AttribsText().size(), 234);
  // The doubled spaces are part of the stored text. All three lie in the stretch compared on the
  // next line, so there is no other one in the rest of the 234 characters.
  EXPECT_EQ(AttribsText().count(U("  ")), 3);
  EXPECT_TRUE(AttribsText().contains(U("show_create_date=  show_modify_date=  show_pdf_icon= show_print_icon=  show_email_icon=")));
  EXPECT_EQ(MetadataText(), U("robots= author="));
  EXPECT_EQ(ZeroDateText(), U("0000-00-00 00:00:00"));
}

// Three lives of the object, each ended by its block so that the destructor has run before the
// result is looked at: one leaves just the HTML file, one leaves a picture, one is never asked for
// a path.
TEST(ImportTempDirectory, PrivateMadeOnceAndRemovedWhenItHoldsNoPictures) {
  std::string kept;
  {
    TImportTempDirectory temp;
    EXPECT_FALSE(temp.Made());
    const std::string path = temp.Path();
    EXPECT_TRUE(temp.Made());
    EXPECT_EQ(temp.Path(), path);  // the same for the whole program run
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    // The path ends in a slash, so the first parent_path() drops just that slash and the second
    // drops the directory's own name: "/tmp/x/" becomes "/tmp/x", then "/tmp".
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), fs::temp_directory_path());
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the nine permission bits; 0700 gives the owner full access and nobody else
    // any.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // A run that failed left its HTML file: that alone does not keep the directory.
    std::ofstream(path + TempHTMLFileName) << "<html>";
    // Copied out of the block, since the object is gone when the path is tested.
    kept = path;
  }
  EXPECT_FALSE(fs::exists(kept));
  {
    TImportTempDirectory temp;
    kept = temp.Path();
    std::ofstream(kept + "1.jpg") << "picture";
  }
  EXPECT_TRUE(fs::exists(kept + "1.jpg"));  // pictures are never deleted
  // The destructor kept this directory on account of the picture, so the test removes it.
  fs::remove_all(kept);
  {
    TImportTempDirectory unused;  // never asked for: nothing made
  }
}

// The window and the tool reach their lists by different calls, so both read the same folder and
// are compared row by row, order included.
TEST(ImportCatalogue, SameRowsAsTheWindowsOpen) {
  ScratchFolder folder;
  // Six files, of which four are listed. "sub/Notes" has no ending that ArticleReaderFor knows,
  // and "caf\xe9.txt" holds a byte that is not valid UTF-8, so names of that kind are compared
  // too.
  for (const char* name : {"UK-Annual report (2008).rtf", "sub/deeper/my FILE.txt", "caf\xe9.txt", ".hidden.txt",
                           "sub/Notes", ".htaccess2/inside.txt"})
    folder.Write(name, "x");
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  TArticleCatalogue catalogue;
  // The callback receives messages about the scan; for this folder there must be none, so any
  // message fails the test.
  CatalogueDirectory(folder.Path(), catalogue, [](const std::string& message) { ADD_FAILURE() << message; });
  const auto& expected = f->articleFiles.Rows();
  ASSERT_EQ(catalogue.RecordCount(), expected.size());
  // A fixed number beside the comparison: two lists that are both empty would otherwise agree.
  ASSERT_EQ(expected.size(), 4u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].FILENAME);
    EXPECT_EQ(catalogue.Rows()[i].FILENAME, expected[i].FILENAME);
    EXPECT_EQ(catalogue.Rows()[i].NAME, expected[i].NAME);
    EXPECT_EQ(catalogue.Rows()[i].ALIAS, expected[i].ALIAS);
  }
}

// The run on a connection of its own, with a hook after each row.
class ImportRunDatabase : public ImportRunFixture {
 protected:
  void SetUp() override {
    ImportRunFixture::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so without this test the
    // code below would go on with a fixture that is half set up.
    if (HasFatalFailure()) return;
    // The catalogue is filled by hand instead of by a scan, which fixes the order of the run:
    // first, second, third. The failure tests rely on it.
    for (const char* name : {"first", "second", "third"})
      catalogue_.Append(folder_.Write(std::string(name) + ".txt", std::string("text of ") + name), U(name), U(name));
  }

  // Runs the catalogue; `hook` runs once the first row is in, or with BeforeSecond when the
  // second article is asked for, before its conversion starts. Returns the error's text.
  enum class THookPoint { AfterFirst, BeforeSecond };
  // The run is expected to throw. Whatever the hook breaks, the first article must be the one and
  // only row reported by then. If nothing is thrown, the test is marked as failed and the caller
  // gets an empty text.
  std::string RunFailing(const std::function<void()>& hook, THookPoint point = THookPoint::AfterFirst) {
    TImportRun run(connection_, doc_, temp_);
    std::vector<QString> inserted;
    TImportEvents events;
    events.OnImported = [&](const TArticleFile& file, const QVariant& id) {
      EXPECT_GT(id.toLongLong(), 0);
      inserted.push_back(file.NAME);
      // The name is added before the test, so a size of 1 means the first row has just been
      // reported.
      if (inserted.size() == 1 && point == THookPoint::AfterFirst) hook();
    };
    // done counts the articles already handled, so 1 means the second is about to start. Returning
    // true lets the run go on, so that it meets what the hook has broken.
    events.OnArticle = [&](std::size_t done, std::size_t, const TArticleFile&) {
      if (done == 1 && point == THookPoint::BeforeSecond) hook();
      return true;
    };
    try {
      run.Execute(catalogue_, fields_, events);
    } catch (const std::exception& e) {
      EXPECT_EQ(inserted, std::vector<QString>{U("first")});
      return e.what();
    }
    ADD_FAILURE() << "the run did not fail";
    return {};
  }

};

TEST_F(ImportRunDatabase, ReportsEveryNewIdAndTimesTheDatabaseCalls) {
  TImportRun run(connection_, doc_, temp_);
  std::vector<qlonglong> ids;
  TImportTimings timings;
  run.Execute(catalogue_, fields_, [&](const TArticleFile&, const QVariant& id) { ids.push_back(id.toLongLong()); },
              &timings);
  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  ASSERT_EQ(ids.size(), 3u);
  // Keeps the unsigned rows.size() - 3 below from wrapping round.
  ASSERT_GE(rows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The last three rows belong to this run, whatever the table held before: with 5 rows these
    // are the indexes 2, 3 and 4.
    const ContentRow& row = rows[rows.size() - 3 + i];
    EXPECT_EQ(row.Number("id"), ids[i]);
    EXPECT_EQ(row.Text("title"), catalogue_.Rows()[i].NAME);
    EXPECT_EQ(row.Number("sectionid"), 1);
    EXPECT_EQ(row.Number("catid"), 1);
    EXPECT_EQ(row.Number("created_by"), 62);
  }
  EXPECT_GT(timings.Database.count(), 0);
  // The total includes the time spent in the database, so it can never be the smaller of the two.
  EXPECT_GE(timings.Total, timings.Database);
  EXPECT_FALSE(fs::exists(run.TempHTMLPath()));
}

TEST_F(ImportRunDatabase, CreatedIsTheLocalTimeOfTheZoneTheRunStartsIn) {
  // A first run in UTC, the second five and a half hours ahead: a time taken in UTC, or in the
  // zone of the earlier run, falls outside the window.
  const char* previous = std::getenv("TZ");
  // The value is copied because setenv may change or free what getenv returned. Afterwards the old
  // pointer serves just to tell whether TZ was set at all.
  const std::string saved = previous ? previous : "";
  ::setenv("TZ", "UTC0", 1);
  // This run makes the process use UTC first. A zone kept from here would show up as wrong times
  // in the second run.
  TImportRun(connection_, doc_, temp_).Execute(catalogue_, fields_);
  ::setenv("TZ", "PNR-5:30", 1);
  // Read in UTC, which leaves the C library's zone as it is until the run reads it again.
  const auto aheadNow = [] {
    // A POSIX zone text counts west of Greenwich as positive, so "PNR-5:30" is 5 h 30 min ahead of
    // UTC, the 19800 seconds added here.
    return QDateTime::currentDateTimeUtc().addSecs(5 * 3600 + 30 * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  };
  const QString start = aheadNow();
  TImportRun(connection_, doc_, temp_).Execute(catalogue_, fields_);
  const QString end = aheadNow();
  // The zone is put back before the first ASSERT, so that a failure cannot leave later tests in
  // the wrong one.
  if (previous) ::setenv("TZ", saved.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  ASSERT_GE(rows.size(), 3u);
  for (std::size_t i = rows.size() - 3; i < rows.size(); ++i) {
    // Texts of this format sort in time order, so comparing them as strings is enough. At 10:00:00
    // UTC the window opens at 15:30:00, and a time taken in UTC would lie before it.
    EXPECT_GE(rows[i].Text("created"), start);
    EXPECT_LE(rows[i].Text("created"), end);
  }
}

TEST_F(ImportRunDatabase, LostConnectionEndsTheRunAndKeepsTheEarlierRow) {
  // CONNECTION_ID() answers for the session that asks, so it has to be asked on the run's
  // connection, while the KILL must come from the admin's.
  QSqlQuery id(connection_.Handle());
  ASSERT_TRUE(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
  const qlonglong connectionId = id.value(0).toLongLong();
  const long long before = CountContent(admin_.db(), scratch_->name());
  const std::string error =
      RunFailing([&] { execSql(admin_.db(), QStringLiteral("KILL CONNECTION %1").arg(connectionId)); });
  EXPECT_FALSE(error.empty());
  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  // Just one row more than before: the first article outlives the loss of the connection that
  // inserted it.
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 1);
  EXPECT_EQ(rows.back().Text("title"), U("first"));
}

TEST_F(ImportRunDatabase, TableGoneMidRunEndsTheRunWithTheServersMessage) {
  const long long before = CountContent(admin_.db(), scratch_->name());
  const std::string error = RunFailing([&] {
    // Renaming instead of dropping makes the next insert fail and still leaves the earlier rows to
    // be counted. Both %1 are filled by the single arg().
    execSql(admin_.db(), QStringLiteral("RENAME TABLE `%1`.`jos_content` TO `%1`.`jos_content_moved`").arg(scratch_->name()));
  });
  EXPECT_NE(error.find("jos_content"), std::string::npos) << error;
  QSqlQuery q(admin_.db());
  // Read by hand under the new name, because the table is no longer where it was.
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT `title` FROM `%1`.`jos_content_moved` ORDER BY `id`").arg(scratch_->name())));
  long long count = 0;
  QString last;
  while (q.next()) {
    ++count;
    last = q.value(0).toString();
  }
  EXPECT_EQ(count, before + 1);
  EXPECT_EQ(last, U("first"));
}

TEST_F(ImportRunDatabase, FailedSaveEndsTheRunAndInsertsNothingForThatArticle) {
  // This run is never executed. It supplies the path of the HTML file, which RunFailing's own run
  // shares because both are built on the same temp_.
  TImportRun run(connection_, doc_, temp_);
  const std::string html = run.TempHTMLPath();
  const long long before = CountContent(admin_.db(), scratch_->name());
  const std::string error = RunFailing(
      [&] {
        // From the second article on, a directory stands where the HTML file goes.
        fs::remove(html);
        // The child makes the directory non-empty, so neither a plain remove nor a rename over it
        // can clear the way for the file.
        fs::create_directories(html + "/occupied");
      },
      THookPoint::BeforeSecond);
  // The message has to name the article whose save failed, the second, and not the one that went
  // in before it.
  EXPECT_NE(error.find(catalogue_.Rows()[1].FILENAME), std::string::npos) << error;
  EXPECT_EQ(error.find(catalogue_.Rows()[0].FILENAME), std::string::npos) << error;
  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 1);
  EXPECT_EQ(rows.back().Text("title"), U("first"));
  // remove_all, as the directory still has its child in it.
  fs::remove_all(html);
}

TEST_F(ImportRunDatabase, LookupIdsAreCheckedAgainstTheirTables) {
  const std::vector<TJoomlaSite> sites = FindJoomlaSites(connection_.Handle());
  ASSERT_EQ(sites.size(), 1u);
  const TJoomlaSite& site = sites[0];
  struct Case {
    QString statement;
    qulonglong id;
    bool exists;
  };
  // An existing and an absent id for each table. Id 1 is a section but not a user, so a lookup
  // that asked the wrong table would be noticed.
  const Case cases[] = {{site.SectionsStatement(), 1, true},    {site.SectionsStatement(), 4, false},
                        {site.CategoriesStatement(), 5, true},  {site.CategoriesStatement(), 0, false},
                        {site.UsersStatement(), 62, true},      {site.UsersStatement(), 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(LookupOffers(connection_.Handle(), c.statement, c.id), c.exists) << c.statement.toStdString() << " " << c.id;
}

}  // namespace
}  // namespace pennaro::test
