/*
 * Drives a real MainWindow or the pennaro-import tool against a scratch database and reads the
 * stored rows back for comparison. A window test runs Ready (Connect, then Choose), Open, Import
 * and ExpectImported, then checks the rows from ReadContent. TCursorDialogs holds the state
 * between these steps: the folder answers still to give and the boxes shown so far. Helpers that
 * use ASSERT leave only themselves on failure, so a caller that must stop wraps them in
 * ASSERT_NO_FATAL_FAILURE.
 */
#include "ImportTestSupport.h"

#include "app/DatabaseConnection.h"
#include "app/LookupComboBox.h"
#include "app/RecordingDialogs.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "readers/ArticleLoader.h"
#include "readers/text/TextLoader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace pennaro::test {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

void TCursorDialogs::Record(TDialogKind kind, const QString& text) {
  std::optional<Qt::CursorShape> cursor;
  // The cursor is read while the box is being shown, since it may be restored right after. Without
  // an override Qt returns null and the field stays empty, which differs from a recorded arrow.
  if (const QCursor* c = QApplication::overrideCursor()) cursor = c->shape();
  Shown.push_back({kind, text, cursor});
}

QString TCursorDialogs::SelectDirectory(const QString&) {
  // With no answer queued the result is a null string, the same as Qt's own folder picker gives on
  // cancel. Each answer serves one call, in the order queued.
  if (DirectoryAnswers.empty()) return QString();
  QString answer = DirectoryAnswers.front();
  DirectoryAnswers.pop_front();
  return answer;
}

std::string TCursorDialogs::Texts() const {
  std::string all;
  for (const TShown& s : Shown) all += "[" + s.Text.toStdString() + "] ";
  return all;
}

ImportForm::ImportForm() {
  auto recorder = std::make_unique<TCursorDialogs>();
  // The pointer must be taken before the move, which leaves recorder empty. It is valid only as
  // long as form lives.
  dialogs = recorder.get();
  form = std::make_unique<MainWindow>(std::move(recorder));
}

void ImportForm::Connect(const TestDatabase& server, const QString& database) {
  form->serverEdit->setText(server.host + QLatin1Char(':') + QString::number(server.port));
  form->databaseEdit->setText(database);
  form->userEdit->setText(server.user);
  form->passwordEdit->setText(server.password);
  form->connectButton->click();
  ASSERT_TRUE(form->databaseConnection.Connected()) << dialogs->Texts();
  // Drops whatever boxes connecting has shown, so that ExpectImported can later demand exactly
  // one.
  dialogs->Shown.clear();
}

void ImportForm::Choose(int section, int category, int author) {
  // The section goes first because the category index counts within the list of the chosen
  // section.
  form->sectionBox->setCurrentIndex(section);
  form->categoryBox->setCurrentIndex(category);
  form->authorBox->setCurrentIndex(author);
}

void ImportForm::Open(const std::string& directory) {
  // Queued before the click, because click() runs the handler at once and the picker asks for its
  // answer there.
  dialogs->DirectoryAnswers.push_back(QString::fromStdString(directory));
  form->browseDirectoryButton->click();
  // click() does nothing on a disabled button, so without these checks a step that never became
  // possible would only show up later as a puzzling result.
  ASSERT_TRUE(form->openButton->isEnabled());
  form->openButton->click();
  ASSERT_TRUE(form->importButton->isEnabled());
}

void ImportForm::Import() { form->importButton->click(); }

// The name is appended directly, so this relies on GetTempDirectory ending with a separator.
std::string ImportForm::TempHTMLPath() { return form->GetTempDirectory().toStdString() + "jos_content.html"; }

ScratchFolder::ScratchFolder() {
  // mkdtemp overwrites the six X in place with a unique suffix, so it needs a writable buffer and
  // pattern holds the real folder name afterwards.
  std::string pattern = (fs::temp_directory_path() / "pennaro-import-test-XXXXXX").native();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do; a
  // folder that can't be removed is left behind silently.
  fs::remove_all(path_, ec);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = path_ + name;
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // Closing flushes the buffer, so a failed write, such as on a full disk, shows in good() only
  // after this.
  out.close();
  EXPECT_TRUE(out.good()) << path;
  return path;
}

