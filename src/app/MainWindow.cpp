/*
 * Builds the import window and carries out its buttons: connect, pick a site and fill its lookups,
 * scan a folder, import. The click handlers run through RunHandler, which lets one work at a time.
 * They pass their results on through members: connecting sets site_ and the lookup tables, opening
 * a folder replaces articleFiles, and importing reads both together with the input fields. Scan
 * and import report to a progress object that can stop them, and a window close requested
 * meanwhile is queued until the handler is through.
 */
#include "app/MainWindow.h"

#include "app/FlatGroupBox.h"
#include "app/FolderScan.h"
#include "app/HandlerGuard.h"
#include "app/HotLinkLabel.h"
#include "app/ImportRun.h"
#include "app/LookupComboBox.h"
#include "app/WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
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

const QString MainWindow::HotLinkAddress = QStringLiteral("https://example.com");

namespace {

constexpr int kEditHeight = 21;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kInstructionWidth = 223;

// The widgets made by these helpers belong to their parent, which deletes them, so the window
// keeps plain pointers. Positions are pixels inside the parent.
QGroupBox* MakeGroup(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
  auto* box = new TFlatGroupBox(caption, parent);
  box->setGeometry(left, top, width, height);
  return box;
}

// A label as large as its text.
QLabel* MakeLabel(QWidget* parent, const QString& caption, int left, int top) {
  auto* label = new QLabel(caption, parent);
  // Plain text keeps a caption with angle brackets from being read as rich text.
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

// A word-wrapped step of the instruction, placed below the end of the one above rather than at a
// fixed height: how many lines a step wraps to depends on the installed fonts (step 3 may take three).
QLabel* MakeInstruction(QWidget* parent, const QString& caption, int top, const QLabel* above) {
  constexpr int gap = 4;
  auto* label = new QLabel(caption, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // bottom() is the last pixel row inside the label, hence the + 1. A step at 24 that is 28 high
  // ends at 51, so the next may stand at 56 as asked; if it were 42 high it would end at 65 and
  // push the next one to 70.
  if (above != nullptr) top = std::max(top, above->geometry().bottom() + 1 + gap);
  label->setGeometry(8, top, kInstructionWidth, label->heightForWidth(kInstructionWidth));
  return label;
}

// The name of a catalogued file without its folders, as the memo shows it.
QString FileNameOnly(const std::string& path) {
  // The search runs on the path's bytes and decoding comes last: "a/b/news.doc" gives "news.doc",
  // and a path without a slash is kept whole.
  const std::size_t slash = path.rfind('/');
  return QFile::decodeName(QByteArray::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1)));
}

}  // namespace

