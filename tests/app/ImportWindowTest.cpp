// The Import button against the throwaway MariaDB: every column of every row, the hourglass,
// the checks in order, repeated and empty runs, odd file names, and a run that fails in the
// middle.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include "app/LookupComboBox.h"

#include <QCheckBox>
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace pennaro::test {
namespace {

// Drives the import form inside the test process and checks the dialogs it shows and the rows it
// stores in a scratch database. Tests that import call Ready to set the form up, Open to fill
// articleFiles from a folder, and then Import. The dialogs are collected in f.dialogs->Shown,
// which has to be emptied before a second run is judged. Rows are compared with the count taken
// before the run, so only the new ones matter.
class ImportWindow : public ImportWindowFixture {};

TEST_F(ImportWindow, EveryFileBecomesOneRowWithEveryColumnAsTheWindowSets) {
  ScratchFolder folder;
  struct File {
    const char* name;
    std::string bytes;
    const char* title;
    const char* alias;
    bool text;                 // loaded as plain text; else no reader takes it and it is skipped
    const char* mustContain;   // UTF-8 bytes the intro text holds
  };
  // The texts mix encodings on purpose: single-byte text, UTF-8 with a byte order mark and UTF-8
  // without one. "memotxt" has no dot and is still taken as text, whereas "README" is skipped.
  const File files[] = {
      {"UK-Windows 1252.txt", "Caf\xe9 cr\xe8me \x80 5, \x93quoted\x94 na\xefve", "Windows 1252", "windows-1252", true,
       "Caf\xc3\xa9 cr\xc3\xa8me \xe2\x82\xac 5, \xe2\x80\x9cquoted\xe2\x80\x9d na\xc3\xafve"},
      {"utf8 (fits).txt", "\xef\xbb\xbf" "Se\xc3\xb1or \xe2\x80\x93 \xc3\xa9t\xc3\xa9\r\nline two", "Utf8 (fits)", "utf8-fits",
       true, "Se\xc3\xb1or \xe2\x80\x93 \xc3\xa9t\xc3\xa9"},
      {"Greek.TXT", "\xce\xb1\xce\xb2\xce\xb3 \xce\xa9 and ascii", "Greek", "greek", true, " and ascii"},
      {"tabs and feeds.txt", "a\tb\t\tc\fnext page\r\n\fform feed first\nlast\t", "Tabs and feeds", "tabs-and-feeds",
       true, "next page"},
      {"memotxt", "no full stop, still text", "Memotxt", "memotxt", true, "no full stop, still text"},
      {"photo.jpg", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11), "Photo", "photo", false, nullptr},
      {"README", "not an article kind", "Readme", "readme", false, nullptr},
  };
  for (const File& file : files) folder.Write(file.name, file.bytes);

  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  f->stateEdit->setText(U("0"));  // the State box reaches the rows, the Mask box never
  f->maskEdit->setText(U("7"));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  // Opening the folder lists all seven files; the two without a reader are left out only during
  // the run.
  ASSERT_EQ(f->articleFiles.RecordCount(), std::size(files));
  const long long before = CountContent(Admin(), Scratch());
  // The times before and after the run enclose the created column. Comparing them as text works
  // because the year comes first and every part has a fixed width.
  const QString start = NowText();
  f.Import();
  const QString end = NowText();
  ExpectImported(f);

  const std::vector<ContentRow> all = ReadContent(Admin(), Scratch());
  // Seven files less the two skipped ones give five new rows.
  ASSERT_EQ(static_cast<long long>(all.size()), before + static_cast<long long>(std::size(files)) - 2);
  EXPECT_TRUE(f->filesMemo->toPlainText().endsWith(U("2 files skipped: no article reader for (no extension), .jpg")))
      << f->filesMemo->toPlainText().toStdString();
  // Only rows after the old ones are taken. They are looked up by title, so each file in the list
  // needs a title of its own.
  const std::map<QString, ContentRow> rows = ByTitle(std::vector<ContentRow>(all.begin() + before, all.end()));
  const QByteArray emptyHTML = EmptyDocumentHTML();
  for (const File& file : files) {
    SCOPED_TRACE(file.name);
    const auto it = rows.find(U(file.title));
    if (!file.text) {
      EXPECT_EQ(it, rows.end());
      continue;
    }
    ASSERT_NE(it, rows.end());
    const ContentRow& row = it->second;
    EXPECT_EQ(row.Text("alias"), U(file.alias));
    const QByteArray expected = file.text ? ExpectedTextHTML(folder.Path() + file.name) : emptyHTML;
    EXPECT_EQ(row.Introtext, expected);
    // A second check against bytes written out by hand, which does not depend on how
    // ExpectedTextHTML arrives at its result.
    if (file.mustContain != nullptr) {
      EXPECT_TRUE(row.Introtext.contains(file.mustContain)) << row.Introtext.toStdString();
    }
    EXPECT_GE(row.Text("created"), start);
    EXPECT_LE(row.Text("created"), end);
    // The 0 is the state typed into the form above; the 7 typed as mask must not turn up in the
    // row.
    ExpectFixedColumns(row, 0);
  }
  // Characters outside the text style's code page arrive as entities, not as question marks.
  EXPECT_FALSE(rows.at(U("Greek")).Introtext.contains('?'));
  EXPECT_NE(rows.at(U("Tabs and feeds")).Introtext, emptyHTML);
  // The temporary file is gone; its private directory stays for the next run.
  EXPECT_FALSE(fs::exists(f.TempHTMLPath()));
  EXPECT_TRUE(fs::is_directory(f->GetTempDirectory().toStdString()));
}

// Nothing recognises an article that is already stored, so a second run adds three more rows
// beside the first three.
TEST_F(ImportWindow, ImportingTwiceInsertsEveryArticleAgainWithNewIds) {
  ScratchFolder folder;
  folder.Write("one.txt", "first");
  folder.Write("two.txt", "second");
  folder.Write("sub/three.txt", "third");
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ExpectImported(f);
  // Emptied so that the next check sees the second run's dialogs only.
  f.dialogs->Shown.clear();
  f.Import();
  ExpectImported(f);

  const std::vector<ContentRow> all = ReadContent(Admin(), Scratch());
  ASSERT_EQ(static_cast<long long>(all.size()), before + 6);
  std::set<qlonglong> ids;
  std::map<QString, std::vector<qlonglong>> idsByTitle;
  for (auto it = all.begin() + before; it != all.end(); ++it) {
    ids.insert(it->Number("id"));
    idsByTitle[it->Text("title")].push_back(it->Number("id"));
    ExpectFixedColumns(*it);
  }
  // Three articles imported twice need six different ids; a set would shrink if one were reused.
  EXPECT_EQ(ids.size(), 6u);
  ASSERT_EQ(idsByTitle.size(), 3u);
  for (const auto& [title, titleIds] : idsByTitle) {
    SCOPED_TRACE(title.toStdString());
    ASSERT_EQ(titleIds.size(), 2u);
    // Rows are collected in the order they were read, so the second run's id follows the first's
    // and must be higher.
    EXPECT_LT(titleIds[0], titleIds[1]);
  }
  // The catalogue stays as Open left it.
  EXPECT_EQ(f->articleFiles.RecordCount(), 3u);
}

// The same article is imported with the box checked and then unchecked, which shows that the
// setting is read at each run and not when the folder is opened.
TEST_F(ImportWindow, WebHTMLBoxFollowsTheSiteAndChoosesTheWriter) {
  ScratchFolder folder;
  folder.Write("one.txt", "first <line>");
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  // A Joomla 1.5 site gets classic HTML unless the box is checked.
  EXPECT_FALSE(f->webHtmlBox->isChecked());
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  const long long before = CountContent(Admin(), Scratch());
  f->webHtmlBox->setChecked(true);
  f.Import();
  ExpectImported(f);
  f->webHtmlBox->setChecked(false);
  f.dialogs->Shown.clear();
  f.Import();
  ExpectImported(f);
  const std::vector<ContentRow> all = ReadContent(Admin(), Scratch());
  ASSERT_EQ(static_cast<long long>(all.size()), before + 2);
  // The first new row is from the run with the box checked, the next from the run without it. In
  // web HTML the angle brackets of the text must arrive as entities.
  EXPECT_EQ(all[static_cast<std::size_t>(before)].Introtext, "<p>first &lt;line&gt;</p>\n");
  EXPECT_EQ(all[static_cast<std::size_t>(before) + 1].Introtext, ExpectedTextHTML(folder.Path() + "one.txt"));
}

// An empty catalogue is not an error: the run ends with the same success message and adds no row.
TEST_F(ImportWindow, EmptyCatalogueInsertsNothingAndStillSaysImported) {
  ScratchFolder folder;
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  ASSERT_EQ(f->articleFiles.RecordCount(), 0u);
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ExpectImported(f);
  EXPECT_EQ(CountContent(Admin(), Scratch()), before);
}

TEST_F(ImportWindow, CheckFieldsStopsAtTheFirstMissingSettingInOrder) {
  ScratchFolder folder;
  folder.Write("a.txt", "a");
  struct Case {
    const char* state;
    // -1 leaves the box without a choice; 0 and above pick an entry. The same goes for category
    // and author.
    int section;
    const char* mask;
    int category;
    int author;
    const char* message;
  };
  // Several cases leave later fields empty as well, so the message also proves the order: state,
  // section, mask, category, author. " 0 " is accepted as a state despite its spaces, and a mask
  // of one space counts as filled in.
  const Case cases[] = {
      {"", -1, "", -1, -1, "Field state is required!"},
      {"", 0, "0", 0, 0, "Field state is required!"},
      {" ", -1, "", -1, -1, "Field state must be 0 or 1"},  // spaces count as text
      {"2", 0, "0", 0, 0, "Field state must be 0 or 1"},
      {"yes", 0, "0", 0, 0, "Field state must be 0 or 1"},
      {" 0 ", -1, "", -1, -1, "Field section is required!"},
      {"1", 0, "", -1, -1, "Field mask is required!"},
      {"1", 0, " ", -1, -1, "Field catid is required!"},
      {"1", 2, "0", 0, -1, "Field created by is required!"},
  };
  ImportForm f;
  // Only connects, because each case fills in the fields itself.
  ASSERT_NO_FATAL_FAILURE(f.Connect(server(), Scratch()));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  const long long before = CountContent(Admin(), Scratch());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The form is shared by all cases, so the previous case's dialog must go before exactly one is
    // expected.
    f.dialogs->Shown.clear();
    f->stateEdit->setText(U(c.state));
    f->maskEdit->setText(U(c.mask));
    f.Choose(c.section, c.category, c.author);
    f.Import();
    ASSERT_EQ(f.dialogs->Shown.size(), 1u) << f.dialogs->Texts();
    EXPECT_EQ(f.dialogs->Shown[0].Kind, TDialogKind::Error);
    EXPECT_EQ(f.dialogs->Shown[0].Text, U(c.message));
    EXPECT_EQ(f.dialogs->Shown[0].Cursor, std::nullopt);  // the hourglass never came
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(CountContent(Admin(), Scratch()), before);
  EXPECT_FALSE(f->GetTempDirectory().isEmpty());
}

// The state passes without the test touching its box, so the section, for which nothing was
// chosen, is the first setting found missing.
TEST_F(ImportWindow, WithoutConnectionTheRunStopsAtTheSection) {
  ScratchFolder folder;
  folder.Write("a.txt", "a");
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  f.Import();
  ASSERT_EQ(f.dialogs->Shown.size(), 1u) << f.dialogs->Texts();
  EXPECT_EQ(f.dialogs->Shown[0].Kind, TDialogKind::Error);
  EXPECT_EQ(f.dialogs->Shown[0].Text, U("Field section is required!"));
}

// The byte E9 followed by a space is not valid UTF-8, so this name cannot pass through a Unicode
// string and come back unchanged.
TEST_F(ImportWindow, FileNameThatIsNotUtf8IsOpenedAndImported) {
  ScratchFolder folder;
  const std::string path = folder.Write("caf\xe9 menu.txt", "menu of the day");
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  ASSERT_EQ(f->articleFiles.RecordCount(), 1u);
  // The catalogue must keep the path byte for byte, or the file could not be opened again.
  ASSERT_EQ(f->articleFiles.Rows()[0].FILENAME, path);
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ExpectImported(f);
  const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 1);
  // Title and alias are Unicode text, so the bad byte becomes the replacement character there, EF
  // BF BD in UTF-8.
  EXPECT_EQ(rows.back().Text("title"), U("Caf\xef\xbf\xbd menu"));
  EXPECT_EQ(rows.back().Text("alias"), U("caf\xef\xbf\xbd-menu"));
  EXPECT_EQ(rows.back().Introtext, ExpectedTextHTML(path));
  EXPECT_TRUE(rows.back().Introtext.contains("menu of the day"));
}

