/*
 * Every box lands in one list in call order, whatever its kind, and the call returns at once.
 */
#include "app/RecordingDialogs.h"

namespace pennaro {

void TRecordingDialogs::ShowException(const QString& message) {
  Shown.push_back({TDialogKind::Exception, message});
}

void TRecordingDialogs::ShowError(const QString& message) {
  Shown.push_back({TDialogKind::Error, message});
}

void TRecordingDialogs::ShowInformation(const QString& message) {
  Shown.push_back({TDialogKind::Information, message});
}

void TRecordingDialogs::ShowMessage(const QString& message) {
  Shown.push_back({TDialogKind::Message, message});
}

QString TRecordingDialogs::SelectDirectory(const QString& title) {
  DirectoryTitles << title;
  // An unanswered request still leaves its title recorded; front() on an empty deque would be
  // undefined.
  if (DirectoryAnswers.empty()) return QString();
  // Copied out first, since pop_front destroys the element.
  QString answer = DirectoryAnswers.front();
  DirectoryAnswers.pop_front();
  return answer;
}

void TRecordingDialogs::OpenUrl(const QString& url) { OpenedUrls << url; }

// Drops unused picker answers too, so queue new ones after this call.
void TRecordingDialogs::Clear() {
  Shown.clear();
  DirectoryAnswers.clear();
  DirectoryTitles.clear();
  OpenedUrls.clear();
}

}  // namespace pennaro
