/*
 * Splits a server text into a host and an optional port, at the "]" of a bracketed host or at a
 * single colon. When the port text is not valid or the host before it is empty, the unsplit text
 * comes back as the host, without a port.
 */
#include "app/ServerAddress.h"

namespace pennaro {

namespace {

std::optional<int> ParsePort(const QString& text) {
  // Five digits are enough for 65535, and the limit keeps toInt far from overflow.
  if (text.isEmpty() || text.size() > 5) return std::nullopt;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  const int port = text.toInt();
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

TServerAddress ParseServerAddress(const QString& server) {
  TServerAddress whole{server, std::nullopt};
  QString host;
  QString portText;
  if (server.startsWith(QLatin1Char('['))) {
    const qsizetype close = server.indexOf(QLatin1Char(']'));
    if (close < 0) return whole;
    // For "[::1]:3307" close is 4, so the host is "::1" and rest is ":3307".
    host = server.mid(1, close - 1);
    const QString rest = server.mid(close + 1);
    if (rest.isEmpty()) return {host, std::nullopt};
    if (!rest.startsWith(QLatin1Char(':'))) return whole;
    portText = rest.mid(1);
  } else {
    // No colon, or several (a bare IPv6 address): all of it is the host.
    if (server.count(QLatin1Char(':')) != 1) return whole;
    const qsizetype colon = server.indexOf(QLatin1Char(':'));
    host = server.left(colon);
    portText = server.mid(colon + 1);
  }
  const std::optional<int> port = ParsePort(portText);
  if (!port || host.isEmpty()) return whole;
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    host = QStringLiteral("127.0.0.1");
  return {host, port};
}

}  // namespace pennaro
