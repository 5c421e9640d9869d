#pragma once
// A stand-in for the desktop that records every box and answers the folder picker from a list,
// so that tests can drive the window without anyone pressing OK.
#include "app/Dialogs.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace pennaro {

enum class TDialogKind { Exception, Error, Information, Message };

struct TRecordedDialog {
  TDialogKind Kind;
  QString Text;
};

class TRecordingDialogs final : public TDialogs {
 public:
  void ShowException(const QString& message) override;
  void ShowError(const QString& message) override;
  void ShowInformation(const QString& message) override;
  void ShowMessage(const QString& message) override;
  QString SelectDirectory(const QString& title) override;
  void OpenUrl(const QString& url) override;

  std::vector<TRecordedDialog> Shown;
  std::deque<QString> DirectoryAnswers;  // next answers of the picker; empty = cancel
  QStringList DirectoryTitles;           // the titles the picker was shown with
  QStringList OpenedUrls;

  void Clear();
};

}  // namespace pennaro
