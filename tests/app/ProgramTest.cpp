// The program itself: started headless, it quits cleanly on SIGINT and SIGTERM.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>

namespace {

// Whether the process has its own handlers for both signals yet (bit n-1 of SigCgt).
bool CatchesQuitSignals(qint64 pid) {
  // Any failure here counts as "not yet": the status file cannot be opened once the process is
  // gone, and a status without the SigCgt line falls through to false as well.
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("SigCgt:")) continue;
    // The kernel prints the mask in hexadecimal after the seven characters of "SigCgt:". On Linux
    // SIGINT is 2 and SIGTERM is 15, so the wanted mask is 0x2 | 0x4000 = 0x4002; a value of
    // 0x4000 fails because one handler is still absent.
    const unsigned long long mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
    const unsigned long long wanted = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1));
    return (mask & wanted) == wanted;
  }
  return false;
}

TEST(Program, QuitsCleanlyOnSigintAndSigterm) {
  for (int signo : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signo);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(PENNARO_PROGRAM_PATH), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    QElapsedTimer timer;
    timer.start();
    // A signal sent before the handlers are in place would kill the process by its default action,
    // so the test polls first. The loop also ends when the program exits, and the two assertions
    // after it tell that case from a timeout.
    while (!CatchesQuitSignals(program.processId()) && timer.elapsed() < 30000 &&
           program.state() == QProcess::Running)
      QThread::msleep(20);
    ASSERT_EQ(program.state(), QProcess::Running) << "the program ended by itself";
    ASSERT_TRUE(CatchesQuitSignals(program.processId())) << "no signal handlers after 30 s";
    QThread::msleep(200);  // let the window come up
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signo), 0);
    ASSERT_TRUE(program.waitForFinished(30000));
    // Death by an unhandled signal is reported as CrashExit, so this line separates it from a quit
    // through the handler.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
}

}  // namespace
