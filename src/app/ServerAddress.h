#pragma once
// The server box: "host", "host:port", "[v6 address]:port". "localhost" alone is the local
// server's default socket; "localhost:PORT" goes to 127.0.0.1:PORT, since the client library
// would otherwise take the socket and ignore the port.
#include <QString>

#include <optional>

namespace pennaro {

struct TServerAddress {
  QString Host;
  std::optional<int> Port;  // none: the client library's default (3306)

  bool operator==(const TServerAddress&) const = default;
};

// A text that has no valid port after its colon is taken whole as the host name, so that the
// server lookup reports it.
TServerAddress ParseServerAddress(const QString& server);

}  // namespace pennaro
