// Connect against the throwaway MariaDB: the lookup boxes, the label and every failure path.
#include "AppTestSupport.h"
#include "TestDatabase.h"

#include "app/LookupComboBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVariant>

#include <utility>
#include <vector>

namespace pennaro::test {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

using Rows = std::vector<std::pair<qlonglong, QString>>;

// Expects the id in the first column of `sql` and the text in the second. A failed query is
// recorded as a test failure and gives no rows, so the caller goes on and its comparison fails
// too.
Rows ReadRows(const QSqlDatabase& db, const QString& sql) {
  Rows rows;
  QSqlQuery q(db);
  if (!q.exec(sql)) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return rows;
  }
  while (q.next()) rows.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
  return rows;
}

// Reads the box in the shape of `ReadRows`, so that the two compare directly: the id comes from
// the model behind the box, the text from what the box displays.
Rows BoxRows(const TLookupComboBox& box) {
  Rows rows;
  for (int i = 0; i < box.count(); ++i) {
    const QVariant id = box.model()->index(i, 0).data();  // `id` is the first column
    rows.emplace_back(id.toLongLong(), box.itemText(i));
  }
  return rows;
}

// Asks the server for the number of the form's own session. Equal numbers before and after a click
// mean the connection was kept; an invalid value means the query could not run.
QVariant ConnectionId(const MainWindow& form) {
  QSqlQuery q(form.databaseConnection.Handle());
  if (!q.exec(QStringLiteral("SELECT CONNECTION_ID()")) || !q.next()) return QVariant();
  return q.value(0);
}

class FormDatabase : public DatabaseTest {
 protected:
  QString ServerText() const { return server().host + QLatin1Char(':') + QString::number(server().port); }

  // Goes the user's way: fills the four boxes, then clicks. The tests read the label, boxes and
  // dialogs straight afterwards without running an event loop, so the work of Connect has to be
  // finished when click() returns.
  void Connect(FormUnderTest& f, const QString& serverText, const QString& database, const QString& password) {
    f->serverEdit->setText(serverText);
    f->databaseEdit->setText(database);
    f->userEdit->setText(server().user);
    f->passwordEdit->setText(password);
    f->connectButton->click();
  }
  void Connect(FormUnderTest& f, const QString& database) { Connect(f, ServerText(), database, server().password); }
  void Connect(FormUnderTest& f) { Connect(f, server().database); }

  // Empty means three things together: no rows, no current row, and no value that an import could
  // take for an id.
  void ExpectBoxesEmpty(const FormUnderTest& f) {
    for (TLookupComboBox* box : {f->sectionBox, f->categoryBox, f->authorBox}) {
      SCOPED_TRACE(box->objectName().toStdString());
      EXPECT_EQ(box->count(), 0);
      EXPECT_EQ(box->currentIndex(), -1);
      EXPECT_FALSE(box->Value().isValid());
    }
  }
};

TEST_F(FormDatabase, ConnectFillsTheThreeBoxesInIdOrderWithNothingChosen) {
  // A second connection beside the form's, so the expected rows come from the server itself and
  // not through the code under test.
  ScopedConnection reference;
  ASSERT_TRUE(reference.open(server(), server().database)) << reference.lastError().toStdString();
  FormUnderTest f;
  Connect(f);
  ASSERT_TRUE(f.dialogs->Shown.empty()) << f.ShownTexts();
  EXPECT_EQ(f->connectionStateLabel->text(), U("Connected"));
  // "Connected" is shorter than "Not connected"; the label has to be resized with its text, not
  // just given a new one.
  EXPECT_EQ(f->connectionStateLabel->size(), f->connectionStateLabel->sizeHint());
  EXPECT_TRUE(f->databaseConnection.Connected());

  struct Box {
    TLookupComboBox* box;
    const char* sql;
  };
  // The categories first: until a section is chosen the box lists all of them.
  const Box boxes[] = {
      {f->categoryBox, "SELECT id, title FROM jos_categories ORDER BY id"},
      {f->authorBox, "SELECT id, name FROM jos_users ORDER BY id"},
      {f->sectionBox, "SELECT id, title FROM jos_sections ORDER BY id"},
  };
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.sql);
    const Rows expected = ReadRows(reference.db(), QString::fromLatin1(b.sql));
    // Keeps two empty lists from passing as equal, and makes sure that `expected[1]` below exists.
    ASSERT_GE(expected.size(), 3u);
    EXPECT_EQ(BoxRows(*b.box), expected);
    // Nothing is chosen until the user chooses.
    EXPECT_EQ(b.box->currentIndex(), -1);
    EXPECT_EQ(b.box->currentText(), QString());
    EXPECT_FALSE(b.box->Value().isValid());
    // Index 1 is the second row by id. In the section box, the last of the loop, this also filters
    // the categories, and the choice stays in force after the loop: the second section of the test
    // data has id 2, hence the '2' in the query below.
    b.box->setCurrentIndex(1);
    EXPECT_EQ(b.box->Value().toLongLong(), expected[1].first);
    EXPECT_EQ(b.box->currentText(), expected[1].second);
  }
  // Choosing a section narrows the categories to its own, nothing chosen among them.
  EXPECT_EQ(BoxRows(*f->categoryBox),
            ReadRows(reference.db(), QStringLiteral("SELECT id, title FROM jos_categories WHERE section = '2' ORDER BY id")));
  // The loop had chosen a category from the full list; choosing a section afterwards has to drop
  // that choice.
  EXPECT_EQ(f->categoryBox->currentIndex(), -1);
  // Taking the section back lifts the filter, and the full list returns.
  f->sectionBox->setCurrentIndex(-1);
  EXPECT_EQ(BoxRows(*f->categoryBox), ReadRows(reference.db(), QStringLiteral("SELECT id, title FROM jos_categories ORDER BY id")));
}

