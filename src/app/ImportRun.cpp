#include "app/ImportRun.h"

#include "app/ArticleCatalogue.h"
#include "readers/ArticleLoader.h"
#include "app/DatabaseConnection.h"
#include "app/FolderScan.h"
#include "document/DocView.h"
#include "html/HTMLWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace pennaro {

EImportError::EImportError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

using Clock = std::chrono::steady_clock;

QString NativeName(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// The columns of the insert, in the statement's order; each has a placeholder of its name.
constexpr const char* kColumns[] = {
    "title",       "alias",      "title_alias",  "introtext",        "fulltext",    "state",
    "sectionid",   "mask",       "catid",        "created",          "created_by",  "created_by_alias",
    "modified",    "modified_by", "checked_out", "checked_out_time", "publish_up",  "publish_down",
    "images",      "urls",       "attribs",      "version",          "parentid",    "ordering",
    "metakey",     "metadesc",   "access",       "hits",             "metadata"};
static_assert(std::size(kColumns) == 29);

// An empty text that is not null: a null QString would be bound as SQL NULL.
QString EmptyText() { return QString::fromLatin1(""); }

QString Placeholder(const char* column) { return QLatin1Char(':') + QLatin1String(column); }

// A lookup box's value, "converted to text and then to an integer" as the window always did.
qlonglong LookupValue(const QVariant& value, const char* what) {
  const QString text = value.toString();
  bool ok = false;
  const qlonglong id = text.toLongLong(&ok);
  if (!ok) throw EImportError(QStringLiteral("'%1' is not a valid integer value (%2)").arg(text, QLatin1String(what)));
  return id;
}

// The whole content of a file, read from offset 0 to its end.
QByteArray ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file.is_open())
    throw EImportError(QStringLiteral("Cannot open file \"%1\": %2").arg(NativeName(path), QString::fromLocal8Bit(std::strerror(errno))));
  QByteArray bytes;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  if (size > 0) {
    bytes.resize(static_cast<qsizetype>(size));
    file.read(bytes.data(), size);
  }
  if (size < 0 || file.bad() || (size > 0 && file.gcount() != size))
    throw EImportError(QStringLiteral("Cannot read file \"%1\"").arg(NativeName(path)));
  return bytes;
}

class TStopwatch {
 public:
  explicit TStopwatch(std::chrono::nanoseconds* sum) : sum_(sum), start_(sum ? Clock::now() : Clock::time_point()) {}
  TStopwatch(const TStopwatch&) = delete;
  TStopwatch& operator=(const TStopwatch&) = delete;
  ~TStopwatch() {
    if (sum_ != nullptr) *sum_ += Clock::now() - start_;
  }

 private:
  std::chrono::nanoseconds* sum_;
  Clock::time_point start_;
};

}  // namespace

// ---- temporary directory

TImportTempDirectory::~TImportTempDirectory() {
  if (path_.empty()) return;
  std::error_code ec;
  bool onlyOurs = true;
  for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() != TempHTMLFileName) {
      onlyOurs = false;
      break;
    }
  }
  if (!ec && onlyOurs) fs::remove_all(path_, ec);
}

const std::string& TImportTempDirectory::Path() {
  if (!path_.empty()) return path_;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) throw EImportError(QStringLiteral("No temporary directory: ") + QString::fromLocal8Bit(ec.message().c_str()));
  std::string pattern = (base / "pennaro-XXXXXX").native();
  if (::mkdtemp(pattern.data()) == nullptr) {
    const int error = errno;
    throw EImportError(QStringLiteral("Cannot create a temporary directory in \"%1\": %2")
                           .arg(NativeName(base.native()), QString::fromLocal8Bit(std::strerror(error))));
  }
  path_ = pattern + '/';
  return path_;
}

// ---- checks and the statement

std::optional<QString> MissingFieldMessage(const TImportFields& fields) {
  if (fields.State.isEmpty()) return QStringLiteral("Field state is required!");
  if (fields.Sectionid.isNull()) return QStringLiteral("Field section is required!");
  if (fields.Mask.isEmpty()) return QStringLiteral("Field mask is required!");
  if (fields.Catid.isNull()) return QStringLiteral("Field catid is required!");
  if (fields.Createdby.isNull()) return QStringLiteral("Field created by is required!");
  return std::nullopt;
}

QStringList InsertStatementLines() {
  QStringList columns;
  QStringList placeholders;
  for (const char* column : kColumns) {
    columns << QLatin1Char('`') + QLatin1String(column) + QLatin1Char('`');
    placeholders << Placeholder(column);
  }
  return {QStringLiteral("INSERT INTO jos_content"),
          QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
          QStringLiteral("VALUES"),
          QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')')};
}

QString InsertStatement() { return InsertStatementLines().join(QLatin1Char('\n')); }

QString AttribsText() {
  return QStringLiteral(
      "show_title= link_titles= show_intro= show_section= link_section= show_category= link_category= "
      "show_vote= show_author= show_create_date=  show_modify_date=  show_pdf_icon= show_print_icon=  "
      "show_email_icon= language= keyref= readmore=");
}

QString MetadataText() { return QStringLiteral("robots= author="); }

QString ZeroDateText() { return QStringLiteral("0000-00-00 00:00:00"); }

// ---- the run

TImportRun::TImportRun(TDatabaseConnection& connection, TDocView& docView, TImportTempDirectory& tempDirectory)
    : connection_(connection), docView_(docView), tempDirectory_(tempDirectory) {}

