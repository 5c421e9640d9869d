#pragma once
// The one connection to the Joomla database, over Qt's MySQL driver.
// Changing a setting of an open connection closes it (and the tables that read through it);
// Connect on an open connection leaves it as it is.
#include <QSqlDatabase>
#include <QString>

#include <stdexcept>
#include <vector>

class QSqlError;

namespace pennaro {

class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const QString& message);
};

// Something that reads through the connection and must close with it.
class TConnectionClient {
 public:
  virtual void ConnectionClosing() = 0;

 protected:
  ~TConnectionClient() = default;
};

class TDatabaseConnection {
 public:
  TDatabaseConnection();
  TDatabaseConnection(const TDatabaseConnection&) = delete;
  TDatabaseConnection& operator=(const TDatabaseConnection&) = delete;
  ~TDatabaseConnection();

  void SetServer(const QString& server);
  void SetDatabase(const QString& database);
  void SetUserName(const QString& userName);
  void SetPassword(const QString& password);
  const QString& Server() const { return server_; }
  const QString& Database() const { return database_; }
  const QString& UserName() const { return userName_; }

  // Opens the connection unless it is open; a refusal raises EDatabaseError with the server's
  // message. The session then speaks utf8mb4 and accepts zero dates.
  void Connect();
  void Disconnect();
  bool Connected() const;

  // The Qt handle, for queries; valid while this object lives.
  QSqlDatabase Handle() const;

  // Gives other this connection's server, database, user and password (a second connection,
  // for a check that must not disturb this one).
  void CopySettingsTo(TDatabaseConnection& other) const;

  void Attach(TConnectionClient* client);
  void Detach(TConnectionClient* client);

  static constexpr int ConnectTimeoutSeconds = 10;

 private:
  void Change(QString& setting, const QString& value);

  QString name_;
  QString server_ = QStringLiteral("localhost");
  QString database_;
  QString userName_;
  QString password_;
  std::vector<TConnectionClient*> clients_;
};

// Removes NO_ZERO_DATE and NO_ZERO_IN_DATE from a sql_mode value, keeping every other flag in
// its order.
QString WithoutZeroDateModes(const QString& sqlMode);

// Sets the session's character set to utf8mb4 and drops the two zero-date flags from its
// sql_mode. Raises EDatabaseError when the server refuses.
void PrepareSession(const QSqlDatabase& db);

// Whether the server still answers on this connection (a statement failed: refused, or gone?).
bool ConnectionAlive(const QSqlDatabase& db);

// The server's text of an error, else Qt's.
QString ErrorMessage(const QSqlError& error);

}  // namespace pennaro
