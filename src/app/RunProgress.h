#pragma once
// The progress of a long handler (Import, Open): Qt's modal progress dialog with a Cancel
// button, shown once the run has lasted its minimum duration, and the window closed to input
// for the whole run, dialog or not, so that no handler starts inside another while events are
// processed.
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <chrono>
#include <functional>

class QWidget;

namespace pennaro {

// Told after every step with the dialog and the step's value; tests press Cancel through it.
using TProgressHook = std::function<void(QProgressDialog& dialog, int value)>;

// Drops mouse, key, wheel, touch and close events meant for one window or its children while
// it lives. Other windows (the progress dialog, message boxes) keep their input. A close of the
// window is kept as a request: the run stops at its next step and the window closes after it.
class TInputBlocker final : public QObject {
 public:
  explicit TInputBlocker(QWidget* window);
  ~TInputBlocker() override;
  TInputBlocker(const TInputBlocker&) = delete;
  TInputBlocker& operator=(const TInputBlocker&) = delete;

  bool CloseRequested() const { return closeRequested_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  bool closeRequested_ = false;
};

class TRunProgress {
 public:
  TRunProgress(QWidget* window, const QString& title, int minimumDurationMs, TProgressHook hook);
  TRunProgress(const TRunProgress&) = delete;
  TRunProgress& operator=(const TRunProgress&) = delete;
  ~TRunProgress();

  // Shows text at value of maximum (maximum 0: a busy bar) and keeps the desktop's events
  // flowing (repaints, the Cancel button). False once Cancel was pressed. The text is made only
  // when it is shown: a scan steps once per entry. False also once the window was asked to close.
  bool Step(int value, int maximum, const std::function<QString()>& text);
  bool Cancelled() const;
  bool CloseRequested() const { return blocker_.CloseRequested(); }
  QProgressDialog& Dialog() { return dialog_; }

 private:
  TInputBlocker blocker_;
  QProgressDialog dialog_;
  TProgressHook hook_;
  std::chrono::steady_clock::time_point lastEvents_;
};

}  // namespace pennaro
