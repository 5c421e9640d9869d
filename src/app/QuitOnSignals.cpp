#include "app/QuitOnSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace pennaro {

namespace {

// The write end for the signal handler: a handler may only make async-signal-safe calls.
volatile std::sig_atomic_t gWriteFd = -1;
int gReadFd = -1;

extern "C" void OnQuitSignal(int signo) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signo);
  if (gWriteFd >= 0) {
    const ssize_t written = ::write(gWriteFd, &byte, 1);
    static_cast<void>(written);  // a full pipe already holds a wake-up
  }
  errno = saved;
}

}  // namespace

TQuitOnSignals::TQuitOnSignals(QObject* parent) : QObject(parent) {
  if (gReadFd >= 0) throw std::logic_error("TQuitOnSignals: one per process");
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
    throw std::runtime_error("TQuitOnSignals: socketpair failed");
  gReadFd = fds[0];
  gWriteFd = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(gReadFd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TQuitOnSignals::Readable);

  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signo : {SIGINT, SIGTERM, SIGHUP}) sigaction(signo, &action, nullptr);
}

TQuitOnSignals::~TQuitOnSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signo : {SIGINT, SIGTERM, SIGHUP}) sigaction(signo, &action, nullptr);
  const int writeFd = gWriteFd;
  gWriteFd = -1;
  ::close(writeFd);
  notifier_.reset();
  ::close(gReadFd);
  gReadFd = -1;
}

void TQuitOnSignals::Readable() {
  unsigned char byte = 0;
  while (::read(gReadFd, &byte, 1) == 1) received_ = byte;
  // A run in progress hears the close and stops between articles; the loop ends after it.
  QApplication::closeAllWindows();
  QCoreApplication::quit();
}

}  // namespace pennaro