// Reads the table twice: first all columns as Qt converts them, then the raw forms of the intro
// text and the datetimes, which replace the converted ones. A failed first query gives no rows; a
// failed second one gives rows with an empty Introtext. Both add a test failure.
std::vector<ContentRow> ReadContent(const QSqlDatabase& db, const QString& database) {
  std::vector<ContentRow> rows;
  QSqlQuery q(db);
  const QString sql = QStringLiteral("SELECT * FROM `%1`.`jos_content` ORDER BY `id`").arg(database);
  if (!q.exec(sql)) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return rows;
  }
  const QSqlRecord record = q.record();
  while (q.next()) {
    ContentRow row;
    for (int i = 0; i < record.count(); ++i) row.Columns[record.fieldName(i).toStdString()] = q.value(i);
    rows.push_back(std::move(row));
  }
  // Datetimes and the intro text as the server holds them, not as Qt converts them.
  QSqlQuery raw(db);
  // Qt has no valid QDateTime for a zero date, so its text would be lost; the cast to CHAR keeps
  // "0000-00-00 00:00:00", which ExpectFixedColumns compares. Both queries must sort by id,
  // because their rows are paired by position.
  const QString rawSql = QStringLiteral(
                             "SELECT `id`, CAST(`introtext` AS BINARY), CAST(`created` AS CHAR), CAST(`modified` AS CHAR), "
                             "CAST(`checked_out_time` AS CHAR), CAST(`publish_up` AS CHAR), CAST(`publish_down` AS CHAR) "
                             "FROM `%1`.`jos_content` ORDER BY `id`")
                             .arg(database);
  if (!raw.exec(rawSql)) {
    ADD_FAILURE() << rawSql.toStdString() << ": " << raw.lastError().text().toStdString();
    return rows;
  }
  for (ContentRow& row : rows) {
    if (!raw.next()) break;
    // Guards the pairing: a row added or removed between the two queries would otherwise give an
    // article the text of another.
    EXPECT_EQ(raw.value(0).toLongLong(), row.Number("id"));
    row.Introtext = raw.value(1).toByteArray();
    row.Columns["created"] = raw.value(2).toString();
    row.Columns["modified"] = raw.value(3).toString();
    row.Columns["checked_out_time"] = raw.value(4).toString();
    row.Columns["publish_up"] = raw.value(5).toString();
    row.Columns["publish_down"] = raw.value(6).toString();
  }
  return rows;
}

long long CountContent(const QSqlDatabase& db, const QString& database) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM `%1`.`jos_content`").arg(database)) || !q.next()) {
    ADD_FAILURE() << q.lastError().text().toStdString();
    // No real count is negative, so -1 can't be mistaken for an empty table.
    return -1;
  }
  return q.value(0).toLongLong();
}

// Builds the expectation with the program's own loader and writer, so a comparison checks what the
// import does around them, not the HTML itself. Tests of the markup need a literal text instead.
QByteArray ExpectedTextHTML(const std::string& fileName) {
  const std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView doc(*style);
  if (!fileName.empty()) {
    EXPECT_TRUE(LoadText(doc.Data(), fileName, 0, 0, false)) << fileName;
  }
  std::ostringstream out;
  // UTF-8 output is needed because callers compare these bytes with Introtext, which is read
  // uncast to any character set.
  EXPECT_TRUE(SaveHTMLToStream(doc, out, "/tmp/", "", "", TDVSaveOptions{TDVSaveOption::dvsoUTF8}));
  const std::string html = out.str();
  return QByteArray(html.data(), static_cast<qsizetype>(html.size()));
}

QByteArray EmptyDocumentHTML() { return ExpectedTextHTML(std::string()); }

