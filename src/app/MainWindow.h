#pragma once
// MainWindow, the one window: the connection group, the directory group, the Joomla settings, the
// list of article files, and the components behind them. Handlers run inside the default error
// handling (HandlerGuard.h) and reach the desktop only through TDialogs.
#include "app/ArticleCatalogue.h"
#include "app/DatabaseConnection.h"
#include "app/Dialogs.h"
#include "app/ImportRun.h"
#include "app/LookupTable.h"
#include "app/RunProgress.h"
#include "document/DVStyle.h"
#include "document/DocView.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace pennaro {

class THotLinkLabel;
class TLookupComboBox;

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  // Without dialogs the window shows real message boxes.
  explicit MainWindow(std::unique_ptr<TDialogs> dialogs = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  TDialogs& Dialogs() { return *dialogs_; }

  static constexpr int ClientWidth = 589;
  static constexpr int ClientHeight = 466;
  static const QString HotLinkAddress;

  // Controls, owned by the window through Qt's parent chain.
  QGroupBox* connectionGroup;
  QGroupBox* directoryGroup;
  QGroupBox* settingsGroup;
  QGroupBox* filesGroup;
  QGroupBox* aboutGroup;
  QGroupBox* instructionGroup;

  QLabel* databaseLabel;
  QLabel* serverLabel;
  QLabel* passwordLabel;
  QLabel* userLabel;
  QLineEdit* serverEdit;
  QLineEdit* databaseEdit;
  QLineEdit* userEdit;
  QLineEdit* passwordEdit;
  QPushButton* connectButton;
  QLabel* connectionStateLabel;
  QComboBox* siteBox;  // the table prefix, shown only when the database holds several sites

  QLabel* directoryLabel;
  QLineEdit* directoryEdit;
  QToolButton* browseDirectoryButton;  // the ellipsis button of directoryEdit
  QPushButton* openButton;

  QLabel* stateLabel;
  QLabel* sectionLabel;
  QLabel* maskLabel;
  QLabel* categoryLabel;
  QLabel* authorLabel;
  QLineEdit* stateEdit;
  TLookupComboBox* sectionBox;
  QLineEdit* maskEdit;
  TLookupComboBox* categoryBox;
  TLookupComboBox* authorBox;
  // In the top edge of the settings group, right of its caption: web HTML rather than classic.
  // Set to the connected site's default at every connect.
  QCheckBox* webHtmlBox;

  QPlainTextEdit* filesMemo;
  QPushButton* importButton;
  QCheckBox* skipExistingBox;  // left of Import, in the room below the memo

  QLabel* versionLabel;
  THotLinkLabel* hotLink;

  QLabel* instructionStep1;
  QLabel* instructionStep2;
  QLabel* instructionStep3;
  QLabel* instructionStep4;

  // Components.
  TDatabaseConnection databaseConnection;
  TLookupTable categoriesTable{databaseConnection, QStringLiteral("jos_categories")};
  TLookupTable sectionsTable{databaseConnection, QStringLiteral("jos_sections")};
  TLookupTable usersTable{databaseConnection, QStringLiteral("jos_users")};
  TArticleCatalogue articleFiles;
  std::unique_ptr<TDVStyle> documentStyles;
  std::unique_ptr<TDocView> docView;  // hidden: the conversion engine of the import run

  // The site the import writes into, found at Connect (chosen in siteBox when there are several).
  const std::optional<TJoomlaSite>& Site() const { return site_; }

  bool ConnectDatabase(const QString& server, const QString& database, const QString& user,
                       const QString& password);
  // Lists the files below `path` into the memo and the catalogue, which it replaces. An empty
  // text lists nothing. False when the scan was cancelled: catalogue and memo stay as they were.
  bool GetAllSubFolders(const QString& path);
  // The private directory of the import run's temporary files, with its trailing "/"; made at
  // the first import and kept while the window lives.
  QString GetTempDirectory();
  // True when the Joomla settings allow an import; otherwise shows the first missing one and
  // ends the handler silently.
  bool CheckFields();

  // Import and Open show a progress dialog once they have lasted this long (milliseconds).
  int ProgressMinimumDuration = 1000;
  // Told after every progress step of Import and Open (tests press Cancel through it).
  TProgressHook ProgressHook;

 public slots:
  void onConnectClicked();
  void onImportClicked();
  void onOpenClicked();
  void onBrowseDirectoryClicked();
  void onHotLinkClicked();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildConnectionGroup();
  void BuildDirectoryGroup();
  void BuildSettingsGroup();
  void BuildFilesGroup();
  void BuildAboutGroup();
  void BuildInstructionGroup();
  void SetTabOrder();
  void SetConnectionState(const QString& text);
  void OpenLookup(TLookupTable& table, TLookupComboBox& box);
  // Finds the sites of the connected database and uses the first (siteBox lists several).
  void FindSites();
  // The lookup boxes and the memo follow the site.
  void UseSite(const TJoomlaSite& site);
  // Joomla 1.5: the category box lists the categories of the chosen section (all without one).
  void ListCategoriesOfSection();
  TImportFields ImportFields() const;
  // Runs a handler inside the default error handling, unless another one is still running.
  void RunHandler(const std::function<void()>& handler);

  std::unique_ptr<TDialogs> dialogs_;
  TImportTempDirectory tempDirectory_;
  std::vector<TJoomlaSite> sites_;
  std::optional<TJoomlaSite> site_;
  QString siteShown_;  // the database and site the memo last named
  bool placed_ = false;
  bool busy_ = false;  // a handler is running
};

}  // namespace pennaro
