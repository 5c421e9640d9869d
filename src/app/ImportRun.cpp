#include "app/ImportRun.h"

#include "app/ArticleCatalogue.h"
#include "app/ArticleTarget.h"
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

namespace {

using Clock = std::chrono::steady_clock;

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
  const QString state = fields.State.trimmed();
  if (state != QLatin1String("0") && state != QLatin1String("1")) return QStringLiteral("Field state must be 0 or 1");
  if (fields.SectionApplies && fields.Sectionid.isNull()) return QStringLiteral("Field section is required!");
  if (fields.Mask.isEmpty()) return QStringLiteral("Field mask is required!");
  if (fields.Catid.isNull()) return QStringLiteral("Field catid is required!");
  if (fields.Createdby.isNull()) return QStringLiteral("Field created by is required!");
  return std::nullopt;
}

// ---- the run

namespace {

qint64 ReadPacketLimit(const QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT @@SESSION.max_allowed_packet")) || !q.next())
    throw EDatabaseError(ErrorMessage(q.lastError()));
  return q.value(0).toLongLong();
}

qint64 FileSize(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<qint64>(size);
}

}  // namespace

struct TImportRun::TRunState {
  TRunState(const TImportEvents& events, std::chrono::nanoseconds* database)
      : Events(events), Database(database) {}

  const TImportEvents& Events;
  std::chrono::nanoseconds* Database;
  TImportResult Result;
  std::unique_ptr<TArticleTarget> Target;
  bool Prepared = false;  // the target, at the first insert
  qint64 PacketLimit = 0;
  THTMLPictureNumbering Pictures;
};

TImportRun::TImportRun(TDatabaseConnection& connection, TDocView& docView, TImportTempDirectory& tempDirectory,
                       TImportOptions options)
    : connection_(connection), docView_(docView), tempDirectory_(tempDirectory), options_(options) {}

std::string TImportRun::TempHTMLPath() { return tempDirectory_.Path() + TempHTMLFileName; }

bool DefaultsToWebHTML(TSiteKind kind) { return kind != TSiteKind::Joomla15; }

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
  TRunState run(events, timings ? &timings->Database : nullptr);
  TConversionSettings settings;
  settings.Directory = tempDirectory_.Path();
  {
    TStopwatch watch(run.Database);
    const QSqlDatabase db = connection_.Handle();
    const TJoomlaSite site =
        options_.Site ? *options_.Site : ChooseJoomlaSite(FindJoomlaSites(db), std::nullopt, connection_.Database());
    settings.WebHTML = options_.WebHTML.value_or(DefaultsToWebHTML(site.Kind));
    run.Target = MakeArticleTarget(site, db, options_.BatchSize);
    run.PacketLimit = ReadPacketLimit(db);
    settings.Columns = run.Target->TitleColumns();
  }
  const std::vector<TArticleFile>& rows = catalogue.Rows();
  for (const TArticleFile& row : rows)
    if (!row.FILENAME.empty()) ++run.Result.Total;
  settings.PicturesPrefix = PicturesPrefix();
  settings.PicturesURL = options_.PicturesURL;
  settings.Fragment = options_.Fragment;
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
    CommitAfterError(run);
    throw;
  }
  converter.Finish();
  {
    TStopwatch watch(run.Database);
    run.Target->Commit();
  }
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

  if (!run.Prepared) {
    run.Target->Prepare(fields, run.Result.Total);
    run.Prepared = true;
  }
  // Over the limit the server drops the connection with no word of why: say it before sending.
  const qint64 packet = run.Target->SharedPacketSize() + article.PacketSize;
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
  TInsertedArticle inserted;
  try {
    TStopwatch watch(run.Database);
    inserted = run.Target->Insert(article);
  } catch (const EDatabaseError& e) {
    throw EArticleFailed(QStringLiteral("Cannot insert the article file \"%1\" (%2 inserted before it): %3")
                             .arg(NativeName(row.FILENAME))
                             .arg(run.Result.Imported)
                             .arg(QString::fromStdString(e.what())));
  }
  ++run.Result.Imported;
  if (inserted.Alias != article.Alias) {
    ++run.Result.AliasesRenumbered;
    if (run.Events.OnAliasRenumbered) run.Events.OnAliasRenumbered(row, article.Alias, inserted.Alias);
  }
  if (run.Events.OnImported) run.Events.OnImported(row, inserted.Id);
}

void TImportRun::CommitAfterError(TRunState& run) {
  // The articles before the error stay, each inserted whole; a commit that fails now (a lost
  // connection) leaves the site as the server's rollback does, every article whole or absent.
  if (!run.Target) return;
  try {
    run.Target->Commit();
  } catch (const std::exception&) {
  }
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
