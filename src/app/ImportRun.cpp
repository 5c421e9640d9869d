#include "app/ImportRun.h"

#include "app/ArticleCatalogue.h"
#include "app/ArticleTarget.h"
#include "app/DatabaseConnection.h"
#include "app/FolderScan.h"
#include "app/ImportConverter.h"
#include "readers/ArticleLoader.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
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

qlonglong HighestContentId(const QSqlDatabase& db, const TJoomlaSite& site) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM %1").arg(site.Table("content"))) || !q.next())
    throw EDatabaseError(ErrorMessage(q.lastError()));
  return q.value(0).toLongLong();
}

// ".jpg" for "DIR/photo.JPG", "(no extension)" for "DIR/README": how a skipped file is counted.
QString ExtensionOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return QStringLiteral("(no extension)");
  return QFile::decodeName(QByteArray::fromStdString(name.substr(dot))).toLower();
}

void RemovePictures(const TConvertedArticle& article) {
  for (const std::string& picture : article.Pictures) ::unlink(picture.c_str());
}

// An alias quoted for the SQL of a message a user may paste.
QString SqlText(const QString& text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

}  // namespace

QString TImportResult::SkippedLine() const {
  if (NoReader == 0) return {};
  return QStringLiteral("%1 %2 skipped: no article reader for %3")
      .arg(NoReader)
      .arg(NoReader == 1 ? QStringLiteral("file") : QStringLiteral("files"))
      .arg(NoReaderExtensions.join(QStringLiteral(", ")));
}

struct TImportRun::TRunState {
  TRunState(const TImportEvents& events, const TImportFields& fields, std::chrono::nanoseconds* database)
      : Events(events), Fields(fields), Database(database) {}

  const TImportEvents& Events;
  const TImportFields& Fields;
  std::chrono::nanoseconds* Database;
  TImportResult Result;
  std::unique_ptr<TArticleTarget> Target;
  TJoomlaSite Site;
  qint64 PacketLimit = 0;
  qlonglong IdsBefore = 0;  // the highest id of the content table before the run, then of its last committed article
  // The articles of the open batch: counted, but not durable until its commit.
  std::vector<TPendingArticle> Pending;
  // The last article whose row went in (or may have): its pictures stay whatever follows.
  const TArticleFile* KeepsPictures = nullptr;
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
  TRunState run(events, fields, timings ? &timings->Database : nullptr);
  // Files no reader takes are listed by Open but never become articles.
  const std::vector<TArticleFile>& rows = catalogue.Rows();
  for (const TArticleFile& row : rows) {
    if (row.FILENAME.empty()) continue;
    if (ArticleReaderFor(row.FILENAME) != TArticleReader::None) {
      ++run.Result.Total;
      continue;
    }
    ++run.Result.NoReader;
    const QString extension = ExtensionOf(row.FILENAME);
    if (!run.Result.NoReaderExtensions.contains(extension)) run.Result.NoReaderExtensions << extension;
    if (events.OnNoReader) events.OnNoReader(row);
  }
  run.Result.NoReaderExtensions.sort();

  TConversionSettings settings;
  settings.Directory = tempDirectory_.Path();
  {
    TStopwatch watch(run.Database);
    const QSqlDatabase db = connection_.Handle();
    run.Site = options_.Site ? *options_.Site : ChooseJoomlaSite(FindJoomlaSites(db), std::nullopt, connection_.Database());
    settings.WebHTML = options_.WebHTML.value_or(DefaultsToWebHTML(run.Site.Kind));
    run.Target = MakeArticleTarget(run.Site, db, options_.BatchSize);
    run.PacketLimit = ReadPacketLimit(db);
    settings.Columns = run.Target->TitleColumns();
    // The settings are checked once there is an article to insert; the saves then know the limit.
    if (!options_.DryRun && run.Result.Total > 0) {
      run.Target->Prepare(fields, run.Result.Total);
      run.IdsBefore = HighestContentId(db, run.Site);
      settings.PacketLimit = run.PacketLimit;
      settings.SharedPacketSize = run.Target->SharedPacketSize();
    }
  }
  settings.PicturesPrefix = PicturesPrefix();
  settings.PicturesURL = options_.PicturesURL;
  settings.Fragment = options_.Fragment;
  settings.Web = options_.Web;
  settings.LinkedPicturesAnywhere = options_.LinkedPicturesAnywhere;
  const TTitleColumns columns = settings.Columns;
  const std::string picturesFolder = settings.PicturesPrefix.empty() ? settings.Directory : settings.PicturesPrefix;
  TImportConverter converter(docView_, std::move(settings), run.Pictures);

