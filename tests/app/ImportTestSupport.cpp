#include "ImportTestSupport.h"

#include "app/LookupComboBox.h"
#include "document/DVStyle.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"
#include "readers/TextLoader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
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

namespace {

// One application object for the whole test program, on the offscreen platform.
class QtApplicationEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[32] = "pennaro_import_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

void TCursorDialogs::Record(TDialogKind kind, const QString& text) {
  std::optional<Qt::CursorShape> cursor;
  if (const QCursor* c = QApplication::overrideCursor()) cursor = c->shape();
  Shown.push_back({kind, text, cursor});
}

QString TCursorDialogs::SelectDirectory(const QString&) {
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
  dialogs = recorder.get();
  form = std::make_unique<TForm1>(std::move(recorder));
}

void ImportForm::Connect(const TestDatabase& server, const QString& database) {
  form->ctxServer->setText(server.host + QLatin1Char(':') + QString::number(server.port));
  form->ctxDatabase->setText(database);
  form->ctxUser->setText(server.user);
  form->ctxPassword->setText(server.password);
  form->cxButton1->click();
  ASSERT_TRUE(form->MyConnection1.Connected()) << dialogs->Texts();
  dialogs->Shown.clear();
}

void ImportForm::Choose(int section, int category, int author) {
  form->ctxSectionid->setCurrentIndex(section);
  form->ctxCatid->setCurrentIndex(category);
  form->ctxCreatedby->setCurrentIndex(author);
}

void ImportForm::Open(const std::string& directory) {
  dialogs->DirectoryAnswers.push_back(QString::fromStdString(directory));
  form->ctxDirectoryButton->click();
  ASSERT_TRUE(form->cxButton3->isEnabled());
  form->cxButton3->click();
  ASSERT_TRUE(form->cxButton2->isEnabled());
}

void ImportForm::Import() { form->cxButton2->click(); }

std::string ImportForm::TempHTMLPath() { return form->GetTempDirectory().toStdString() + "jos_content.html"; }

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "pennaro-import-test-XXXXXX").native();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern + "/";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = path_ + name;
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  EXPECT_TRUE(out.good()) << path;
  return path;
}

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
    return -1;
  }
  return q.value(0).toLongLong();
}

QByteArray ExpectedTextHTML(const std::string& fileName) {
  const std::unique_ptr<TDVStyle> style = CreateInitialStyleSheet();
  TDocView doc(*style);
  if (!fileName.empty()) {
    EXPECT_TRUE(LoadText(doc.Data(), fileName, 0, 0, false)) << fileName;
  }
  std::ostringstream out;
  EXPECT_TRUE(SaveHTMLToStream(doc, out, "/tmp/", "", "", TDVSaveOptions{TDVSaveOption::dvsoUTF8}));
  const std::string html = out.str();
  return QByteArray(html.data(), static_cast<qsizetype>(html.size()));
}

QByteArray EmptyDocumentHTML() { return ExpectedTextHTML(std::string()); }

}  // namespace pennaro::test