TEST_F(FormDatabase, WrongPasswordShowsTheServerMessageAndStaysNotConnected) {
  FormUnderTest f;
  const QString wrong = server().password + QStringLiteral("-wrong");
  Connect(f, ServerText(), server().database, wrong);
  ASSERT_EQ(f.dialogs->Shown.size(), 1u);
  EXPECT_EQ(f.dialogs->Shown[0].Kind, TDialogKind::Exception);
  EXPECT_TRUE(f.dialogs->Shown[0].Text.contains(U("Access denied"))) << f.ShownTexts();
  // The dialog passes on the server's text, which must not reveal the password that was typed.
  EXPECT_FALSE(f.dialogs->Shown[0].Text.contains(wrong));
  EXPECT_EQ(f->connectionStateLabel->text(), U("Not connected"));
  EXPECT_FALSE(f->databaseConnection.Connected());
  ExpectBoxesEmpty(f);
  // The window stays usable: the right password connects.
  Connect(f);
  EXPECT_EQ(f->connectionStateLabel->text(), U("Connected"));
  EXPECT_EQ(f->sectionBox->count(), 3);
}

TEST_F(FormDatabase, RefusedServerAndUnknownDatabase) {
  // `message` is a fragment looked for in the dialog without regard to case, because the full
  // wording belongs to the client library or the server.
  struct Case {
    const char* what;
    QString serverText;
    QString database;
    const char* message;
  };
  const Case cases[] = {
      {"nothing listens on the port", QStringLiteral("127.0.0.1:1"), server().database, "connect"},
      {"unknown database", ServerText(), QStringLiteral("pennaro_no_such_db"), "pennaro_no_such_db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new window for each case, so that the dialog count starts at zero again.
    FormUnderTest f;
    Connect(f, c.serverText, c.database, server().password);
    ASSERT_EQ(f.dialogs->Shown.size(), 1u);
    EXPECT_TRUE(f.dialogs->Shown[0].Text.contains(U(c.message), Qt::CaseInsensitive)) << f.ShownTexts();
    EXPECT_EQ(f->connectionStateLabel->text(), U("Not connected"));
    ExpectBoxesEmpty(f);
  }
}

TEST_F(FormDatabase, ConnectTwiceKeepsTheConnectionAndTheChoices) {
  FormUnderTest f;
  Connect(f);
  ASSERT_EQ(f->connectionStateLabel->text(), U("Connected"));
  const QVariant id = ConnectionId(*f.form);
  ASSERT_TRUE(id.isValid());
  // The section comes first, because choosing one clears the category. The three indexes differ
  // (2, 0, 1), so a box that was reset or mixed up with another would show.
  f->sectionBox->setCurrentIndex(2);
  f->categoryBox->setCurrentIndex(0);
  f->authorBox->setCurrentIndex(1);
  const QVariant section = f->sectionBox->Value();

  // Nothing was edited since the first click, so this one has to leave the open connection and the
  // filled boxes alone.
  f->connectButton->click();
  EXPECT_TRUE(f.dialogs->Shown.empty()) << f.ShownTexts();
  EXPECT_EQ(f->connectionStateLabel->text(), U("Connected"));
  EXPECT_EQ(ConnectionId(*f.form), id);  // the same session, not a new one
  EXPECT_EQ(f->sectionBox->currentIndex(), 2);
  EXPECT_EQ(f->sectionBox->Value(), section);
  EXPECT_EQ(f->categoryBox->currentIndex(), 0);
  EXPECT_EQ(f->authorBox->currentIndex(), 1);
}

TEST_F(FormDatabase, ChangedPasswordClosesFirstAndAFailureKeepsTheLabel) {
  FormUnderTest f;
  Connect(f);
  ASSERT_EQ(f->connectionStateLabel->text(), U("Connected"));
  const QVariant firstId = ConnectionId(*f.form);
  // Gives the reopening below something to lose: index -1 at the end shows that this choice was
  // not carried over.
  f->sectionBox->setCurrentIndex(1);

  f->passwordEdit->setText(server().password + QStringLiteral("x"));
  f->connectButton->click();
  ASSERT_EQ(f.dialogs->Shown.size(), 1u);
  EXPECT_TRUE(f.dialogs->Shown[0].Text.contains(U("Access denied"))) << f.ShownTexts();
  EXPECT_EQ(f->connectionStateLabel->text(), U("Connected"));  // as it was, though closed
  EXPECT_FALSE(f->databaseConnection.Connected());
  EXPECT_FALSE(f->categoriesTable.Active());
  EXPECT_FALSE(f->sectionsTable.Active());
  EXPECT_FALSE(f->usersTable.Active());
  ExpectBoxesEmpty(f);

  // A new open reads the three tables again, with nothing chosen.
  f->passwordEdit->setText(server().password);
  f->connectButton->click();
  // Still the one dialog of the failed attempt; the second click added none.
  EXPECT_EQ(f.dialogs->Shown.size(), 1u) << f.ShownTexts();
  EXPECT_TRUE(f->databaseConnection.Connected());
  EXPECT_NE(ConnectionId(*f.form), firstId);
  for (TLookupComboBox* box : {f->sectionBox, f->categoryBox, f->authorBox}) {
    EXPECT_GE(box->count(), 3);
    EXPECT_EQ(box->currentIndex(), -1);
  }
}

TEST_F(FormDatabase, DatabaseWithoutTheJoomlaTables) {
  FormUnderTest f;
  Connect(f, server().emptyDatabase);
  ASSERT_EQ(f.dialogs->Shown.size(), 1u);
  EXPECT_EQ(f.dialogs->Shown[0].Kind, TDialogKind::Exception);
  // The login itself succeeds, so the form is connected although it shows an error. The quoted
  // name is the database's own, so `emptyDatabase` has to be called "joomla_empty" for this text
  // to match.
  EXPECT_TRUE(f.dialogs->Shown[0].Text.contains(U("\"joomla_empty\" holds no Joomla site"))) << f.ShownTexts();
  EXPECT_EQ(f->connectionStateLabel->text(), U("Connected"));
  EXPECT_TRUE(f->databaseConnection.Connected());
  ExpectBoxesEmpty(f);
}

TEST_F(FormDatabase, HalfASiteIsNoSite) {
  ScopedConnection admin;
  ASSERT_TRUE(admin.open(server(), server().database)) << admin.lastError().toStdString();
  const QString name = ScopedConnection::uniqueName(QStringLiteral("pennaro_gui_partial"));
  ASSERT_TRUE(execSql(admin.db(), QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8").arg(name)));
  // Drops the database on every way out of the test, including the return inside a failed ASSERT.
  // It is declared after `admin` and so destroyed before it, while that connection is still open.
  struct Drop {
    QSqlDatabase db;
    QString name;
    ~Drop() { execSql(db, QStringLiteral("DROP DATABASE `%1`").arg(name)); }
  } drop{admin.db(), name};
  // Categories and sections, but no users and no articles: not a site to import into.
  for (const char* table : {"jos_categories", "jos_sections"}) {
    const QString t = QString::fromLatin1(table);
    ASSERT_TRUE(execSql(admin.db(), QStringLiteral("CREATE TABLE `%1`.`%2` LIKE `%3`.`%2`").arg(name, t, server().database)));
    // The rows are copied as well, so the empty boxes below come from refusing the database and
    // not from empty tables.
    ASSERT_TRUE(execSql(admin.db(), QStringLiteral("INSERT INTO `%1`.`%2` SELECT * FROM `%3`.`%2`").arg(name, t, server().database)));
  }
  FormUnderTest f;
  Connect(f, name);
  ASSERT_EQ(f.dialogs->Shown.size(), 1u);
  EXPECT_TRUE(f.dialogs->Shown[0].Text.contains(U("holds no Joomla site"))) << f.ShownTexts();
  EXPECT_EQ(f->connectionStateLabel->text(), U("Connected"));
  ExpectBoxesEmpty(f);
  // The two tables that do exist must not stay open either: the site is taken whole or not at all.
  EXPECT_FALSE(f->categoriesTable.Active());
  EXPECT_FALSE(f->sectionsTable.Active());
  EXPECT_FALSE(f->usersTable.Active());
}

TEST_F(FormDatabase, LocalhostWithPortReachesTheServerOverTcp) {
  FormUnderTest f;
  // The MySQL and MariaDB client libraries take the plain name "localhost" to mean the Unix socket
  // and then ignore the port, so the form has to force TCP when a port is given.
  Connect(f, QStringLiteral("localhost:") + QString::number(server().port), server().database, server().password);
  ASSERT_TRUE(f.dialogs->Shown.empty()) << f.ShownTexts();
  EXPECT_EQ(f->connectionStateLabel->text(), U("Connected"));
  EXPECT_EQ(f->authorBox->count(), 3);
  QSqlQuery q(f->databaseConnection.Handle());
  // Over TCP the server sees the client's address, over the socket "localhost".
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT SUBSTRING_INDEX(HOST, ':', 1) FROM information_schema.PROCESSLIST "
                                    "WHERE ID = CONNECTION_ID()")) && q.next());
  EXPECT_EQ(q.value(0).toString(), U("127.0.0.1"));
}

