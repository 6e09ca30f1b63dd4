#pragma once
// A frame sink that records what would reach the device, and a scheduler whose time tests
// move by hand: "nothing was sent" is an empty list, not a wait.
#include <algorithm>
#include <functional>
#include <vector>

#include "link/command_sink.h"
#include "link/send_pacer.h"
#include "tests/support/frames.h"

namespace testsupport {

class RecordingSink : public devlink::CommandSink {
 public:
  int Enqueue(const devlink::CommandFrame& frame) override {
    if (!online) return -1;
    frames.emplace_back(frame.begin(), frame.end());
    if (clock) times.push_back(*clock);
    return 0;
  }
  // Every recorded frame, concatenated.
  Bytes All() const {
    Bytes out;
    for (const Bytes& f : frames)
      out.insert(out.end(), f.begin(), f.end());
    return out;
  }
  void Clear() {
    frames.clear();
    times.clear();
  }

  bool online = true;
  const int* clock = nullptr;  // when set, the time of each frame goes to times
  std::vector<Bytes> frames;
  std::vector<int> times;
};

class ManualScheduler : public devlink::Scheduler {
 public:
  void After(int milliseconds, std::function<void()> call) override {
    calls_.push_back({now_ + milliseconds, seq_++, std::move(call)});
  }
  // Moves time on, running every call that falls due, in time order.
  void Advance(int milliseconds) {
    const int end = now_ + milliseconds;
    for (;;) {
      auto next = std::min_element(calls_.begin(), calls_.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
      });
      if (next == calls_.end() || next->due > end) break;
      now_ = next->due;
      std::function<void()> call = std::move(next->call);
      calls_.erase(next);
      call();
    }
    now_ = end;
  }
  int Now() const { return now_; }
  const int* Clock() const { return &now_; }
  size_t PendingCalls() const { return calls_.size(); }

 private:
  struct Call {
    int due;
    int seq;
    std::function<void()> call;
  };
  std::vector<Call> calls_;
  int now_ = 0;
  int seq_ = 0;
};

// A recording sink behind a pacer on a manual clock, as the pages and bars see it.
struct PacedSink {
  PacedSink() { sink.clock = scheduler.Clock(); }
  RecordingSink sink;
  ManualScheduler scheduler;
  devlink::SendPacer pacer{sink, scheduler};
};

}  // namespace testsupport
