#pragma once
// The hourglass for the whole application while this object lives; the default cursor comes
// back on every path out of the scope, an error included.
#include <QApplication>
#include <QCursor>

namespace pennaro {

class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace pennaro
