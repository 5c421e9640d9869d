#pragma once
// The import run without widgets: every catalogue row becomes one new article of the site, its
// intro text the HTML of the loaded article. The window calls it behind its checks and the
// hourglass; pennaro-import calls it from the command line.
#include "app/ImportBasics.h"
#include "app/JoomlaSite.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "html/WebHTMLWriter.h"

namespace pennaro {

class TArticleCatalogue;
class TDatabaseConnection;
class TDocView;
struct TArticleFile;
struct TConvertedArticle;

// The connection went while an article was being inserted: the run ends, with or without
// KeepGoing; the message says whether that article is in the database.
class ELostConnection : public EImportError {
 public:
  using EImportError::EImportError;
};

// The private directory of the run's temporary files: made with mkdtemp (mode 0700) under the
// system's temporary directory on first use and kept while this object lives, so that no other
// user can plant a file or link under the name the run writes. Removed at the end when it holds
// nothing but the temporary HTML file: pictures written beside the HTML stay.
class TImportTempDirectory {
 public:
  // RemoveEverything: the directory goes at the end whatever it holds (a dry run keeps nothing).
  enum class TCleanup { KeepPictures, RemoveEverything };
  explicit TImportTempDirectory(TCleanup cleanup = TCleanup::KeepPictures) : cleanup_(cleanup) {}
  TImportTempDirectory(const TImportTempDirectory&) = delete;
  TImportTempDirectory& operator=(const TImportTempDirectory&) = delete;
  ~TImportTempDirectory();

  // The directory with its trailing "/"; raises EImportError when it cannot be made.
  const std::string& Path();
  bool Made() const { return !path_.empty(); }

 private:
  std::string path_;
  TCleanup cleanup_;
};

// The message of the first setting that is missing or wrong, checked in the window's order:
// state (required, then 0 or 1), section (where it applies), mask, category, author. None when
// the run may start. Spaces count as text.
std::optional<QString> MissingFieldMessage(const TImportFields& fields);

// Time of a run spent in the database calls (prepare and execute) and in the whole run.
struct TImportTimings {
  std::chrono::nanoseconds Database{0};
  std::chrono::nanoseconds Total{0};
};

// Told after each insert: the row and the id the database gave it.
using TArticleImported = std::function<void(const TArticleFile& file, const QVariant& id)>;

// How a run goes beyond the window's plain import.
struct TImportOptions {
  bool DryRun = false;     // everything but the insert: nothing is written to the database
  bool KeepGoing = false;  // an article that cannot be saved or inserted is reported and skipped
  bool Fragment = false;   // the intro text is only what the body element holds
  // An article whose alias the category has already is passed over (counted, not converted),
  // so that a run over the same folder again inserts nothing twice.
  bool SkipExisting = false;
  // Both or neither. Pictures go into PicturesDir (made when missing; a dry run writes them into
  // its temporary folder instead) and every src is PicturesURL + "/" + the file name. Neither:
  // pictures go beside the temporary HTML file and src is the bare file name.
  std::string PicturesDir;
  std::string PicturesURL;
  // The site to write into, as Connect found it; none: the database's only one.
  std::optional<TJoomlaSite> Site;
  // Joomla 3.10 and later: articles per transaction (0: the target's default; 1: a commit each).
  std::size_t BatchSize = 0;
  // Web HTML (clean HTML5) rather than the classic writer's; none: the site's default
  // (DefaultsToWebHTML). Web HTML is always the article's content only (Fragment does not
  // matter), its note ids take the alias as prefix, and with a read-more split in Web the part
  // after it goes into fulltext.
  std::optional<bool> WebHTML;
  TWebHTMLOptions Web;
  // Pictures an RTF article links to are read from anywhere, not only from its folder tree (for
  // articles from trusted authors only).
  bool LinkedPicturesAnywhere = false;
};

// Whether a site gets web HTML when the run is not told: classic for a Joomla 1.5 site (its
// editors and templates expect it), web for 1.6 to 3.x and later.
bool DefaultsToWebHTML(TSiteKind kind);

// What a dry run would have inserted for one article.
struct TDryRunArticle {
  QString Title;
  QString Alias;
  qsizetype IntroTextSize = 0;  // bytes
};

// What the caller hears during a run; every member may stay empty.
struct TImportEvents {
  // Before each article is converted: how many were handed over before it, of how many; the
  // article before it may still be going in. False stops the run there (cancel): the articles
  // before it still go in, it is never converted.
  std::function<bool(std::size_t done, std::size_t total, const TArticleFile& next)> OnArticle;
  TArticleImported OnImported;
  std::function<void(const TArticleFile& file, const TDryRunArticle& article)> OnDryRun;
  // KeepGoing: an article that failed, and why; the run goes on.
  std::function<void(const TArticleFile& file, const QString& reason)> OnFailed;
  // A file with a problem (it cannot be opened or read whole, is empty, holds no text, or is
  // named .rtf without being RTF): it goes in with what the reader made of it (an empty
  // document for a file that cannot be opened), and the reason says what is wrong.
  std::function<void(const TArticleFile& file, const QString& reason)> OnUnreadable;
  // Before the run: a file that no reader takes (a picture, Thumbs.db); it is skipped.
  std::function<void(const TArticleFile& file)> OnNoReader;
  // SkipExisting: an article whose alias the category has already; it is skipped.
  std::function<void(const TArticleFile& file)> OnSkippedExisting;
  // The file's alias was taken in the category: it went in under the next free one.
  std::function<void(const TArticleFile& file, const QString& alias, const QString& stored)> OnAliasRenumbered;
};

struct TImportResult {
  std::size_t Total = 0;         // rows with a file name that a reader takes
  std::size_t Imported = 0;      // inserted; in a dry run, converted
  std::size_t Failed = 0;        // KeepGoing only: articles skipped
  std::size_t Unreadable = 0;    // warnings: files with a problem (OnUnreadable), imported as read
  std::size_t TitlesMended = 0;  // titles or aliases with characters the table cannot store
  std::size_t AliasesRenumbered = 0;  // aliases taken in the category, stored as the next free one
  std::size_t NoReader = 0;          // files no reader takes, skipped
  QStringList NoReaderExtensions;    // theirs, sorted: ".jpg", ".md", "(no extension)"
  std::size_t SkippedExisting = 0;   // SkipExisting: articles already in the category
  bool Cancelled = false;
  std::size_t PicturesWritten = 0;   // the picture files of the articles that went in
  std::string PicturesFolder;  // where they went, with its trailing "/"

