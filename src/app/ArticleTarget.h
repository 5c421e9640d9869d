#pragma once
// Where the import run's articles go: the rows one article makes in a site of one kind of Joomla
// (the 1.5 row alone; from 1.6 on also its asset, and from 4.0 its workflow association). The
// run converts and checks; the target writes. Chosen from the site found at Connect.
#include "app/ImportBasics.h"
#include "app/ImportConverter.h"
#include "app/JoomlaSite.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <memory>

namespace pennaro {

// One article as it went in.
struct TInsertedArticle {
  QVariant Id;
  QString Alias;  // as stored: the next free one when the file's alias was taken in the category
};

class TArticleTarget {
 public:
  virtual ~TArticleTarget() = default;

  virtual const TJoomlaSite& Site() const = 0;
  // Whether the title and alias columns take characters outside the Basic Multilingual Plane.
  virtual TTitleColumns TitleColumns() = 0;
  // Checks the settings against the site and fixes what every article shares; once, before the
  // first insert, with the number of articles the run will hand over at most. A setting the site
  // refuses raises EImportError.
  virtual void Prepare(const TImportFields& fields, std::size_t articles) = 0;
  // After Prepare: the bytes of an insert beside the article's own values, for the packet check.
  virtual qint64 SharedPacketSize() const = 0;
  // One article whole or nothing of it; a refusal raises EDatabaseError with the server's text.
  virtual TInsertedArticle Insert(const TConvertedArticle& article) = 0;
  // Whether an article of the category already has this alias (as the site compares aliases).
  virtual bool AliasExists(const QVariant& catid, const QString& alias) = 0;
  // Makes every article inserted so far durable: the run's end, an early one too. A failure
  // raises EDatabaseError; the open transaction is then gone (Uncommitted() is 0).
  virtual void Commit() = 0;
  // The last articles Insert returned that are not yet durable: an error that ends the open
  // transaction (Insert's or Commit's) takes them with it, and Uncommitted() falls to 0.
  virtual std::size_t Uncommitted() const { return 0; }
};

// batchSize: articles per transaction where the site's tables have them (0: the default).
std::unique_ptr<TArticleTarget> MakeArticleTarget(const TJoomlaSite& site, const QSqlDatabase& db,
                                                  std::size_t batchSize = 0);

// Whether the title and alias columns of a content table are utf8mb4.
TTitleColumns ReadTitleColumns(const QSqlDatabase& db, const QString& tableName);

// The local time now, as QDateTime::currentDateTime() gives it, without its cost per row (the
// time zone as tzset last read it).
QDateTime LocalNow();

// An empty text that is not null: a null QString would be bound as SQL NULL.
inline QString EmptyText() { return QString::fromLatin1(""); }

// A lookup box's value converted to text and then to an integer, so that an id held as a number
// or as its text gives the same value; raises EImportError naming what it is for.
qlonglong LookupValue(const QVariant& value, const char* what);

}  // namespace pennaro
