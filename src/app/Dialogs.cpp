/*
 * Forwards the program's requests to Qt's message boxes, folder picker and URL opener, with the
 * parent window given at construction. The four message methods differ only in the icon and title
 * they pass to Show.
 */
#include "app/Dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace pennaro {

namespace {

const QString kProgramTitle = QStringLiteral("pennaro");

// exec blocks the caller in a nested event loop until the box is closed, so the box can live on
// the stack.
void Show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& message) {
  QMessageBox box(icon, title, message, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

void TMessageBoxDialogs::ShowException(const QString& message) {
  Show(parent_, QMessageBox::Critical, kProgramTitle, message);
}

void TMessageBoxDialogs::ShowError(const QString& message) {
  Show(parent_, QMessageBox::Critical, QStringLiteral("Error"), message);
}

void TMessageBoxDialogs::ShowInformation(const QString& message) {
  Show(parent_, QMessageBox::Information, QStringLiteral("Information"), message);
}

void TMessageBoxDialogs::ShowMessage(const QString& message) {
  Show(parent_, QMessageBox::NoIcon, kProgramTitle, message);
}

QString TMessageBoxDialogs::SelectDirectory(const QString& title) {
  return QFileDialog::getExistingDirectory(parent_, title, QString(), QFileDialog::ShowDirsOnly);
}

void TMessageBoxDialogs::OpenUrl(const QString& url) {
  QDesktopServices::openUrl(QUrl(url));
}

}  // namespace pennaro
