#pragma once
// What the link reports, recorded for tests: an owner and a trace of the workers.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <span>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "link/link_owner.h"

namespace devlink {

inline void PrintTo(const LinkLoss& loss, std::ostream* out) {
  *out << "{cause " << static_cast<int>(loss.cause) << ", undelivered " << loss.undelivered << "}";
}

}  // namespace devlink

namespace devlink::testing {

using Clock = std::chrono::steady_clock;

// For link state that changes without a report: polls until done or the timeout.
template <class Predicate>
bool Eventually(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Waits on its own condition; every recorded event wakes the waiters.
class Waitable {
 public:
  template <class Predicate>
  bool WaitFor(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, done);
  }

 protected:
  void Changed() { changed_.notify_all(); }
  std::mutex mutex_;
  std::condition_variable changed_;
};

class Recorder : public LinkOwner, public Waitable {
 public:
  struct Status {
    uint64_t attempt;
    int port;
    LinkStatus status;
    PortResult why;
  };
  struct Frame {
    uint64_t attempt;
    std::vector<ParameterValue> values;
    bool refresh;
  };

  void ReportStatus(uint64_t attempt, int port, LinkStatus status, PortResult why) override {
    std::lock_guard lock(mutex_);
    statuses_.push_back({attempt, port, status, why});
    Changed();
  }
  void ReportFrame(uint64_t attempt, std::vector<ParameterValue> values, bool refresh) override {
    std::lock_guard lock(mutex_);
    frames_.push_back({attempt, std::move(values), refresh});
    Changed();
  }
  void ReportLinkLost(uint64_t attempt, LinkLoss loss) override {
    std::lock_guard lock(mutex_);
    lost_.push_back(attempt);
    losses_.push_back(loss);
    Changed();
  }

  // The losses in the order they came.
  std::vector<LinkLoss> Losses() {
    std::lock_guard lock(mutex_);
    return losses_;
  }
  // The ports whose open failed with an errno, each with it.
  struct OpenError {
    int port;
    int error;
    bool operator==(const OpenError&) const = default;
  };
  std::vector<OpenError> OpenErrors() {
    std::lock_guard lock(mutex_);
    std::vector<OpenError> errors;
    for (const Status& s : statuses_) {
      if (s.status == kStatusOpenFailed && s.why.SystemError() != 0) {
        errors.push_back({s.port, s.why.SystemError()});
      }
    }
    return errors;
  }

  // Read these only inside WaitFor's predicate or once the workers have stopped.
  const std::vector<Status>& statuses() const { return statuses_; }
  const std::vector<Frame>& frames() const { return frames_; }
  const std::vector<uint64_t>& lost() const { return lost_; }

  std::vector<Status> Statuses() {
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  std::vector<Frame> Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  size_t LostCount() {
    std::lock_guard lock(mutex_);
    return lost_.size();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    statuses_.clear();
    frames_.clear();
    lost_.clear();
    losses_.clear();
  }

 private:
  std::vector<Status> statuses_;
  std::vector<Frame> frames_;
  std::vector<uint64_t> lost_;
  std::vector<LinkLoss> losses_;
};

class ChunkTrace : public LinkTrace, public Waitable {
 public:
  struct Chunk {
    Clock::time_point at;
    std::vector<uint8_t> bytes;
    PortResult result;
  };

  // While holding, the transmit worker stays in the hook after each write until Release.
  void Hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    Changed();
  }

  void OnChunkWritten(std::span<const uint8_t> chunk, PortResult result) override {
    std::unique_lock lock(mutex_);
    chunks_.push_back({Clock::now(), {chunk.begin(), chunk.end()}, result});
    written_ += chunk.size();
    Changed();
    changed_.wait(lock, [this] { return !holding_; });
  }
  void OnChunkStarting(std::span<const uint8_t>) override {
    std::lock_guard lock(mutex_);
    ++started_;
    Changed();
  }
  void OnPauseWoken() override {
    std::lock_guard lock(mutex_);
    ++pauseWakes_;
  }
  void OnBytesReceived(std::span<const uint8_t> bytes) override {
    std::lock_guard lock(mutex_);
    reads_.emplace_back(bytes.begin(), bytes.end());
    received_ += bytes.size();
    Changed();
  }
  void OnWorkerStopped(Worker worker) override {
    std::lock_guard lock(mutex_);
    stopped_.push_back(worker);
    Changed();
  }

  bool WaitForChunks(size_t count) {
    return WaitFor([&] { return chunks_.size() >= count; });
  }
  // Until the transmit worker is about to write its count-th chunk.
  bool WaitForStarted(size_t count) {
    return WaitFor([&] { return started_ >= count; });
  }
  int PauseWakes() {
    std::lock_guard lock(mutex_);
    return pauseWakes_;
  }
  bool WaitForWritten(size_t bytes) {
    return WaitFor([&] { return written_ >= bytes; });
  }
  // Until a write has ended with this result.
  bool WaitForResult(PortResult result) {
    return WaitFor([&] {
      return std::any_of(chunks_.begin(), chunks_.end(),
                         [&](const Chunk& c) { return c.result == result; });
    });
  }
  std::vector<Chunk> Chunks() {
    std::lock_guard lock(mutex_);
    return chunks_;
  }
  // Until the receive worker has read and assembled this many bytes.
  bool WaitForReceived(size_t bytes) {
    return WaitFor([&] { return received_ >= bytes; });
  }
  // The receive worker's reads, each with its bytes.
  std::vector<std::vector<uint8_t>> Reads() {
    std::lock_guard lock(mutex_);
    return reads_;
  }
  std::vector<Worker> Stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
  }

 private:
  bool holding_ = false;
  size_t started_ = 0;
  int pauseWakes_ = 0;
  std::vector<Chunk> chunks_;
  size_t written_ = 0;
  std::vector<std::vector<uint8_t>> reads_;
  size_t received_ = 0;
  std::vector<Worker> stopped_;
};

}  // namespace devlink::testing
