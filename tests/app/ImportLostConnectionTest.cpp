// A connection that goes while an insert is on its way: the run ends (with --keep-going too) and
// says what is true of that article; a signal then stops the run between articles. Real servers only: the test server kills the tool's
// connection while the insert runs, and a server of the test's own is stopped and killed while
// the insert is sent and its answer not yet read.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QThread>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace pennaro::test {
namespace {

// The insert of this title sleeps in the database after its row is written.
// Every insert, for title nullptr.
void SlowAfterInsert(const QSqlDatabase& db, const QString& database, const char* title, int seconds = 30) {
  const QString which = title ? QStringLiteral("NEW.`title` = '%1'").arg(QString::fromUtf8(title)) : QStringLiteral("TRUE");
  execSql(db, QStringLiteral("CREATE TRIGGER `%1`.`slow_insert` AFTER INSERT ON `%1`.`jos_content` FOR EACH ROW "
                             "BEGIN IF %2 THEN SET @slept = SLEEP(%3); END IF; END")
                  .arg(database, which)
                  .arg(seconds));
}

// The connection id of the insert sleeping in the trigger, once it is there.
std::optional<qlonglong> SleepingInsert(const QSqlDatabase& db, const QString& database) {
  for (int i = 0; i < 300; ++i) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT `ID` FROM `information_schema`.`PROCESSLIST` WHERE `DB` = ? "
                             "AND `STATE` = 'User sleep'"));
    q.addBindValue(database);
    if (q.exec() && q.next()) return q.value(0).toLongLong();
    QThread::msleep(50);
  }
  return std::nullopt;
}

// The tool started against a server, with its password in the environment.
void StartTool(QProcess& tool, const QString& password, const QStringList& arguments) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PENNARO_PASSWORD"), password);
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(PENNARO_IMPORT_PATH), arguments);
}

// Ids printed on stdout, by file.
std::map<std::string, qlonglong> PrintedIds(const QByteArray& out) {
  std::map<std::string, qlonglong> ids;
  for (const QByteArray& line : out.split('\n')) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() == 2) ids[fields[0].toStdString()] = fields[1].toLongLong();
  }
  return ids;
}

class ImportLostConnection : public ScratchDatabaseTest {};

TEST_F(ImportLostConnection, KilledWhileTheInsertRunsTheRunEndsAndTellsTheTruth) {
  for (const bool keepGoing : {false, true}) {
    SCOPED_TRACE(keepGoing ? "--keep-going" : "without --keep-going");
    ASSERT_TRUE(execSql(Admin(), QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`slow_insert`").arg(Scratch())));
    SlowAfterInsert(Admin(), Scratch(), "B slow");
    ScratchFolder folder;
    folder.Write("a first.txt", "first");
    const std::string slow = folder.Write("b slow.txt", "slow");
    folder.Write("c last.txt", "last");
    const long long before = CountContent(Admin(), Scratch());
    const std::vector<ContentRow> rowsBefore = ReadContent(Admin(), Scratch());
    const qlonglong highestBefore = rowsBefore.empty() ? 0 : rowsBefore.back().Number("id");

    QProcess tool;
    QStringList arguments = ImportToolArguments();
    if (keepGoing) arguments << U("--keep-going");
    StartTool(tool, server().password, arguments << QString::fromStdString(folder.Path()));
    const std::optional<qlonglong> connection = SleepingInsert(Admin(), Scratch());
    ASSERT_TRUE(connection.has_value()) << "the insert never reached the trigger";
    ASSERT_TRUE(execSql(Admin(), QStringLiteral("KILL CONNECTION %1").arg(*connection)));
    ASSERT_TRUE(tool.waitForFinished(60000));
    const std::string err = tool.readAllStandardError().toStdString();
    const std::map<std::string, qlonglong> printed = PrintedIds(tool.readAllStandardOutput());

    EXPECT_EQ(tool.exitCode(), 1) << err;
    EXPECT_NE(err.find("The connection to the server was lost while the article file \"" + slow + "\" was being inserted"),
              std::string::npos)
        << err;
    // What the tool printed is what the table holds: every row of the run, and nothing else.
    std::map<std::string, qlonglong> inTable;
    for (const ContentRow& row : ReadContent(Admin(), Scratch()))
      if (row.Number("id") > highestBefore) inTable[folder.Path() + row.Text("title").toLower().toStdString() + ".txt"] = row.Number("id");
    EXPECT_EQ(printed, inTable) << err;
    if (inTable.count(slow) != 0)
      EXPECT_NE(err.find("it is in the database (id " + std::to_string(inTable.at(slow)) + ")"), std::string::npos) << err;
    else
      EXPECT_NE(err.find("it is not in the database"), std::string::npos) << err;
    // The run ended there, with the option too: at most the article before the slow one is in.
    EXPECT_LE(CountContent(Admin(), Scratch()), before + 2);
    EXPECT_EQ(err.find("Cannot insert"), std::string::npos) << err;
  }
}

// SIGINT, SIGTERM and SIGHUP while the first article goes in: it and the one converted ahead of
// it still go in, the run stops before the next, removes its temporary folder and says how far
// it got.
TEST_F(ImportLostConnection, ASignalStopsTheRunBetweenArticles) {
  ASSERT_TRUE(execSql(Admin(), QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`slow_insert`").arg(Scratch())));
  SlowAfterInsert(Admin(), Scratch(), nullptr, 1);
  for (const int signo : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signo);
    ScratchFolder folder, tmp;
    for (const char* name : {"one.txt", "two.txt", "three.txt", "four.txt"}) folder.Write(name, "text");
    const long long before = CountContent(Admin(), Scratch());
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PENNARO_PASSWORD"), server().password);
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp.Path()));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(PENNARO_IMPORT_PATH), ImportToolArguments() << QString::fromStdString(folder.Path()));
    ASSERT_TRUE(SleepingInsert(Admin(), Scratch()).has_value());
    ASSERT_EQ(::kill(static_cast<pid_t>(tool.processId()), signo), 0);
    ASSERT_TRUE(tool.waitForFinished(60000));
    const std::string err = tool.readAllStandardError().toStdString();
    const std::map<std::string, qlonglong> printed = PrintedIds(tool.readAllStandardOutput());
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 128 + signo) << err;
    EXPECT_EQ(static_cast<long long>(printed.size()), CountContent(Admin(), Scratch()) - before);
    EXPECT_EQ(printed.size(), 2u) << err;
    EXPECT_NE(err.find("between articles: 2 of 4 articles imported, the rest not (run it again with --skip-existing "
                       "for the rest)"),
              std::string::npos)
        << err;
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path())) << "the run's temporary folder stayed";
  }
}