// docView is built from the style sheet, so documentStyles must stand before it in the class:
// members are initialised in the order of their declaration, not of this list. Passing null for
// the dialogs gives message boxes that belong to this window.
MainWindow::MainWindow(std::unique_ptr<TDialogs> dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      documentStyles(CreateInitialStyleSheet()),
      docView(std::make_unique<TDocView>(*documentStyles)),
      dialogs_(std::move(dialogs)) {
  if (!dialogs_) dialogs_ = std::make_unique<TMessageBoxDialogs>(this);

  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QStringLiteral("Joomla! Pennaro"));
  setFixedSize(ClientWidth, ClientHeight);
  // By pixel size, so that the layout does not move with the screen's logical dpi.
  QFont windowFont(QStringLiteral("Liberation Sans"));
  windowFont.setStyleHint(QFont::SansSerif);
  windowFont.setPixelSize(11);
  setFont(windowFont);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
  pal.setColor(QPalette::WindowText, QColor(0, 0, 0));
  setPalette(pal);
  setAutoFillBackground(true);

  connectionGroup = MakeGroup(this, QStringLiteral("Database connection"), 16, 16, 313, 153);
  directoryGroup = MakeGroup(this, QStringLiteral("Choose directory with article files"), 16, 184, 313, 73);
  settingsGroup = MakeGroup(this, QStringLiteral("Joomla settings"), 336, 264, 241, 137);
  filesGroup = MakeGroup(this, QStringLiteral("Available article files"), 16, 264, 313, 185);
  aboutGroup = MakeGroup(this, QString(), 336, 408, 241, 41);
  instructionGroup = MakeGroup(this, QStringLiteral("Instruction"), 336, 16, 241, 241);

  // The groups must exist by now, since each of these puts its widgets into one. The tab order,
  // the object names and the connections below in turn need all the widgets to exist.
  BuildConnectionGroup();
  BuildDirectoryGroup();
  BuildSettingsGroup();
  BuildFilesGroup();
  BuildAboutGroup();
  BuildInstructionGroup();
  SetTabOrder();

  // Tests and tools find the widgets by their member names.
#define PENNARO_NAMED(member) std::pair<QObject*, const char*>{member, #member}
  const std::pair<QObject*, const char*> names[] = {
      PENNARO_NAMED(connectionGroup), PENNARO_NAMED(directoryGroup), PENNARO_NAMED(settingsGroup),
      PENNARO_NAMED(filesGroup), PENNARO_NAMED(aboutGroup), PENNARO_NAMED(instructionGroup),
      PENNARO_NAMED(databaseLabel), PENNARO_NAMED(serverLabel), PENNARO_NAMED(passwordLabel),
      PENNARO_NAMED(userLabel), PENNARO_NAMED(directoryLabel), PENNARO_NAMED(stateLabel), PENNARO_NAMED(sectionLabel),
      PENNARO_NAMED(maskLabel), PENNARO_NAMED(categoryLabel), PENNARO_NAMED(authorLabel),
      PENNARO_NAMED(instructionStep1), PENNARO_NAMED(instructionStep2), PENNARO_NAMED(instructionStep3),
      PENNARO_NAMED(instructionStep4), PENNARO_NAMED(serverEdit), PENNARO_NAMED(databaseEdit),
      PENNARO_NAMED(userEdit), PENNARO_NAMED(passwordEdit), PENNARO_NAMED(connectButton),
      PENNARO_NAMED(connectionStateLabel), PENNARO_NAMED(directoryEdit), PENNARO_NAMED(openButton),
      PENNARO_NAMED(stateEdit), PENNARO_NAMED(sectionBox), PENNARO_NAMED(maskEdit), PENNARO_NAMED(categoryBox),
      PENNARO_NAMED(authorBox), PENNARO_NAMED(webHtmlBox), PENNARO_NAMED(filesMemo), PENNARO_NAMED(importButton),
      PENNARO_NAMED(skipExistingBox), PENNARO_NAMED(versionLabel), PENNARO_NAMED(hotLink),
      PENNARO_NAMED(siteBox), PENNARO_NAMED(browseDirectoryButton)};
#undef PENNARO_NAMED
  // The macro makes each name from the member's own spelling, so renaming a member also changes
  // the name by which it is found.
  for (const auto& [object, name] : names) object->setObjectName(QString::fromLatin1(name));

  connect(connectButton, &QPushButton::clicked, this, &MainWindow::onConnectClicked);
  connect(importButton, &QPushButton::clicked, this, &MainWindow::onImportClicked);
  connect(openButton, &QPushButton::clicked, this, &MainWindow::onOpenClicked);
  connect(browseDirectoryButton, &QToolButton::clicked, this, &MainWindow::onBrowseDirectoryClicked);
  connect(hotLink, &THotLinkLabel::clicked, this, &MainWindow::onHotLinkClicked);
  // currentIndexChanged also fires when code changes the box, as ListFilled does. During a running
  // handler RunHandler drops that call, which is why UseSite calls ListCategoriesOfSection itself.
  connect(sectionBox, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { ListCategoriesOfSection(); }); });
  // activated fires only for a choice by the user, so filling the box in FindSites does not switch
  // sites. The index is checked because it is used to reach into sites_, which each connect
  // replaces.
  connect(siteBox, &QComboBox::activated, this, [this](int index) {
    RunHandler([this, index] {
      if (index >= 0 && static_cast<std::size_t>(index) < sites_.size()) UseSite(sites_[static_cast<std::size_t>(index)]);
    });
  });
}

MainWindow::~MainWindow() {
  // The boxes change as their models go; nothing may answer that once the window is ending.
  sectionBox->disconnect(this);
}

