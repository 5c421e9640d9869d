// The window as the user meets it: controls, initial state, tab order, the hot link, the folder
// picker and Open.
#include "AppTestSupport.h"

#include "app/HotLinkLabel.h"
#include "app/LookupComboBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

namespace pennaro {
namespace {

using test::CatalogueFileNames;
using test::FormUnderTest;
using test::MemoLines;
using test::WriteFile;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(Form, WindowAndGroups) {
  // `f->` reaches the window itself, while `f.` reaches the holder around it, with the dialogs
  // that were recorded instead of shown.
  FormUnderTest f;
  EXPECT_EQ(f->windowTitle(), U("Joomla! Pennaro"));
  EXPECT_EQ(f->size(), QSize(589, 466));
  EXPECT_EQ(f->minimumSize(), f->maximumSize());  // not resizable
  EXPECT_FALSE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
  // The font is set in pixels, not points, so the fixed coordinates below fit the text whatever
  // the screen's resolution.
  EXPECT_EQ(f->font().pixelSize(), 11);
  EXPECT_EQ(f->palette().color(QPalette::Window), QColor(0xf0, 0xf0, 0xf0));

  struct Group {
    QGroupBox* box;
    const char* caption;
    QRect geometry;
  };
  // Rectangles are x, y, width, height. The left column ends at 16 + 313 = 329 and the right one
  // starts at 336, a gap of 7; the directory group ends at 184 + 73 = 257 and the files group
  // starts at 264, again 7. Changing one size means moving its neighbours.
  const Group groups[] = {
      {f->connectionGroup, "Database connection", {16, 16, 313, 153}},
      {f->directoryGroup, "Choose directory with article files", {16, 184, 313, 73}},
      {f->settingsGroup, "Joomla settings", {336, 264, 241, 137}},
      {f->filesGroup, "Available article files", {16, 264, 313, 185}},
      {f->aboutGroup, "", {336, 408, 241, 41}},
      {f->instructionGroup, "Instruction", {336, 16, 241, 241}},
  };
  for (const Group& g : groups) {
    SCOPED_TRACE(g.caption);
    // A geometry is relative to the parent widget, so the parent is checked along with it.
    EXPECT_EQ(g.box->parentWidget(), f.form.get());
    EXPECT_EQ(g.box->title(), U(g.caption));
    EXPECT_EQ(g.box->geometry(), g.geometry);
  }
}

TEST(Form, ControlsWithPositionsAndCaptions) {
  FormUnderTest f;
  // One row per control. The position counts from the top left corner of `group`, not of the
  // window.
  struct Control {
    QWidget* widget;
    QGroupBox* group;
    QPoint topLeft;
    int width;   // 0: sized to its text
    int height;  // 0: not fixed by the window
    const char* text;
  };
  const Control controls[] = {
      {f->serverLabel, f->connectionGroup, {8, 24}, 0, 0, "Server:"},
      {f->serverEdit, f->connectionGroup, {96, 24}, 209, 0, "localhost"},
      {f->databaseLabel, f->connectionGroup, {8, 48}, 0, 0, "Databasename:"},
      {f->databaseEdit, f->connectionGroup, {96, 48}, 209, 0, ""},
      {f->userLabel, f->connectionGroup, {8, 72}, 0, 0, "User:"},
      {f->userEdit, f->connectionGroup, {96, 72}, 209, 0, ""},
      {f->passwordLabel, f->connectionGroup, {8, 96}, 0, 0, "Password:"},
      {f->passwordEdit, f->connectionGroup, {96, 96}, 209, 0, ""},
      {f->connectButton, f->connectionGroup, {232, 120}, 75, 25, "Connect"},
      {f->connectionStateLabel, f->connectionGroup, {96, 123}, 0, 0, "Not connected"},
      {f->directoryLabel, f->directoryGroup, {8, 16}, 0, 0, "Directory:"},
      {f->directoryEdit, f->directoryGroup, {96, 16}, 209, 0, ""},
      {f->openButton, f->directoryGroup, {232, 40}, 75, 25, "Open"},
      {f->stateLabel, f->settingsGroup, {8, 16}, 0, 0, "State:"},
      {f->stateEdit, f->settingsGroup, {80, 16}, 145, 0, "1"},
      {f->sectionLabel, f->settingsGroup, {8, 40}, 0, 0, "Sectionid:"},
      {f->sectionBox, f->settingsGroup, {80, 40}, 145, 0, ""},
      {f->maskLabel, f->settingsGroup, {8, 64}, 0, 0, "Mask:"},
      {f->maskEdit, f->settingsGroup, {80, 64}, 145, 0, "0"},
      {f->categoryLabel, f->settingsGroup, {8, 88}, 0, 0, "Catid:"},
      {f->categoryBox, f->settingsGroup, {80, 88}, 145, 0, ""},
      {f->authorLabel, f->settingsGroup, {8, 112}, 0, 0, "Created by:"},
      {f->authorBox, f->settingsGroup, {80, 112}, 145, 0, ""},
      {f->filesMemo, f->filesGroup, {8, 16}, 297, 129, ""},
      {f->importButton, f->filesGroup, {232, 152}, 75, 25, "Import"},
      {f->versionLabel, f->aboutGroup, {8, 8}, 0, 0, "Version 1.0.2"},
      {f->hotLink, f->aboutGroup, {8, 24}, 0, 0, "example.com"},
      {f->instructionStep1, f->instructionGroup, {8, 24}, 223, 0, "1. Enter your database connection and press Connect"},
      {f->instructionStep2, f->instructionGroup, {8, 56}, 223, 0, "2. Select the directory with your article files and click Open"},
      {f->instructionStep3, f->instructionGroup, {8, 88}, 223, 0,
       "3. The list of available articles will appear. The title of your articles will be the filename. "},
      {f->instructionStep4, f->instructionGroup, {8, 120}, 223, 0, "4. Enter your Joomla settings and press Import."},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.widget->objectName().toStdString());
    EXPECT_EQ(c.widget->parentWidget(), c.group);
    // QRect::bottom() is top + height - 1. With step 3 at y = 88 and 26 pixels high, bottom is 113
    // and 113 + 5 = 118, so step 4 stays at 120; at 39 pixels bottom is 126 and step 4 moves to
    // 131. The text height depends on the font, so the table alone cannot hold this position.
    if (c.widget == f->instructionStep4) {
      // Step 4 moves down only as far as step 3's wrapped text needs.
      EXPECT_EQ(c.widget->pos(), QPoint(8, std::max(120, f->instructionStep3->geometry().bottom() + 5)));
    } else {
      EXPECT_EQ(c.widget->pos(), c.topLeft);
    }
    if (c.width != 0) {
      EXPECT_EQ(c.widget->width(), c.width);
    }
    if (c.height != 0) {
      EXPECT_EQ(c.widget->height(), c.height);
    }
    // Each widget class keeps its text elsewhere, hence the chain of casts. A control of a class
    // not listed here leaves `text` empty, so a new kind of control needs its own branch.
    QString text;
    if (auto* label = qobject_cast<QLabel*>(c.widget)) {
      text = label->text();
      // The instruction steps are labels too, but have a fixed width of 223 and wrap, so the size
      // hint is not compared for them.
      if (c.width == 0) {
        EXPECT_EQ(label->size(), label->sizeHint());  // sized to its text
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(c.widget)) {
      text = edit->text();
    } else if (auto* button = qobject_cast<QPushButton*>(c.widget)) {
      text = button->text();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(c.widget)) {
      text = memo->toPlainText();
    } else if (auto* box = qobject_cast<TLookupComboBox*>(c.widget)) {
      text = box->currentText();
    }
    EXPECT_EQ(text, U(c.text));
  }
  EXPECT_EQ(f->passwordEdit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(f->filesMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // The ellipsis button sits at the right edge of the directory box.
  EXPECT_EQ(f->browseDirectoryButton->parentWidget(), f->directoryEdit);
  // One character, U+2026, written as its three UTF-8 bytes, not three dots.
  EXPECT_EQ(f->browseDirectoryButton->text(), U("\xE2\x80\xA6"));
  // right() is x + width - 1, so a button flush with the edge of the 209 pixel box ends at 208.
  // The test accepts 205 and more, which leaves room for a frame.
  EXPECT_GE(f->browseDirectoryButton->geometry().right(), f->directoryEdit->width() - 4);
  // The hidden document component and its style sheet.
  ASSERT_NE(f->documentStyles, nullptr);
  ASSERT_NE(f->docView, nullptr);
  // Compares addresses: the view has to use this very sheet and not a copy, or changes to the
  // sheet would not reach it.
  EXPECT_EQ(&f->docView->Style(), f->documentStyles.get());
  EXPECT_GT(f->documentStyles->TextStyles.Count(), 0);
}

TEST(Form, InitialState) {
  FormUnderTest f;
  EXPECT_TRUE(f->connectButton->isEnabled());
  EXPECT_FALSE(f->openButton->isEnabled());
  EXPECT_FALSE(f->importButton->isEnabled());
  EXPECT_FALSE(f->databaseConnection.Connected());
  EXPECT_FALSE(f->categoriesTable.Active());
  EXPECT_FALSE(f->sectionsTable.Active());
  EXPECT_FALSE(f->usersTable.Active());
  // The catalogue is open but empty from the start, unlike the three database tables, which stay
  // closed until a connection is made.
  EXPECT_TRUE(f->articleFiles.Active());
  EXPECT_EQ(f->articleFiles.RecordCount(), 0u);
  for (TLookupComboBox* box : {f->sectionBox, f->categoryBox, f->authorBox}) {
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_FALSE(box->Value().isValid());
  }
  // Typing does not enable Open or Import.
  f->directoryEdit->setText(U("/tmp"));
  f->serverEdit->setText(U("elsewhere"));
  EXPECT_FALSE(f->openButton->isEnabled());
  EXPECT_FALSE(f->importButton->isEnabled());
  // Nothing is kept from an earlier window.
  FormUnderTest again;
  // `f` is still alive with its edited texts, so the defaults here show that two windows share no
  // state.
  EXPECT_EQ(again->serverEdit->text(), U("localhost"));
  EXPECT_EQ(again->directoryEdit->text(), QString());
}

TEST(Form, TabOrder) {
  FormUnderTest f;
  // Includes `openButton` and `importButton`, which are disabled now but keep their place in the
  // chain for when they are enabled.
  const QWidget* expected[] = {f->serverEdit, f->databaseEdit, f->passwordEdit, f->connectButton,
                               f->userEdit, f->directoryEdit, f->openButton, f->stateEdit,
                               f->maskEdit, f->sectionBox, f->categoryBox, f->authorBox,
                               f->webHtmlBox, f->filesMemo, f->skipExistingBox, f->importButton};
  // The focus chain as set, disabled buttons included.
  QWidget* w = f->serverEdit;
  std::vector<const QWidget*> chain;
  // The focus chain is a ring without an end, so the walk stops once it has 16 tab stops, or after
  // 200 steps. Labels and groups are part of the ring too and are passed over by their focus
  // policy.
  for (int i = 0; i < 200 && chain.size() < std::size(expected); ++i) {
    if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
    w = w->nextInFocusChain();
  }
  // With both end iterators given, std::equal compares the lengths as well, so a chain that came
  // out short fails.
  EXPECT_TRUE(std::equal(chain.begin(), chain.end(), std::begin(expected), std::end(expected)));

  // Real Tab presses on the shown window: Connect comes before the user box, and the disabled
  // Open and Import are passed over.
  f->show();
  // Focus goes to widgets of the active window, and a window shown in a test is not sure to be
  // activated by the platform.
  QApplication::setActiveWindow(f.form.get());
  f->serverEdit->setFocus(Qt::OtherFocusReason);
  // The loop sends its events to the focus widget, so there must be one before it starts.
  ASSERT_EQ(QApplication::focusWidget(), f->serverEdit);
  std::vector<QWidget*> visited{QApplication::focusWidget()};
  // Of the 16 stops two are disabled, which leaves 14: the 14th press comes back to `serverEdit`,
  // and `visited` holds 15 entries with the starting point. Getting past `filesMemo` also shows
  // that the memo lets Tab move the focus instead of taking it as input.
  for (int i = 0; i < 14; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    visited.push_back(QApplication::focusWidget());
  }
  const std::vector<QWidget*> tabbed = {f->serverEdit, f->databaseEdit, f->passwordEdit, f->connectButton,
                                        f->userEdit, f->directoryEdit, f->stateEdit, f->maskEdit,
                                        f->sectionBox, f->categoryBox, f->authorBox, f->webHtmlBox,
                                        f->filesMemo, f->skipExistingBox, f->serverEdit};
  EXPECT_EQ(visited, tabbed);
}

TEST(Form, HotLink) {
  FormUnderTest f;
  THotLinkLabel* link = f->hotLink;
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link->Url(), U("https://example.com"));
  EXPECT_LE(link->width(), 95);  // the placeholder fits the 95 pixels the layout gives it
  // Remembered before the mouse enters, because the label has to return to exactly this colour and
  // not to a fixed one.
  const QColor normal = link->palette().color(QPalette::WindowText);
  EXPECT_FALSE(link->font().underline());

  // The events are made by hand and sent straight to the label, so the test does not depend on
  // where the real pointer is.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(link, &enter);
  EXPECT_TRUE(link->Hot());
  EXPECT_TRUE(link->font().underline());
  // The underlined font has to keep the size of the normal one, or the label's text would jump
  // under the mouse.
  EXPECT_EQ(link->font().pixelSize(), 11);
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(link, &leave);
  EXPECT_FALSE(link->font().underline());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), normal);

