/*
 * Explains a failed connection in words. ConnectErrorMessage asks UnreachableCause, which goes
 * from cheap evidence to dear: the client's error number, the errno in its text, the time elapsed,
 * and last a connect of its own. An empty cause means that the error is not about reaching the
 * server, and the message is then the server's text alone.
 */
#include "app/ConnectionProblem.h"

#include "app/DatabaseConnection.h"

#include <QRegularExpression>
#include <QSqlError>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pennaro {

namespace {

// Client library error numbers.
constexpr int kLocalSocketError = 2002;  // CR_CONNECTION_ERROR
constexpr int kHostError = 2003;         // CR_CONN_HOST_ERROR
constexpr int kUnknownHost = 2005;       // CR_UNKNOWN_HOST

constexpr int kDefaultPort = 3306;

// A port makes even localhost a network address, which may then be probed.
bool IsLocalSocket(const TServerAddress& address) {
  return !address.Port && (address.Host.isEmpty() || address.Host == QLatin1String("localhost"));
}

// The errno the client library put in parentheses at the end of its text, or 0.
int TrailingErrno(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("\\((\\d+)\\)\\s*$"));
  const QRegularExpressionMatch match = pattern.match(text);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The client library's non-blocking connect often reports EINPROGRESS whatever went wrong:
// one plain connect of our own finds the real cause.
int ProbeConnect(const QString& host, int port, std::chrono::milliseconds timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const QByteArray name = host.toUtf8();
  const QByteArray service = QByteArray::number(port);
  // A failed name lookup is reported as EHOSTUNREACH, since getaddrinfo's own codes are not errno
  // values.
  if (::getaddrinfo(name.constData(), service.constData(), &hints, &found) != 0 || found == nullptr) return EHOSTUNREACH;
  // Stands when poll runs out of time or fails, and when no socket could be made.
  int result = ETIMEDOUT;
  // Non-blocking, so that poll can limit the wait; a blocking connect could last far longer than
  // the timeout.
  const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
  if (fd >= 0) {
    if (::connect(fd, found->ai_addr, found->ai_addrlen) == 0) {
      result = 0;
    } else if (errno != EINPROGRESS) {
      result = errno;
    } else {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(timeout.count())) == 1) {
        // The socket becomes ready on failure as well as on success; SO_ERROR tells them apart,
        // with 0 for connected.
        int error = 0;
        socklen_t length = sizeof error;
        result = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : errno;
      }
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return result;
}

}  // namespace

QString ConnectErrnoCause(int error) {
  switch (error) {
    case ECONNREFUSED: return QStringLiteral("connection refused (no server listens there)");
    case ETIMEDOUT: return QStringLiteral("timed out (no answer from the host)");
    case EHOSTUNREACH: return QStringLiteral("no route to the host");
    case ENETUNREACH: return QStringLiteral("network unreachable");
    case ENOENT: return QStringLiteral("no server socket there (is the server running?)");
    case EACCES: return QStringLiteral("permission denied");
    // A null text means "not known", for 0 and EINPROGRESS too, and sends UnreachableCause on to
    // its next evidence.
    default: return QString();
  }
}

QString UnreachableCause(const TServerAddress& address, const QSqlError& error, std::chrono::milliseconds elapsed,
                         std::chrono::milliseconds timeout) {
  const int code = error.nativeErrorCode().toInt();
  if (code == kUnknownHost) return QStringLiteral("unknown host");
  // Other codes, such as a refused login, have nothing to do with reaching the server.
  if (code != kLocalSocketError && code != kHostError) return QString();
  // On Linux a text ending in "(111)" yields ECONNREFUSED, and the search ends here.
  QString cause = ConnectErrnoCause(TrailingErrno(error.databaseText()));
  if (!cause.isEmpty()) return cause;
  // The half second allows for a client that gives up slightly early: with a 10 s timeout, 9.5 s
  // already counts as timed out.
  if (elapsed >= timeout - std::chrono::milliseconds(500)) return ConnectErrnoCause(ETIMEDOUT);
  if (!IsLocalSocket(address)) {
    // The user has already waited for the failed attempt, so the probe's poll gets 3 s at most.
    const int probed = ProbeConnect(address.Host, address.Port.value_or(kDefaultPort), std::min(timeout, std::chrono::milliseconds(3000)));
    // Zero means that the port accepted the probe although the client's attempt failed.
    cause = probed == 0 ? QStringLiteral("the server did not answer") : ConnectErrnoCause(probed);
    if (cause.isEmpty()) cause = QString::fromLocal8Bit(std::strerror(probed));
  }
  // Still empty only for the local socket, which is not probed.
  return cause.isEmpty() ? QStringLiteral("the server did not answer") : cause;
}

QString ConnectErrorMessage(const TServerAddress& address, const QSqlError& error, std::chrono::milliseconds elapsed,
                            std::chrono::milliseconds timeout) {
  const QString serverText = ErrorMessage(error);
  const QString cause = UnreachableCause(address, error, elapsed, timeout);
  if (cause.isEmpty()) return serverText;
  const QString where = IsLocalSocket(address)
                            ? QStringLiteral("the local server through its socket")
                            : QStringLiteral("the server %1 at port %2").arg(address.Host).arg(address.Port.value_or(kDefaultPort));
  // One arg call with three texts fills them in together, so a "%1" inside the server's text stays
  // as it is.
  return QStringLiteral("Cannot reach %1: %2. %3").arg(where, cause, serverText);
}

}  // namespace pennaro
