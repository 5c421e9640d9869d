#pragma once
// A TCP relay between a client and the test server that cuts the connection at its first COMMIT,
// so that the client never gets the answer: either after the server answered (the commit went
// through) or before the statement reaches the server (the server rolls the transaction back).
// Every other byte is relayed as it is. After the cut, new connections are relayed on, or closed
// at once so that connecting again fails.
#include <atomic>
#include <string>
#include <thread>

namespace pennaro::test {

class CommitCutProxy {
 public:
  enum class TCut { AfterTheAnswer, BeforeTheServer };
  enum class TAfterwards { Relay, Refuse };

  CommitCutProxy(const std::string& serverHost, int serverPort, TCut cut, TAfterwards afterwards);
  ~CommitCutProxy();
  CommitCutProxy(const CommitCutProxy&) = delete;
  CommitCutProxy& operator=(const CommitCutProxy&) = delete;

  // 0 when the relay could not listen (Error says why).
  int Port() const { return port_; }
  const std::string& Error() const { return error_; }
  // Whether a COMMIT was cut; with AfterTheAnswer, whether the server had answered it with OK.
  bool Cut() const { return cut_.load(); }
  bool ServerCommitted() const { return committed_.load(); }

 private:
  void Loop();

  std::string host_;
  int serverPort_;
  TCut mode_;
  TAfterwards afterwards_;
  int listener_ = -1;
  int port_ = 0;
  std::string error_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cut_{false};
  std::atomic<bool> committed_{false};
  std::thread thread_;
};

}  // namespace pennaro::test
