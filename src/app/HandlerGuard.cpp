#include "app/HandlerGuard.h"

#include "app/Dialogs.h"

#include <QString>

namespace pennaro {

void Abort() { throw EAbort(); }

void RunGuarded(TDialogs& dialogs, const std::function<void()>& handler) noexcept {
  try {
    try {
      handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
      dialogs.ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
      dialogs.ShowException(QStringLiteral("Unknown error"));
    }
  } catch (...) {
    // Showing the box itself failed; nothing sensible is left to do, and no exception may
    // cross the event loop.
  }
}

}  // namespace pennaro
