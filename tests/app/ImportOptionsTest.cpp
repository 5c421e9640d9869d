// The import run's options against the throwaway MariaDB: a dry run, keep-going over failed
// articles, the body fragment as intro text, titles a 3-byte utf8 table cannot store, and the
// failure messages that name the article.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"
#include "app/ImportRun.h"
#include "app/Joomla15Target.h"
#include "document/DVStyle.h"
#include "document/DocView.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace pennaro::test {
namespace {

// WithinBasicPlane swaps each surrogate pair of the UTF-16 text for one U+FFFD and reports through
// its second argument whether it swapped anything; text that needs no change comes back equal to
// the input.
TEST(ImportTitleMend, CharactersOutsideTheBasicPlaneBecomeReplacementCharacters) {
  struct Case {
    const char* text;
    const char* expected;
    bool changed;
  };
  // The fourth row has two pairs side by side: 4 UTF-16 units come out as 2 replacement
  // characters, so neighbours are not merged into one and the "-x" after them stays.
  const Case cases[] = {
      {"Plain title", "Plain title", false},
      {"Caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad", "Caf\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad", false},  // all in the plane
      {"Party \xf0\x9f\x8e\x89", "Party \xef\xbf\xbd", true},
      {"\xf0\x9f\x98\x80\xf0\xa0\x80\x80-x", "\xef\xbf\xbd\xef\xbf\xbd-x", true},  // emoji, CJK extension B
      {"", "", false},
  };
  for (const Case& c : cases) {
    // Set to false again for each row, so that a true from the row before cannot carry over into
    // this one's check.
    bool changed = false;
    EXPECT_EQ(WithinBasicPlane(U(c.text), changed), U(c.expected)) << c.text;
    EXPECT_EQ(changed, c.changed) << c.text;
  }
  // A lone surrogate is not a character pair: left alone.
  bool changed = false;
  // 0xD83D is the first half of U+1F600, the emoji of the fourth row, here without its second
  // half.
  const QString lone(QChar(0xD83D));
  EXPECT_EQ(WithinBasicPlane(lone, changed), lone);
  EXPECT_FALSE(changed);
}

// The three value lists go with the same statement, so the differences between their sizes show
// what the values alone add.
TEST(ImportPacket, SizeBoundsTheStatementAndEveryValue) {
  const QString statement = InsertStatement();
  const std::vector<std::pair<QString, QVariant>> small = {{U(":title"), U("t")}, {U(":state"), 1}};
  const std::vector<std::pair<QString, QVariant>> large = {{U(":title"), U("t")}, {U(":state"), 1},
                                                           {U(":introtext"), QByteArray(100000, 'x')}};
  const std::vector<std::pair<QString, QVariant>> wide = {{U(":title"), U("\xc3\xa9\xc3\xa9")}, {U(":state"), 1}};
  const qint64 base = InsertPacketSize(statement, small);
  // Only a lower bound: the statement, one byte for "t" and at least one for the state. What else
  // the packet needs is left open here.
  EXPECT_GE(base, statement.size() + 1 + 1);
  // The added value costs its own 100000 bytes and 12 more, so a long text cannot be left out of
  // the estimate.
  EXPECT_EQ(InsertPacketSize(statement, large) - base, 100000 + 12);
  // "t" is 1 byte and the two accented letters are 2 bytes each, so the size grows by 4 - 1 = 3.
  // Counting characters would give 2 - 1 = 1, too little for what is sent.
  EXPECT_EQ(InsertPacketSize(statement, wide) - base, 3);  // UTF-8 bytes, not characters
}

// Tests fill the catalogue with Add, then call Run, then read the table through the admin
// connection. The catalogue keeps its rows after a run, so a second Run in the same test imports
// the same articles again.
class ImportOptions : public ImportRunFixture {
 protected:
  // Writes the file first and then enters it by its bare name, as a folder search would find it.
  // The title and alias are derived from that name: "a.txt" becomes title "A" and alias "a", which
  // the tests rely on.
  void Add(const std::string& name, const std::string& bytes) {
    catalogue_.AppendFoundFile(folder_.Path(), fs::path(folder_.Write(name, bytes)).filename().native());
  }