  // The next article is asked for (a cancel stops the run there, before it is converted) and
  // handed to the converter; false when none is left. With SkipExisting an article whose alias
  // the category has already is passed over before it is converted.
  auto next = rows.begin();
  std::size_t handedOver = 0;
  const auto alreadyThere = [&](const TArticleFile& row) {
    if (!options_.SkipExisting) return false;
    bool mended = false;
    const QString alias = columns.AliasTakesAll ? row.ALIAS : WithinBasicPlane(row.ALIAS, mended);
    TStopwatch watch(run.Database);
    return run.Target->AliasExists(fields.Catid, alias);
  };
  const auto handOverNext = [&] {
    for (;; ++next) {
      if (next == rows.end()) return false;
      if (next->FILENAME.empty() || ArticleReaderFor(next->FILENAME) == TArticleReader::None) continue;
      if (events.OnArticle && !events.OnArticle(handedOver + run.Result.SkippedExisting, run.Result.Total, *next)) {
        run.Result.Cancelled = true;
        return false;
      }
      if (!alreadyThere(*next)) break;
      ++run.Result.SkippedExisting;
      if (events.OnSkippedExisting) events.OnSkippedExisting(*next);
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
        CheckArticle(article, run);
        currentHTML = article.IntroText;
        inHand = handOverNext();  // the next article converts while this one goes in
        InsertArticle(article, run);
      } catch (const EArticleFailed& e) {
        RemovePictures(article);  // a picture stays only when the row that names it went in
        if (!options_.KeepGoing) throw EImportError(QString::fromStdString(e.what()));
        ++run.Result.Failed;
        if (events.OnFailed) events.OnFailed(*article.Row, QString::fromStdString(e.what()));
        if (!inHand) inHand = handOverNext();
      } catch (...) {
        if (run.KeepsPictures != article.Row) RemovePictures(article);
        throw;
      }
    }
  } catch (const std::exception& e) {
    converter.Abandon(&currentHTML);  // the article ahead is never imported
    const QString lost = CommitAfterError(run);
    if (lost.isEmpty()) throw;
    throw EImportError(QString::fromStdString(e.what()) + QLatin1Char(' ') + lost);
  } catch (...) {
    converter.Abandon(&currentHTML);
    CommitAfterError(run);
    throw;
  }
  converter.Finish();
  CommitBatch(run);
  std::error_code ignored;
  fs::remove(converter.HTMLPath(), ignored);
  run.Result.PicturesFolder = picturesFolder;
  return run.Result;
}

namespace {

// Whether a file can be made in folder: one is made and removed, so that a folder the run could
// not write is found before the first article instead of at its first picture.
std::optional<QString> CannotWriteInto(const fs::path& folder) {
  std::string probe = (folder / ".pennaro-probe-XXXXXX").native();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
  ::close(fd);
  ::unlink(probe.c_str());
  return std::nullopt;
}

// For a dry run, which makes nothing there: the folder, or the nearest folder above it that
// exists, must let this user make files.
std::optional<QString> CannotMake(const fs::path& folder) {
  std::error_code ec;
  fs::path existing = folder;
  while (!fs::exists(existing, ec) && existing.has_parent_path() && existing != existing.parent_path())
    existing = existing.parent_path();
  if (!fs::is_directory(existing, ec)) return QStringLiteral("\"%1\" is not a folder").arg(NativeName(existing.native()));
  if (::access(existing.c_str(), W_OK | X_OK) != 0) return QString::fromLocal8Bit(std::strerror(errno));
  return std::nullopt;
}

}  // namespace

