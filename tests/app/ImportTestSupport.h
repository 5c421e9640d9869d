#pragma once
// Shared pieces of the import tests: the application object, a window whose boxes are recorded
// together with the cursor they were shown under, scratch folders and reading jos_content back.
#include "TestDatabase.h"

#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"
#include "app/Dialogs.h"
#include "app/ImportRun.h"
#include "app/RecordingDialogs.h"
#include "app/MainWindow.h"
#include "document/DVStyle.h"
#include "document/DocView.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pennaro::test {

// Every box with the override cursor that was set while it was shown (none: the default).
class TCursorDialogs final : public TDialogs {
 public:
  struct TShown {
    TDialogKind Kind;
    QString Text;
    std::optional<Qt::CursorShape> Cursor;
  };

  void ShowException(const QString& message) override { Record(TDialogKind::Exception, message); }
  void ShowError(const QString& message) override { Record(TDialogKind::Error, message); }
  void ShowInformation(const QString& message) override { Record(TDialogKind::Information, message); }
  void ShowMessage(const QString& message) override { Record(TDialogKind::Message, message); }
  QString SelectDirectory(const QString& title) override;
  void OpenUrl(const QString&) override {}

  std::vector<TShown> Shown;
  std::deque<QString> DirectoryAnswers;

  std::string Texts() const;

 private:
  void Record(TDialogKind kind, const QString& text);
};

// A real MainWindow with recorded boxes.
struct ImportForm {
  ImportForm();
  TCursorDialogs* dialogs;  // owned by the form
  std::unique_ptr<MainWindow> form;
  MainWindow* operator->() const { return form.get(); }

  // Connect to the given database of the test server through the boxes.
  void Connect(const TestDatabase& server, const QString& database);
  // Choose rows of the three lookup boxes by position (the category among those of the section).
  void Choose(int section, int category, int author);
  // The folder picker answers `directory`, then Open is pressed.
  void Open(const std::string& directory);
  void Import();
  // The temporary HTML file of the window's runs.
  std::string TempHTMLPath();
};

// A fresh folder under the system's temporary directory, removed with its content at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }  // with trailing "/"
  // Writes name (relative, parent folders made) with these bytes; returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// One row of jos_content as the database holds it: every column as text, introtext as bytes.
struct ContentRow {
  std::map<std::string, QVariant> Columns;
  QByteArray Introtext;
  QString Text(const char* column) const { return Columns.at(column).toString(); }
  qlonglong Number(const char* column) const { return Columns.at(column).toLongLong(); }
};

// Every row of jos_content of a database, in id order; datetimes as "YYYY-MM-DD hh:mm:ss".
std::vector<ContentRow> ReadContent(const QSqlDatabase& db, const QString& database);
long long CountContent(const QSqlDatabase& db, const QString& database);

// The HTML the run should insert for a text file, made on a fresh document; an empty document
// for fileName empty.
QByteArray ExpectedTextHTML(const std::string& fileName);
QByteArray EmptyDocumentHTML();
// The same for any article file, loaded as the import run loads it (RTF, text or empty).
QByteArray ExpectedArticleHTML(const std::string& fileName);

QString U(const char* utf8);

// The local time as the database writes a datetime.
QString NowText();

// The attribs text of every row, spelled out key by key.
QString ExpectedAttribs();

// What pennaro-import printed and how it ended (-1: it crashed or never ran).
struct ToolResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// A private scratch copy of the demo database and an admin connection to the server, so that
// tests running at the same time never see each other's rows.
class ScratchDatabaseTest : public DatabaseTest {
 protected:
  void SetUp() override;

  QSqlDatabase Admin() const { return admin_.db(); }
  // Opens a program connection to the scratch copy, as the window's Connect does.
  void ConnectToScratch(TDatabaseConnection& connection) const;
  const QString& Scratch() const { return scratch_->name(); }

  // pennaro-import's connection and id arguments for the scratch copy.
  QStringList ImportToolArguments(const char* section = "1", const char* category = "1",
                                  const char* author = "62") const;
  // Runs pennaro-import (PENNARO_IMPORT_PATH) with PENNARO_PASSWORD set to password, or unset, and
  // PENNARO_DB_PASSWORD unset unless extraEnvironment sets it.
  // With a launcher, the tool runs through it: launcher, then the tool and its arguments.
  ToolResult RunImportTool(const QStringList& arguments, const std::optional<QString>& password,
                           const std::map<QString, QString>& extraEnvironment = {},
                           const QStringList& launcher = {}) const;

  ScopedConnection admin_;
  std::unique_ptr<ScratchDatabase> scratch_;
};

// An import run without the window: its own connection to the scratch copy, an empty catalogue
// of articles written into folder_, and the fields of section 1, category 1 and author 62.
class ImportRunFixture : public ScratchDatabaseTest {
 protected:
  void SetUp() override;

  TDatabaseConnection connection_;
  ScratchFolder folder_;
  TArticleCatalogue catalogue_;
  std::unique_ptr<TDVStyle> style_ = CreateInitialStyleSheet();
  TDocView doc_{*style_};
  TImportTempDirectory temp_;
  TImportFields fields_{QStringLiteral("1"), QVariant(1), QStringLiteral("0"), QVariant(1), QVariant(62)};
};

// The same, for tests that drive the window's Import.
class ImportWindowFixture : public ScratchDatabaseTest {
 protected:

  // A connected window with section 2, category 3 and author 63 chosen.
  void Ready(ImportForm& f);
  // The one box a successful run shows: "Articles imported" under the hourglass.
  static void ExpectImported(const ImportForm& f);
  // The columns every row from the window with the choices of Ready has alike (State box 1,
  // unless given).
  static void ExpectFixedColumns(const ContentRow& row, int state = 1);
  // Rows by title; a title met twice fails.
  static std::map<QString, ContentRow> ByTitle(const std::vector<ContentRow>& rows);
};

}  // namespace pennaro::test