  // Each call builds its own TImportRun on the shared connection, document and temporary
  // directory, so options do not leak from one run to the next. A test that needs something from
  // the run object itself has to build one of its own.
  TImportResult Run(const TImportOptions& options, TImportEvents events = {}) {
    TImportRun run(connection_, doc_, temp_, options);
    return run.Execute(catalogue_, fields_, events);
  }

  long long Count() const { return CountContent(admin_.db(), scratch_->name()); }
};

TEST_F(ImportOptions, FragmentIsTheBodyWithoutItsTags) {
  Add("a.txt", "one\r\ntwo");
  TImportOptions options;
  options.Fragment = true;
  const TImportResult result = Run(options);
  EXPECT_EQ(result.Imported, 1u);
  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  // Rows are read in id order, so the last is the newest. back() on an empty vector is undefined,
  // hence an assertion that ends the test here instead of an expectation that goes on.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().Introtext,
            "<font size=2 color=\"#000000\" face=\"Arial\">\r\n"
            "<div>one</div>\r\n"
            "<div>two</div>\r\n"
            "</font>\r\n");
}

// The link in the body points to "#footnote0" and its anchor stands in the note section, after the
// body's closing font tag. A fragment cut at that tag would leave the link with no target.
TEST_F(ImportOptions, FragmentKeepsTheNoteSectionsThatFollowTheBody) {
  Add("note.rtf", "{\\rtf1\\ansi\\fs20 Text\\chftn{\\footnote\\pard\\plain\\fs20\\chftn  The note.}\\par}");
  TImportOptions options;
  options.Fragment = true;
  EXPECT_EQ(Run(options).Imported, 1u);
  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().Introtext,
            "<font size=2 color=\"#000000\" face=\"Arial\">\r\n"
            "<div>Text<a href=\"#footnote0\">1</a></div>\r\n"
            "</font>\r\n"
            "<hr noshade color=\"#c0c0c0\" width=\"30%\" align=\"left\" size=\"2\" >\r\n"
            "<a name=\"footnote0\"></a><font size=2 color=\"#000000\" face=\"Arial\">\r\n"
            "<div>1 The note.</div>\r\n"
            "</font>\r\n");
}

TEST_F(ImportOptions, DryRunConvertsEveryArticleAndInsertsNothing) {
  Add("a.txt", "alpha");
  Add("UK-b.jpg", "not an article");
  const long long before = Count();
  // Keyed by title, so an event for the picture would show up as a second entry.
  std::map<QString, TDryRunArticle> seen;
  TImportEvents events;
  events.OnDryRun = [&](const TArticleFile& file, const TDryRunArticle& article) { seen[file.NAME] = article; };
  // A dry run reports through OnDryRun alone; this handler turns a single insert event into a
  // failure, beside the row count compared below.
  events.OnImported = [](const TArticleFile&, const QVariant&) { ADD_FAILURE() << "inserted in a dry run"; };
  TImportOptions options;
  options.DryRun = true;
  const TImportResult result = Run(options, events);
  EXPECT_EQ(Count(), before);
  // The picture is no article: counted, never converted.
  EXPECT_EQ(result.Total, 1u);
  // In a dry run Imported counts the articles converted, so it is 1 although the table did not
  // grow.
  EXPECT_EQ(result.Imported, 1u);
  EXPECT_EQ(result.NoReader, 1u);
  EXPECT_EQ(result.SkippedLine(), U("1 file skipped: no article reader for .jpg"));
  // Must come before the lookups below: operator[] on the map adds an empty entry for a missing
  // title instead of failing.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[U("A")].Alias, U("a"));
  // Fragment is off, so the size is that of the whole page, not of the body alone.
  EXPECT_EQ(seen[U("A")].IntroTextSize, ExpectedTextHTML(folder_.Path() + "a.txt").size());
}

// The inner block ends the directory object's life, and its destructor does the removal. The path
// is copied out first because the object is gone when it is checked.
TEST(ImportTempDirectory, RemoveEverythingTakesPicturesToo) {
  std::string path;
  {
    TImportTempDirectory temp(TImportTempDirectory::TCleanup::RemoveEverything);
    path = temp.Path();
    // The stream is a temporary, closed at the end of this statement, so the picture is complete
    // on disk before the directory is removed.
    std::ofstream(path + "1.jpg") << "picture";
  }
  EXPECT_FALSE(fs::exists(path));
}

