#pragma once
// The waits every port kind is built from: a deadline in the form poll() takes, an interrupt
// that cuts every wait short until it is cleared, and one poll of a descriptor beside them.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "link/port_result.h"

namespace devlink {

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;
  // kInfinite for none.
  explicit Deadline(uint32_t timeoutMs);
  // Milliseconds left, -1 without a deadline.
  int PollTimeout() const;
  bool Passed() const { return PollTimeout() == 0; }

 private:
  bool infinite_;
  Clock::time_point end_;
};

// From any thread: while it is set, every poll through it ends at once with kCancelled.
class InterruptSignal {
 public:
  InterruptSignal();
  ~InterruptSignal();
  InterruptSignal(const InterruptSignal&) = delete;
  InterruptSignal& operator=(const InterruptSignal&) = delete;

  void Set();
  void Clear();
  bool IsSet() const { return set_.load(); }
  // An eventfd that is readable while the signal is set.
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  std::atomic<bool> set_{false};
};

// How a poll of a port's descriptor, beside the interrupt and a wake descriptor, ended: ready,
// or with the result that ends the operation (kCancelled, kTimeout or a system error).
struct PollOutcome {
  PortResult ended;
  short revents = 0;   // the port's, when ready
  bool woken = false;  // the wake descriptor is readable, when ready
};

// Polls fd for events until the deadline, with the interrupt and wakeFd (when >= 0) beside it;
// signals that interrupt the poll itself are waited through.
PollOutcome PollPort(int fd, short events, const InterruptSignal& interrupt, int wakeFd,
                     const Deadline& deadline);

}  // namespace devlink
