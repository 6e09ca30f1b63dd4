#pragma once
// A pty standing in for a serial port: its slave is linked as COMn in a private port directory
// that VELTRANO_PORT_DIR points at.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace devlink::testing {

// Creates the directory and points VELTRANO_PORT_DIR at it for the object's lifetime.
class PortDir {
 public:
  PortDir() { ::setenv("VELTRANO_PORT_DIR", path_.c_str(), 1); }
  ~PortDir() { ::unsetenv("VELTRANO_PORT_DIR"); }
  PortDir(const PortDir&) = delete;
  PortDir& operator=(const PortDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  const testsupport::TempFolder folder_{"veltrano-link"};
  const std::string path_ = folder_.path().string();
};

class PtyPort {
 public:
  PtyPort() {
    struct termios raw {};
    ::cfmakeraw(&raw);
    char name[256] = {};
    int master = -1;
    if (::openpty(&master, &slave_, name, &raw, nullptr) == 0) {
      slavePath_ = name;
      ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
      master_ = master;
    }
  }
  ~PtyPort() {
    CloseMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  bool ok() const { return !slavePath_.empty(); }
  int master() const { return master_; }
  // The test's own descriptor of the port side, e.g. to stop its output with tcflow.
  int slave() const { return slave_; }
  const std::string& slavePath() const { return slavePath_; }

  // Makes the slave reachable as COMn in dir.
  void LinkAs(const PortDir& dir, int com) const {
    std::filesystem::create_symlink(slavePath_, dir.path() + "/COM" + std::to_string(com));
  }

  void Write(std::span<const uint8_t> bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        struct pollfd pfd = {master_, POLLOUT, 0};
        ::poll(&pfd, 1, 100);
      }
    }
  }

  // Reads until count bytes have come or timeoutMs passed without reaching it. With a pump,
  // the wait runs it every few milliseconds (to keep an event loop going).
  std::vector<uint8_t> Read(size_t count, int timeoutMs,
                            const std::function<void()>& pump = {}) const {
    std::vector<uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) break;
      if (pump) pump();
      struct pollfd pfd = {master_, POLLIN, 0};
      const int waitMs = static_cast<int>(pump ? std::min<long long>(left, 10) : left);
      if (::poll(&pfd, 1, waitMs) <= 0) continue;
      uint8_t chunk[512];
      const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - bytes.size()));
      if (n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
  }

  // Until count bytes written to the master wait on the port side to be read; false after
  // timeoutMs without them.
  bool AwaitInput(size_t count, int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      int waiting = 0;
      if (::ioctl(slave_, FIONREAD, &waiting) != 0) return false;
      if (static_cast<size_t>(waiting) >= count) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      if (waiting > 0) {
        // The rest is on its way through the pty and follows within moments.
        std::this_thread::yield();
        continue;
      }
      struct pollfd pfd = {slave_, POLLIN, 0};
      ::poll(&pfd, 1, static_cast<int>(left));
    }
  }

  // Everything that arrives within waitMs, while the pump keeps an event loop going.
  std::vector<uint8_t> Collect(int waitMs, const std::function<void()>& pump) const {
    return Read(SIZE_MAX, waitMs, pump);
  }

  // Everything that has arrived within quietMs of the last byte.
  std::vector<uint8_t> Drain(int quietMs = 100) const {
    std::vector<uint8_t> bytes;
    for (;;) {
      struct pollfd pfd = {master_, POLLIN, 0};
      if (::poll(&pfd, 1, quietMs) <= 0) return bytes;
      uint8_t chunk[512];
      const ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n <= 0) return bytes;
      bytes.insert(bytes.end(), chunk, chunk + n);
    }
  }

  // What an unplugged adapter looks like from the port's side.
  void CloseMaster() {
    const int fd = master_.exchange(-1);
    if (fd >= 0) ::close(fd);
  }

 private:
  std::atomic<int> master_{-1};
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace devlink::testing