void MainWindow::BuildConnectionGroup() {
  QGroupBox* g = connectionGroup;
  serverLabel = MakeLabel(g, QStringLiteral("Server:"), 8, 24);
  serverEdit = MakeEdit(g, QStringLiteral("localhost"), 96, 24, 209);
  databaseLabel = MakeLabel(g, QStringLiteral("Databasename:"), 8, 48);
  databaseEdit = MakeEdit(g, QString(), 96, 48, 209);
  userLabel = MakeLabel(g, QStringLiteral("User:"), 8, 72);
  userEdit = MakeEdit(g, QString(), 96, 72, 209);
  passwordLabel = MakeLabel(g, QStringLiteral("Password:"), 8, 96);
  passwordEdit = MakeEdit(g, QString(), 96, 96, 209);
  passwordEdit->setEchoMode(QLineEdit::Password);
  connectButton = MakeButton(g, QStringLiteral("Connect"), 232, 120, true);
  connectionStateLabel = MakeLabel(g, QStringLiteral("Not connected"), 96, 123);
  // In the free place below the labels, so that no control moves when it shows.
  siteBox = new QComboBox(g);
  // Covers x 8 to 88 and so ends before the state label at 96; FindSites shows it only when there
  // is more than one site to choose from.
  siteBox->setGeometry(8, 122, 81, kEditHeight);
  siteBox->setToolTip(QStringLiteral("Table prefix of the Joomla site to import into"));
  siteBox->hide();
}

void MainWindow::BuildDirectoryGroup() {
  QGroupBox* g = directoryGroup;
  directoryLabel = MakeLabel(g, QStringLiteral("Directory:"), 8, 16);
  directoryEdit = MakeEdit(g, QString(), 96, 16, 209);
  browseDirectoryButton = new QToolButton(directoryEdit);
  browseDirectoryButton->setText(QStringLiteral("\u2026"));
  browseDirectoryButton->setFocusPolicy(Qt::NoFocus);
  browseDirectoryButton->setCursor(Qt::ArrowCursor);
  constexpr int buttonWidth = 17;
  // The button lies inside the edit: with a width of 209 it starts at 190 and leaves 2 pixels at
  // the right edge. The text margin set next keeps a long path from running underneath it.
  browseDirectoryButton->setGeometry(directoryEdit->width() - buttonWidth - 2, 2, buttonWidth, kEditHeight - 4);
  directoryEdit->setTextMargins(0, 0, buttonWidth, 0);
  // The ellipsis is the box's default button: Ctrl+Enter in the box presses it too.
  auto* press = new QAction(directoryEdit);
  press->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  press->setShortcutContext(Qt::WidgetShortcut);
  directoryEdit->addAction(press);
  connect(press, &QAction::triggered, browseDirectoryButton, &QToolButton::click);
  openButton = MakeButton(g, QStringLiteral("Open"), 232, 40, false);
}

void MainWindow::BuildSettingsGroup() {
  QGroupBox* g = settingsGroup;
  stateLabel = MakeLabel(g, QStringLiteral("State:"), 8, 16);
  stateEdit = MakeEdit(g, QStringLiteral("1"), 80, 16, 145);
  sectionLabel = MakeLabel(g, QStringLiteral("Sectionid:"), 8, 40);
  sectionBox = MakeLookup(g, 80, 40, 145);
  maskLabel = MakeLabel(g, QStringLiteral("Mask:"), 8, 64);
  maskEdit = MakeEdit(g, QStringLiteral("0"), 80, 64, 145);
  categoryLabel = MakeLabel(g, QStringLiteral("Catid:"), 8, 88);
  categoryBox = MakeLookup(g, 80, 88, 145);
  authorLabel = MakeLabel(g, QStringLiteral("Created by:"), 8, 112);
  authorBox = MakeLookup(g, 80, 112, 145);

  // The tables have not been read yet, so the columns to show are still unknown; ListFilled finds
  // them at the first fill.
  sectionBox->SetListSource(sectionsTable, QStringLiteral("id"), QStringLiteral("title"));
  categoryBox->SetListSource(categoriesTable, QStringLiteral("id"), QStringLiteral("title"));
  authorBox->SetListSource(usersTable, QStringLiteral("id"), QStringLiteral("name"));

  // The group's rows are all taken: the box stands in its top edge, as a caption does, so that
  // no control moves.
  webHtmlBox = new QCheckBox(QStringLiteral("Web HTML"), g);
  // No site is known at this point, so the 1.5 default stands until UseSite sets the one of the
  // site found.
  webHtmlBox->setChecked(DefaultsToWebHTML(TSiteKind::Joomla15));
  webHtmlBox->setAutoFillBackground(true);
  webHtmlBox->adjustSize();
  // At most 15 high from the top edge, so that it ends above the State row, which begins at 16.
  const int boxHeight = std::min(webHtmlBox->height(), 15);
  webHtmlBox->setGeometry(g->width() - webHtmlBox->width() - 8, 0, webHtmlBox->width(), boxHeight);
}