QByteArray ExpectedArticleHTML(const std::string& fileName) {
  const std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView doc(*style);
  LoadArticle(doc, fileName);
  std::ostringstream out;
  EXPECT_TRUE(SaveHTMLToStream(doc, out, "/tmp/", "", "", TDVSaveOptions{TDVSaveOption::dvsoUTF8}));
  const std::string html = out.str();
  return QByteArray(html.data(), static_cast<qsizetype>(html.size()));
}

// Has the same layout as the datetimes in ReadContent. The fields run from year to second with
// fixed widths, so comparing two such texts also compares the times.
QString NowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString ExpectedAttribs() {
  // Single spaces except the two after show_create_date=, show_modify_date= and show_print_icon=.
  return QStringLiteral(
      "show_title= link_titles= show_intro= show_section= link_section= show_category= "
      "link_category= show_vote= show_author= show_create_date=" "  " "show_modify_date=" "  "
      "show_pdf_icon= show_print_icon=" "  " "show_email_icon= language= keyref= readmore=");
}

void ScratchDatabaseTest::SetUp() {
  DatabaseTest::SetUp();
  // A failed ASSERT in the base SetUp returns only from that function, so without this check the
  // set-up would go on without a usable server.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(admin_.open(server(), server().database)) << admin_.lastError().toStdString();
  // Needs the admin connection open. As scratch_ is declared after admin_, it is also destroyed
  // before it.
  scratch_ = std::make_unique<ScratchDatabase>(server(), admin_.db());
  ASSERT_TRUE(scratch_->ready());
}

void ScratchDatabaseTest::ConnectToScratch(TDatabaseConnection& connection) const {
  connection.SetServer(server().host + QLatin1Char(':') + QString::number(server().port));
  connection.SetDatabase(scratch_->name());
  connection.SetUserName(server().user);
  connection.SetPassword(server().password);
  connection.Connect();
  ASSERT_TRUE(connection.Connected());
}

void ImportRunFixture::SetUp() {
  ScratchDatabaseTest::SetUp();
  if (HasFatalFailure()) return;
  ASSERT_NO_FATAL_FAILURE(ConnectToScratch(connection_));
  catalogue_.CreateDataSet();
}

QStringList ScratchDatabaseTest::ImportToolArguments(const char* section, const char* category,
                                                     const char* author) const {
  // The password is not among the arguments; RunImportTool passes it through the environment.
  return {QStringLiteral("--server"), server().host + QLatin1Char(':') + QString::number(server().port),
          QStringLiteral("--database"), scratch_->name(), QStringLiteral("--user"), server().user,
          QStringLiteral("--section"), QString::fromUtf8(section), QStringLiteral("--category"),
          QString::fromUtf8(category), QStringLiteral("--author"), QString::fromUtf8(author)};
}

ToolResult ScratchDatabaseTest::RunImportTool(const QStringList& arguments, const std::optional<QString>& password,
                                              const std::map<QString, QString>& extraEnvironment,
                                              const QStringList& launcher) const {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Both variables are removed first, so a password set in the shell that runs the tests can't
  // make a test for a missing password pass or fail by chance.
  env.remove(QStringLiteral("PENNARO_PASSWORD"));
  env.remove(QStringLiteral("PENNARO_DB_PASSWORD"));  // the fallback: only when a test gives it
  if (password) env.insert(QStringLiteral("PENNARO_PASSWORD"), *password);
  // Inserted last, so an entry here overrides the inherited value and even the password argument.
  for (const auto& [name, value] : extraEnvironment) env.insert(name, value);
  tool.setProcessEnvironment(env);
  if (launcher.isEmpty())
    tool.start(QStringLiteral(PENNARO_IMPORT_PATH), arguments);
  else
    tool.start(launcher.front(), launcher.mid(1) << QStringLiteral(PENNARO_IMPORT_PATH) << arguments);
  ToolResult result;
  if (!tool.waitForStarted(10000) || !tool.waitForFinished(120000)) {
    ADD_FAILURE() << "pennaro-import did not run: " << tool.errorString().toStdString();
    // Still holds the default exit code -1 and no output. A tool that is still running after the
    // two minutes is killed when the QProcess is destroyed.
    return result;
  }
  result.out = tool.readAllStandardOutput();
  result.err = tool.readAllStandardError();
  // After a crash exitCode() means nothing, so -1 stands in for it.
  result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  return result;
}