// An RTF file whose reader read nothing goes in, as the empty article it gives, with a warning
// that says so; one read in part with the other warning.
TEST_F(ImportOptions, AnArticleEmptyBecauseItsFileCouldNotBeReadSaysSo) {
  // The first file ends inside its opening group with no text, so nothing comes of it. The second
  // gives a paragraph before it nests one picture group in another and leaves the outermost group
  // open.
  Add("cut.rtf", "{\\rtf1\\ansi ");
  Add("part.rtf", "{\\rtf1 Some text\\par{\\pict{\\pict}}");
  std::map<QString, QString> unreadable;
  TImportEvents events;
  events.OnUnreadable = [&](const TArticleFile& file, const QString& reason) { unreadable[file.NAME] = reason; };
  TImportOptions options;
  options.DryRun = true;
  const TImportResult result = Run(options, events);
  // KeepGoing is off and the second file is still reached: an article that could not be read is a
  // warning, not a failure that ends the run.
  EXPECT_EQ(result.Unreadable, 2u);
  EXPECT_EQ(unreadable, (std::map<QString, QString>{{U("Cut"), U("the article is empty because the file could not be read")},
                                                   {U("Part"), U("the reader could not read it whole")}}));
}

// Of the five articles A and D go in, B fails when its HTML is saved, C when it is inserted, and
// Gone goes in empty. Imported 3 and Failed 2 make the Total of 5; the one Unreadable is among the
// imported.
TEST_F(ImportOptions, KeepGoingSkipsAFailedSaveAndAFailedInsertAndCountsTheUnreadable) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) Add(name, std::string("text of ") + name);
  // SQLSTATE 45000 is the state for user-defined errors. Raised before the insert, it keeps the
  // row out, and its message text comes back as the reason at the end of C's failure.
  execSql(admin_.db(), QStringLiteral("CREATE TRIGGER `%1`.`refuse_c` BEFORE INSERT ON `%1`.`jos_content` FOR EACH ROW "
                                      "BEGIN IF NEW.`title` = 'C' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                      "'refused by the test'; END IF; END")
                           .arg(scratch_->name()));
  catalogue_.Append(folder_.Path() + "gone.txt", U("Gone"), U("gone"));  // no such file
  // Never executed: it only tells the path of the temporary HTML file, which the run inside Run
  // shares because both use the same temporary directory.
  TImportRun probe(connection_, doc_, temp_);
  const std::string html = probe.TempHTMLPath();
  std::map<QString, QString> failed;
  std::vector<QString> unreadable;
  std::vector<QString> inserted;
  TImportEvents events;
  events.OnImported = [&](const TArticleFile& file, const QVariant&) { inserted.push_back(file.NAME); };
  events.OnFailed = [&](const TArticleFile& file, const QString& reason) { failed[file.NAME] = reason; };
  events.OnUnreadable = [&](const TArticleFile& file, const QString& reason) {
    unreadable.push_back(file.NAME);
    EXPECT_TRUE(reason.startsWith(U("cannot be opened: "))) << reason.toStdString();
  };
  // An article's HTML is written before the next article is asked for. The directory made at B's
  // question therefore comes too late to hurt A, and is cleared at C's question, after B has
  // failed on it.
  events.OnArticle = [&](std::size_t done, std::size_t, const TArticleFile& next) {
    // Only b's HTML cannot be written: a directory stands where the file goes.
    fs::remove_all(html);
    // The inner folder keeps the directory from being empty, so a plain remove would not clear the
    // way for B's file.
    if (next.NAME == U("B")) fs::create_directories(html + "/occupied");
    (void)done;
    // False would cancel the run.
    return true;
  };
  TImportOptions options;
  options.KeepGoing = true;
  const TImportResult result = Run(options, events);
  fs::remove_all(html);
  EXPECT_EQ(result.Total, 5u);
  EXPECT_EQ(result.Imported, 3u);
  EXPECT_EQ(result.Failed, 2u);
  EXPECT_EQ(result.Unreadable, 1u);
  EXPECT_FALSE(result.Cancelled);
  EXPECT_EQ(inserted, (std::vector<QString>{U("A"), U("D"), U("Gone")}));
  EXPECT_EQ(unreadable, std::vector<QString>{U("Gone")});
  ASSERT_EQ(failed.size(), 2u);
  // Only the beginning is compared, since the reason that follows comes from the system.
  EXPECT_TRUE(failed[U("B")].startsWith(U("Cannot write the HTML of the article file \"%1b.txt\"").arg(QString::fromStdString(folder_.Path()))))
      << failed[U("B")].toStdString();
  // One inserted before it, not two: A went in and B, which failed, does not count.
  EXPECT_EQ(failed[U("C")], U("Cannot insert the article file \"%1c.txt\" (1 inserted before it): refused by the test")
                                .arg(QString::fromStdString(folder_.Path())));
  // The unreadable file went in as an empty document.
  const std::vector<ContentRow> rows = ReadContent(admin_.db(), scratch_->name());
  EXPECT_EQ(rows.back().Text("title"), U("Gone"));
  EXPECT_EQ(rows.back().Introtext, EmptyDocumentHTML());

  // Without the option the first failure ends the run with the same words.
  try {
    // No handler blocks B's file this time, so A and B go in and the refusal of C is the failure
    // that ends the run.
    Run(TImportOptions{}, TImportEvents{});
    ADD_FAILURE() << "the run did not fail";
  } catch (const EImportError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot insert the article file"), std::string::npos) << e.what();
  }
}