void MainWindow::BuildFilesGroup() {
  QGroupBox* g = filesGroup;
  filesMemo = new QPlainTextEdit(g);
  filesMemo->setGeometry(8, 16, 297, 129);
  filesMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Otherwise Tab would type into the memo, and the chain set in SetTabOrder would end here.
  filesMemo->setTabChangesFocus(true);
  // Stays disabled until onOpenClicked has a finished scan, so that there is a catalogue to import
  // from.
  importButton = MakeButton(g, QStringLiteral("Import"), 232, 152, false);
  skipExistingBox = new QCheckBox(QStringLiteral("Skip articles already imported"), g);
  skipExistingBox->setToolTip(QStringLiteral("An article whose alias the category already has is not imported again"));
  skipExistingBox->setGeometry(8, 156, 216, 17);
}

void MainWindow::BuildAboutGroup() {
  QGroupBox* g = aboutGroup;
  versionLabel = MakeLabel(g, QStringLiteral("Version 1.0.2"), 8, 8);
  hotLink = new THotLinkLabel(g);
  hotLink->setText(QStringLiteral("example.com"));
  hotLink->SetUrl(HotLinkAddress);
  hotLink->move(8, 24);
  hotLink->adjustSize();
}

void MainWindow::BuildInstructionGroup() {
  QGroupBox* g = instructionGroup;
  instructionStep1 = MakeInstruction(g, QStringLiteral("1. Enter your database connection and press Connect"), 24, nullptr);
  instructionStep2 = MakeInstruction(g, QStringLiteral("2. Select the directory with your article files and click Open"), 56,
                              instructionStep1);
  instructionStep3 = MakeInstruction(
      g, QStringLiteral("3. The list of available articles will appear. The title of your articles will be the filename. "),
      88, instructionStep2);
  instructionStep4 = MakeInstruction(g, QStringLiteral("4. Enter your Joomla settings and press Import."), 120, instructionStep3);
}

void MainWindow::SetTabOrder() {
  // The connection group reaches Connect before the user box.
  QWidget* const chain[] = {serverEdit, databaseEdit, passwordEdit, connectButton, userEdit,
                            directoryEdit, openButton, stateEdit, maskEdit, sectionBox,
                            categoryBox, authorBox, webHtmlBox, filesMemo, skipExistingBox, importButton};
  // Each call puts the second widget right after the first, so the pairs must be set from front to
  // back; the 16 widgets take 15 calls.
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) setTabOrder(chain[i], chain[i + 1]);
}