std::string TImportRun::PicturesPrefix() {
  if (options_.PicturesDir.empty() != options_.PicturesURL.empty())
    throw EImportError(QStringLiteral("A picture folder needs its URL, and a picture URL its folder"));
  if (options_.PicturesDir.empty()) return {};
  std::error_code ec;
  const fs::path folder = fs::absolute(options_.PicturesDir, ec).lexically_normal();
  const auto refuse = [this](const QString& why) {
    return EImportError(QStringLiteral("Cannot create the picture folder \"%1\": %2").arg(NativeName(options_.PicturesDir), why));
  };
  if (ec) throw refuse(QString::fromLocal8Bit(ec.message().c_str()));
  // A dry run leaves the site's folder alone (its pictures go with its temporary folder), but
  // fails where the real run would.
  if (options_.DryRun) {
    if (const auto why = CannotMake(folder)) {
      if (!fs::is_directory(folder, ec)) throw refuse(*why);
      throw EImportError(QStringLiteral("Cannot write into the picture folder \"%1\": %2").arg(NativeName(options_.PicturesDir), *why));
    }
    return tempDirectory_.Path();
  }
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) throw refuse(QString::fromLocal8Bit(ec.message().c_str()));
  if (const auto why = CannotWriteInto(folder))
    throw EImportError(QStringLiteral("Cannot write into the picture folder \"%1\": %2").arg(NativeName(options_.PicturesDir), *why));
  std::string prefix = folder.native();
  if (prefix.back() != '/') prefix += '/';
  return prefix;
}

void TImportRun::CheckArticle(const TConvertedArticle& article, TRunState& run) {
  const TArticleFile& row = *article.Row;
  if (article.UnreadableReason) {
    ++run.Result.Unreadable;
    if (run.Events.OnUnreadable) run.Events.OnUnreadable(row, *article.UnreadableReason);
  }
  if (article.Error) std::rethrow_exception(article.Error);
  if (article.TitleMended) ++run.Result.TitlesMended;
  if (options_.DryRun) return;

  // Over the limit the server drops the connection with no word of why: say it before sending.
  const qint64 packet = run.Target->SharedPacketSize() + article.PacketSize;
  if (packet > run.PacketLimit) throw EArticleFailed(PacketLimitMessage(row.FILENAME, packet, run.PacketLimit));
}

void TImportRun::InsertArticle(const TConvertedArticle& article, TRunState& run) {
  const TArticleFile& row = *article.Row;
  if (options_.DryRun) {
    ++run.Result.Imported;
    run.Result.PicturesWritten += article.Pictures.size();
    if (run.Events.OnDryRun) run.Events.OnDryRun(row, TDryRunArticle{article.Title, article.Alias, article.IntroText.size()});
    return;
  }
  TInsertedArticle inserted;
  try {
    TStopwatch watch(run.Database);
    inserted = run.Target->Insert(article);
  } catch (const EDatabaseError& e) {
    // A refusal ends only this article; a connection that is gone ends the run, --keep-going too.
    if (!ConnectionAlive(connection_.Handle())) LostConnection(article, QString::fromStdString(e.what()), run);
    // A failure that ended the transaction took the open batch with it: the run cannot go on.
    const bool batchLost = run.Pending.size() > run.Target->Uncommitted();
    const QString back = batchLost ? RollBackBatch(run) : QString();
    const QString message = QStringLiteral("Cannot insert the article file \"%1\" (%2 inserted before it): %3")
                                .arg(NativeName(row.FILENAME))
                                .arg(run.Result.Imported)
                                .arg(QString::fromStdString(e.what()));
    if (batchLost) throw EImportError(message + QStringLiteral(". ") + back);
    throw EArticleFailed(message);
  }
  ++run.Result.Imported;
  run.Result.PicturesWritten += article.Pictures.size();
  run.KeepsPictures = &row;
  run.Pending.push_back({&row, article.Pictures, inserted.Id, article.Title});
  // Those before the open batch's own went in with a commit.
  const std::size_t open = std::min(run.Target->Uncommitted(), run.Pending.size());
  if (open < run.Pending.size()) {
    const auto committed = run.Pending.end() - static_cast<std::ptrdiff_t>(open);
    run.IdsBefore = (committed - 1)->Id.toLongLong();
    run.Pending.erase(run.Pending.begin(), committed);
  }
  if (inserted.Alias != article.Alias) {
    ++run.Result.AliasesRenumbered;
    if (run.Events.OnAliasRenumbered) run.Events.OnAliasRenumbered(row, article.Alias, inserted.Alias);
  }
  if (run.Events.OnImported) run.Events.OnImported(row, inserted.Id);
}

