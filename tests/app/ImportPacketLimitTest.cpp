// An article larger than the server's max_allowed_packet: the run says which file, its size
// and the limit before anything is sent, and the connection stays up. The server's global limit
// is lowered for as long as the window or the tool connects, so this program runs alone.
#include "ImportTestSupport.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>

namespace pennaro::test {
namespace {

constexpr int kLimit = 1024 * 1024;

// Sets the server's global max_allowed_packet for the sessions that start meanwhile, and back.
class GlobalPacketLimit {
 public:
  GlobalPacketLimit(const QSqlDatabase& admin, int limit) : admin_(admin) {
    QSqlQuery q(admin_);
    if (q.exec(QStringLiteral("SELECT @@GLOBAL.max_allowed_packet")) && q.next()) saved_ = q.value(0).toLongLong();
    set_ = saved_ > 0 && q.exec(QStringLiteral("SET GLOBAL max_allowed_packet = %1").arg(limit));
    EXPECT_TRUE(set_) << q.lastError().text().toStdString();
  }
  ~GlobalPacketLimit() {
    QSqlQuery q(admin_);
    if (set_) {
      EXPECT_TRUE(q.exec(QStringLiteral("SET GLOBAL max_allowed_packet = %1").arg(saved_)));
    }
  }
  GlobalPacketLimit(const GlobalPacketLimit&) = delete;
  GlobalPacketLimit& operator=(const GlobalPacketLimit&) = delete;

 private:
  QSqlDatabase admin_;
  qlonglong saved_ = 0;
  bool set_ = false;
};

class ImportPacketLimit : public ImportWindowFixture {
 protected:
  void SetUp() override {
    ImportWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    folder_.Write("a small.txt", "small");
    big_ = folder_.Write("big.txt", std::string(2 * kLimit, 'x'));
    folder_.Write("c small.txt", "small too");
  }

  ScratchFolder folder_;
  std::string big_;
};

TEST_F(ImportPacketLimit, WindowStopsAtTheLargeArticleNamingItsSizeAndTheLimit) {
  ImportForm f;
  {
    GlobalPacketLimit limit(Admin(), kLimit);
    ASSERT_NO_FATAL_FAILURE(Ready(f));
  }
  ASSERT_NO_FATAL_FAILURE(f.Open(folder_.Path()));
  const long long before = CountContent(Admin(), Scratch());
  f.Import();
  ASSERT_EQ(f.dialogs->Shown.size(), 1u) << f.dialogs->Texts();
  const QString message = f.dialogs->Shown[0].Text;
  EXPECT_TRUE(message.contains(QString::fromStdString(big_))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("(%1 bytes)").arg(2 * kLimit))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("max_allowed_packet %1 bytes").arg(kLimit))) << message.toStdString();
  EXPECT_LE(CountContent(Admin(), Scratch()), before + 2);
  // Nothing too large was sent: the connection is still there.
  QSqlQuery alive(f->databaseConnection.Handle());
  EXPECT_TRUE(alive.exec(QStringLiteral("SELECT 1")) && alive.next());
}

TEST_F(ImportPacketLimit, ToolGoesOnPastItWithKeepGoing) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(U("PENNARO_PASSWORD"), server().password);
  tool.setProcessEnvironment(env);
  const long long before = CountContent(Admin(), Scratch());
  {
    GlobalPacketLimit limit(Admin(), kLimit);
    tool.start(QStringLiteral(PENNARO_IMPORT_PATH),
               {U("--server"), server().host + QLatin1Char(':') + QString::number(server().port), U("--database"), Scratch(),
                U("--user"), server().user, U("--section"), U("1"), U("--category"), U("1"), U("--author"), U("62"),
                U("--keep-going"), QString::fromStdString(folder_.Path())});
    ASSERT_TRUE(tool.waitForFinished(60000));
  }
  const std::string err = tool.readAllStandardError().toStdString();
  EXPECT_EQ(tool.exitCode(), 2) << err;
  EXPECT_NE(err.find(big_), std::string::npos) << err;
  EXPECT_NE(err.find("max_allowed_packet " + std::to_string(kLimit)), std::string::npos) << err;
  EXPECT_NE(err.find("2 of 3 articles imported, 1 failed"), std::string::npos) << err;
  EXPECT_EQ(CountContent(Admin(), Scratch()), before + 2);
}

}  // namespace
}  // namespace pennaro::test
