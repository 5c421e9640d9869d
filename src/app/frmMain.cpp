/*
 * Builds the main window at fixed pixel positions and runs its buttons. The constructor makes the
 * group boxes, fills them, sets the tab order and connects the clicks; each click handler goes
 * through RunHandler, which lets one run at a time. The path through the window is Connect, which
 * opens the lookup tables, then the directory choice, which enables Open, then Open, which fills
 * cdsArticleFiles and enables Import, and last Import, which converts that catalogue with the
 * settings on screen. Open and Import report through a TRunProgress, whose Step result carries a
 * cancel back into the run.
 */
#include "app/frmMain.h"

#include "app/ArticleNames.h"
#include "app/FlatGroupBox.h"
#include "app/FolderScan.h"
#include "app/HandlerGuard.h"
#include "app/HotLinkLabel.h"
#include "app/ImportRun.h"
#include "app/LookupComboBox.h"
#include "app/WaitCursor.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace pennaro {

const QString TForm1::HotLinkAddress = QStringLiteral("https://example.com");

namespace {

constexpr int kEditHeight = 21;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// With the left margin of 8 the text ends at 231, inside the instruction group's width of 241.
constexpr int kInstructionWidth = 223;

// The parent passed to this and the other Make functions owns the new control, so the returned
// pointer must not be deleted by the caller.
QGroupBox* MakeGroup(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
  auto* box = new TFlatGroupBox(caption, parent);
  box->setGeometry(left, top, width, height);
  return box;
}

// A label as large as its text.
QLabel* MakeLabel(QWidget* parent, const QString& caption, int left, int top) {
  auto* label = new QLabel(caption, parent);
  label->setTextFormat(Qt::PlainText);
  label->move(left, top);
  label->adjustSize();
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& text, int left, int top, int width) {
  auto* edit = new QLineEdit(text, parent);
  edit->setGeometry(left, top, width, kEditHeight);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top, bool enabled) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, top, kButtonWidth, kButtonHeight);
  button->setEnabled(enabled);
  button->setAutoDefault(false);
  return button;
}

TLookupComboBox* MakeLookup(QWidget* parent, int left, int top, int width) {
  auto* box = new TLookupComboBox(parent);
  box->setGeometry(left, top, width, kEditHeight);
  return box;
}

// A word-wrapped step of the instruction. A step never starts before the one above has ended:
// with the installed fonts step 3 needs three lines, where the window left room for two.
QLabel* MakeInstruction(QWidget* parent, const QString& caption, int top, const QLabel* above) {
  constexpr int gap = 4;
  auto* label = new QLabel(caption, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // QRect::bottom() is top + height - 1, hence the + 1. A label at 88 that is 39 high has its
  // bottom at 126, so the next one starts at 131 even when 120 was asked for; a lower requested
  // top is kept.
  if (above != nullptr) top = std::max(top, above->geometry().bottom() + 1 + gap);
  label->setGeometry(8, top, kInstructionWidth, label->heightForWidth(kInstructionWidth));
  return label;
}

// The name of a catalogued file without its folders, as the memo shows it.
QString FileNameOnly(const std::string& path) {
  // "a/b/c.doc" gives "c.doc"; a path without a slash is taken whole.
  const std::size_t slash = path.rfind('/');
  return QFile::decodeName(QByteArray::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)));
}

}  // namespace