void TImportRun::LostConnection(const TConvertedArticle& article, const QString& error, TRunState& run) {
  const TArticleFile& row = *article.Row;
  const QString file = NativeName(row.FILENAME);
  // The open batch first: the server rolled it back, unless its commit went through unanswered.
  QString batch;
  if (!run.Pending.empty()) {
    QString why;
    const std::optional<bool> in = BatchIsIn(run, why);
    if (!in) batch = QLatin1Char(' ') + BatchMayBeIn(run, why);
    else if (!*in) batch = QLatin1Char(' ') + RollBackBatch(run);
    run.Pending.clear();
  }
  const QString lost = QStringLiteral("The connection to the server was lost while the article file \"%1\" was being "
                                      "inserted (%2 inserted before it): %3.")
                           .arg(file)
                           .arg(run.Result.Imported)
                           .arg(error) +
                       batch;
  // Whether the insert went in before the connection went: asked once more, on a new connection.
  std::optional<QVariant> found;
  QString again;
  try {
    TDatabaseConnection check;
    connection_.CopySettingsTo(check);
    check.Connect();
    QSqlQuery q(check.Handle());
    if (!q.prepare(QStringLiteral("SELECT `id` FROM %1 WHERE `id` > ? AND `catid` = ? AND `title` = ? AND `introtext` = ? "
                                  "ORDER BY `id` DESC LIMIT 1")
                       .arg(run.Site.Table("content"))))
      throw EDatabaseError(ErrorMessage(q.lastError()));
    q.addBindValue(run.IdsBefore);
    q.addBindValue(run.Fields.Catid);
    q.addBindValue(article.Title);
    q.addBindValue(article.IntroText);
    if (!q.exec()) throw EDatabaseError(ErrorMessage(q.lastError()));
    found = q.next() ? q.value(0) : QVariant();
  } catch (const std::exception& e) {
    again = QString::fromStdString(e.what());
  }
  if (!found) {
    // Unknown: its pictures stay, as the row may name them.
    run.Result.PicturesWritten += article.Pictures.size();
    run.KeepsPictures = &row;
    throw ELostConnection(lost + QStringLiteral(" Connecting again to check failed (%1): the article may be in the "
                                                "database; to check, look for it with SELECT `id` FROM %2 WHERE "
                                                "`catid` = %3 AND `title` = %4. The run ended there.")
                                     .arg(again, run.Site.Table("content"), run.Fields.Catid.toString(), SqlText(article.Title)));
  }
  if (found->isNull()) {
    throw ELostConnection(lost + QStringLiteral(" Connected again to check: it is not in the database. The run ended there."));
  }
  ++run.Result.Imported;
  run.Result.PicturesWritten += article.Pictures.size();
  run.KeepsPictures = &row;
  if (run.Events.OnImported) run.Events.OnImported(row, *found);
  throw ELostConnection(lost + QStringLiteral(" Connected again to check: it is in the database (id %1). The run ended "
                                              "there: %2 of %3 articles imported.")
                                   .arg(found->toString())
                                   .arg(run.Result.Imported)
                                   .arg(run.Result.Total));
}