std::string TImportRun::TempHTMLPath() { return tempDirectory_.Path() + TempHTMLFileName; }

void TImportRun::Execute(const TArticleCatalogue& catalogue, const TImportFields& fields,
                         const TArticleImported& onImported, TImportTimings* timings) {
  TStopwatch whole(timings ? &timings->Total : nullptr);
  std::chrono::nanoseconds* database = timings ? &timings->Database : nullptr;
  const std::string htmlPath = TempHTMLPath();
  const QString statement = InsertStatement();
  QSqlQuery MyQuery1(connection_.Handle());

  for (const TArticleFile& row : catalogue.Rows()) {
    if (row.FILENAME.empty()) continue;
    {
      TStopwatch watch(database);
      if (!MyQuery1.prepare(statement)) throw EDatabaseError(ErrorMessage(MyQuery1.lastError()));
    }
    docView_.Clear();
    LoadArticle(docView_, row.FILENAME);
    // A save that fails must not leave the previous article's HTML for this row.
    std::error_code ignored;
    fs::remove(htmlPath, ignored);
    if (!SaveHTML(docView_, htmlPath, std::string(), std::string(), TDVSaveOptions{TDVSaveOption::dvsoUTF8}))
      throw EImportError(QStringLiteral("Cannot write the HTML of the article file \"%1\" to \"%2\"")
                             .arg(NativeName(row.FILENAME), NativeName(htmlPath)));

    MyQuery1.bindValue(QStringLiteral(":title"), row.NAME);
    MyQuery1.bindValue(QStringLiteral(":alias"), row.ALIAS);
    MyQuery1.bindValue(QStringLiteral(":title_alias"), EmptyText());
    MyQuery1.bindValue(QStringLiteral(":introtext"), ReadWholeFile(htmlPath));
    MyQuery1.bindValue(QStringLiteral(":fulltext"), EmptyText());
    MyQuery1.bindValue(QStringLiteral(":state"), 1);
    MyQuery1.bindValue(QStringLiteral(":sectionid"), LookupValue(fields.Sectionid, "section"));
    MyQuery1.bindValue(QStringLiteral(":mask"), 0);
    MyQuery1.bindValue(QStringLiteral(":catid"), LookupValue(fields.Catid, "category"));
    MyQuery1.bindValue(QStringLiteral(":created"), QDateTime::currentDateTime());
    MyQuery1.bindValue(QStringLiteral(":created_by"), LookupValue(fields.Createdby, "created by"));
    MyQuery1.bindValue(QStringLiteral(":created_by_alias"), EmptyText());
    MyQuery1.bindValue(QStringLiteral(":modified"), ZeroDateText());
    MyQuery1.bindValue(QStringLiteral(":modified_by"), 0);
    MyQuery1.bindValue(QStringLiteral(":checked_out"), 0);
    MyQuery1.bindValue(QStringLiteral(":checked_out_time"), ZeroDateText());
    MyQuery1.bindValue(QStringLiteral(":publish_up"), ZeroDateText());
    MyQuery1.bindValue(QStringLiteral(":publish_down"), ZeroDateText());
    MyQuery1.bindValue(QStringLiteral(":images"), EmptyText());
    MyQuery1.bindValue(QStringLiteral(":urls"), EmptyText());
    MyQuery1.bindValue(QStringLiteral(":attribs"), AttribsText());
    MyQuery1.bindValue(QStringLiteral(":version"), 1);
    MyQuery1.bindValue(QStringLiteral(":parentid"), 0);
    MyQuery1.bindValue(QStringLiteral(":ordering"), 0);
    MyQuery1.bindValue(QStringLiteral(":metakey"), EmptyText());
    MyQuery1.bindValue(QStringLiteral(":metadesc"), EmptyText());
    MyQuery1.bindValue(QStringLiteral(":access"), 0);
    MyQuery1.bindValue(QStringLiteral(":hits"), 0);
    MyQuery1.bindValue(QStringLiteral(":metadata"), MetadataText());

    {
      TStopwatch watch(database);
      if (!MyQuery1.exec()) throw EDatabaseError(ErrorMessage(MyQuery1.lastError()));
    }
    if (onImported) onImported(row, MyQuery1.lastInsertId());
  }
  std::error_code ignored;
  fs::remove(htmlPath, ignored);
}

// ---- the catalogue and the lookup tables

void CatalogueDirectory(const std::string& directory, TArticleCatalogue& catalogue,
                        const std::function<void(const std::string& message)>& onLevelError) {
  TFolderScanEvents events;
  events.OnFile = [&catalogue](const std::string& basePath, const std::string& name) {
    catalogue.AppendFoundFile(basePath, name);
  };
  events.OnLevelError = onLevelError;
  ScanFolder(directory, events);
}

bool LookupIdExists(TDatabaseConnection& connection, const QString& table, qulonglong id) {
  // The table name goes into the text, so it is one of the three, never outside input.
  static const QStringList kLookupTables = {QStringLiteral("jos_sections"), QStringLiteral("jos_categories"),
                                            QStringLiteral("jos_users")};
  if (!kLookupTables.contains(table)) throw EImportError(QStringLiteral("Not a lookup table: %1").arg(table));
  QSqlQuery query(connection.Handle());
  if (!query.prepare(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `id` = ?").arg(table)))
    throw EDatabaseError(ErrorMessage(query.lastError()));
  query.addBindValue(id);
  if (!query.exec() || !query.next()) throw EDatabaseError(ErrorMessage(query.lastError()));
  return query.value(0).toLongLong() > 0;
}

}  // namespace pennaro
