#pragma once
// The window's default error handling: every handler runs inside RunGuarded, which shows the
// message of an error it lets out and keeps the window usable. EAbort ends a handler silently.
#include <exception>
#include <functional>

namespace pennaro {

class TDialogs;

class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// Ends the running handler without a message.
[[noreturn]] void Abort();

void RunGuarded(TDialogs& dialogs, const std::function<void()>& handler) noexcept;

}  // namespace pennaro