TEST_F(ImportWindow, ArticleThatCannotBeReadIsInsertedAsAnEmptyDocument) {
  ScratchFolder folder;
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  // Added by hand after opening an empty folder, because a file that does not exist could not get
  // into the catalogue by a search.
  f->articleFiles.Append(folder.Path() + "gone.txt", U("Gone"), U("gone"));
  f->articleFiles.Append(std::string(), U("No file"), U("no-file"));  // skipped
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ExpectImported(f);
  const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
  // Of the two entries only the one with a path gives a row.
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 1);
  EXPECT_EQ(rows.back().Text("title"), U("Gone"));
  EXPECT_EQ(rows.back().Introtext, EmptyDocumentHTML());
}

TEST_F(ImportWindow, InsertErrorMidRunKeepsEarlierRowsAndSaysNothingImported) {
  ScratchFolder folder;
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  // The files are written after the empty folder was opened and added one by one, which fixes the
  // order. The refused article must be the second for the counts below to hold.
  for (const char* name : {"First", "Second", "Third"})
    f->articleFiles.Append(folder.Write(std::string(name) + ".txt", name), U(name), U(name).toLower());
  ASSERT_TRUE(execSql(Admin(), QStringLiteral("CREATE TRIGGER `%1`.`refuse_second` BEFORE INSERT ON `%1`.`jos_content` "
                                              "FOR EACH ROW BEGIN IF NEW.title = 'Second' THEN SIGNAL SQLSTATE '45000' "
                                              "SET MESSAGE_TEXT = 'second article refused'; END IF; END")
                                   .arg(Scratch())));
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ASSERT_EQ(f.dialogs->Shown.size(), 1u) << f.dialogs->Texts();
  EXPECT_EQ(f.dialogs->Shown[0].Kind, TDialogKind::Exception);
  EXPECT_TRUE(f.dialogs->Shown[0].Text.contains(U("second article refused"))) << f.dialogs->Texts();
  // The hourglass is gone before the error is shown.
  EXPECT_EQ(f.dialogs->Shown[0].Cursor, std::nullopt);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
  // The first article stays stored although the run failed, and the third is never reached.
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 1);
  EXPECT_EQ(rows.back().Text("title"), U("First"));
  // The run did not complete, so the temporary file was not deleted.
  EXPECT_TRUE(fs::exists(f.TempHTMLPath()));

  // The window stays usable: once the trigger is gone the same catalogue imports whole.
  ASSERT_TRUE(execSql(Admin(), QStringLiteral("DROP TRIGGER `%1`.`refuse_second`").arg(Scratch())));
  f.dialogs->Shown.clear();
  f.Import();
  ExpectImported(f);
  // One row from the broken run and three from the full one make four, so "First" is now stored
  // twice.
  EXPECT_EQ(CountContent(Admin(), Scratch()), before + 4);
}

