#pragma once
// What a failed connect means in words: the client library's "Can't connect to server on
// '127.0.0.1' (115)" names neither the port nor the cause. The server's own text stays at the
// end of the message.
#include "app/ServerAddress.h"

#include <QString>

#include <chrono>

class QSqlError;

namespace pennaro {

// Why a server could not be reached, as a few words ("connection refused", "timed out",
// "unknown host", ...), or empty when the error is not about reaching it (a refused login,
// an unknown database).
QString UnreachableCause(const TServerAddress& address, const QSqlError& error, std::chrono::milliseconds elapsed,
                         std::chrono::milliseconds timeout);

// "Cannot reach the server HOST at port PORT: CAUSE. SERVER TEXT", or the server's text alone
// when the cause is not about reaching it.
QString ConnectErrorMessage(const TServerAddress& address, const QSqlError& error, std::chrono::milliseconds elapsed,
                            std::chrono::milliseconds timeout);

// The cause for an errno of a connect attempt; empty for one without a plain word.
QString ConnectErrnoCause(int error);

}  // namespace pennaro
