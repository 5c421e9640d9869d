#pragma once
// What the window asks of the desktop: message boxes, the folder picker and the browser.
// The program uses the real ones; tests put a recorder in their place.
#include <QString>

class QWidget;

namespace pennaro {

class TDialogs {
 public:
  virtual ~TDialogs() = default;

  // The default error handling: an error a handler let out (critical icon).
  virtual void ShowException(const QString& message) = 0;
  // A message dialog of the error type (critical icon).
  virtual void ShowError(const QString& message) = 0;
  // A message dialog of the information type.
  virtual void ShowInformation(const QString& message) = 0;
  // A plain message dialog: no icon, one OK button.
  virtual void ShowMessage(const QString& message) = 0;
  // The folder picker; an empty text when the user cancels.
  virtual QString SelectDirectory(const QString& title) = 0;
  // Opens an address with the desktop's browser; the outcome is not reported.
  virtual void OpenUrl(const QString& url) = 0;
};

// The real boxes, owned by a parent window.
class TMessageBoxDialogs final : public TDialogs {
 public:
  explicit TMessageBoxDialogs(QWidget* parent) : parent_(parent) {}

  void ShowException(const QString& message) override;
  void ShowError(const QString& message) override;
  void ShowInformation(const QString& message) override;
  void ShowMessage(const QString& message) override;
  QString SelectDirectory(const QString& title) override;
  void OpenUrl(const QString& url) override;

 private:
  QWidget* parent_;
};

}  // namespace pennaro