  const QPointF inside(3, 3);
  QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // On a release the button that caused it is given, while the set of buttons still held is empty.
  QMouseEvent release(QEvent::MouseButtonRelease, inside, inside, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(link, &press);
  QApplication::sendEvent(link, &release);
  // The address is recorded by the test's dialogs, so no browser starts. The list must hold
  // exactly one entry: a press and its release make one click.
  EXPECT_EQ(f.dialogs->OpenedUrls, QStringList{U("https://example.com")});
  EXPECT_TRUE(f.dialogs->Shown.empty());
}

TEST(Form, FolderPickerSwitchesOpen) {
  FormUnderTest f;
  // The answers are used up in turn: the first picker returns a path, the second an empty string,
  // which is what a cancelled picker gives.
  f.dialogs->DirectoryAnswers = {U("/srv/articles"), QString()};
  f->browseDirectoryButton->click();
  EXPECT_EQ(f.dialogs->DirectoryTitles, QStringList{U("Select a directory")});
  EXPECT_EQ(f->directoryEdit->text(), U("/srv/articles"));
  EXPECT_TRUE(f->openButton->isEnabled());
  // Cancel empties the box and disables Open; Ctrl+Enter in the box presses its button too.
  f->show();
  QApplication::setActiveWindow(f.form.get());
  f->directoryEdit->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(f->directoryEdit, Qt::Key_Return, Qt::ControlModifier);
  // One title is recorded per picker, so two titles prove that the key press opened a second one
  // and that the emptied box is its result.
  EXPECT_EQ(f.dialogs->DirectoryTitles.size(), 2);
  EXPECT_EQ(f->directoryEdit->text(), QString());
  EXPECT_FALSE(f->openButton->isEnabled());
  EXPECT_FALSE(f->importButton->isEnabled());
}

class FormCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    root_ = tmp_.path().toStdString();
  }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  // Takes the user's route: the picker fills the box and enables Open, then Open scans. A failed
  // ASSERT here leaves this helper alone, and the calling test goes on.
  void Open(FormUnderTest& f, const std::string& directory) {
    // Assigning replaces whatever answers were left, so the next picker returns this directory.
    f.dialogs->DirectoryAnswers = {QString::fromStdString(directory)};
    f->browseDirectoryButton->click();
    ASSERT_TRUE(f->openButton->isEnabled());
    f->openButton->click();
  }
  QTemporaryDir tmp_;
  std::string root_;
};

