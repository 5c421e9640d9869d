#include "app/ImportRun.h"

#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"
#include "app/FolderScan.h"
#include "app/ImportConverter.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pennaro {

EImportError::EImportError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

using Clock = std::chrono::steady_clock;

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

// The local time now, as QDateTime::currentDateTime() gives it, without its cost per row: Qt
// re-reads the time zone (a stat of /etc/localtime) at every call; the run reads it once
// (tzset in Execute) and localtime_r keeps it. Carried as the local offset from UTC, so the
// date and time fields are the local ones and the instant is exact.
QDateTime LocalNow() {
  const qint64 ms = QDateTime::currentMSecsSinceEpoch();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  if (ms < 0 || ::localtime_r(&seconds, &local) == nullptr) return QDateTime::currentDateTime();
  return QDateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                   QTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms % 1000)), Qt::OffsetFromUTC,
                   static_cast<int>(local.tm_gmtoff));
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
  for (fs::directory_iterator it(path_, ec), end; !ec && it != end && cleanup_ == TCleanup::KeepPictures;
       it.increment(ec)) {
    if (it->path().filename() != TempHTMLFileName) {
      onlyOurs = false;
      break;
    }
  }
  if (!ec && (onlyOurs || cleanup_ == TCleanup::RemoveEverything)) fs::remove_all(path_, ec);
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

QString WithinBasicPlane(const QString& text, bool& changed) {
  qsizetype first = 0;
  while (first + 1 < text.size() && !(text[first].isHighSurrogate() && text[first + 1].isLowSurrogate())) ++first;
  if (first + 1 >= text.size()) return text;  // the usual case: nothing to mend, nothing copied
  QString out;
  out.reserve(text.size());
  out.append(QStringView(text).first(first));
  for (qsizetype i = first; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += QChar::ReplacementCharacter;
      ++i;
      changed = true;
    } else {
      out += c;
    }
  }
  return out;
}

// Per value: its type, a length prefix of up to 9 bytes, its bit of the null map, the value.
qint64 ValuePacketSize(const QVariant& value) {
  constexpr qint64 perValue = 2 + 9 + 1;
  switch (value.typeId()) {
    case QMetaType::QByteArray: return perValue + value.toByteArray().size();
    case QMetaType::QString: return perValue + value.toString().toUtf8().size();
    default: return perValue + 16;  // numbers and datetimes
  }
}

qint64 InsertPacketSize(const QString& statement, const std::vector<std::pair<QString, QVariant>>& values) {
  // The packet and command headers, then the statement and every value.
  constexpr qint64 header = 4 + 1 + 4 + 1 + 4 + 1;
  qint64 size = header + statement.toUtf8().size();
  for (const auto& [name, value] : values) size += ValuePacketSize(value);
  return size;
}

namespace {

TTitleColumns ReadTitleColumns(const QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT `COLUMN_NAME`, `CHARACTER_SET_NAME` FROM `information_schema`.`COLUMNS` "
                             "WHERE `TABLE_SCHEMA` = DATABASE() AND `TABLE_NAME` = 'jos_content' "
                             "AND `COLUMN_NAME` IN ('title', 'alias')")))
    throw EDatabaseError(ErrorMessage(q.lastError()));
  TTitleColumns columns;
  while (q.next()) {
    const bool all = q.value(1).toString().compare(QLatin1String("utf8mb4"), Qt::CaseInsensitive) == 0;
    const QString column = q.value(0).toString().toLower();
    if (column == QLatin1String("title")) columns.TitleTakesAll = all;
    if (column == QLatin1String("alias")) columns.AliasTakesAll = all;
  }
  return columns;
}

qint64 ReadPacketLimit(const QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT @@SESSION.max_allowed_packet")) || !q.next())
    throw EDatabaseError(ErrorMessage(q.lastError()));
  return q.value(0).toLongLong();
}

using TBoundValues = std::vector<std::pair<QString, QVariant>>;