// Titles with characters outside the Basic Multilingual Plane on a Joomla utf8 table and on
// a utf8mb4 one.
class ImportTitleCharacters : public ImportWindowFixture {
 protected:
  // The alias is made from the title and carries the same characters, so both columns change
  // together. MODIFY replaces the whole column definition, so NOT NULL and the default are
  // repeated to keep them.
  void MakeTitleColumns(const char* charset) {
    execSql(Admin(), QStringLiteral("ALTER TABLE `%1`.`jos_content` MODIFY `title` varchar(255) CHARACTER SET %2 NOT NULL "
                                    "DEFAULT '', MODIFY `alias` varchar(255) CHARACTER SET %2 NOT NULL DEFAULT ''")
                         .arg(Scratch(), QLatin1String(charset)));
  }
};

TEST_F(ImportTitleCharacters, ReplacedOnUtf8TablesKeptOnUtf8mb4Tables) {
  ScratchFolder folder;
  const std::string party = folder.Write("Party \xf0\x9f\x8e\x89.txt", "party");
  folder.Write("Plain.txt", "plain");
  struct Case {
    const char* charset;
    const char* title;
    const char* alias;
    bool memoLine;
  };
  // The utf8 row comes first because the rows of one pass are still there in the next: widening
  // the columns keeps them, while narrowing them would meet a title that does not fit.
  const Case cases[] = {
      {"utf8", "Party \xef\xbf\xbd", "party-\xef\xbf\xbd", true},
      {"utf8mb4", "Party \xf0\x9f\x8e\x89", "party-\xf0\x9f\x8e\x89", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    MakeTitleColumns(c.charset);
    // A new form for each pass, made ready after the columns have changed, so that it works with
    // the table as it is now.
    ImportForm f;
    ASSERT_NO_FATAL_FAILURE(Ready(f));
    ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
    const QString memoBefore = f->filesMemo->toPlainText();
    f.Import();
    ExpectImported(f);
    const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
    // Only the two newest rows: the pass before left its own "Plain" row, which would share a key
    // with this one's.
    const std::map<QString, ContentRow> byTitle = ByTitle(std::vector<ContentRow>(rows.end() - 2, rows.end()));
    ASSERT_EQ(byTitle.count(U(c.title)), 1u);
    EXPECT_EQ(byTitle.at(U(c.title)).Text("alias"), U(c.alias));
    EXPECT_EQ(byTitle.count(U("Plain")), 1u);
    // The catalogue keeps the file's own name, so the file is still found.
    bool found = false;
    for (const TArticleFile& row : f->articleFiles.Rows()) found = found || row.FILENAME == party;
    EXPECT_TRUE(found);
    const QString added = f->filesMemo->toPlainText().mid(memoBefore.size());
    // One title is counted although its alias was changed as well. On the utf8mb4 table the import
    // adds nothing at all to the memo.
    EXPECT_EQ(added, c.memoLine ? U("\n1 article titles had characters the table cannot store (outside the Basic "
                                    "Multilingual Plane); each was replaced by U+FFFD")
                                : QString());
  }
}

}  // namespace
}  // namespace pennaro::test
