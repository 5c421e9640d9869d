#pragma once
// One table of the Joomla database read whole in `id` order (or the rows a statement of the
// site's selects), the list behind a lookup box. Opening an open table changes nothing; it
// closes with its connection.
#include "app/DatabaseConnection.h"

#include <QSqlQueryModel>
#include <QString>

namespace pennaro {

class TLookupTable final : public TConnectionClient {
 public:
  TLookupTable(TDatabaseConnection& connection, QString tableName);
  TLookupTable(const TLookupTable&) = delete;
  TLookupTable& operator=(const TLookupTable&) = delete;
  ~TLookupTable();

  const QString& TableName() const { return tableName_; }
  // Reads through this statement from now on (closed first); it must select `id`.
  void SetStatement(QString statement);
  const QString& Statement() const { return statement_; }
  bool Active() const { return active_; }

  // Reads the table unless it is open. Returns whether it read now; raises EDatabaseError.
  bool Open();
  void Close();

  QSqlQueryModel& Model() { return model_; }
  const QSqlQueryModel& Model() const { return model_; }

  void ConnectionClosing() override { Close(); }

 private:
  TDatabaseConnection& connection_;
  QString tableName_;
  QString statement_;
  QSqlQueryModel model_;
  bool active_ = false;
};

}  // namespace pennaro
