/*
 * Runs one statement into a model that lookup boxes share, and registers with the connection for
 * as long as it lives.
 */
#include "app/LookupTable.h"

#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace pennaro {

TLookupTable::TLookupTable(TDatabaseConnection& connection, QString tableName)
    : connection_(connection), tableName_(std::move(tableName)) {
  QString quoted = tableName_;
  quoted.replace(QLatin1Char('`'), QLatin1String("``"));
  statement_ = QStringLiteral("SELECT * FROM `%1` ORDER BY `id`").arg(quoted);
  connection_.Attach(this);
}

void TLookupTable::SetStatement(QString statement) {
  // Without closing, the next Open would return early and keep the old rows.
  Close();
  statement_ = std::move(statement);
}

TLookupTable::~TLookupTable() {
  connection_.Detach(this);
  Close();
}

bool TLookupTable::Open() {
  if (active_) return false;
  if (!connection_.Connected()) throw EDatabaseError(QStringLiteral("Not connected"));
  QSqlQuery query(connection_.Handle());
  if (!query.exec(statement_))
    throw EDatabaseError(ErrorMessage(query.lastError()));
  // The model fetches in portions; reading to the end gives the box its whole list and brings up
  // late errors before active_ is set.
  model_.setQuery(std::move(query));
  while (model_.canFetchMore()) model_.fetchMore();
  if (model_.lastError().isValid()) {
    const QString message = ErrorMessage(model_.lastError());
    model_.clear();
    throw EDatabaseError(message);
  }
  active_ = true;
  return true;
}

void TLookupTable::Close() {
  model_.clear();
  active_ = false;
}

}  // namespace pennaro