// The folder placed inside the blocking directory keeps it from being empty, so an ordinary delete
// cannot remove it. The run must then stop before the insert.
TEST_F(ImportWindow, FailedSaveEndsTheRunNamingTheArticleFile) {
  ScratchFolder folder;
  const std::string article = folder.Write("blocked article.txt", "never inserted");
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  // A directory where the HTML file goes: it can be neither deleted nor written.
  fs::create_directories(f.TempHTMLPath() + "/occupied");
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ASSERT_EQ(f.dialogs->Shown.size(), 1u) << f.dialogs->Texts();
  EXPECT_EQ(f.dialogs->Shown[0].Kind, TDialogKind::Exception);
  // The message has to name the article and not just the temporary file, so the user can tell
  // which one stopped the run.
  EXPECT_TRUE(f.dialogs->Shown[0].Text.contains(QString::fromStdString(article))) << f.dialogs->Texts();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(CountContent(Admin(), Scratch()), before);
  // Clears the blocking directory away so that it cannot hinder a later run that uses the same
  // path.
  fs::remove_all(f.TempHTMLPath());
}

TEST_F(ImportWindow, SampleArticlesOfTheDemoImport) {
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(Ready(f));
  ASSERT_NO_FATAL_FAILURE(f.Open(PENNARO_EXAMPLES_DIR));
  const std::size_t count = f->articleFiles.RecordCount();
  // Guards against passing on an empty or wrong examples folder, where the loop below would have
  // nothing to check.
  ASSERT_GE(count, 5u);
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ExpectImported(f);
  const std::vector<ContentRow> all = ReadContent(Admin(), Scratch());
  ASSERT_EQ(static_cast<long long>(all.size()), before + static_cast<long long>(count));
  std::map<QString, ContentRow> rows = ByTitle(std::vector<ContentRow>(all.begin() + before, all.end()));
  for (const TArticleFile& file : f->articleFiles.Rows()) {
    SCOPED_TRACE(file.FILENAME);
    // Each catalogue name must be found as a title. Checking first also keeps at() from throwing.
    ASSERT_EQ(rows.count(file.NAME), 1u);
    const ContentRow& row = rows.at(file.NAME);
    EXPECT_EQ(row.Text("alias"), file.ALIAS);
    ExpectFixedColumns(row);
    EXPECT_EQ(row.Introtext, ExpectedArticleHTML(file.FILENAME));
  }
  // "ÉTÉ" becomes "Été", so the change to lower case must also work for letters outside ASCII.
  ASSERT_EQ(rows.count(U("\xc3\x89t\xc3\xa9 2009")), 1u);  // from Travel/ÉTÉ 2009.txt
}

}  // namespace
}  // namespace pennaro::test
