#include "app/ArticleTarget.h"

#include "app/DatabaseConnection.h"
#include "app/Joomla15Target.h"
#include "app/Joomla3Target.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <ctime>

namespace pennaro {

std::unique_ptr<TArticleTarget> MakeArticleTarget(const TJoomlaSite& site, const QSqlDatabase& db,
                                                  std::size_t batchSize) {
  if (site.Classic()) return std::make_unique<TJoomla15Target>(site, db);
  return std::make_unique<TJoomla3Target>(site, db, batchSize == 0 ? TJoomla3Target::DefaultBatchSize : batchSize);
}

TTitleColumns ReadTitleColumns(const QSqlDatabase& db, const QString& tableName) {
  QSqlQuery q(db);
  if (!q.prepare(QStringLiteral("SELECT `COLUMN_NAME`, `CHARACTER_SET_NAME` FROM `information_schema`.`COLUMNS` "
                                "WHERE `TABLE_SCHEMA` = DATABASE() AND `TABLE_NAME` = ? "
                                "AND `COLUMN_NAME` IN ('title', 'alias')")))
    throw EDatabaseError(ErrorMessage(q.lastError()));
  q.addBindValue(tableName);
  if (!q.exec()) throw EDatabaseError(ErrorMessage(q.lastError()));
  TTitleColumns columns;
  while (q.next()) {
    const bool all = q.value(1).toString().compare(QLatin1String("utf8mb4"), Qt::CaseInsensitive) == 0;
    const QString column = q.value(0).toString().toLower();
    if (column == QLatin1String("title")) columns.TitleTakesAll = all;
    if (column == QLatin1String("alias")) columns.AliasTakesAll = all;
  }
  return columns;
}

// Qt re-reads the time zone (a stat of /etc/localtime) at every currentDateTime(); the run reads
// it once (tzset) and localtime_r keeps it. Carried as the local offset from UTC, so the date and
// time fields are the local ones and the instant is exact.
QDateTime LocalNow() {
  const qint64 ms = QDateTime::currentMSecsSinceEpoch();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  if (ms < 0 || ::localtime_r(&seconds, &local) == nullptr) return QDateTime::currentDateTime();
  return QDateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                   QTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms % 1000)), Qt::OffsetFromUTC,
                   static_cast<int>(local.tm_gmtoff));
}

qlonglong LookupValue(const QVariant& value, const char* what) {
  const QString text = value.toString();
  bool ok = false;
  const qlonglong id = text.toLongLong(&ok);
  if (!ok) throw EImportError(QStringLiteral("'%1' is not a valid integer value (%2)").arg(text, QLatin1String(what)));
  return id;
}

}  // namespace pennaro
