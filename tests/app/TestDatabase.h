#pragma once

// The throwaway MariaDB server of scripts/mariadb, as database tests see it: its connection
// values come from the PENNARO_DB_* environment variables that scripts/test exports. Tests never
// skip without a server: a missing variable fails the test, so CI cannot pass without one.

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace pennaro::test {

struct TestDatabase {
  QString host;
  int port = 0;
  QString socket;
  QString database;       // schema and demo rows
  QString emptyDatabase;  // no tables
  QString user;
  QString password;

  // The values from the environment, or nothing with `error` naming what is missing.
  static std::optional<TestDatabase> fromEnvironment(std::string& error) {
    TestDatabase db;
    QStringList missing;
    auto read = [&missing](const char* name) {
      const char* value = std::getenv(name);
      if (value == nullptr || *value == '\0') missing << QString::fromLatin1(name);
      return value == nullptr ? QString() : QString::fromLocal8Bit(value);
    };
    db.host = read("PENNARO_DB_HOST");
    const QString port = read("PENNARO_DB_PORT");
    db.socket = read("PENNARO_DB_SOCKET");
    db.database = read("PENNARO_DB_NAME");
    db.emptyDatabase = read("PENNARO_DB_EMPTY_NAME");
    db.user = read("PENNARO_DB_USER");
    db.password = read("PENNARO_DB_PASSWORD");
    if (!missing.isEmpty()) {
      error = "no test database: " + missing.join(", ").toStdString() +
              " not set. Run the tests through scripts/test, or start a server with "
              "`set -a; eval \"$(scripts/mariadb start)\"; set +a` first.";
      return std::nullopt;
    }
    bool ok = false;
    db.port = port.toInt(&ok);
    if (!ok || db.port <= 0 || db.port > 65535) {
      error = "no test database: PENNARO_DB_PORT is not a port number: " + port.toStdString();
      return std::nullopt;
    }
    return db;
  }
};

// One named Qt SQL connection, removed again when the object goes.
class ScopedConnection {
 public:
  ScopedConnection() : name_(uniqueName(QStringLiteral("pennaro_test"))) {
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() {
    {
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }

  QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
  const QString& name() const { return name_; }

  // Over TCP to host:port, as the program connects.
  bool open(const TestDatabase& server, const QString& database, const QString& password) {
    QSqlDatabase c = db();
    c.setHostName(server.host);
    c.setPort(server.port);
    c.setDatabaseName(database);
    c.setUserName(server.user);
    c.setPassword(password);
    c.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    return c.open();
  }
  bool open(const TestDatabase& server, const QString& database) {
    return open(server, database, server.password);
  }

  // Over the server's own Unix socket.
  bool openSocket(const TestDatabase& server, const QString& database) {
    QSqlDatabase c = db();
    c.setDatabaseName(database);
    c.setUserName(server.user);
    c.setPassword(server.password);
    c.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + server.socket);
    return c.open();
  }

  QString lastError() const { return db().lastError().text(); }

  static QString uniqueName(const QString& prefix) {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("%1_%2_%3")
        .arg(prefix)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
        .arg(++counter);
  }

 private:
  QString name_;
};

// Runs one statement; an error fails the current test and returns false.
inline bool execSql(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  if (!q.exec(sql)) {
    ADD_FAILURE() << "SQL failed: " << sql.toStdString() << "\n  " << q.lastError().text().toStdString();
    return false;
  }
  return true;
}

// A private copy of the schema database (its four tables and their rows) under a fresh name,
// dropped at the end. Tests that write run in one of these, so that tests running in parallel
// on the one server do not see each other's rows.
class ScratchDatabase {
 public:
  ScratchDatabase(const TestDatabase& server, const QSqlDatabase& admin)
      : admin_(admin), name_(ScopedConnection::uniqueName(QStringLiteral("pennaro_scratch"))) {
    if (!execSql(admin_, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8").arg(name_))) return;
    created_ = true;
    for (const char* table : {"jos_sections", "jos_categories", "jos_users", "jos_content"}) {
      const QString t = QString::fromLatin1(table);
      if (!execSql(admin_, QStringLiteral("CREATE TABLE `%1`.`%2` LIKE `%3`.`%2`").arg(name_, t, server.database)) ||
          !execSql(admin_, QStringLiteral("INSERT INTO `%1`.`%2` SELECT * FROM `%3`.`%2`").arg(name_, t, server.database)))
        return;
    }
    ready_ = true;
  }
  ScratchDatabase(const ScratchDatabase&) = delete;
  ScratchDatabase& operator=(const ScratchDatabase&) = delete;
  ~ScratchDatabase() {
    if (created_) execSql(admin_, QStringLiteral("DROP DATABASE `%1`").arg(name_));
  }

  bool ready() const { return ready_; }
  const QString& name() const { return name_; }

 private:
  QSqlDatabase admin_;
  QString name_;
  bool created_ = false;
  bool ready_ = false;
};

// Base fixture: SetUp fails the test (fatally, so the body does not run) without a server.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto db = TestDatabase::fromEnvironment(error);
    ASSERT_TRUE(db.has_value()) << error;
    server_ = std::move(*db);
  }

  const TestDatabase& server() const { return server_; }

 private:
  TestDatabase server_;
};

}  // namespace pennaro::test