TEST_F(FormCatalogue, WorkedExamples) {
  struct Case {
    const char* fileName;
    const char* name;
    const char* alias;
  };
  // The rows fix the outcome in odd cases as well. "UK-" and "D-" vanish in the middle of a name,
  // and "Bad-Day" loses the "d-" inside it, giving "Baday". Three spaces stay in the name but
  // become two hyphens in the alias. The alias is in small letters except for the leading accented
  // capital, which stays as it is.
  const Case cases[] = {
      {"UK-Annual report (2008).rtf", "Annual report (2008)", "annual-report-2008"},
      {"my FILE.txt", "My file", "my-file"},
      {"Dossier UK-D-2009.rtf", "Dossier 2009", "dossier-2009"},
      {"Bad-Day.rtf", "Baday", "baday"},
      {"a   b.rtf", "A   b", "a--b"},
      {"(new) plan.doc", "(new) plan", "-new-plan"},
      {"Notes", "Notes", "notes"},
      {"\xC3\x89T\xC3\x89 2009.txt", "\xC3\x89t\xC3\xA9 2009", "\xC3\x89t\xC3\xA9-2009"},
      {".htaccess", "", ""},  // hidden here: see below
      {"c.jpg", "C", "c"},
  };
  // The files are written before the window opens the folder, so one scan covers the whole table.
  for (const Case& c : cases) WriteFile(Path(c.fileName));
  FormUnderTest f;
  Open(f, root_);
  EXPECT_TRUE(f->importButton->isEnabled());
  EXPECT_TRUE(f.dialogs->Shown.empty()) << f.ShownTexts();

  // The scan follows the file system's order, not that of the table, so each row is looked up by
  // its full path.
  const auto& rows = f->articleFiles.Rows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TArticleFile& r) { return r.FILENAME == Path(c.fileName); });
    if (c.fileName[0] == '.') {  // a name starting with "." is hidden on this platform
      EXPECT_EQ(row, rows.end());
      continue;
    }
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->NAME, U(c.name));
    EXPECT_EQ(row->ALIAS, U(c.alias));
  }
  // Ten cases and nine rows: ".htaccess" is the one left out, and nothing else was added.
  EXPECT_EQ(rows.size(), std::size(cases) - 1);
  // The memo lists the bare names in catalogue order.
  QStringList expectedLines;
  // The memo shows the file name with its extension, not the derived NAME, so the expected lines
  // are built from FILENAME.
  for (const TArticleFile& r : rows)
    expectedLines << QString::fromStdString(std::filesystem::path(r.FILENAME).filename().string());
  EXPECT_EQ(MemoLines(*f.form), expectedLines);
}

