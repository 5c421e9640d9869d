/*
 * Keeps one named Qt MySQL connection and its settings, and prepares each new session before use.
 * The setters go through Change, which disconnects first when a value differs; Connect hands the
 * stored settings to the driver, opens it and runs PrepareSession. Disconnect tells the attached
 * clients before it closes the driver. Clients are held as raw pointers, so one must Detach before
 * it is destroyed.
 */
#include "app/DatabaseConnection.h"

#include "app/ConnectionProblem.h"
#include "app/ServerAddress.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <atomic>

namespace pennaro {

EDatabaseError::EDatabaseError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString ErrorMessage(const QSqlError& error) {
  const QString server = error.databaseText().trimmed();
  return server.isEmpty() ? error.text().trimmed() : server;
}

// Flags are compared whole and without regard to case:
// "ANSI_QUOTES,NO_ZERO_DATE,STRICT_ALL_TABLES" gives "ANSI_QUOTES,STRICT_ALL_TABLES". Blanks
// around flags and empty items are dropped too.
QString WithoutZeroDateModes(const QString& sqlMode) {
  QStringList kept;
  for (const QString& flag : sqlMode.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString f = flag.trimmed();
    if (f.compare(QLatin1String("NO_ZERO_DATE"), Qt::CaseInsensitive) == 0 ||
        f.compare(QLatin1String("NO_ZERO_IN_DATE"), Qt::CaseInsensitive) == 0)
      continue;
    kept << f;
  }
  return kept.join(QLatin1Char(','));
}

void PrepareSession(const QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("SET NAMES utf8mb4")))
    throw EDatabaseError(ErrorMessage(q.lastError()));
  if (!q.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) || !q.next())
    throw EDatabaseError(ErrorMessage(q.lastError()));
  const QString mode = q.value(0).toString();
  const QString wanted = WithoutZeroDateModes(mode);
  // Usually equal when neither flag was set, which saves the second statement.
  if (wanted == mode) return;
  QSqlQuery set(db);
  if (!set.prepare(QStringLiteral("SET SESSION sql_mode = ?")))
    throw EDatabaseError(ErrorMessage(set.lastError()));
  set.addBindValue(wanted);
  if (!set.exec()) throw EDatabaseError(ErrorMessage(set.lastError()));
}

namespace {

// Qt keeps connections by name, and adding a name twice replaces the first connection; the atomic
// counter keeps the names distinct across threads.
QString UniqueConnectionName() {
  static std::atomic<unsigned> counter{0};
  return QStringLiteral("pennaro-connection-%1").arg(++counter);
}

}  // namespace

TDatabaseConnection::TDatabaseConnection() : name_(UniqueConnectionName()) {
  QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name_);
}

TDatabaseConnection::~TDatabaseConnection() {
  Disconnect();
  // Qt wants no query or handle left on a connection when its name is removed.
  QSqlDatabase::removeDatabase(name_);
}

// The false stops Qt from opening the connection by itself, which would bypass PrepareSession.
QSqlDatabase TDatabaseConnection::Handle() const { return QSqlDatabase::database(name_, false); }

bool TDatabaseConnection::Connected() const { return Handle().isOpen(); }

void TDatabaseConnection::Change(QString& setting, const QString& value) {
  if (setting == value) return;
  Disconnect();
  setting = value;
}

void TDatabaseConnection::SetServer(const QString& server) { Change(server_, server); }
void TDatabaseConnection::SetDatabase(const QString& database) { Change(database_, database); }
void TDatabaseConnection::SetUserName(const QString& userName) { Change(userName_, userName); }
void TDatabaseConnection::SetPassword(const QString& password) { Change(password_, password); }

void TDatabaseConnection::Connect() {
  if (Connected()) return;
  QSqlDatabase db = Handle();
  const TServerAddress address = ParseServerAddress(server_);
  db.setHostName(address.Host);
  // -1 leaves the choice of port to the driver.
  db.setPort(address.Port.value_or(-1));
  db.setDatabaseName(database_);
  db.setUserName(userName_);
  db.setPassword(password_);
  db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(ConnectTimeoutSeconds));
  // A steady clock, so setting the system time during the attempt cannot distort the elapsed time.
  const auto start = std::chrono::steady_clock::now();
  if (!db.open()) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const QString message =
        ConnectErrorMessage(address, db.lastError(), elapsed, std::chrono::seconds(ConnectTimeoutSeconds));
    db.close();
    throw EDatabaseError(message);
  }
  try {
    PrepareSession(db);
  } catch (...) {
    // An open but unprepared session must not stay: the next Connect would find it open and return
    // without preparing it.
    db.close();
    throw;
  }
}

// ConnectionClosing runs even when the connection is already closed, and must not attach or detach
// clients, since the loop is walking that list.
void TDatabaseConnection::Disconnect() {
  // Clients first: their queries must be gone before the driver closes.
  for (TConnectionClient* client : clients_) client->ConnectionClosing();
  QSqlDatabase db = Handle();
  if (db.isOpen()) db.close();
}

// Uses the setters, so an open target is closed if a value differs; it is not reopened here.
void TDatabaseConnection::CopySettingsTo(TDatabaseConnection& other) const {
  other.SetServer(server_);
  other.SetDatabase(database_);
  other.SetUserName(userName_);
  other.SetPassword(password_);
}

bool ConnectionAlive(const QSqlDatabase& db) {
  QSqlQuery q(db);
  // isOpen knows only the local state; the statement makes the round trip that shows a lost
  // server.
  return db.isOpen() && q.exec(QStringLiteral("SELECT 1")) && q.next();
}

void TDatabaseConnection::Attach(TConnectionClient* client) {
  // A client attached twice is told once, and one Detach removes it.
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void TDatabaseConnection::Detach(TConnectionClient* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

}  // namespace pennaro
