#pragma once
// Joomla 3.10+ sites for the import tests: a database of its own, dropped at the end, into which
// sites are loaded from the project's fixtures (db/joomla3-schema.sql or db/joomla4-schema.sql,
// then db/joomla-site-data.sql) under any table prefix, and reading what an import wrote.
#include "TestDatabase.h"

#include "app/JoomlaSite.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pennaro::test {

// The statements of an SQL script, with `#__` replaced by prefix outside string literals and
// the comments dropped.
QStringList SqlStatements(const QByteArray& script, const QString& prefix);
QByteArray ReadFileBytes(const std::string& path);

class JoomlaDatabase {
 public:
  explicit JoomlaDatabase(const TestDatabase& server);
  ~JoomlaDatabase();
  JoomlaDatabase(const JoomlaDatabase&) = delete;
  JoomlaDatabase& operator=(const JoomlaDatabase&) = delete;

  bool ready() const { return ready_; }
  const QString& name() const { return name_; }
  QSqlDatabase db() const { return conn_.db(); }

  // A 3.10-style (Joomla3) or 4.x+-style (Joomla4) site with the demo rows; version goes into
  // the core extension's manifest unless empty.
  void AddSite(TSiteKind kind, const QString& prefix, const QString& version = QString());
  // Every statement of the file; a failure fails the test.
  void LoadFile(const std::string& path, const QString& prefix);
  bool Exec(const QString& sql) { return execSql(db(), sql); }
  // The first column of the first row, or an invalid value (and a failure).
  QVariant Value(const QString& sql);
  // Every row, every column by name; datetimes as text, NULL as an invalid QVariant.
  std::vector<std::map<QString, QVariant>> Rows(const QString& sql);

 private:
  ScopedConnection admin_;
  ScopedConnection conn_;
  QString name_;
  bool ready_ = false;
};

// A test on the test server with a database of its own, to which the test adds its sites.
class JoomlaDatabaseTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    database_ = std::make_unique<JoomlaDatabase>(server());
    ASSERT_TRUE(database_->ready());
  }

  std::unique_ptr<JoomlaDatabase> database_;
};

// Problems of the nested set of an assets table (empty when it is as valid as Joomla keeps it:
// every node inside its parent one level deeper, no two nodes overlapping, no value twice).
std::vector<std::string> AssetTreeProblems(JoomlaDatabase& database, const QString& prefix);

// The fixture's path, from the source tree.
std::string FixturePath(const char* name);

}  // namespace pennaro::test
