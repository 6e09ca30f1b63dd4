// Transmit half of the link: command frames into the ring, the worker drains it to the port.
#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>

#include "link/command_frames.h"
#include "link/device_link.h"
#include "params/codecs.h"

namespace devlink {

namespace {
constexpr uint32_t kWriteTimeoutMs = 1000;
constexpr auto kIdleWait = std::chrono::milliseconds(100);
constexpr auto kWritePause = std::chrono::milliseconds(50);

// Polls and the start request ask the device for something; a lost one changes no value.
bool IsEdit(std::span<const uint8_t> bytes) {
  const auto is = [&](std::span<const uint8_t> frame) {
    return std::equal(bytes.begin(), bytes.end(), frame.begin(), frame.end());
  };
  return !is(kPollFrame) && !is(kStartFrame);
}
}  // namespace

int DeviceLink::EnqueueBytes(std::span<const uint8_t> bytes) {
  if (!IsPortOpen()) return -1;
  // Nothing to queue, and no edit to count.
  if (bytes.empty()) return transmit_.running ? 0 : -1;
  {
    std::lock_guard lock(linkMutex_);
    if (!transmit_.running) return -1;
    // All or nothing: a frame cut short would garble the device's input.
    if (!ring_.Push(bytes)) {
      if (IsEdit(bytes)) ++refusedEdits_;
      return -1;
    }
    queuedTotal_ += bytes.size();
    if (IsEdit(bytes)) editEnds_.push_back(queuedTotal_);
    if (std::ranges::equal(bytes, kPollFrame)) pollEnds_.push_back(queuedTotal_);
  }
  wake_.notify_all();
  return 0;
}

int DeviceLink::UndeliveredEdits() const {
  std::lock_guard lock(linkMutex_);
  return static_cast<int>(editEnds_.size()) + refusedEdits_;
}

void DeviceLink::MarkDelivered(uint64_t delivered) {
  while (!editEnds_.empty() && editEnds_.front() <= delivered)
    editEnds_.pop_front();
}

std::vector<uint8_t> DeviceLink::QueuedBytes() const {
  std::lock_guard lock(linkMutex_);
  return ring_.Contents();
}

int DeviceLink::SendShortFrame(const uint8_t* payload, size_t length) {
  if (payload == nullptr && length != 0) return -1;
  const auto frame = BuildShortFrame({payload, length});
  if (!frame) return -1;
  return EnqueueBytes(*frame);
}

int DeviceLink::Enqueue(const CommandFrame& frame) {
  return EnqueueBytes(frame);
}

int DeviceLink::SendValue(int code, double value) {
  return devlink::SendValue(*this, code, value);
}

int DeviceLink::SendBandValue(int code, int sub, double value) {
  return devlink::SendBandValue(*this, code, sub, value);
}

int DeviceLink::SendWordValue(int code, int sub, double value) {
  return EnqueueBytes(WordValueFrame(code, sub, value));
}

int DeviceLink::SendFrequency(int code, int sub, double hertz) {
  return devlink::SendFrequency(*this, code, sub, hertz);
}

int DeviceLink::SendGain(int code, int sub, double decibels) {
  return devlink::SendGain(*this, code, sub, decibels);
}

int DeviceLink::SendQ(int code, int sub, double q) {
  return devlink::SendQ(*this, code, sub, q);
}

int DeviceLink::SendStartRequest() {
  if (!IsPortOpen()) return -1;
  return EnqueueBytes(kStartFrame);
}

int DeviceLink::SendPoll() {
  if (!IsPortOpen()) return -1;
  return EnqueueBytes(kPollFrame);
}

int DeviceLink::SendHandshake() {
  if (!IsPortOpen()) return -1;
  std::lock_guard lock(linkMutex_);
  size_t written = 0;
  const PortResult rc =
      serial_.Write(kHandshakeFrame.data(), kHandshakeFrame.size(), &written, kWriteTimeoutMs);
  return rc.Ok() ? 0 : -1;
}

int DeviceLink::StartTransmitWorker() {
  if (!IsPortOpen() || transmit_.active) return -1;
  if (transmit_.thread.joinable()) transmit_.thread.join();
  {
    std::lock_guard lock(linkMutex_);
    transmit_.running = true;
  }
  // Queued before the thread exists, so that no frame queued meanwhile can pass it.
  SendStartRequest();
  transmit_.active = true;
  workerAttempt_ = attempt_.load();
  try {
    transmit_.thread = std::thread([this] { TransmitWorker(); });
  } catch (const std::system_error&) {
    transmit_.running = false;
    transmit_.active = false;
    return -1;
  }
  return 0;
}

void DeviceLink::TransmitWorker() {
  std::array<uint8_t, kChunkSize> staging{};
  // The part of the chunk in staging that the port has not taken yet.
  size_t stagedFrom = 0;
  size_t stagedTo = 0;
  // Bytes the port took on this connection, and of those the ones it has sent on.
  uint64_t accepted = 0;
  uint64_t sent = 0;
  // When the output last moved, or had nothing waiting.
  Clock::time_point movedAt = now_();
  // Since when a poll the port took waits for the device's answer, and the valid frames seen
  // by then.
  bool pollWaits = false;
  Clock::time_point pollWaitsSince;
  uint64_t framesSeen = validFrames_;
  // Takes in what has left the port since the last look and what the device answered; the
  // cause of a loss once bytes have waited for the stall limit without any of them moving, or
  // a poll has waited for the silence limit without any valid frame.
  const auto look = [&](bool bytesWait) -> std::optional<LinkLoss::Cause> {
    const uint64_t inQueue = std::min<uint64_t>(accepted, serial_.GetOutputQueue().value_or(0));
    const Clock::time_point now = now_();
    if (accepted - inQueue > sent || (!bytesWait && inQueue == 0)) movedAt = now;
    sent = std::max(sent, accepted - inQueue);
    std::lock_guard lock(linkMutex_);
    MarkDelivered(sent);
    for (; !pollEnds_.empty() && pollEnds_.front() <= accepted; pollEnds_.pop_front()) {
      if (!pollWaits) pollWaitsSince = now;
      pollWaits = true;
    }
    if (const uint64_t frames = validFrames_; frames != framesSeen) {
      framesSeen = frames;
      pollWaits = false;
    }
    if ((bytesWait || inQueue > 0) && now - movedAt >= kStallLimit) {
      return LinkLoss::Cause::kStalled;
    }
    // Only a receive worker sees the answers.
    if (pollWaits && receive_.active && now - pollWaitsSince >= kSilenceLimit) {
      return LinkLoss::Cause::kSilent;
    }
    return std::nullopt;
  };
  bool lost = false;
  LinkLoss::Cause cause = LinkLoss::Cause::kGone;
  std::unique_lock lock(linkMutex_);
  while (transmit_.running) {
    if (lossPending_) {
      // The receive worker lost the port. What reached the device is counted after one more
      // look: an edit it took just before the loss is delivered, not lost.
      lock.unlock();
      look(false);
      lock.lock();
      lost = true;
      cause = *lossPending_;
      break;
    }
    if (stagedFrom == stagedTo && ring_.Size() > 0) {
      stagedFrom = 0;
      stagedTo = ring_.Take(staging);
    }
    if (stagedFrom == stagedTo) {
      // Nothing to write; what the port still holds must drain all the same.
      lock.unlock();
      const std::optional<LinkLoss::Cause> loss = look(false);
      lock.lock();
      if (loss) {
        lost = true;
        cause = *loss;
        break;
      }
      wake_.wait_for(lock, kIdleWait, [this] {
        return !transmit_.running || lossPending_.has_value() || ring_.Size() > 0;
      });
      continue;
    }
    lock.unlock();

    const std::span<const uint8_t> chunk(staging.data() + stagedFrom, stagedTo - stagedFrom);
    LinkTrace* trace = trace_;
    if (trace != nullptr) trace->OnChunkStarting(chunk);
    // Ends with the stall limit at the latest, so the loss is seen on time.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(kStallLimit - (now_() - movedAt));
    const uint32_t timeout =
        static_cast<uint32_t>(std::clamp<int64_t>(left.count(), 1, kWriteTimeoutMs));
    size_t written = 0;
    const PortResult rc = serial_.Write(chunk.data(), chunk.size(), &written, timeout);
    if (trace != nullptr) trace->OnChunkWritten(chunk, rc);
    accepted += written;
    stagedFrom += std::min(written, chunk.size());
    const std::optional<LinkLoss::Cause> loss = look(true);

    lock.lock();
    if (rc == PortError::kDeviceGone || loss) {
      lost = true;
      cause = rc == PortError::kDeviceGone ? LinkLoss::Cause::kGone : *loss;
      break;
    }
    // Only this worker's stop or a loss cuts the pause short: queued frames and the other
    // workers' stops signal conditions of their own.
    const auto pauseEnd = Clock::now() + kWritePause;
    while (transmit_.running && !lossPending_.has_value() &&
           transmit_.stopped.wait_until(lock, pauseEnd) != std::cv_status::timeout) {
      if (trace != nullptr && transmit_.running && !lossPending_.has_value()) trace->OnPauseWoken();
    }
  }
  if (lost) {
    // Nothing more is taken: what the ring and the port hold is counted as undelivered.
    transmit_.running = false;
    lock.unlock();
    ReportLinkLostOnce(cause);
  } else {
    lock.unlock();
  }
  FinishWorker(transmit_, Worker::kTransmit);
}

}  // namespace devlink