// DocView1 is built on *DVStyle1, which works because the header declares DVStyle1 first: members
// are initialized in declaration order, whatever the order written here, and destroyed in reverse,
// so the style sheet outlives the view.
TForm1::TForm1(std::unique_ptr<TDialogs> dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      DVStyle1(CreateInitialStyleSheet()),
      DocView1(std::make_unique<TDocView>(*DVStyle1)),
      dialogs_(std::move(dialogs)) {
  if (!dialogs_) dialogs_ = std::make_unique<TMessageBoxDialogs>(this);

  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Joomla! Pennaro"));
  setFixedSize(ClientWidth, ClientHeight);
  // By pixel size, so that the layout does not move with the screen's logical dpi.
  QFont windowFont(QStringLiteral("Liberation Sans"));
  windowFont.setStyleHint(QFont::SansSerif);
  windowFont.setPixelSize(11);
  // Must come before the controls are made: they inherit this font, and MakeLabel and
  // MakeInstruction measure their text with it once, when they size the label.
  setFont(windowFont);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
  pal.setColor(QPalette::WindowText, QColor(0, 0, 0));
  setPalette(pal);
  setAutoFillBackground(true);

  // The boxes come before the Build calls, which use them as parents.
  cxGroupBox1 = MakeGroup(this, QStringLiteral("Database connection"), 16, 16, 313, 153);
  cxGroupBox2 = MakeGroup(this, QStringLiteral("Choose directory with article files"), 16, 184, 313, 73);
  cxGroupBox3 = MakeGroup(this, QStringLiteral("Joomla settings"), 336, 264, 241, 137);
  cxGroupBox4 = MakeGroup(this, QStringLiteral("Available article files"), 16, 264, 313, 185);
  cxGroupBox5 = MakeGroup(this, QString(), 336, 408, 241, 41);
  cxGroupBox6 = MakeGroup(this, QStringLiteral("Instruction"), 336, 16, 241, 241);

  BuildConnectionGroup();
  BuildDirectoryGroup();
  BuildSettingsGroup();
  BuildFilesGroup();
  BuildAboutGroup();
  BuildInstructionGroup();
  // Needs all the controls of its chain, so it follows the last Build call.
  SetTabOrder();

  // Object names are what findChild and style sheet selectors look for. The table is read after
  // the Build calls because it copies the pointers they set; ctxDirectoryButton gets its name
  // where it is made.
  const std::pair<QObject*, const char*> names[] = {
      {cxGroupBox1, "cxGroupBox1"}, {cxGroupBox2, "cxGroupBox2"}, {cxGroupBox3, "cxGroupBox3"},
      {cxGroupBox4, "cxGroupBox4"}, {cxGroupBox5, "cxGroupBox5"}, {cxGroupBox6, "cxGroupBox6"},
      {cxLabel1, "cxLabel1"}, {cxLabel2, "cxLabel2"}, {cxLabel3, "cxLabel3"}, {cxLabel4, "cxLabel4"},
      {cxLabel5, "cxLabel5"}, {cxLabel6, "cxLabel6"}, {cxLabel7, "cxLabel7"}, {cxLabel8, "cxLabel8"},
      {cxLabel9, "cxLabel9"}, {cxLabel10, "cxLabel10"}, {cxLabel11, "cxLabel11"}, {cxLabel12, "cxLabel12"},
      {cxLabel13, "cxLabel13"}, {cxLabel14, "cxLabel14"}, {ctxServer, "ctxServer"},
      {ctxDatabase, "ctxDatabase"}, {ctxUser, "ctxUser"}, {ctxPassword, "ctxPassword"},
      {cxButton1, "cxButton1"}, {clbConnectionState, "clbConnectionState"}, {ctxDirectory, "ctxDirectory"},
      {cxButton3, "cxButton3"}, {ctxState, "ctxState"}, {ctxSectionid, "ctxSectionid"}, {ctxMask, "ctxMask"},
      {ctxCatid, "ctxCatid"}, {ctxCreatedby, "ctxCreatedby"}, {ctxFiles, "ctxFiles"}, {cxButton2, "cxButton2"},
      {Label1, "Label1"}, {JvHotLink1, "JvHotLink1"}};
  for (const auto& [object, name] : names) object->setObjectName(QString::fromLatin1(name));

  connect(cxButton1, &QPushButton::clicked, this, &TForm1::cxButton1Click);
  connect(cxButton2, &QPushButton::clicked, this, &TForm1::cxButton2Click);
  connect(cxButton3, &QPushButton::clicked, this, &TForm1::cxButton3Click);
  connect(ctxDirectoryButton, &QToolButton::clicked, this, &TForm1::ctxDirectoryPropertiesButtonClick);
  connect(JvHotLink1, &THotLinkLabel::clicked, this, &TForm1::JvHotLink1Click);
}

TForm1::~TForm1() = default;

void TForm1::BuildConnectionGroup() {
  QGroupBox* g = cxGroupBox1;
  cxLabel2 = MakeLabel(g, QStringLiteral("Server:"), 8, 24);
  ctxServer = MakeEdit(g, QStringLiteral("localhost"), 96, 24, 209);
  cxLabel1 = MakeLabel(g, QStringLiteral("Databasename:"), 8, 48);
  ctxDatabase = MakeEdit(g, QString(), 96, 48, 209);
  cxLabel4 = MakeLabel(g, QStringLiteral("User:"), 8, 72);
  ctxUser = MakeEdit(g, QString(), 96, 72, 209);
  cxLabel3 = MakeLabel(g, QStringLiteral("Password:"), 8, 96);
  ctxPassword = MakeEdit(g, QString(), 96, 96, 209);
  ctxPassword->setEchoMode(QLineEdit::Password);
  cxButton1 = MakeButton(g, QStringLiteral("Connect"), 232, 120, true);
  clbConnectionState = MakeLabel(g, QStringLiteral("Not connected"), 96, 123);
}

void TForm1::BuildDirectoryGroup() {
  QGroupBox* g = cxGroupBox2;
  cxLabel5 = MakeLabel(g, QStringLiteral("Directory:"), 8, 16);
  ctxDirectory = MakeEdit(g, QString(), 96, 16, 209);
  ctxDirectoryButton = new QToolButton(ctxDirectory);
  ctxDirectoryButton->setObjectName(QStringLiteral("ctxDirectoryButton"));
  ctxDirectoryButton->setText(QStringLiteral("\u2026"));
  // Keeps the keyboard focus in the edit when the button is clicked, and the button out of the Tab
  // order.
  ctxDirectoryButton->setFocusPolicy(Qt::NoFocus);
  // A child without a cursor of its own would show the edit's text cursor.
  ctxDirectoryButton->setCursor(Qt::ArrowCursor);
  constexpr int buttonWidth = 17;
  // The button sits inside the edit at its right end: 209 - 17 - 2 puts it at 190, 2 pixels from
  // the edge. The text margin below keeps long paths from running underneath it.
  ctxDirectoryButton->setGeometry(ctxDirectory->width() - buttonWidth - 2, 2, buttonWidth, kEditHeight - 4);
  ctxDirectory->setTextMargins(0, 0, buttonWidth, 0);
  // The ellipsis is the box's default button: Ctrl+Enter in the box presses it too.
  auto* press = new QAction(ctxDirectory);
  // Return is the main key, Enter the one on the keypad; Qt tells them apart, so both are listed.
  press->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  // Limits the shortcut to the time when the edit itself has the focus.
  press->setShortcutContext(Qt::WidgetShortcut);
  ctxDirectory->addAction(press);
  connect(press, &QAction::triggered, ctxDirectoryButton, &QToolButton::click);
  // Stays disabled until ctxDirectoryPropertiesButtonClick has put a directory into the box.
  cxButton3 = MakeButton(g, QStringLiteral("Open"), 232, 40, false);
}

void TForm1::BuildSettingsGroup() {
  QGroupBox* g = cxGroupBox3;
  cxLabel6 = MakeLabel(g, QStringLiteral("State:"), 8, 16);
  ctxState = MakeEdit(g, QStringLiteral("1"), 80, 16, 145);
  cxLabel7 = MakeLabel(g, QStringLiteral("Sectionid:"), 8, 40);
  ctxSectionid = MakeLookup(g, 80, 40, 145);
  cxLabel8 = MakeLabel(g, QStringLiteral("Mask:"), 8, 64);
  ctxMask = MakeEdit(g, QStringLiteral("0"), 80, 64, 145);
  cxLabel9 = MakeLabel(g, QStringLiteral("Catid:"), 8, 88);
  ctxCatid = MakeLookup(g, 80, 88, 145);
  cxLabel10 = MakeLabel(g, QStringLiteral("Created by:"), 8, 112);
  ctxCreatedby = MakeLookup(g, 80, 112, 145);

  // Only binds each box to its table and columns; the rows come after a successful connect,
  // through OpenLookup. The pairs of table and box here must match those in cxButton1Click, or a
  // box would be told that it is filled when another table was opened.
  ctxSectionid->SetListSource(MyTable2, QStringLiteral("id"), QStringLiteral("title"));
  ctxCatid->SetListSource(MyTable1, QStringLiteral("id"), QStringLiteral("title"));
  ctxCreatedby->SetListSource(MyTable3, QStringLiteral("id"), QStringLiteral("name"));
}

void TForm1::BuildFilesGroup() {
  QGroupBox* g = cxGroupBox4;
  ctxFiles = new QPlainTextEdit(g);
  ctxFiles->setGeometry(8, 16, 297, 129);
  ctxFiles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Without this, Tab would type a tab character into the memo and the tab order would stop here.
  ctxFiles->setTabChangesFocus(true);
  cxButton2 = MakeButton(g, QStringLiteral("Import"), 232, 152, false);
}

void TForm1::BuildAboutGroup() {
  QGroupBox* g = cxGroupBox5;
  Label1 = MakeLabel(g, QStringLiteral("Version 1.0.2"), 8, 8);
  JvHotLink1 = new THotLinkLabel(g);
  JvHotLink1->setText(QStringLiteral("example.com"));
  JvHotLink1->SetUrl(HotLinkAddress);
  JvHotLink1->move(8, 24);
  JvHotLink1->adjustSize();
}

void TForm1::BuildInstructionGroup() {
  QGroupBox* g = cxGroupBox6;
  // The tops given here are the earliest positions; each step is passed the one above it, so a
  // step that wraps to more lines pushes the later ones down.
  cxLabel11 = MakeInstruction(g, QStringLiteral("1. Enter your database connection and press Connect"), 24, nullptr);
  cxLabel12 = MakeInstruction(g, QStringLiteral("2. Select the directory with your article files and click Open"), 56,
                              cxLabel11);
  cxLabel13 = MakeInstruction(
      g, QStringLiteral("3. The list of available articles will appear. The title of your articles will be the filename. "),
      88, cxLabel12);
  cxLabel14 = MakeInstruction(g, QStringLiteral("4. Enter your Joomla settings and press Import."), 120, cxLabel13);
}

void TForm1::SetTabOrder() {
  // The connection group reaches Connect before the user box.
  QWidget* const chain[] = {ctxServer, ctxDatabase, ctxPassword, cxButton1, ctxUser,
                            ctxDirectory, cxButton3, ctxState, ctxMask, ctxSectionid,
                            ctxCatid, ctxCreatedby, ctxFiles, cxButton2};
  // Links neighbours pairwise, so 14 controls need 13 calls; i + 1 keeps the last index inside the
  // array.
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) setTabOrder(chain[i], chain[i + 1]);
}

