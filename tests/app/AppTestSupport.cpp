/*
 * Helpers shared by the window tests: they build a window over recorded dialogs, read its memo and
 * catalogue back as plain lists, and create input files on disk.
 */
#include "AppTestSupport.h"

#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>

namespace pennaro::test {

FormUnderTest::FormUnderTest() {
  auto recorder = std::make_unique<TRecordingDialogs>();
  // The pointer is taken before the move, which leaves recorder null.
  dialogs = recorder.get();
  form = std::make_unique<MainWindow>(std::move(recorder));
}

std::string FormUnderTest::ShownTexts() const {
  std::string all;
  for (const TRecordedDialog& d : dialogs->Shown) all += "[" + d.Text.toStdString() + "] ";
  return all;
}

QStringList MemoLines(const MainWindow& form) {
  const QString text = form.filesMemo->toPlainText();
  // Splitting an empty string would give one empty line, so an empty memo is handled apart.
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
  ASSERT_TRUE(out.good()) << path;
}

std::vector<std::string> CatalogueFileNames(const MainWindow& form) {
  std::vector<std::string> names;
  for (const TArticleFile& row : form.articleFiles.Rows()) names.push_back(row.FILENAME);
  return names;
}

}  // namespace pennaro::test
