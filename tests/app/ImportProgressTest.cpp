// Import and Open on a long run: the progress dialog, Cancel between two articles or during a
// scan, and a window that takes no input while the run processes events.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <filesystem>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace pennaro::test {
namespace {

class ImportProgress : public ImportWindowFixture {
 protected:
  // A folder of `count` text articles, opened in a connected window.
  void OpenArticles(ImportForm& f, ScratchFolder& folder, int count) {
    for (int i = 0; i < count; ++i) folder.Write("article " + std::to_string(i) + ".txt", "text " + std::to_string(i));
    ASSERT_NO_FATAL_FAILURE(Ready(f));
    ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
    ASSERT_EQ(f->articleFiles.RecordCount(), static_cast<std::size_t>(count));
    f->ProgressMinimumDuration = 0;
  }
};

TEST_F(ImportProgress, DialogShowsEachArticleAndCancelKeepsTheRowsBeforeIt) {
  ScratchFolder folder;
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(OpenArticles(f, folder, 5));
  const QString memoBefore = f->filesMemo->toPlainText();
  const long long before = CountContent(Admin(), Scratch());
  std::vector<QString> labels;
  std::vector<bool> visible;
  f->ProgressHook = [&](QProgressDialog& dialog, int done) {
    labels.push_back(dialog.labelText());
    visible.push_back(dialog.isVisible());
    // The article before goes in while this one converts: one insert per step, none ahead.
    EXPECT_EQ(CountContent(Admin(), Scratch()), before + std::max(done - 1, 0));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    if (done == 2) dialog.findChild<QPushButton*>()->click();
  };
  f.Import();
  EXPECT_TRUE(f.dialogs->Shown.empty()) << f.dialogs->Texts();  // no "Articles imported"
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(CountContent(Admin(), Scratch()), before + 2);
  ASSERT_EQ(labels.size(), 3u);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_TRUE(labels[i].startsWith(QStringLiteral("article %1 of 5\n").arg(i + 1))) << labels[i].toStdString();
    EXPECT_TRUE(labels[i].contains(U("article "))) << labels[i].toStdString();
  }
  EXPECT_TRUE(visible.back());  // a run past its minimum duration shows the dialog
  EXPECT_EQ(f->filesMemo->toPlainText(), memoBefore + U("\nImport cancelled: 2 of 5 articles imported"));
  // The window works again: a full run now goes through.
  f->ProgressHook = nullptr;
  f.Import();
  ExpectImported(f);
  EXPECT_EQ(CountContent(Admin(), Scratch()), before + 2 + 5);
}

TEST_F(ImportProgress, TheWindowTakesNoInputWhileTheRunProcessesEvents) {
  ScratchFolder folder;
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(OpenArticles(f, folder, 3));
  const long long before = CountContent(Admin(), Scratch());
  int steps = 0;
  f->ProgressHook = [&](QProgressDialog&, int) {
    ++steps;
    // Real clicks and keys on Import, Connect and Open, and a programmatic click, start nothing.
    QTest::mouseClick(f->importButton, Qt::LeftButton);
    QTest::mouseClick(f->connectButton, Qt::LeftButton);
    QTest::mouseClick(f->openButton, Qt::LeftButton);
    QTest::keyClick(f->importButton, Qt::Key_Space);
    f->importButton->click();
    f->openButton->click();
    // Typing reaches no box either, before the dialog shows as well as after.
    QTest::keyClicks(f->directoryEdit, U("typed"));
    QTest::keyClicks(f->stateEdit, U("9"));
  };
  const QString directory = f->directoryEdit->text();
  f.Import();
  ExpectImported(f);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(f->directoryEdit->text(), directory);
  EXPECT_EQ(f->stateEdit->text(), U("1"));
  EXPECT_EQ(CountContent(Admin(), Scratch()), before + 3);
  EXPECT_EQ(f->articleFiles.RecordCount(), 3u);
}

