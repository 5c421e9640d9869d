// An import in a session that starts with MySQL 8's strict default sql_mode, which rejects zero
// dates: the connection drops the two zero-date flags and nothing else. The server's global
// sql_mode is changed for as long as the window connects, so this program runs alone (RUN_SERIAL):
// a session of another test opened meanwhile would start strict too.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QStringList>

namespace pennaro::test {
namespace {

class StrictSqlMode : public ImportWindowFixture {};

// Sets the server's global sql_mode for the sessions that start meanwhile, and back.
class GlobalSqlMode {
 public:
  GlobalSqlMode(const QSqlDatabase& admin, const QString& mode) : admin_(admin) {
    QSqlQuery q(admin_);
    if (q.exec(QStringLiteral("SELECT @@GLOBAL.sql_mode")) && q.next()) saved_ = q.value(0).toString();
    else ADD_FAILURE() << q.lastError().text().toStdString();
    QSqlQuery set(admin_);
    set.prepare(QStringLiteral("SET GLOBAL sql_mode = ?"));
    set.addBindValue(mode);
    set_ = set.exec();
    EXPECT_TRUE(set_) << set.lastError().text().toStdString();
  }
  ~GlobalSqlMode() { Restore(); }
  void Restore() {
    if (!set_) return;
    set_ = false;
    QSqlQuery set(admin_);
    set.prepare(QStringLiteral("SET GLOBAL sql_mode = ?"));
    set.addBindValue(saved_);
    EXPECT_TRUE(set.exec()) << set.lastError().text().toStdString();
  }

 private:
  QSqlDatabase admin_;
  QString saved_;
  bool set_ = false;
};

TEST_F(StrictSqlMode, StrictSessionOfMySql8StillTakesTheZeroDates) {
  ScratchFolder folder;
  folder.Write("strict.txt", "zero dates");
  ImportForm f;
  {
    // Only for as long as the window connects.
    GlobalSqlMode strict(Admin(), QStringLiteral("ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,"
                                                 "NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION"));
    ASSERT_NO_FATAL_FAILURE(f.Connect(server(), Scratch()));
  }
  QSqlQuery mode(f->databaseConnection.Handle());
  ASSERT_TRUE(mode.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && mode.next());
  const QStringList flags = mode.value(0).toString().split(QLatin1Char(','));
  EXPECT_TRUE(flags.contains(U("STRICT_TRANS_TABLES"))) << mode.value(0).toString().toStdString();
  EXPECT_TRUE(flags.contains(U("ONLY_FULL_GROUP_BY")));
  EXPECT_FALSE(flags.contains(U("NO_ZERO_DATE")));
  EXPECT_FALSE(flags.contains(U("NO_ZERO_IN_DATE")));

  f.Choose(1, 0, 1);
  ASSERT_NO_FATAL_FAILURE(f.Open(folder.Path()));
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ExpectImported(f);
  const std::vector<ContentRow> rows = ReadContent(Admin(), Scratch());
  ASSERT_EQ(static_cast<long long>(rows.size()), before + 1);
  EXPECT_EQ(rows.back().Text("title"), U("Strict"));
  ExpectFixedColumns(rows.back());
}

}  // namespace
}  // namespace pennaro::test
