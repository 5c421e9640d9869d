// The database fixture end to end: the throwaway server of scripts/mariadb, reached through Qt's
// MySQL driver, holds the Joomla tables, the demo rows and a user that needs its password.

#include "TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cstdlib>
#include <string>
#include <vector>

namespace pennaro::test {
namespace {

// Returns the first column of every row as text. A failed query is recorded as a test failure as
// well as giving an empty list, so an expectation of "no rows" cannot pass on broken SQL.
QStringList stringColumn(const QSqlDatabase& db, const QString& sql) {
  QStringList values;
  QSqlQuery q(db);
  if (!q.exec(sql)) {
    ADD_FAILURE() << "SQL failed: " << sql.toStdString() << "\n  " << q.lastError().text().toStdString();
    return values;
  }
  while (q.next()) values << q.value(0).toString();
  return values;
}

// Describes a table as one string, such as "id int(11), parent_id int(11)", in the order the
// columns were declared. An unknown table gives an empty string, which differs from every expected
// text.
QString columnsOf(const QSqlDatabase& db, const QString& schema, const QString& table) {
  return stringColumn(db, QStringLiteral("SELECT CONCAT(COLUMN_NAME, ' ', COLUMN_TYPE) FROM information_schema.COLUMNS "
                                         "WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' ORDER BY ORDINAL_POSITION")
                                  .arg(schema, table))
      .join(QStringLiteral(", "));
}

// Kept in alphabetical order, because the tests compare it as a whole list with what SHOW TABLES
// returns.
const QStringList kJoomlaTables = {QStringLiteral("jos_categories"), QStringLiteral("jos_content"),
                                   QStringLiteral("jos_sections"), QStringLiteral("jos_users")};

using DatabaseFixture = DatabaseTest;

TEST_F(DatabaseFixture, FindsTheFourTablesOverTcpAndSocket) {
  struct Case {
    const char* how;
    bool socket;
  };
  // Each pass makes its own connection, so the socket case cannot succeed on the TCP connection
  // left from the first.
  for (const Case& c : {Case{"tcp", false}, Case{"socket", true}}) {
    SCOPED_TRACE(c.how);
    ScopedConnection conn;
    const bool opened = c.socket ? conn.openSocket(server(), server().database) : conn.open(server(), server().database);
    ASSERT_TRUE(opened) << conn.lastError().toStdString();
    EXPECT_EQ(stringColumn(conn.db(), QStringLiteral("SHOW TABLES")), kJoomlaTables);
  }
}

TEST_F(DatabaseFixture, TablesHaveTheJoomlaColumnsInOrder) {
  ScopedConnection conn;
  ASSERT_TRUE(conn.open(server(), server().database)) << conn.lastError().toStdString();
  struct Case {
    const char* table;
    const char* columns;
  };
  // The comparison is exact, including display widths such as int(10) and the unsigned marks, so a
  // changed type, a renamed column or a different order all fail.
  const Case cases[] = {
      {"jos_sections",
       "id int(10) unsigned, title varchar(255), name varchar(255), alias varchar(255), image text, scope varchar(50), "
       "image_position varchar(30), description text, published tinyint(1), checked_out int(10) unsigned, "
       "checked_out_time datetime, ordering int(11), access tinyint(3) unsigned, count int(11), params text"},
      {"jos_categories",
       "id int(11), parent_id int(11), title varchar(255), name varchar(255), alias varchar(255), image varchar(255), "
       "section varchar(50), image_position varchar(30), description text, published tinyint(1), "
       "checked_out int(10) unsigned, checked_out_time datetime, editor varchar(50), ordering int(11), "
       "access tinyint(3) unsigned, count int(11), params text"},
      {"jos_users",
       "id int(11), name varchar(255), username varchar(150), email varchar(100), password varchar(100), "
       "usertype varchar(25), block tinyint(4), sendEmail tinyint(4), gid tinyint(3) unsigned, registerDate datetime, "
       "lastvisitDate datetime, activation varchar(100), params text"},
      // id, then the 29 columns of the article insert in the insert's order.
      {"jos_content",
       "id int(10) unsigned, title varchar(255), alias varchar(255), title_alias varchar(255), introtext mediumtext, "
       "fulltext mediumtext, state tinyint(4), sectionid int(10) unsigned, mask int(10) unsigned, "
       "catid int(10) unsigned, created datetime, created_by int(10) unsigned, created_by_alias varchar(255), "
       "modified datetime, modified_by int(10) unsigned, checked_out int(10) unsigned, checked_out_time datetime, "
       "publish_up datetime, publish_down datetime, images text, urls text, attribs text, version int(10) unsigned, "
       "parentid int(10) unsigned, ordering int(11), metakey text, metadesc text, access int(10) unsigned, "
       "hits int(10) unsigned, metadata text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(columnsOf(conn.db(), server().database, QString::fromLatin1(c.table)).toStdString(), c.columns);
  }
  // DISTINCT folds equal character sets into one row, so a single utf8mb3 entry proves that all
  // tables share it. A table with another set would add a second row.
  EXPECT_EQ(stringColumn(conn.db(), QStringLiteral("SELECT DISTINCT CCSA.CHARACTER_SET_NAME FROM information_schema.TABLES T "
                                                   "JOIN information_schema.COLLATION_CHARACTER_SET_APPLICABILITY CCSA "
                                                   "ON CCSA.COLLATION_NAME = T.TABLE_COLLATION WHERE T.TABLE_SCHEMA = '%1'")
                                    .arg(server().database)),
            QStringList{QStringLiteral("utf8mb3")});
}

TEST_F(DatabaseFixture, DemoRowsFillTheLookupLists) {
  ScopedConnection conn;
  ASSERT_TRUE(conn.open(server(), server().database)) << conn.lastError().toStdString();
  const QSqlDatabase db = conn.db();
  // Only a lower bound is checked, so demo sections and categories can be added without touching
  // this test.
  EXPECT_GE(stringColumn(db, QStringLiteral("SELECT title FROM jos_sections ORDER BY id")).size(), 2);
  EXPECT_GE(stringColumn(db, QStringLiteral("SELECT title FROM jos_categories ORDER BY id")).size(), 2);
  // A category names its section by the section's id as text.
  EXPECT_EQ(stringColumn(db, QStringLiteral("SELECT c.id FROM jos_categories c LEFT JOIN jos_sections s "
                                            "ON c.section = CAST(s.id AS CHAR) WHERE s.id IS NULL")),
            QStringList{});
  EXPECT_TRUE(stringColumn(db, QStringLiteral("SELECT name FROM jos_users ORDER BY id"))
                  .contains(QStringLiteral("Administrator")));
  // The article table has to start empty; the scratch test below counts on the same zero to show
  // that its insert went elsewhere.
  EXPECT_EQ(stringColumn(db, QStringLiteral("SELECT COUNT(*) FROM jos_content")), QStringList{QStringLiteral("0")});
}

TEST_F(DatabaseFixture, EmptyDatabaseHasNoTables) {
  ScopedConnection conn;
  ASSERT_TRUE(conn.open(server(), server().emptyDatabase)) << conn.lastError().toStdString();
  EXPECT_EQ(stringColumn(conn.db(), QStringLiteral("SHOW TABLES")), QStringList{});
  // Were both names the same, the empty-database check would be looking at the database that the
  // other tests need filled.
  EXPECT_NE(server().emptyDatabase, server().database);
}

TEST_F(DatabaseFixture, WrongOrNoPasswordIsRefused) {
  // With an empty configured password, the empty QString tried below would be the right one and
  // the refusal would prove nothing.
  ASSERT_FALSE(server().password.isEmpty());
  for (const QString& wrong : {server().password + QStringLiteral("x"), QString()}) {
    SCOPED_TRACE(wrong.toStdString());
    ScopedConnection conn;
    EXPECT_FALSE(conn.open(server(), server().database, wrong));
    // 1045 is the server's access-denied code. Checking it tells a refused login from an open that
    // failed for another reason, such as an unreachable server.
    EXPECT_EQ(conn.db().lastError().nativeErrorCode(), QStringLiteral("1045")) << conn.lastError().toStdString();
  }
}

TEST_F(DatabaseFixture, ScratchCopyIsPrivateAndTakesZeroDates) {
  ScopedConnection conn;
  ASSERT_TRUE(conn.open(server(), server().database)) << conn.lastError().toStdString();
  // Declared outside the block because the name is still needed after the scratch object has been
  // destroyed.
  QString scratchName;
  {
    // The inner block sets the lifetime of the copy: leaving it runs the destructor, and the last
    // check of the test expects the database to be gone by then.
    ScratchDatabase scratch(server(), conn.db());
    ASSERT_TRUE(scratch.ready());
    scratchName = scratch.name();
    EXPECT_EQ(stringColumn(conn.db(), QStringLiteral("SHOW TABLES FROM `%1`").arg(scratch.name())), kJoomlaTables);
    // Equal row counts show that the copy brings the rows along and not just the table
    // definitions.
    EXPECT_EQ(stringColumn(conn.db(), QStringLiteral("SELECT COUNT(*) FROM `%1`.jos_users").arg(scratch.name())),
              stringColumn(conn.db(), QStringLiteral("SELECT COUNT(*) FROM jos_users")));

    // The server's default mode is strict but takes zero dates, the defaults of the datetimes.
    ASSERT_TRUE(execSql(conn.db(), QStringLiteral("INSERT INTO `%1`.jos_content (title) VALUES ('t')").arg(scratch.name())));
    // The insert names only title, so these values are column defaults. Casting to CHAR makes the
    // server send the zero dates as text, which Qt could not hold as a valid date. CONCAT_WS skips
    // NULLs, so a NULL date would shorten the result and fail the comparison.
    EXPECT_EQ(stringColumn(conn.db(), QStringLiteral("SELECT CONCAT_WS('|', CAST(created AS CHAR), CAST(publish_down AS CHAR), "
                                                     "version) FROM `%1`.jos_content")
                                          .arg(scratch.name())),
              QStringList{QStringLiteral("0000-00-00 00:00:00|0000-00-00 00:00:00|1")});
    // Still zero in the shared table, so the insert reached the scratch copy alone.
    EXPECT_EQ(stringColumn(conn.db(), QStringLiteral("SELECT COUNT(*) FROM jos_content")), QStringList{QStringLiteral("0")});
  }
  EXPECT_EQ(stringColumn(conn.db(), QStringLiteral("SHOW DATABASES LIKE '%1'").arg(scratchName)), QStringList{});
}

// Without the variables the fixture reports what is missing instead of letting a test pass.
TEST(DatabaseFixtureEnvironment, MissingVariablesAreNamed) {
  // A plain TEST without the fixture class, since it needs no connection: it removes one variable
  // and expects no configuration back, with an error that contains the variable's name.
  const char* name = "PENNARO_DB_PASSWORD";
  const char* saved = std::getenv(name);
  // The text is copied because the pointer from getenv may no longer be valid once the variable is
  // unset.
  const std::string savedValue = saved ? saved : "";
  unsetenv(name);
  std::string error;
  const auto db = TestDatabase::fromEnvironment(error);
  // Restored before the expectations and only if it was set, so that later tests in the same
  // process find the environment as it was.
  if (saved) setenv(name, savedValue.c_str(), 1);
  EXPECT_FALSE(db.has_value());
  EXPECT_NE(error.find(name), std::string::npos) << error;
}

}  // namespace
}  // namespace pennaro::test