TEST_F(FormCatalogue, NestedFoldersDepthFirstWithFullPaths) {
  for (const char* file : {"top.rtf", "2009/news.rtf", "2009/deep/inner.txt", "2009/later.txt", "z.txt",
                           ".hidden/secret.txt", "2009/.draft.rtf"})
    WriteFile(Path(file));
  for (const std::string& dir : {root_, root_ + "/"}) {  // with and without the trailing "/"
    SCOPED_TRACE(dir);
    FormUnderTest f;
    Open(f, dir);
    std::vector<std::string> names = CatalogueFileNames(*f.form);
    ASSERT_EQ(names.size(), 5u);
    // Files of 2009 (and of 2009/deep inside them) come as one block.
    const auto first = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& n) { return n.rfind(Path("2009/"), 0) == 0; });
    ASSERT_NE(first, names.end());
    // Three files lie under "2009/", so from the first of them on, three in a row must start with
    // that path. The order inside the block is left to the file system.
    EXPECT_TRUE(std::all_of(first, first + 3, [&](const std::string& n) { return n.rfind(Path("2009/"), 0) == 0; }));
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // The same paths are expected in both rounds, so a trailing "/" in the box must not turn into
    // a double slash in FILENAME.
    EXPECT_EQ(sorted, (std::vector<std::string>{Path("2009/deep/inner.txt"), Path("2009/later.txt"),
                                                Path("2009/news.rtf"), Path("top.rtf"), Path("z.txt")}));
    const QStringList memo = MemoLines(*f.form);
    ASSERT_EQ(memo.size(), 5);
    EXPECT_TRUE(memo.contains(U("news.rtf")));
    EXPECT_TRUE(memo.contains(U("inner.txt")));
  }
}

