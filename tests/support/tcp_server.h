#pragma once
// Loopback TCP ends for network port tests: a listener that accepts (or only lets the kernel
// complete connects), and a port number nobody listens on.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The port of a socket bound on 127.0.0.1 and closed again, without listening: a connect to
// it is refused.
inline int RefusingPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Listens on 127.0.0.1. Connects complete whether or not Accept is called, so a listener that
// never accepts is a server that takes the connection and says nothing.
class TcpListener {
 public:
  TcpListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~TcpListener() {
    CloseClient();
    ::close(listener_);
  }
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  int Port() const { return port_; }
  int ClientFd() const { return client_; }
  std::string Address(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }

  // Takes the next connection as the client; false after timeoutMs without one.
  bool Accept(int timeoutMs = 5000) {
    pollfd pfd{listener_, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
    CloseClient();
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }
  void Send(const std::vector<uint8_t>& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // Reads until count bytes have come, the client closed, or timeoutMs passed.
  std::vector<uint8_t> Receive(size_t count, int timeoutMs = 5000) const {
    std::vector<uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      pollfd pfd{client_, POLLIN, 0};
      if (left <= 0 || ::poll(&pfd, 1, static_cast<int>(left)) <= 0) break;
      uint8_t chunk[512];
      const ssize_t n = ::recv(client_, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
      if (n <= 0) break;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
  }
  // Sends what the client takes within timeoutMs, without waiting for the rest; how much.
  size_t SendFor(const std::vector<uint8_t>& bytes, int timeoutMs) const {
    pollfd pfd{client_, POLLOUT, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0) return 0;
    const ssize_t n = ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Drops whatever the client has sent so far.
  void Drain() const {
    uint8_t chunk[4096];
    while (::recv(client_, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
    }
  }
  void CloseClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
  }

 private:
  int listener_ = -1;
  int client_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
