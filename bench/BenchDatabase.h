#pragma once
// The throwaway MariaDB of scripts/mariadb as the import benchmarks see it (PENNARO_DB_* in the
// environment), and one admin connection to it for setting up their databases.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

namespace pennaro::bench {

struct TServer {
  QString Host, Database, User, Password;
  int Port = 0;
};

inline TServer& Server() {
  static TServer server;
  return server;
}

// Reads the server from the environment; false with the missing names in `missing`.
inline bool ReadServer(std::string& missing) {
  const char* names[] = {"PENNARO_DB_HOST", "PENNARO_DB_PORT", "PENNARO_DB_NAME", "PENNARO_DB_USER",
                         "PENNARO_DB_PASSWORD"};
  QString values[5];
  for (int i = 0; i < 5; ++i) {
    const char* v = std::getenv(names[i]);
    if (v == nullptr || *v == '\0') missing += std::string(missing.empty() ? "" : ", ") + names[i];
    else values[i] = QString::fromLocal8Bit(v);
  }
  if (!missing.empty()) return false;
  Server() = {values[0], values[2], values[3], values[4], values[1].toInt()};
  return true;
}

// ReadServer for a benchmark's main: false, with how to start the throwaway server on stderr,
// when the environment names none.
inline bool ReadServerOrExplain(const char* program) {
  std::string missing;
  if (ReadServer(missing)) return true;
  std::cerr << program << ": no test database: " << missing
            << " not set. Start the throwaway MariaDB first:\n"
               "  set -a; eval \"$(scripts/mariadb start)\"; set +a\n"
               "then run this program again, and `scripts/mariadb stop` afterwards.\n";
  return false;
}

inline const QString& AdminConnectionName() {
  static const QString name = QStringLiteral("pennaro_bench_admin");
  return name;
}

inline QSqlDatabase Admin() {
  if (QSqlDatabase::contains(AdminConnectionName())) return QSqlDatabase::database(AdminConnectionName());
  const TServer& server = Server();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), AdminConnectionName());
  db.setHostName(server.Host);
  db.setPort(server.Port);
  db.setDatabaseName(server.Database);
  db.setUserName(server.User);
  db.setPassword(server.Password);
  if (!db.open()) throw std::runtime_error("cannot connect: " + db.lastError().text().toStdString());
  return db;
}

inline void Exec(const QString& sql) {
  QSqlQuery q(Admin());
  if (!q.exec(sql)) throw std::runtime_error(sql.toStdString() + ": " + q.lastError().text().toStdString());
}

}  // namespace pennaro::bench