// The values every row of a run shares; the lookup boxes' values are checked here, at the
// first insert, as they always were.
TBoundValues SharedInsertValues(const TImportFields& fields) {
  return {
      {QStringLiteral(":title_alias"), EmptyText()},
      {QStringLiteral(":fulltext"), EmptyText()},
      {QStringLiteral(":state"), 1},
      {QStringLiteral(":sectionid"), LookupValue(fields.Sectionid, "section")},
      {QStringLiteral(":mask"), 0},
      {QStringLiteral(":catid"), LookupValue(fields.Catid, "category")},
      {QStringLiteral(":created_by"), LookupValue(fields.Createdby, "created by")},
      {QStringLiteral(":created_by_alias"), EmptyText()},
      {QStringLiteral(":modified"), ZeroDateText()},
      {QStringLiteral(":modified_by"), 0},
      {QStringLiteral(":checked_out"), 0},
      {QStringLiteral(":checked_out_time"), ZeroDateText()},
      {QStringLiteral(":publish_up"), ZeroDateText()},
      {QStringLiteral(":publish_down"), ZeroDateText()},
      {QStringLiteral(":images"), EmptyText()},
      {QStringLiteral(":urls"), EmptyText()},
      {QStringLiteral(":attribs"), AttribsText()},
      {QStringLiteral(":version"), 1},
      {QStringLiteral(":parentid"), 0},
      {QStringLiteral(":ordering"), 0},
      {QStringLiteral(":metakey"), EmptyText()},
      {QStringLiteral(":metadesc"), EmptyText()},
      {QStringLiteral(":access"), 0},
      {QStringLiteral(":hits"), 0},
      {QStringLiteral(":metadata"), MetadataText()},
  };
}

qint64 FileSize(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<qint64>(size);
}

}  // namespace

struct TImportRun::TRunState {
  TRunState(const TImportEvents& events, std::chrono::nanoseconds* database, const QSqlDatabase& db)
      : Events(events), Database(database), Query(db) {}

  const TImportEvents& Events;
  std::chrono::nanoseconds* Database;
  TImportResult Result;
  QString Statement = InsertStatement();
  QSqlQuery Query;
  bool Prepared = false;
  qint64 PacketLimit = 0;
  std::optional<TBoundValues> Shared;  // from the first insert on
  qint64 SharedPacketSize = 0;         // the statement and the shared values
  THTMLPictureNumbering Pictures;
};

TImportRun::TImportRun(TDatabaseConnection& connection, TDocView& docView, TImportTempDirectory& tempDirectory,
                       TImportOptions options)
    : connection_(connection), docView_(docView), tempDirectory_(tempDirectory), options_(options) {}

std::string TImportRun::TempHTMLPath() { return tempDirectory_.Path() + TempHTMLFileName; }

bool DefaultsToWebHTML() { return false; }

TImportResult TImportRun::Execute(const TArticleCatalogue& catalogue, const TImportFields& fields,
                                  const TArticleImported& onImported, TImportTimings* timings) {
  TImportEvents events;
  events.OnImported = onImported;
  return Execute(catalogue, fields, events, timings);
}

TImportResult TImportRun::Execute(const TArticleCatalogue& catalogue, const TImportFields& fields,
                                  const TImportEvents& events, TImportTimings* timings) {
  TStopwatch whole(timings ? &timings->Total : nullptr);
  ::tzset();  // the time zone as it is now, for every row of the run (LocalNow)
  TRunState run(events, timings ? &timings->Database : nullptr, connection_.Handle());
  TConversionSettings settings;
  settings.Directory = tempDirectory_.Path();
  {
    TStopwatch watch(run.Database);
    run.PacketLimit = ReadPacketLimit(connection_.Handle());
    settings.Columns = ReadTitleColumns(connection_.Handle());
  }
  const std::vector<TArticleFile>& rows = catalogue.Rows();
  for (const TArticleFile& row : rows)
    if (!row.FILENAME.empty()) ++run.Result.Total;
  settings.PicturesPrefix = PicturesPrefix();
  settings.PicturesURL = options_.PicturesURL;
  settings.Fragment = options_.Fragment;
  settings.WebHTML = options_.WebHTML.value_or(DefaultsToWebHTML());
  settings.Web = options_.Web;
  const std::string picturesFolder = settings.PicturesPrefix.empty() ? settings.Directory : settings.PicturesPrefix;
  TImportConverter converter(docView_, std::move(settings), run.Pictures);

  // The next article with a file name is asked for (a cancel stops the run there, before it is
  // converted) and handed to the converter; false when none is left.
  auto next = rows.begin();
  std::size_t handedOver = 0;
  const auto handOverNext = [&] {
    while (next != rows.end() && next->FILENAME.empty()) ++next;
    if (next == rows.end()) return false;
    if (events.OnArticle && !events.OnArticle(handedOver, run.Result.Total, *next)) {
      run.Result.Cancelled = true;
      return false;
    }
    ++handedOver;
    converter.Convert(*next++);
    return true;
  };

  QByteArray currentHTML;  // what the temporary file held before the article ahead was saved
  try {
    for (bool inHand = handOverNext(); inHand;) {
      const TConvertedArticle article = converter.Take();
      inHand = false;
      try {
        CheckArticle(article, fields, run);
        currentHTML = article.IntroText;
        inHand = handOverNext();  // the next article converts while this one goes in
        InsertArticle(article, run);
      } catch (const EArticleFailed& e) {
        if (!options_.KeepGoing) throw EImportError(QString::fromStdString(e.what()));
        ++run.Result.Failed;
        if (events.OnFailed) events.OnFailed(*article.Row, QString::fromStdString(e.what()));
        if (!inHand) inHand = handOverNext();
      }
    }
  } catch (...) {
    converter.Abandon(&currentHTML);  // the article ahead is never imported
    throw;
  }
  converter.Finish();
  std::error_code ignored;
  fs::remove(converter.HTMLPath(), ignored);
  run.Result.PicturesWritten = static_cast<std::size_t>(run.Pictures.FilesWritten());
  run.Result.PicturesFolder = picturesFolder;
  return run.Result;
}