TEST_F(ImportProgress, CancelledScanLeavesCatalogueMemoAndImportAsBeforeOpen) {
  ScratchFolder first;
  ScratchFolder big;
  first.Write("kept.txt", "kept");
  for (int d = 0; d < 4; ++d)
    for (int i = 0; i < 10; ++i) big.Write("d" + std::to_string(d) + "/f" + std::to_string(i) + ".txt", "x");
  struct Case {
    const char* what;
    bool openedBefore;  // an earlier Open filled the catalogue and enabled Import
  };
  for (const Case c : {Case{"after an earlier Open", true}, Case{"as the first Open", false}}) {
    SCOPED_TRACE(c.what);
    ImportForm f;
    f->ProgressMinimumDuration = 0;
    if (c.openedBefore) {
      ASSERT_NO_FATAL_FAILURE(f.Open(first.Path()));
    }
    const auto rowsBefore = f->articleFiles.Rows();
    const QString memoBefore = f->filesMemo->toPlainText();
    const bool importBefore = f->importButton->isEnabled();
    int lastSeen = 0;
    f->ProgressHook = [&](QProgressDialog& dialog, int found) {
      lastSeen = found;
      if (found >= 15) dialog.cancel();
    };
    f.dialogs->DirectoryAnswers.push_back(QString::fromStdString(big.Path()));
    f->browseDirectoryButton->click();
    f->openButton->click();
    EXPECT_EQ(lastSeen, 15);
    ASSERT_EQ(f->articleFiles.RecordCount(), rowsBefore.size());
    for (std::size_t i = 0; i < rowsBefore.size(); ++i) EXPECT_EQ(f->articleFiles.Rows()[i].FILENAME, rowsBefore[i].FILENAME);
    EXPECT_EQ(f->filesMemo->toPlainText(), memoBefore);
    EXPECT_EQ(f->importButton->isEnabled(), importBefore);
    EXPECT_TRUE(f.dialogs->Shown.empty()) << f.dialogs->Texts();
    // Without a cancel the same scan lists all 40 files.
    f->ProgressHook = nullptr;
    f->openButton->click();
    EXPECT_EQ(f->articleFiles.RecordCount(), 40u);
    EXPECT_TRUE(f->importButton->isEnabled());
    EXPECT_EQ(f->filesMemo->toPlainText().count(QLatin1Char('\n')), memoBefore.count(QLatin1Char('\n')) + (c.openedBefore ? 40 : 39));
  }
}

TEST_F(ImportProgress, ClosingTheWindowStopsTheRunBetweenArticlesThenCloses) {
  ScratchFolder folder;
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(OpenArticles(f, folder, 5));
  f->show();
  const long long before = CountContent(Admin(), Scratch());
  bool closeSent = false;
  f->ProgressHook = [&](QProgressDialog&, int done) {
    if (done == 2 && !closeSent) {
      closeSent = true;
      f->close();  // as the title bar's close button does
    }
  };
  f.Import();
  EXPECT_TRUE(closeSent);
  EXPECT_EQ(CountContent(Admin(), Scratch()), before + 2);
  EXPECT_TRUE(f->filesMemo->toPlainText().endsWith(U("Import cancelled: 2 of 5 articles imported")));
  EXPECT_FALSE(std::filesystem::exists(f.TempHTMLPath()));  // the run ended as a run does
  QApplication::processEvents();
  EXPECT_FALSE(f->isVisible());
}

TEST_F(ImportProgress, SkipArticlesAlreadyImportedRunsTwiceInsertingOnce) {
  ScratchFolder folder;
  ImportForm f;
  ASSERT_NO_FATAL_FAILURE(OpenArticles(f, folder, 3));
  const long long before = CountContent(Admin(), Scratch());
  f->skipExistingBox->setChecked(true);
  f.Import();
  ExpectImported(f);
  EXPECT_EQ(CountContent(Admin(), Scratch()), before + 3);
  f.dialogs->Shown.clear();
  f.Import();
  ExpectImported(f);
  EXPECT_EQ(CountContent(Admin(), Scratch()), before + 3);
  EXPECT_TRUE(f->filesMemo->toPlainText().endsWith(U("3 articles skipped: their alias is in the category already")));
  // Unchecked, every run inserts every article.
  f->skipExistingBox->setChecked(false);
  f.dialogs->Shown.clear();
  f.Import();
  EXPECT_EQ(CountContent(Admin(), Scratch()), before + 6);
}

}  // namespace
}  // namespace pennaro::test
