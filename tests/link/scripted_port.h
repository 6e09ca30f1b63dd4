#pragma once
// A port whose writes follow a script and whose clock moves only when a write waits, so that
// the link's workers can be driven through errors, time-outs and partial writes without a
// device and without sleeping.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "link/serial_port.h"

namespace devlink::testing {

class ScriptedPort : public SerialPort {
 public:
  using Clock = std::chrono::steady_clock;

  // What one write does. Success takes every byte; an error takes `taken` bytes first; a
  // time-out also moves the clock on by the write's time-out. blockUntilInterrupt: the write
  // waits for Interrupt and is then cancelled.
  struct WriteStep {
    PortResult result;
    size_t taken = 0;
    bool blockUntilInterrupt = false;
  };

  void ScriptWrites(std::vector<WriteStep> steps) {
    std::lock_guard lock(mutex_);
    writes_.assign(steps.begin(), steps.end());
  }
  // The next wait for an event reports the device as gone.
  void HangUp() {
    std::lock_guard lock(mutex_);
    hungUp_ = true;
    changed_.notify_all();
  }
  Clock::time_point Now() const {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void Advance(Clock::duration by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }
  // What the driver says it still holds of the bytes written (at most all of them).
  void SetOutputQueue(size_t bytes) {
    std::lock_guard lock(mutex_);
    outputQueue_ = bytes;
  }
  std::optional<size_t> GetOutputQueue() override {
    std::lock_guard lock(mutex_);
    return outputQueue_;
  }

  ProbeResult Probe(std::string_view) override { return {PortAvailability::kAvailable, 0}; }
  PortResult Open(std::string_view) override {
    std::lock_guard lock(mutex_);
    open_ = true;
    return {};
  }
  PortResult Close() override {
    std::lock_guard lock(mutex_);
    open_ = false;
    return {};
  }
  bool IsOpen() const override {
    std::lock_guard lock(mutex_);
    return open_;
  }
  PortResult ConfigureLine(uint32_t, int, Parity, StopBits) override { return {}; }
  PortResult SetReadMode(ReadMode) override { return {}; }
  PortResult SetEventMask(uint32_t mask) override {
    std::lock_guard lock(mutex_);
    mask_ = mask;
    ++maskSets_;
    changed_.notify_all();
    return {};
  }
  uint32_t GetEventMask() override {
    std::lock_guard lock(mutex_);
    return mask_;
  }
  uint32_t TakeEvents() override { return 0; }
  // Nothing ever arrives: a wait ends by a hang-up, a new mask or an interrupt only.
  PortResult WaitForEvent(uint32_t) override {
    std::unique_lock lock(mutex_);
    const int sets = maskSets_;
    changed_.wait(lock, [&] { return hungUp_ || interrupted_ || maskSets_ != sets; });
    if (interrupted_) return PortError::kCancelled;
    return hungUp_ ? PortResult(PortError::kDeviceGone) : PortResult();
  }
  PortResult Read(void*, size_t, size_t* got, uint32_t) override {
    if (got != nullptr) *got = 0;
    return {};
  }
  PortResult Write(const void*, size_t length, size_t* written, uint32_t timeoutMs) override {
    std::unique_lock lock(mutex_);
    WriteStep step;
    if (!writes_.empty()) {
      step = writes_.front();
      writes_.pop_front();
    }
    if (written != nullptr) *written = 0;
    if (interrupted_) return PortError::kCancelled;
    if (step.blockUntilInterrupt) {
      changed_.wait(lock, [this] { return interrupted_; });
      return PortError::kCancelled;
    }
    if (step.result.Ok()) step.taken = length;
    if (step.result == PortError::kTimeout) now_ += std::chrono::milliseconds(timeoutMs);
    if (written != nullptr) *written = std::min(step.taken, length);
    return step.result;
  }
  void Interrupt() override {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    changed_.notify_all();
  }
  void ClearInterrupt() override {
    std::lock_guard lock(mutex_);
    interrupted_ = false;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<WriteStep> writes_;
  Clock::time_point now_ = Clock::time_point() + std::chrono::hours(1);
  bool open_ = false;
  bool hungUp_ = false;
  bool interrupted_ = false;
  uint32_t mask_ = 0;
  int maskSets_ = 0;
  size_t outputQueue_ = 0;
};

}  // namespace devlink::testing