QString TImportRun::CommitAfterError(TRunState& run) {
  // The articles before the error stay, each inserted whole; a commit that fails now leaves
  // the site as the server's rollback does, every article whole or absent, and says so.
  if (!run.Target) return {};
  try {
    CommitBatch(run);
  } catch (const std::exception& e) {
    return QString::fromStdString(e.what());
  }
  return {};
}

void TImportRun::CommitBatch(TRunState& run) {
  try {
    TStopwatch watch(run.Database);
    run.Target->Commit();
  } catch (const EDatabaseError& e) {
    const QString error = QString::fromStdString(e.what());
    const std::size_t articles = run.Pending.size();
    if (articles > 0 && !ConnectionAlive(connection_.Handle())) {
      // The answer to the COMMIT was lost: the batch is in or not, as its last article is.
      QString why;
      const std::optional<bool> in = BatchIsIn(run, why);
      if (in && *in) {
        run.Pending.clear();
        return;
      }
      if (!in) {
        const QString text = QStringLiteral("The connection to the server was lost while the last %1 articles were being "
                                            "committed: %2. ")
                                 .arg(articles)
                                 .arg(error) +
                             BatchMayBeIn(run, why);
        run.Pending.clear();
        throw ELostConnection(text);
      }
    }
    const QString back = RollBackBatch(run);
    throw EImportError(QStringLiteral("The last articles could not be committed: %1. %2").arg(error, back));
  }
  run.Pending.clear();
}

namespace {

QString FilesOf(const std::vector<TImportRun::TPendingArticle>& articles) {
  const QString first = NativeName(articles.front().Row->FILENAME);
  if (articles.size() == 1) return QStringLiteral("the article file \"%1\"").arg(first);
  return QStringLiteral("the %1 article files from \"%2\" to \"%3\"")
      .arg(articles.size())
      .arg(first, NativeName(articles.back().Row->FILENAME));
}

}  // namespace

QString TImportRun::RollBackBatch(TRunState& run) {
  if (run.Pending.empty()) return {};
  for (const TPendingArticle& article : run.Pending) {
    for (const std::string& picture : article.Pictures) ::unlink(picture.c_str());
    --run.Result.Imported;
    run.Result.PicturesWritten -= article.Pictures.size();
  }
  const QString text = QStringLiteral("The open batch was rolled back: %1 %2 not in the site (counted above as "
                                      "imported; %3 pictures removed).")
                           .arg(FilesOf(run.Pending), run.Pending.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                                run.Pending.size() == 1 ? QStringLiteral("its") : QStringLiteral("their"));
  run.Pending.clear();
  run.KeepsPictures = nullptr;
  return text;
}

QString TImportRun::BatchMayBeIn(TRunState& run, const QString& why) {
  // Unknown: the pictures stay, as the rows may name them.
  return QStringLiteral("Connecting again to check failed (%1): %2 of the open batch may be in the database or not%3; "
                        "to check, look for the last with SELECT `id` FROM %4 WHERE `id` = %5.")
      .arg(why, FilesOf(run.Pending), run.Pending.size() == 1 ? QString() : QStringLiteral(", all of them or none"),
           run.Site.Table("content"), run.Pending.back().Id.toString());
}

std::optional<bool> TImportRun::BatchIsIn(TRunState& run, QString& error) {
  try {
    TDatabaseConnection check;
    connection_.CopySettingsTo(check);
    check.Connect();
    QSqlQuery q(check.Handle());
    if (!q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE `id` = ? AND `title` = ?").arg(run.Site.Table("content"))))
      throw EDatabaseError(ErrorMessage(q.lastError()));
    q.addBindValue(run.Pending.back().Id);
    q.addBindValue(run.Pending.back().Title);
    if (!q.exec()) throw EDatabaseError(ErrorMessage(q.lastError()));
    return q.next();
  } catch (const std::exception& e) {
    error = QString::fromStdString(e.what());
    return std::nullopt;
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

}  // namespace pennaro
