#include "AppTestSupport.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>

namespace pennaro::test {

namespace {

// One application object for the whole test program, on the offscreen platform.
class QtApplicationEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[32] = "pennaro_app_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

FormUnderTest::FormUnderTest() {
  auto recorder = std::make_unique<TRecordingDialogs>();
  dialogs = recorder.get();
  form = std::make_unique<TForm1>(std::move(recorder));
}

std::string FormUnderTest::ShownTexts() const {
  std::string all;
  for (const TRecordedDialog& d : dialogs->Shown) all += "[" + d.Text.toStdString() + "] ";
  return all;
}

QStringList MemoLines(const TForm1& form) {
  const QString text = form.ctxFiles->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
  ASSERT_TRUE(out.good()) << path;
}

std::vector<std::string> CatalogueFileNames(const TForm1& form) {
  std::vector<std::string> names;
  for (const TArticleFile& row : form.cdsArticleFiles.Rows()) names.push_back(row.FILENAME);
  return names;
}

}  // namespace pennaro::test