std::string TImportRun::PicturesPrefix() {
  if (options_.PicturesDir.empty() != options_.PicturesURL.empty())
    throw EImportError(QStringLiteral("A picture folder needs its URL, and a picture URL its folder"));
  if (options_.PicturesDir.empty()) return {};
  // A dry run leaves the site's folder alone: its pictures go with its temporary folder.
  if (options_.DryRun) return tempDirectory_.Path();
  std::error_code ec;
  const fs::path folder = fs::absolute(options_.PicturesDir, ec).lexically_normal();
  if (!ec) fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder))
    throw EImportError(QStringLiteral("Cannot create the picture folder \"%1\": %2")
                           .arg(NativeName(options_.PicturesDir), QString::fromLocal8Bit(ec.message().c_str())));
  std::string prefix = folder.native();
  if (prefix.back() != '/') prefix += '/';
  return prefix;
}

void TImportRun::CheckArticle(const TConvertedArticle& article, const TImportFields& fields, TRunState& run) {
  const TArticleFile& row = *article.Row;
  if (article.UnreadableReason) {
    ++run.Result.Unreadable;
    if (run.Events.OnUnreadable) run.Events.OnUnreadable(row, *article.UnreadableReason);
  }
  if (article.Error) std::rethrow_exception(article.Error);
  if (article.TitleMended) ++run.Result.TitlesMended;
  if (options_.DryRun) return;

  if (!run.Shared) {
    TBoundValues shared = SharedInsertValues(fields);
    run.SharedPacketSize = InsertPacketSize(run.Statement, shared);
    run.Shared = std::move(shared);
  }
  // Over the limit the server drops the connection with no word of why: say it before sending.
  const qint64 packet = run.SharedPacketSize + article.PacketSize;
  if (packet > run.PacketLimit)
    throw EArticleFailed(
        QStringLiteral("The article file \"%1\" (%2 bytes) gives an insert of %3 bytes, more than the server takes "
                       "(max_allowed_packet %4 bytes)")
            .arg(NativeName(row.FILENAME))
            .arg(FileSize(row.FILENAME))
            .arg(packet)
            .arg(run.PacketLimit));
}

void TImportRun::InsertArticle(const TConvertedArticle& article, TRunState& run) {
  const TArticleFile& row = *article.Row;
  if (options_.DryRun) {
    ++run.Result.Imported;
    if (run.Events.OnDryRun) run.Events.OnDryRun(row, TDryRunArticle{article.Title, article.Alias, article.IntroText.size()});
    return;
  }
  const auto insertFailed = [&](const QSqlError& error) {
    run.Prepared = false;  // prepared again for the next article
    return EArticleFailed(QStringLiteral("Cannot insert the article file \"%1\" (%2 inserted before it): %3")
                              .arg(NativeName(row.FILENAME))
                              .arg(run.Result.Imported)
                              .arg(ErrorMessage(error)));
  };
  if (!run.Prepared) {
    TStopwatch watch(run.Database);
    if (!run.Query.prepare(run.Statement)) throw insertFailed(run.Query.lastError());
    run.Prepared = true;
    for (const auto& [name, value] : *run.Shared) run.Query.bindValue(name, value);
  }
  // Only these change from row to row; the query keeps the shared values bound.
  run.Query.bindValue(QStringLiteral(":title"), article.Title);
  run.Query.bindValue(QStringLiteral(":alias"), article.Alias);
  run.Query.bindValue(QStringLiteral(":introtext"), article.IntroText);
  run.Query.bindValue(QStringLiteral(":fulltext"), article.FullText.isEmpty() ? EmptyText() : QVariant(article.FullText));
  run.Query.bindValue(QStringLiteral(":created"), LocalNow());
  {
    TStopwatch watch(run.Database);
    if (!run.Query.exec()) throw insertFailed(run.Query.lastError());
  }
  ++run.Result.Imported;
  if (run.Events.OnImported) run.Events.OnImported(row, run.Query.lastInsertId());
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
