#pragma once
// TForm1, the one window: the connection group, the directory group, the Joomla settings, the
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
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace pennaro {

class THotLinkLabel;
class TLookupComboBox;

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  // Without dialogs the window shows real message boxes.
  explicit TForm1(std::unique_ptr<TDialogs> dialogs = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  TDialogs& Dialogs() { return *dialogs_; }

  static constexpr int ClientWidth = 589;
  static constexpr int ClientHeight = 466;
  static const QString HotLinkAddress;

  // Controls, owned by the window through Qt's parent chain.
  QGroupBox* cxGroupBox1;
  QGroupBox* cxGroupBox2;
  QGroupBox* cxGroupBox3;
  QGroupBox* cxGroupBox4;
  QGroupBox* cxGroupBox5;
  QGroupBox* cxGroupBox6;

  QLabel* cxLabel1;
  QLabel* cxLabel2;
  QLabel* cxLabel3;
  QLabel* cxLabel4;
  QLineEdit* ctxServer;
  QLineEdit* ctxDatabase;
  QLineEdit* ctxUser;
  QLineEdit* ctxPassword;
  QPushButton* cxButton1;
  QLabel* clbConnectionState;

  QLabel* cxLabel5;
  QLineEdit* ctxDirectory;
  QToolButton* ctxDirectoryButton;  // the ellipsis button of ctxDirectory
  QPushButton* cxButton3;

  QLabel* cxLabel6;
  QLabel* cxLabel7;
  QLabel* cxLabel8;
  QLabel* cxLabel9;
  QLabel* cxLabel10;
  QLineEdit* ctxState;
  TLookupComboBox* ctxSectionid;
  QLineEdit* ctxMask;
  TLookupComboBox* ctxCatid;
  TLookupComboBox* ctxCreatedby;

  QPlainTextEdit* ctxFiles;
  QPushButton* cxButton2;

  QLabel* Label1;
  THotLinkLabel* JvHotLink1;

  QLabel* cxLabel11;
  QLabel* cxLabel12;
  QLabel* cxLabel13;
  QLabel* cxLabel14;

  // Components.
  TDatabaseConnection MyConnection1;
  TLookupTable MyTable1{MyConnection1, QStringLiteral("jos_categories")};
  TLookupTable MyTable2{MyConnection1, QStringLiteral("jos_sections")};
  TLookupTable MyTable3{MyConnection1, QStringLiteral("jos_users")};
  TArticleCatalogue cdsArticleFiles;
  std::unique_ptr<TDVStyle> DVStyle1;
  std::unique_ptr<TDocView> DocView1;  // hidden: the conversion engine of the import run

  bool ConnectDatabase(const QString& server, const QString& database, const QString& user,
                       const QString& password);
  // Lists the files below `path` into the memo and the catalogue, which it replaces. An empty
  // text lists nothing. False when the scan was cancelled: catalogue and memo stay as they were.
  bool GetAllSubFolders(const QString& path);
  static QString MakeTitle(const QString& fileName);
  static QString MakeAlias(const QString& title);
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
  void cxButton1Click();
  void cxButton2Click();
  void cxButton3Click();
  void ctxDirectoryPropertiesButtonClick();
  void JvHotLink1Click();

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
  TImportFields ImportFields() const;
  // Runs a handler inside the default error handling, unless another one is still running.
  void RunHandler(const std::function<void()>& handler);

  std::unique_ptr<TDialogs> dialogs_;
  TImportTempDirectory tempDirectory_;
  bool placed_ = false;
  bool busy_ = false;  // a handler is running
};

}  // namespace pennaro
