#pragma once
// SIGINT, SIGTERM and SIGHUP close the windows and end the event loop normally, so that a run
// stops between articles and everything the window owns is released (a terminal's Ctrl-C or
// hang-up, a headless check stopping the program).
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace pennaro {

class TQuitOnSignals final : public QObject {
  Q_OBJECT
 public:
  // One per process: the handlers write to a pipe that this object watches.
  explicit TQuitOnSignals(QObject* parent = nullptr);
  ~TQuitOnSignals() override;
  TQuitOnSignals(const TQuitOnSignals&) = delete;
  TQuitOnSignals& operator=(const TQuitOnSignals&) = delete;

  // The signal that ended the loop, 0 while none came.
  int ReceivedSignal() const { return received_; }

 private:
  void Readable();

  std::unique_ptr<QSocketNotifier> notifier_;
  int received_ = 0;
};

}  // namespace pennaro
