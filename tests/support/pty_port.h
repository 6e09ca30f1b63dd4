#pragma once
// A real pty standing in for the device's serial port: COMn in a private port folder is a
// link to the pty's slave, and the test reads what the program wrote from the master.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class PortDir {
 public:
  PortDir() {
    char pattern[] = "/tmp/veltrano-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("VELTRANO_PORT_DIR", dir_.c_str(), 1);
  }
  ~PortDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& Path() const { return dir_; }

 private:
  std::string dir_;
};

class PtyPort {
 public:
  PtyPort(const PortDir& dir, int com) {
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) == 0) {
      termios t{};
      tcgetattr(slave, &t);
      cfmakeraw(&t);
      tcsetattr(slave, TCSANOW, &t);
      slaveName_ = ttyname(slave);
      // Keep our own slave end open so the master never sees a hang-up between opens.
      slave_ = slave;
      link_ = dir.Path() + "/COM" + std::to_string(com);
      std::filesystem::create_symlink(slaveName_, link_);
      fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
  }
  ~PtyPort() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    std::error_code ec;
    std::filesystem::remove(link_, ec);
  }
  bool Ok() const { return master_ >= 0; }
  int Master() const { return master_; }

  // Reads whatever arrives until `count` bytes are there or the wait ends. With a pump, the
  // wait runs it every few milliseconds (to keep an event loop going).
  std::vector<uint8_t> Read(size_t count, int waitMs = 3000,
                            const std::function<void()>& pump = {}) {
    std::vector<uint8_t> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (out.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      if (pump) pump();
      pollfd p{master_, POLLIN, 0};
      const int waitNow = static_cast<int>(left.count());
      const int ready = poll(&p, 1, pump ? std::min(10, waitNow) : waitNow);
      if (ready == 0 && pump) continue;
      if (ready <= 0) break;
      uint8_t buf[512];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

  // Everything that arrives within waitMs.
  std::vector<uint8_t> Drain(int waitMs, const std::function<void()>& pump = {}) {
    return Read(SIZE_MAX, waitMs, pump);
  }

  void Write(const std::vector<uint8_t>& bytes) {
    if (::write(master_, bytes.data(), bytes.size()) < 0) return;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
  std::string link_;
};

}  // namespace testsupport
