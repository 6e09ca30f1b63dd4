/*
 * Frames leave through Drain, which sends until it meets an entry with a pause left; it then
 * schedules itself, and waiting_ keeps new calls from draining until that call comes.
 */
#include "link/send_pacer.h"

namespace devlink {

int SendPacer::Enqueue(const CommandFrame& frame) {
  return EnqueueAfter(0, frame);
}

int SendPacer::EnqueueAfter(int milliseconds, const CommandFrame& frame) {
  // With holdMs_ 30, a pause of 200 becomes 230; no pause stays 0.
  outbox_.push_back({milliseconds > 0 ? milliseconds + holdMs_ : 0, frame,
                     waiting_ || milliseconds > 0, std::chrono::steady_clock::now()});
  return waiting_ ? 0 : Drain();
}

int SendPacer::Drain() {
  int result = 0;
  while (!outbox_.empty()) {
    Entry& front = outbox_.front();
    if (front.pauseMs > 0) {
      const int pause = front.pauseMs;
      // Cleared first, so the next Drain sends this entry instead of pausing again.
      front.pauseMs = 0;
      waiting_ = true;
      scheduler_.After(pause, [this] {
        waiting_ = false;
        Drain();
      });
      return 0;
    }
    const Entry sent = front;
    outbox_.pop_front();
    result = sink_.Enqueue(sent.frame);
    if (sent.held && held_) {
      held_(sent.frame, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - sent.queued)
                                             .count()));
    }
  }
  return result;
}

}  // namespace devlink