void MainWindow::showEvent(QShowEvent* event) {
  // Centres the window at its first show only; when it is hidden and shown again it stays where
  // the user moved it. The frame is measured, not the client area, so the title bar counts too.
  if (!placed_) {
    placed_ = true;
    if (const QScreen* s = screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(s->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  QWidget::showEvent(event);
}

void MainWindow::SetConnectionState(const QString& text) {
  connectionStateLabel->setText(text);
  connectionStateLabel->adjustSize();
}

bool MainWindow::ConnectDatabase(const QString& server, const QString& database, const QString& user,
                             const QString& password) {
  databaseConnection.SetServer(server);
  databaseConnection.SetDatabase(database);
  databaseConnection.SetUserName(user);
  databaseConnection.SetPassword(password);
  databaseConnection.Connect();
  return databaseConnection.Connected();
}

void MainWindow::OpenLookup(TLookupTable& table, TLookupComboBox& box) {
  // Open returns false for a table that is already open, and the box then keeps its chosen row.
  // After a fresh read the explicit ListFilled is needed because rows fetched after the model's
  // reset could have changed the choice again.
  if (table.Open()) box.ListFilled();
}

void MainWindow::FindSites() {
  sites_ = FindJoomlaSites(databaseConnection.Handle());
  siteBox->clear();
  siteBox->setVisible(sites_.size() > 1);
  if (sites_.empty()) {
    site_.reset();
    // With an empty list this call throws at its first check, so sites_[chosen] below is not
    // reached without a site.
    ChooseJoomlaSite(sites_, std::nullopt, databaseConnection.Database());  // raises what to do
  }
  // Connect again keeps the site chosen, while the database still has it.
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < sites_.size(); ++i) {
    siteBox->addItem(sites_[i].Prefix);
    // The match is by prefix. With sites "a_" and "jos_" and "jos_" in use, chosen becomes 1; if
    // "jos_" is gone it stays 0, the first in prefix order.
    if (site_ && sites_[i].Prefix == site_->Prefix) chosen = i;
  }
  siteBox->setCurrentIndex(static_cast<int>(chosen));
  // Called directly, because setting the index from code does not fire the activated signal that
  // the box's handler waits for.
  UseSite(sites_[chosen]);
}

void MainWindow::UseSite(const TJoomlaSite& site) {
  // Database and site description together tell whether the target has changed since the last memo
  // line, so connecting again to the same one adds no second line.
  const QString shown = databaseConnection.Database() + QLatin1Char('\n') + site.Description();
  // SetStatement closes its table and so empties the box. It runs only when prefix or kind differ,
  // and the same site keeps its open lists, the choices made in them and the user's Web HTML
  // setting.
  if (!site_ || site_->Prefix != site.Prefix || site_->Kind != site.Kind) {
    categoriesTable.SetStatement(site.CategoriesStatement());
    usersTable.SetStatement(site.UsersStatement());
    sectionsTable.SetStatement(site.Classic() ? site.SectionsStatement() : QString());
    webHtmlBox->setChecked(DefaultsToWebHTML(site.Kind));  // another site: its default again
  }
  // Set after the comparison above, which needs the former site, and before
  // ListCategoriesOfSection below, which reads the new one.
  site_ = site;
  sectionBox->setEnabled(site.Classic());
  OpenLookup(categoriesTable, *categoryBox);
  if (site.Classic()) OpenLookup(sectionsTable, *sectionBox);  // else closed: the box stays empty
  OpenLookup(usersTable, *authorBox);
  ListCategoriesOfSection();  // nothing is chosen after a fill: every category again
  if (shown != siteShown_) filesMemo->appendPlainText(QStringLiteral("Importing into the ") + site.Description());
  siteShown_ = shown;
}

void MainWindow::ListCategoriesOfSection() {
  // The section box can change before a connection exists or after it has closed; there is nothing
  // to list then, and later sites have no sections to filter by.
  if (!site_ || !site_->Classic() || !databaseConnection.Connected()) return;
  bool chosen = false;
  // With no row chosen the value is null, the conversion leaves chosen false, and the statement
  // lists every category. Testing the number instead would mix up "none" with an id of 0.
  const qulonglong section = sectionBox->Value().toULongLong(&chosen);
  const QString statement = site_->CategoriesStatement(chosen ? std::optional(section) : std::nullopt);
  // Reading the same list again would clear the category the user has chosen. The table must also
  // be open: after a closed connection the text still matches but the rows are gone.
  if (statement == categoriesTable.Statement() && categoriesTable.Active()) return;
  categoriesTable.SetStatement(statement);
  OpenLookup(categoriesTable, *categoryBox);
}

void MainWindow::RunHandler(const std::function<void()>& handler) {
  // While a run processes events (progress, repaints), no handler starts inside it.
  if (busy_) return;
  // A call that arrives while this is set is dropped, not kept for later, so a handler may let
  // events run without its tables or catalogue being changed underneath it.
  busy_ = true;
  RunGuarded(*dialogs_, handler);
  busy_ = false;
}

void MainWindow::onConnectClicked() {
  RunHandler([this] {
    const QString user = userEdit->text();
    const QString password = passwordEdit->text();
    const QString database = databaseEdit->text();
    const QString server = serverEdit->text();
    if (ConnectDatabase(server, database, user, password)) {
      SetConnectionState(QStringLiteral("Connected"));
      // Comes after the state label is set: a database without a Joomla site raises its error
      // here, while the label rightly says that the connection stands.
      FindSites();
    } else {
      SetConnectionState(QStringLiteral("Error connecting"));
    }
  });
}

QString MainWindow::GetTempDirectory() { return QFile::decodeName(QByteArray::fromStdString(tempDirectory_.Path())); }

TImportFields MainWindow::ImportFields() const {
  TImportFields fields{stateEdit->text(), sectionBox->Value(), maskEdit->text(), categoryBox->Value(), authorBox->Value()};
  // The section counts for a 1.5 site and also while no site is known; for later sites its empty
  // box must not pass for a forgotten field.
  fields.SectionApplies = !site_ || site_->Classic();
  return fields;
}

bool MainWindow::CheckFields() {
  if (const std::optional<QString> message = MissingFieldMessage(ImportFields())) {
    dialogs_->ShowError(*message);
    Abort();
  }
  return true;
}

void MainWindow::onImportClicked() {
  RunHandler([this] {
    // Checked before the wait cursor and the progress object exist, so that the error dialog
    // appears with neither.
    CheckFields();
    const TWaitCursor hourglass;
    TImportResult result;
    bool closing = false;  // the window was closed during the run: it stopped between articles
    {
      // Lives only in this inner block, so that it is gone before the memo lines and the closing
      // message. What is needed from it later is copied into closing at the end of the block.
      TRunProgress progress(this, QStringLiteral("Import"), ProgressMinimumDuration, ProgressHook);
      TImportEvents events;
      // Holds progress by reference, so events must not outlive it; declared after it, events is
      // destroyed first. The text names the article about to start: with 4 done of 10 it says
      // "article 5 of 10".
      events.OnArticle = [&progress](std::size_t done, std::size_t total, const TArticleFile& next) {
        return progress.Step(static_cast<int>(done), static_cast<int>(total), [&] {
          return QStringLiteral("article %1 of %2\n%3").arg(done + 1).arg(total).arg(FileNameOnly(next.FILENAME));
        });
      };
      events.OnAliasRenumbered = [this](const TArticleFile& file, const QString& alias, const QString& stored) {
        filesMemo->appendPlainText(QStringLiteral("%1: the alias \"%2\" is taken in the category; stored as \"%3\"")
                                       .arg(FileNameOnly(file.FILENAME), alias, stored));
      };
      // A file that could not be read still goes in (as what could be read of it), never silently.
      events.OnUnreadable = [this](const TArticleFile& file, const QString& reason) {
        filesMemo->appendPlainText(
            QStringLiteral("%1: %2; imported with what could be read").arg(FileNameOnly(file.FILENAME), reason));
      };
      TImportOptions options;
      options.Site = site_;
      options.WebHTML = webHtmlBox->isChecked();
      options.SkipExisting = skipExistingBox->isChecked();
      // The settings are read from the widgets once, before the first article, so the whole run
      // works with the same values.
      result = TImportRun(databaseConnection, *docView, tempDirectory_, options).Execute(articleFiles, ImportFields(), events);
      closing = progress.CloseRequested();
    }
    // The summary lines stand before the test for a cancel, so a run stopped halfway also tells
    // what it skipped, mended and wrote.
    if (result.NoReader > 0) filesMemo->appendPlainText(result.SkippedLine());
    if (result.SkippedExisting > 0)
      filesMemo->appendPlainText(
          QStringLiteral("%1 articles skipped: their alias is in the category already").arg(result.SkippedExisting));
    if (result.PicturesWritten > 0)
      filesMemo->appendPlainText(QStringLiteral("%1 picture files of the articles are in %2")
                                    .arg(result.PicturesWritten)
                                    .arg(QFile::decodeName(QByteArray::fromStdString(result.PicturesFolder))));
    if (result.TitlesMended > 0)
      filesMemo->appendPlainText(
          QStringLiteral("%1 article titles had characters the table cannot store (outside the Basic Multilingual "
                         "Plane); each was replaced by U+FFFD")
              .arg(result.TitlesMended));
    if (result.Cancelled) {
      filesMemo->appendPlainText(
          QStringLiteral("Import cancelled: %1 of %2 articles imported").arg(result.Imported).arg(result.Total));
      // Closed once this handler is through, so that the run's folder is cleaned up as after any run.
      if (closing) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
      // Leaves before the final message, which would otherwise report a cancelled run as a
      // finished one.
      return;
    }
    dialogs_->ShowInformation(QStringLiteral("Articles imported"));
  });
}

void MainWindow::onBrowseDirectoryClicked() {
  RunHandler([this] {
    const QString chosen = dialogs_->SelectDirectory(QStringLiteral("Select a directory"));
    directoryEdit->setText(chosen);
    // Follows the text now in the box: Open starts disabled, a chosen folder enables it, and an
    // empty path disables it again.
    openButton->setEnabled(!directoryEdit->text().isEmpty());
  });
}

void MainWindow::onOpenClicked() {
  RunHandler([this] {
    const QString directory = directoryEdit->text();
    // A scan that was stopped gives false and leaves Import as it was, which fits because the
    // former catalogue is still in place. A finished scan counts even when it found no files.
    if (GetAllSubFolders(directory)) importButton->setEnabled(true);
  });
}

void MainWindow::onHotLinkClicked() {
  RunHandler([this] { dialogs_->OpenUrl(hotLink->Url()); });
}

bool MainWindow::GetAllSubFolders(const QString& path) {
  // Found rows and memo lines wait until the scan is through, so that a cancel changes nothing.
  TArticleCatalogue found;
  // Set up even when nothing is scanned, since found takes the place of articleFiles for an empty
  // path too.
  found.CreateDataSet();
  QStringList names;
  // An empty box lists nothing, rather than the whole file system from its root.
  if (!path.isEmpty()) {
    TRunProgress progress(this, QStringLiteral("Open"), ProgressMinimumDuration, ProgressHook);
    std::string level;
    TFolderScanEvents events;
    // level remembers the folder of the latest file for the progress text; the callbacks share
    // these locals by reference, which holds because they are called only while ScanFolder runs.
    events.OnFile = [&](const std::string& basePath, const std::string& name) {
      names << found.AppendFoundFile(basePath, name);
      level = basePath;
    };
    events.OnLevelError = [this](const std::string& message) {
      dialogs_->ShowMessage(QStringLiteral("Err : MainWindow.GetAllSubFolders - ") + QString::fromUtf8(message.c_str()));
    };
    events.KeepScanning = [&] {
      // How many files there will be is not known during a scan, so the total is passed as 0 and
      // the text gives only the count so far.
      return progress.Step(static_cast<int>(names.size()), 0, [&] {
        return QStringLiteral("%1 files found\n%2").arg(names.size()).arg(QFile::decodeName(QByteArray::fromStdString(level)));
      });
    };
    // The path goes in as bytes in the file system's encoding and is decoded only for display, so
    // the scan works with names as they are on disk.
    if (!ScanFolder(QFile::encodeName(path).toStdString(), events)) {
      if (progress.CloseRequested()) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
      return false;
    }
  }
  // Nothing before this point touches the former catalogue, so returning early above keeps it
  // whole. From here on the new one replaces it, even if it is empty.
  articleFiles.Close();
  articleFiles = std::move(found);
  // The names are added below what the memo already holds, so after a second Open it still shows
  // the earlier names; the import goes by articleFiles, not by this text.
  if (!names.isEmpty()) filesMemo->appendPlainText(names.join(QLatin1Char('\n')));
  return true;
}

}  // namespace pennaro