  // "3 files skipped: no article reader for .jpg, .md"; empty when none was.
  QString SkippedLine() const;
};

class TImportRun {
 public:
  TImportRun(TDatabaseConnection& connection, TDocView& docView, TImportTempDirectory& tempDirectory,
             TImportOptions options = {});

  // One article per row whose file a reader takes, in catalogue order, written by the target of
  // the site (ArticleTarget.h); then the temporary HTML file is deleted. While an article goes
  // in, the next one is converted on a thread of its own, at most one ahead; the doc view is that
  // thread's until the run ends, and every event comes on the calling thread, in article order.
  // Without KeepGoing the first error ends the run (EDatabaseError, EImportError, or the file
  // system's): rows inserted before stay and the temporary file is left holding the failed
  // article's HTML. A picture file stays only while the row that names it went in (or may have):
  // those of a failed article and of the article converted ahead are removed. An error the run
  // cannot go on after (a lost connection, the packet limit or the column character sets cannot
  // be read) ends it in either case.
  TImportResult Execute(const TArticleCatalogue& catalogue, const TImportFields& fields,
                        const TImportEvents& events, TImportTimings* timings = nullptr);
  TImportResult Execute(const TArticleCatalogue& catalogue, const TImportFields& fields,
                        const TArticleImported& onImported = {}, TImportTimings* timings = nullptr);

  // The temporary HTML file: the directory, then TempHTMLFileName.
  std::string TempHTMLPath();

 private:
  struct TRunState;
  // At an article's turn, before the next one is handed over: what its conversion raised, its
  // warning, and the checks that end the run without KeepGoing.
  void CheckArticle(const TConvertedArticle& article, TRunState& run);
  // The insert (or the dry run's report) while the next article converts.
  void InsertArticle(const TConvertedArticle& article, TRunState& run);
  // The insert of article failed and the connection is gone: looks the row up on a new
  // connection and raises ELostConnection saying whether it went in (counted and told when it
  // did; its pictures stay unless it is known not to have).
  [[noreturn]] void LostConnection(const TConvertedArticle& article, const QString& error, TRunState& run);
  // The picture folder as the saves' ImagesPrefix; empty for pictures beside the HTML file.
  std::string PicturesPrefix();
  // An error ends the run: what went in before it is kept. Empty, or what a failed commit lost.
  QString CommitAfterError(TRunState& run);
  // The final commit: a failure says which articles went back (or may be in, when unknown).
  void CommitBatch(TRunState& run);
  // The open batch went back: its articles are uncounted and their pictures removed; says which.
  static QString RollBackBatch(TRunState& run);
  // After the connection went with articles of the batch inserted: whether the batch's last
  // article is in (its commit went through), looked up on a new connection; nullopt if unknown.
  std::optional<bool> BatchIsIn(TRunState& run, QString& error);
  // That the open batch may be in, and how to check; why: the failed check.
  static QString BatchMayBeIn(TRunState& run, const QString& why);

 public:
  // An article of the open batch as Insert returned it.
  struct TPendingArticle {
    const TArticleFile* Row;
    std::vector<std::string> Pictures;
    QVariant Id;
    QString Title;
  };

 private:

  TDatabaseConnection& connection_;
  TDocView& docView_;
  TImportTempDirectory& tempDirectory_;
  TImportOptions options_;
};

// Lists the files below directory into the catalogue as the window's Open does (the memo
// aside): FILENAME the whole native path, NAME the title without extension, ALIAS made from it.
// An error while one level is listed goes to onLevelError, and the walk goes on above it.
void CatalogueDirectory(const std::string& directory, TArticleCatalogue& catalogue,
                        const std::function<void(const std::string& message)>& onLevelError);

}  // namespace pennaro