TEST_F(FormCatalogue, SecondOpenReplacesTheCatalogueButNotTheMemo) {
  WriteFile(Path("a.rtf"));
  WriteFile(Path("b.txt"));
  FormUnderTest f;
  Open(f, root_);
  const std::vector<std::string> once = CatalogueFileNames(*f.form);
  ASSERT_EQ(once.size(), 2u);
  const QStringList firstMemo = MemoLines(*f.form);
  // The second click comes without the picker: Open stays enabled and scans what the box holds.
  f->openButton->click();
  EXPECT_EQ(CatalogueFileNames(*f.form), once);
  // The memo is added to and not cleared: two lines and the same two again, in the same order,
  // while the catalogue above still has two rows.
  EXPECT_EQ(MemoLines(*f.form), firstMemo + firstMemo);

  // The user may edit the box after the picker; Open scans the edited text.
  WriteFile(Path("other/c.jpg"));
  f->directoryEdit->setText(QString::fromStdString(Path("other")));
  f->openButton->click();
  EXPECT_EQ(CatalogueFileNames(*f.form), std::vector<std::string>{Path("other/c.jpg")});
  // 2 + 2 + 1 = 5: the third scan found one file, and the earlier lines are still there.
  EXPECT_EQ(MemoLines(*f.form).size(), 5);
}

