#pragma once
// Shared pieces of the window tests: the application object, a window with recorded dialogs,
// and small file-tree helpers.
#include "app/RecordingDialogs.h"
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace pennaro::test {

// A real MainWindow whose message boxes and folder picker are recorded.
struct FormUnderTest {
  FormUnderTest();
  TRecordingDialogs* dialogs;  // owned by the form
  std::unique_ptr<MainWindow> form;

  MainWindow* operator->() const { return form.get(); }
  // The texts of every box shown so far, for failure output.
  std::string ShownTexts() const;
};

// The lines of the memo.
QStringList MemoLines(const MainWindow& form);

// Creates a file (and its parent directories) with a little content.
void WriteFile(const std::string& path, const std::string& content = "x");

// The FILENAME of every catalogue row, in order.
std::vector<std::string> CatalogueFileNames(const MainWindow& form);

}  // namespace pennaro::test
