#include "app/RunProgress.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace pennaro {

namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// Events are handed out at most this often while the dialog is hidden; a shown modal dialog
// processes them on every value itself.
constexpr auto kEventInterval = std::chrono::milliseconds(30);

}  // namespace

TInputBlocker::TInputBlocker(QWidget* window) : window_(window) { qApp->installEventFilter(this); }

TInputBlocker::~TInputBlocker() { qApp->removeEventFilter(this); }

bool TInputBlocker::eventFilter(QObject* watched, QEvent* event) {
  if (window_ && watched->isWidgetType() && IsInput(event->type())) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == window_ || window_->isAncestorOf(widget)) {
      if (widget == window_ && event->type() == QEvent::Close) closeRequested_ = true;
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

TRunProgress::TRunProgress(QWidget* window, const QString& title, int minimumDurationMs, TProgressHook hook)
    : blocker_(window), dialog_(window), hook_(std::move(hook)) {
  dialog_.setObjectName(QStringLiteral("RunProgress"));
  dialog_.setWindowTitle(title);
  dialog_.setWindowModality(Qt::WindowModal);
  dialog_.setCancelButtonText(QStringLiteral("Cancel"));
  dialog_.setAutoReset(false);
  dialog_.setAutoClose(false);
  dialog_.setMinimumDuration(minimumDurationMs);
  dialog_.setMinimumWidth(360);
  dialog_.setRange(0, 0);
  dialog_.setValue(0);  // starts the minimum duration
}

TRunProgress::~TRunProgress() { dialog_.hide(); }

bool TRunProgress::Step(int value, int maximum, const std::function<QString()>& text) {
  const auto now = std::chrono::steady_clock::now();
  const bool due = now - lastEvents_ >= kEventInterval;
  if (maximum > 0) {
    if (dialog_.maximum() != maximum) dialog_.setMaximum(maximum);
    dialog_.setLabelText(text());
    dialog_.setValue(value);  // a shown modal dialog processes the events here
  } else if (due) {
    // A busy bar: setValue would restart the minimum duration; the dialog's own timer shows it.
    dialog_.setLabelText(text());
  }
  if (due && !(maximum > 0 && dialog_.isVisible())) {
    lastEvents_ = now;
    QApplication::processEvents();
  }
  if (hook_) hook_(dialog_, value);
  return !dialog_.wasCanceled() && !blocker_.CloseRequested();
}

bool TRunProgress::Cancelled() const { return dialog_.wasCanceled(); }

}  // namespace pennaro
