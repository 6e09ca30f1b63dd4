#pragma once
// An ordered outbox in front of a frame sink. A released band point sends its frequency and,
// a pause later, its gain; every frame sent meanwhile waits behind that gain, so the device
// always ends on the user's last value. Nobody sleeps: the pause is a scheduled call.
#include <chrono>
#include <deque>
#include <functional>

#include "link/command_sink.h"

namespace devlink {

// Runs a call later on the caller's thread.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual void After(int milliseconds, std::function<void()> call) = 0;
};

class SendPacer : public CommandSink {
 public:
  // Frequency then gain of a released band point.
  static constexpr int kReleasePauseMs = 200;

  // holdMs: the longest the sink may keep a frame before it is on the line; every pause is
  // lengthened by it, so the spacing holds where the device receives the frames.
  SendPacer(CommandSink& sink, Scheduler& scheduler, int holdMs = 0)
      : sink_(sink), scheduler_(scheduler), holdMs_(holdMs) {}
  SendPacer(const SendPacer&) = delete;
  SendPacer& operator=(const SendPacer&) = delete;

  // At once unless a pause is pending; then after everything queued before it. The result is
  // the sink's when the frame left at once, otherwise 0.
  int Enqueue(const CommandFrame& frame) override;
  // Leaves milliseconds after the frames queued before it have left.
  int EnqueueAfter(int milliseconds, const CommandFrame& frame);
  // True while frames wait for a pause to end.
  bool Pending() const { return !outbox_.empty(); }
  // Told of each frame that had to wait for a pause, as it leaves, with how long it waited.
  using HeldObserver = std::function<void(const CommandFrame& frame, int waitedMs)>;
  void SetHeldObserver(HeldObserver observer) { held_ = std::move(observer); }

 private:
  struct Entry {
    int pauseMs;
    CommandFrame frame;
    bool held;  // behind a pause, its own or one before it
    std::chrono::steady_clock::time_point queued;
  };
  int Drain();

  CommandSink& sink_;
  Scheduler& scheduler_;
  int holdMs_;
  std::deque<Entry> outbox_;
  bool waiting_ = false;
  HeldObserver held_;
};

}  // namespace devlink