TEST_F(FormCatalogue, EmptyOrMissingDirectoryListsNothingAndEnablesImport) {
  FormUnderTest f;
  WriteFile(Path("a.rtf"));
  Open(f, root_);
  // Starts from one row, so that the 0 below shows a catalogue that was cleared and not one that
  // was never filled.
  ASSERT_EQ(f->articleFiles.RecordCount(), 1u);

  // An emptied box lists nothing at all (not the whole file system).
  f->directoryEdit->setText(QString());
  f->openButton->click();
  EXPECT_EQ(f->articleFiles.RecordCount(), 0u);
  EXPECT_TRUE(f->importButton->isEnabled());

  FormUnderTest g;
  Open(g, Path("no-such-directory"));
  EXPECT_EQ(g->articleFiles.RecordCount(), 0u);
  // Import depends on Open having run, not on files having been found; a missing folder is no
  // error and shows no dialog.
  EXPECT_TRUE(g->importButton->isEnabled());
  EXPECT_TRUE(g.dialogs->Shown.empty()) << g.ShownTexts();

  std::filesystem::create_directory(Path("empty"));
  // A new window again, so that no row or memo line of an earlier scan can blur the result.
  FormUnderTest h;
  Open(h, Path("empty"));
  EXPECT_EQ(h->articleFiles.RecordCount(), 0u);
  EXPECT_TRUE(h->importButton->isEnabled());
  EXPECT_TRUE(MemoLines(*h.form).isEmpty());
}

TEST_F(FormCatalogue, NonUtf8NamesKeepTheirBytesInFileName) {
  const std::string odd = "caf\xE9 UK-news.txt";  // Latin-1 bytes, not UTF-8
  WriteFile(Path(odd));
  FormUnderTest f;
  Open(f, root_);
  ASSERT_EQ(f->articleFiles.RecordCount(), 1u);
  const TArticleFile& row = f->articleFiles.Rows()[0];
  // FILENAME keeps the raw bytes, because the file can be opened again by them alone. NAME and
  // ALIAS are decoded text, where the original byte is lost.
  EXPECT_EQ(row.FILENAME, Path(odd));
  EXPECT_EQ(row.NAME, U("Caf\xEF\xBF\xBD news"));  // the bad byte shows as U+FFFD
  EXPECT_EQ(row.ALIAS, U("caf\xEF\xBF\xBD-news"));
  // The memo decodes the bare name but leaves "UK-" in place; the prefix is taken out of NAME and
  // ALIAS alone.
  EXPECT_EQ(MemoLines(*f.form), QStringList{U("caf\xEF\xBF\xBD UK-news.txt")});
  std::filesystem::remove(Path(odd));  // a name QTemporaryDir cannot spell
}

}  // namespace
}  // namespace pennaro
