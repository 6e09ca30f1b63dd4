#pragma once
// Debian's ser2net in front of a device file on a loopback port, raw or with RFC 2217, started
// and stopped by the test. The port stays the same across a stop and a start.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tcp_server.h"

extern char** environ;

namespace testsupport {

class Ser2net {
 public:
  // Serves device (57600 8N1) on a free port of 127.0.0.1; its config and log go to folder.
  Ser2net(const std::string& device, bool rfc2217, const std::filesystem::path& folder)
      : Ser2net(std::vector<std::string>{device}, rfc2217, folder) {}
  // Serves each device on a port of its own, all from one server, as in a rack of rooms.
  Ser2net(const std::vector<std::string>& devices, bool rfc2217,
          const std::filesystem::path& folder)
      : rfc2217_(rfc2217), config_(folder / "ser2net.yaml"), log_(folder / "ser2net.log") {
    std::ofstream config(config_);
    config << "%YAML 1.1\n---\n";
    for (size_t i = 0; i < devices.size(); ++i) {
      int port = RefusingPort();
      while (std::find(ports_.begin(), ports_.end(), port) != ports_.end())
        port = RefusingPort();
      ports_.push_back(port);
      config << "connection: &device" << i << "\n"
             << "  accepter: " << (rfc2217 ? "telnet(rfc2217),tcp" : "tcp") << ",127.0.0.1,"
             << ports_.back() << "\n"
             << "  connector: serialdev," << devices[i] << ",57600n81,local\n"
             << "  options:\n"
             << "    kickolduser: true\n";
    }
  }
  ~Ser2net() { Stop(); }
  Ser2net(const Ser2net&) = delete;
  Ser2net& operator=(const Ser2net&) = delete;

  static std::string Program() {
    for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net"}) {
      if (::access(path, X_OK) == 0) return path;
    }
    return {};
  }

  // Starts it in the foreground, without UUCP locks, and waits until it listens; false with
  // the reason in error when it does not come up.
  bool Start(std::string* error) {
    const std::string program = Program();
    if (program.empty()) {
      *error = "ser2net is not installed (./run installs it)";
      return false;
    }
    const std::string config = config_.string();
    const std::string log = log_.string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    const char* argv[] = {program.c_str(), "-n", "-u", "-c", config.c_str(), nullptr};
    const int rc = posix_spawn(&pid_, program.c_str(), &files, nullptr,
                               const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) {
      pid_ = -1;
      *error = "cannot start " + program;
      return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::all_of(ports_.begin(), ports_.end(), [this](int p) { return Listening(p); })) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > end) {
        pid_ = -1;
        *error = "ser2net did not come up: " + Log();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  void Stop() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // The address of the first device, or of device i.
  std::string Address(size_t i = 0) const {
    return std::string(rfc2217_ ? "rfc2217" : "socket") +
           "://127.0.0.1:" + std::to_string(ports_.at(i));
  }
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  // Whether 127.0.0.1:port is in the kernel's table of listening sockets; asked there rather
  // than by connecting, which would open the device.
  bool Listening(int port) const {
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      if (local == wanted && state == "0A") return true;
    }
    return false;
  }

  bool rfc2217_;
  std::vector<int> ports_;
  std::filesystem::path config_;
  std::filesystem::path log_;
  pid_t pid_ = -1;
};

}  // namespace testsupport