TEST_F(FormDatabase, SessionSpeaksUtf8mb4AndAcceptsZeroDates) {
  FormUnderTest f;
  Connect(f);
  ASSERT_TRUE(f->databaseConnection.Connected()) << f.ShownTexts();
  QSqlQuery q(f->databaseConnection.Handle());
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT @@character_set_client, @@character_set_connection, "
                                    "@@character_set_results, @@SESSION.sql_mode")) && q.next());
  EXPECT_EQ(q.value(0).toString(), U("utf8mb4"));
  EXPECT_EQ(q.value(1).toString(), U("utf8mb4"));
  EXPECT_EQ(q.value(2).toString(), U("utf8mb4"));
  // The fragment "NO_ZERO" covers both NO_ZERO_DATE and NO_ZERO_IN_DATE.
  EXPECT_FALSE(q.value(3).toString().contains(U("NO_ZERO")));

  // A session in the strict mode of MySQL 5.7 and 8: only the two zero-date flags go.
  ScopedConnection strict;
  ASSERT_TRUE(strict.open(server(), server().database)) << strict.lastError().toStdString();
  ASSERT_TRUE(execSql(strict.db(), QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,"
                                                  "NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'")));
  // A temporary table is visible to its own session alone, so both inserts have to go through
  // `strict`.
  ASSERT_TRUE(execSql(strict.db(), QStringLiteral("CREATE TEMPORARY TABLE zero_dates (d DATETIME NOT NULL)")));
  QSqlQuery insert(strict.db());
  // The counter-check: the zero date is refused before `PrepareSession`, otherwise its acceptance
  // afterwards would prove nothing.
  EXPECT_FALSE(insert.exec(QStringLiteral("INSERT INTO zero_dates VALUES ('0000-00-00 00:00:00')")));
  PrepareSession(strict.db());
  QSqlQuery mode(strict.db());
  ASSERT_TRUE(mode.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && mode.next());
  // Five flags went in and three remain, in their old order. Strict mode itself stays on, so other
  // bad values are still refused.
  EXPECT_EQ(mode.value(0).toString(), U("STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION"));
  EXPECT_TRUE(execSql(strict.db(), QStringLiteral("INSERT INTO zero_dates VALUES ('0000-00-00 00:00:00')")));
}

}  // namespace
}  // namespace pennaro::test
