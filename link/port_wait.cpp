#include "link/port_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace devlink {

Deadline::Deadline(uint32_t timeoutMs)
    : infinite_(timeoutMs == kInfinite),
      end_(Clock::now() + std::chrono::milliseconds(infinite_ ? 0 : timeoutMs)) {}

int Deadline::PollTimeout() const {
  if (infinite_) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

InterruptSignal::InterruptSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

InterruptSignal::~InterruptSignal() {
  if (fd_ >= 0) ::close(fd_);
}

void InterruptSignal::Set() {
  set_ = true;
  // Never read by the waits: the descriptor stays readable for every poll until cleared.
  const uint64_t one = 1;
  if (fd_ >= 0 && ::write(fd_, &one, sizeof one) < 0) {
    // A full counter is still readable: the interrupt stands either way.
  }
}

void InterruptSignal::Clear() {
  uint64_t value = 0;
  if (fd_ >= 0 && ::read(fd_, &value, sizeof value) < 0) {
    // Not set: nothing to take back.
  }
  set_ = false;
}

PollOutcome PollPort(int fd, short events, const InterruptSignal& interrupt, int wakeFd,
                     const Deadline& deadline) {
  for (;;) {
    struct pollfd fds[3] = {
        {fd, events, 0}, {interrupt.Descriptor(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // A negative descriptor is skipped by poll().
    const int ready = ::poll(fds, 3, deadline.PollTimeout());
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return {PortResult::System(errno)};
    if (interrupt.IsSet() || (fds[1].revents & POLLIN) != 0) return {PortError::kCancelled};
    if (ready == 0) return {PortError::kTimeout};
    return {{}, fds[0].revents, (fds[2].revents & POLLIN) != 0};
  }
}

}  // namespace devlink