void TForm1::showEvent(QShowEvent* event) {
  // Centres the window on its first show only, so that hiding and showing it again keeps the place
  // the user gave it.
  if (!placed_) {
    placed_ = true;
    if (const QScreen* s = screen()) {
      // The frame with its title bar is centred, not just the client area, within the part of the
      // screen that panels leave free. For a window, move() places the frame's corner too, so the
      // two agree.
      QRect frame = frameGeometry();
      frame.moveCenter(s->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  QWidget::showEvent(event);
}

void TForm1::SetConnectionState(const QString& text) {
  clbConnectionState->setText(text);
  // The label was sized to its earlier text, and a longer one such as "Error connecting" would be
  // cut off.
  clbConnectionState->adjustSize();
}

bool TForm1::ConnectDatabase(const QString& server, const QString& database, const QString& user,
                             const QString& password) {
  MyConnection1.SetServer(server);
  MyConnection1.SetDatabase(database);
  MyConnection1.SetUserName(user);
  MyConnection1.SetPassword(password);
  MyConnection1.Connect();
  return MyConnection1.Connected();
}

void TForm1::OpenLookup(TLookupTable& table, TLookupComboBox& box) {
  if (table.Open()) box.ListFilled();
}

// A call that arrives while a handler runs is dropped, not queued. Every slot that does work must
// go through here, since busy_ is checked nowhere else.
void TForm1::RunHandler(const std::function<void()>& handler) {
  // While a run processes events (progress, repaints), no handler starts inside it.
  if (busy_) return;
  busy_ = true;
  RunGuarded(*dialogs_, handler);
  busy_ = false;
}

void TForm1::cxButton1Click() {
  RunHandler([this] {
    const QString user = ctxUser->text();
    const QString password = ctxPassword->text();
    const QString database = ctxDatabase->text();
    const QString server = ctxServer->text();
    // On failure only the state label changes; the lookup tables are not opened and the boxes are
    // not told of new rows.
    if (ConnectDatabase(server, database, user, password)) {
      SetConnectionState(QStringLiteral("Connected"));
      OpenLookup(MyTable1, *ctxCatid);
      OpenLookup(MyTable2, *ctxSectionid);
      OpenLookup(MyTable3, *ctxCreatedby);
    } else {
      SetConnectionState(QStringLiteral("Error connecting"));
    }
  });
}

QString TForm1::GetTempDirectory() { return QFile::decodeName(QByteArray::fromStdString(tempDirectory_.Path())); }

// The values are positional: state, section, mask, category, creator. A change in the order of the
// fields of TImportFields must be followed here.
TImportFields TForm1::ImportFields() const {
  return {ctxState->text(), ctxSectionid->Value(), ctxMask->text(), ctxCatid->Value(), ctxCreatedby->Value()};
}

bool TForm1::CheckFields() {
  if (const std::optional<QString> message = MissingFieldMessage(ImportFields())) {
    dialogs_->ShowError(*message);
    // There is no false result: a missing field leaves the handler through Abort, and
    // cxButton2Click relies on that by not looking at the return value.
    Abort();
  }
  return true;
}

void TForm1::cxButton2Click() {
  RunHandler([this] {
    CheckFields();
    // Set after CheckFields, so the message about a missing field still appears with the normal
    // cursor.
    const TWaitCursor hourglass;
    TImportResult result;
    {
      // The inner scope ends the progress dialog and the input block before the results are
      // written and the closing message is shown.
      TRunProgress progress(this, QStringLiteral("Import"), ProgressMinimumDuration, ProgressHook);
      TImportEvents events;
      events.OnArticle = [&progress](std::size_t done, std::size_t total, const TArticleFile& next) {
        return progress.Step(static_cast<int>(done), static_cast<int>(total), [&] {
          // done counts the finished articles, so with 4 of 10 done the text reads "article 5 of
          // 10". The file name is filled in last because arg() replaces the lowest remaining
          // marker: a name containing "%1" would otherwise take up a later value.
          return QStringLiteral("article %1 of %2\n%3").arg(done + 1).arg(total).arg(FileNameOnly(next.FILENAME));
        });
      };
      result = TImportRun(MyConnection1, *DocView1, tempDirectory_).Execute(cdsArticleFiles, ImportFields(), events);
    }
    // This note and the next are written before the test for a cancel, so they also appear for the
    // part of a cancelled run that was done.
    if (result.PicturesWritten > 0)
      ctxFiles->appendPlainText(QStringLiteral("%1 picture files of the articles are in %2")
                                    .arg(result.PicturesWritten)
                                    .arg(QFile::decodeName(QByteArray::fromStdString(result.PicturesFolder))));
    if (result.TitlesMended > 0)
      ctxFiles->appendPlainText(
          QStringLiteral("%1 article titles had characters the table cannot store (outside the Basic Multilingual "
                         "Plane); each was replaced by U+FFFD")
              .arg(result.TitlesMended));
    if (result.Cancelled) {
      ctxFiles->appendPlainText(
          QStringLiteral("Import cancelled: %1 of %2 articles imported").arg(result.Imported).arg(result.Total));
      // Leaves before the "Articles imported" message; the memo line above is the report of a
      // cancelled run.
      return;
    }
    dialogs_->ShowInformation(QStringLiteral("Articles imported"));
  });
}

void TForm1::ctxDirectoryPropertiesButtonClick() {
  RunHandler([this] {
    const QString chosen = dialogs_->SelectDirectory(QStringLiteral("Select a directory"));
    ctxDirectory->setText(chosen);
    // Follows the box's new text, so an empty choice clears the box and disables Open again.
    cxButton3->setEnabled(!ctxDirectory->text().isEmpty());
  });
}

void TForm1::cxButton3Click() {
  RunHandler([this] {
    const QString directory = ctxDirectory->text();
    // A cancelled scan returns false and leaves the Import button in the state it had.
    if (GetAllSubFolders(directory)) cxButton2->setEnabled(true);
  });
}

void TForm1::JvHotLink1Click() {
  RunHandler([this] { dialogs_->OpenUrl(JvHotLink1->Url()); });
}

bool TForm1::GetAllSubFolders(const QString& path) {
  // Found rows and memo lines wait until the scan is through, so that a cancel changes nothing.
  TArticleCatalogue found;
  found.CreateDataSet();
  QStringList names;
  // An empty box lists nothing, rather than the whole file system from its root.
  if (!path.isEmpty()) {
    TRunProgress progress(this, QStringLiteral("Open"), ProgressMinimumDuration, ProgressHook);
    std::string level;
    TFolderScanEvents events;
    // Adds the file to the new catalogue and its line to the memo list in one step, which keeps
    // both in the same order. level remembers the folder for the progress text.
    events.OnFile = [&](const std::string& basePath, const std::string& name) {
      names << found.AppendFoundFile(basePath, name);
      level = basePath;
    };
    events.OnLevelError = [this](const std::string& message) {
      dialogs_->ShowMessage(QStringLiteral("Err : TForm1.GetAllSubFolders - ") + QString::fromUtf8(message.c_str()));
    };
    events.KeepScanning = [&] {
      // The number of files is not known in advance, so the maximum is 0, which makes the bar a
      // busy one.
      return progress.Step(static_cast<int>(names.size()), 0, [&] {
        return QStringLiteral("%1 files found\n%2").arg(names.size()).arg(QFile::decodeName(QByteArray::fromStdString(level)));
      });
    };
    // found and names are local, so returning here drops everything the scan collected.
    if (!ScanFolder(QFile::encodeName(path).toStdString(), events)) return false;
  }
  cdsArticleFiles.Close();
  // From here the new rows are in force. The catalogue is replaced, while the memo is appended to
  // and keeps its earlier lines.
  cdsArticleFiles = std::move(found);
  if (!names.isEmpty()) ctxFiles->appendPlainText(names.join(QLatin1Char('\n')));
  return true;
}

// The namespace must be written out here and in MakeAlias: the plain name would find this member
// first and call itself without end.
QString TForm1::MakeTitle(const QString& fileName) { return pennaro::MakeTitle(fileName); }

QString TForm1::MakeAlias(const QString& title) { return pennaro::MakeAlias(title); }

}  // namespace pennaro
