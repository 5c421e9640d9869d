/*
 * One background thread runs a poll loop that accepts clients, opens a server connection for each
 * and passes bytes both ways. Server bytes go straight through, while client bytes are gathered
 * into whole protocol packets so that a COMMIT can be recognised before it is forwarded. The
 * constructor must have the listener and its port ready before the thread starts, and the
 * destructor stops the thread before it closes the listener. The test thread learns the outcome
 * through atomics.
 */
#include "CommitCutProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pennaro::test {

namespace {

// send may take only part of the data, so the rest is offered again until nothing is left.
// MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end the
// test process.
bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

int ConnectTo(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  // Each resolved address is tried in turn until one connects; fd is reset to -1 after a failure
  // so that the loop goes on.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

// A packet of the client protocol: 3 bytes of length, 1 of sequence, the payload.
std::size_t PacketLength(const std::string& bytes) {
  if (bytes.size() < 4) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])); };
  // The length is little-endian and excludes the header: 07 00 00 00 before a COMMIT command (one
  // command byte, six letters) gives 4 + 7 = 11. Zero means that more bytes are needed.
  const std::size_t length = 4 + (byte(0) | byte(1) << 8 | byte(2) << 16);
  return bytes.size() < length ? 0 : length;
}

// A command (sequence 0) of the text protocol (0x03) whose statement is COMMIT.
bool IsCommit(const std::string& packet) {
  if (packet.size() < 5 || packet[3] != 0 || packet[4] != 0x03) return false;
  std::string statement;
  // Whitespace is dropped and case folded, so " commit " matches too, but "COMMIT;" does not.
  for (std::size_t i = 5; i < packet.size(); ++i)
    if (!std::isspace(static_cast<unsigned char>(packet[i]))) statement += static_cast<char>(std::toupper(static_cast<unsigned char>(packet[i])));
  return statement == "COMMIT";
}

// The server's whole answer to one command, within ten seconds.
std::string ReadAnswer(int fd) {
  std::string answer;
  char buffer[4096];
  while (PacketLength(answer) == 0) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  return answer;
}

struct Relay {
  int client;
  int server;
  std::string fromClient;  // not yet a whole packet
  bool over = false;
};

}  // namespace

CommitCutProxy::CommitCutProxy(const std::string& serverHost, int serverPort, TCut cut, TAfterwards afterwards)
    : host_(serverHost), serverPort_(serverPort), mode_(cut), afterwards_(afterwards) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays zero, so the system picks a free one, which getsockname then reads back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    error_ = std::strerror(errno);
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Loop(); });
}

CommitCutProxy::~CommitCutProxy() {
  // The loop sees the flag after at most one idle poll of 20 ms.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

void CommitCutProxy::Loop() {
  std::vector<Relay> relays;
  char buffer[65536];
  while (!stop_) {
    // Rebuilt every round: entry 0 is the listener, and relay i has its client at 1 + 2i and its
    // server at 2 + 2i.
    std::vector<pollfd> watched{{listener_, POLLIN, 0}};
    for (const Relay& r : relays) {
      watched.push_back({r.client, POLLIN, 0});
      watched.push_back({r.server, POLLIN, 0});
    }
    if (::poll(watched.data(), watched.size(), 20) <= 0) continue;
    // A relay accepted in this round has no entry in watched, so the pass below stops at the old
    // count.
    const std::size_t polled = relays.size();
    if (watched[0].revents != 0) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        const int server = cut_ && afterwards_ == TAfterwards::Refuse ? -1 : ConnectTo(host_, serverPort_);
        if (server < 0) ::close(client);
        else relays.push_back({client, server, {}});
      }
    }
    for (std::size_t i = 0; i < polled; ++i) {
      Relay& r = relays[i];
      if (watched[2 + 2 * i].revents != 0) {
        const ssize_t got = ::recv(r.server, buffer, sizeof buffer, 0);
        r.over = got <= 0 || !SendAll(r.client, buffer, static_cast<std::size_t>(got));
      }
      if (r.over || watched[1 + 2 * i].revents == 0) continue;
      const ssize_t got = ::recv(r.client, buffer, sizeof buffer, 0);
      if (got <= 0) {
        r.over = true;
        continue;
      }
      r.fromClient.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t length; !r.over && (length = PacketLength(r.fromClient)) != 0;) {
        const std::string packet = r.fromClient.substr(0, length);
        r.fromClient.erase(0, length);
        if (!cut_ && IsCommit(packet)) {
          // With BeforeTheServer the condition fails at once and the packet is dropped unsent.
          if (mode_ == TCut::AfterTheAnswer && SendAll(r.server, packet.data(), packet.size())) {
            const std::string answer = ReadAnswer(r.server);
            committed_ = answer.size() > 4 && answer[4] == 0x00;  // an OK packet
          }
          // Set after committed_ and before the sockets close, so a client that notices the loss
          // finds both results settled.
          cut_ = true;
          r.over = true;
        } else {
          r.over = !SendAll(r.server, packet.data(), packet.size());
        }
      }
    }
    // Relays are erased only after the pass, because erasing earlier would shift the indexes that
    // pair them with watched.
    for (auto it = relays.begin(); it != relays.end();) {
      if (!it->over) {
        ++it;
        continue;
      }
      ::close(it->client);
      ::close(it->server);
      it = relays.erase(it);
    }
  }
  for (const Relay& r : relays) {
    ::close(r.client);
    ::close(r.server);
  }
}

}  // namespace pennaro::test
