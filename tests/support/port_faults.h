#pragma once
// COM1 of a port folder made to fail the way a user's port fails, for the window and the tool.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/pty_port.h"

namespace testsupport {

enum class PortFaultCase { kNoPermission, kHeldByAnother, kMissing, kFolder };

class FaultyPort {
 public:
  FaultyPort(const std::string& dir, PortFaultCase fault) {
    const std::string com1 = dir + "/COM1";
    switch (fault) {
      case PortFaultCase::kNoPermission:
        // A node the user may not open, as a port of the dialout group is to others.
        std::ofstream(com1).put('\0');
        ::chmod(com1.c_str(), 0);
        break;
      case PortFaultCase::kHeldByAnother:
        std::filesystem::create_symlink(pty_.slavePath(), com1);
        holder_ = ::open(com1.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::flock(holder_, LOCK_EX | LOCK_NB);
        break;
      case PortFaultCase::kMissing:
        break;
      case PortFaultCase::kFolder:
        std::filesystem::create_directory(com1);
        break;
    }
  }
  ~FaultyPort() {
    if (holder_ >= 0) ::close(holder_);
  }
  FaultyPort(const FaultyPort&) = delete;
  FaultyPort& operator=(const FaultyPort&) = delete;

 private:
  devlink::testing::PtyPort pty_;
  int holder_ = -1;
};

// Root opens any file whatever its mode. For its lifetime this takes that away from the calling
// thread and from the threads it starts (capabilities are each thread's own), so that root
// meets a denied port as a user does. Nothing changes for a user.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    if (Get(saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    changed_ = Set(reduced) == 0;
  }
  ~WithoutFileOverride() {
    if (changed_) Set(saved_);
  }
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

 private:
  static long Get(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data);
  }
  static long Set(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data);
  }

  __user_cap_data_struct saved_[2]{};
  bool changed_ = false;
};

}  // namespace testsupport