// A server of the test's own (scripts/mariadb), stopped for good while the insert waits for
// its answer.
class OwnServer {
 public:
  OwnServer() {
    QProcess start;
    start.start(QStringLiteral(PENNARO_MARIADB_SCRIPT), {QStringLiteral("start")});
    if (!start.waitForFinished(120000) || start.exitCode() != 0) {
      error_ = start.readAllStandardError().toStdString();
      return;
    }
    for (const QByteArray& line : start.readAllStandardOutput().split('\n')) {
      const qsizetype eq = line.indexOf('=');
      if (eq < 0) continue;
      QByteArray value = line.mid(eq + 1);
      if (value.startsWith('\'') && value.endsWith('\'')) value = value.mid(1, value.size() - 2);
      values_[line.left(eq).toStdString()] = QString::fromUtf8(value);
    }
  }
  ~OwnServer() {
    if (values_.count("PENNARO_DB_DIR") == 0) return;
    QProcess stop;
    stop.start(QStringLiteral(PENNARO_MARIADB_SCRIPT), {QStringLiteral("stop"), values_.at("PENNARO_DB_DIR")});
    stop.waitForFinished(60000);
  }
  bool Up() const { return values_.count("PENNARO_DB_PASSWORD") != 0; }
  const std::string& Error() const { return error_; }
  QString Value(const char* name) const { return values_.at(name); }
  pid_t Pid() const {
    std::ifstream in((Value("PENNARO_DB_DIR") + QStringLiteral("/server.pid")).toStdString());
    pid_t pid = 0;
    in >> pid;
    return pid;
  }

 private:
  std::map<std::string, QString> values_;
  std::string error_;
};

TEST_F(ImportLostConnection, ServerStoppedBeforeTheAnswerTheRunSaysTheArticleMayBeIn) {
  OwnServer own;
  ASSERT_TRUE(own.Up()) << own.Error();
  ScopedConnection admin;
  TestDatabase ownServer = server();
  ownServer.port = own.Value("PENNARO_DB_PORT").toInt();
  ownServer.password = own.Value("PENNARO_DB_PASSWORD");
  ASSERT_TRUE(admin.open(ownServer, own.Value("PENNARO_DB_NAME"))) << admin.lastError().toStdString();
  SlowAfterInsert(admin.db(), own.Value("PENNARO_DB_NAME"), "B slow");
  ScratchFolder folder;
  const std::string slow = folder.Write("b slow.txt", "slow");

  QProcess tool;
  StartTool(tool, ownServer.password,
            {U("--server"), U("127.0.0.1:") + own.Value("PENNARO_DB_PORT"), U("--database"), own.Value("PENNARO_DB_NAME"),
             U("--user"), own.Value("PENNARO_DB_USER"), U("--section"), U("1"), U("--category"), U("1"), U("--author"),
             U("62"), U("--keep-going"), QString::fromStdString(folder.Path())});
  ASSERT_TRUE(SleepingInsert(admin.db(), own.Value("PENNARO_DB_NAME")).has_value());
  const pid_t pid = own.Pid();
  ASSERT_GT(pid, 0);
  // The insert is on the server; its answer never comes.
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  QThread::msleep(300);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(tool.waitForFinished(60000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "the tool hung";
  const std::string err = tool.readAllStandardError().toStdString();
  EXPECT_EQ(tool.exitCode(), 1) << err;
  EXPECT_NE(err.find("The connection to the server was lost while the article file \"" + slow + "\" was being inserted"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Connecting again to check failed"), std::string::npos) << err;
  EXPECT_NE(err.find("the article may be in the database; to check, look for it with SELECT `id` FROM `jos_content` "
                     "WHERE `catid` = 1 AND `title` = 'B slow'"),
            std::string::npos)
      << err;
  EXPECT_TRUE(tool.readAllStandardOutput().isEmpty());
}

}  // namespace
}  // namespace pennaro::test