void ImportWindowFixture::Ready(ImportForm& f) {
  ASSERT_NO_FATAL_FAILURE(f.Connect(server(), Scratch()));
  f.Choose(1, 0, 1);  // the first category of section 2
  // Choose works by position, while the rows store ids: positions 1, 0 and 1 must mean 2, 3 and
  // 63. ExpectFixedColumns relies on these ids, so changed demo data fails here first.
  ASSERT_EQ(f->sectionBox->Value().toLongLong(), 2);
  ASSERT_EQ(f->categoryBox->Value().toLongLong(), 3);
  ASSERT_EQ(f->authorBox->Value().toLongLong(), 63);
}

void ImportWindowFixture::ExpectImported(const ImportForm& f) {
  // Must be fatal, because the lines below read Shown[0].
  ASSERT_EQ(f.dialogs->Shown.size(), 1u) << f.dialogs->Texts();
  EXPECT_EQ(f.dialogs->Shown[0].Kind, TDialogKind::Information);
  EXPECT_EQ(f.dialogs->Shown[0].Text, U("Articles imported"));
  EXPECT_EQ(f.dialogs->Shown[0].Cursor, Qt::WaitCursor);
  // The wait cursor was set while the box was up and must be gone once the import has returned.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

void ImportWindowFixture::ExpectFixedColumns(const ContentRow& row, int state) {
  EXPECT_EQ(row.Text("title_alias"), QString());
  EXPECT_EQ(row.Text("fulltext"), QString());
  EXPECT_EQ(row.Number("state"), state);
  EXPECT_EQ(row.Number("sectionid"), 2);
  EXPECT_EQ(row.Number("mask"), 0);
  EXPECT_EQ(row.Number("catid"), 3);
  EXPECT_EQ(row.Number("created_by"), 63);
  EXPECT_EQ(row.Text("created_by_alias"), QString());
  for (const char* zero : {"modified", "checked_out_time", "publish_up", "publish_down"})
    EXPECT_EQ(row.Text(zero), U("0000-00-00 00:00:00")) << zero;
  EXPECT_EQ(row.Number("modified_by"), 0);
  EXPECT_EQ(row.Number("checked_out"), 0);
  EXPECT_EQ(row.Text("images"), QString());
  EXPECT_EQ(row.Text("urls"), QString());
  EXPECT_EQ(row.Text("attribs"), ExpectedAttribs());
  // The 234 characters include the three double spaces; losing one in both the program and
  // ExpectedAttribs would give 233 and still fail here.
  EXPECT_EQ(row.Text("attribs").size(), 234);
  EXPECT_EQ(row.Number("version"), 1);
  EXPECT_EQ(row.Number("parentid"), 0);
  EXPECT_EQ(row.Number("ordering"), 0);
  EXPECT_EQ(row.Text("metakey"), QString());
  EXPECT_EQ(row.Text("metadesc"), QString());
  EXPECT_EQ(row.Number("access"), 0);
  EXPECT_EQ(row.Number("hits"), 0);
  EXPECT_EQ(row.Text("metadata"), U("robots= author="));
  EXPECT_EQ(row.Text("metadata").size(), 15);
  // An SQL NULL reads as an empty text or 0 through Text and Number and would pass many of the
  // checks above; only isNull tells it apart.
  for (const auto& [column, value] : row.Columns) EXPECT_FALSE(value.isNull()) << column;
}

std::map<QString, ContentRow> ImportWindowFixture::ByTitle(const std::vector<ContentRow>& rows) {
  std::map<QString, ContentRow> byTitle;
  for (const ContentRow& row : rows)
    EXPECT_TRUE(byTitle.emplace(row.Text("title"), row).second) << row.Text("title").toStdString();
  // For a title met twice the map keeps the first row, as emplace doesn't overwrite.
  return byTitle;
}

}  // namespace pennaro::test
