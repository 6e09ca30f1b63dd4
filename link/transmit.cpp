// Transmit half of the link: command frames into the ring, the worker drains it to the port.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include "link/command_frames.h"
#include "link/device_link.h"
#include "params/codecs.h"

namespace devlink {

namespace {
constexpr uint32_t kWriteTimeoutMs = 1000;
constexpr auto kIdleWait = std::chrono::milliseconds(100);
constexpr auto kWritePause = std::chrono::milliseconds(50);
}  // namespace

int DeviceLink::EnqueueBytes(std::span<const uint8_t> bytes) {
  if (!IsPortOpen() || !transmit_.running) return -1;
  // An empty span may have no data pointer at all, which memcpy must not see.
  if (bytes.empty()) return 0;
  {
    std::lock_guard lock(linkMutex_);
    // All or nothing: a frame cut short would garble the device's input.
    if (bytes.size() > ring_.size() - count_) return -1;
    const size_t first = std::min(bytes.size(), ring_.size() - writeIndex_);
    std::memcpy(ring_.data() + writeIndex_, bytes.data(), first);
    std::memcpy(ring_.data(), bytes.data() + first, bytes.size() - first);
    writeIndex_ = (writeIndex_ + bytes.size()) % ring_.size();
    count_ += bytes.size();
  }
  wake_.notify_all();
  return 0;
}

std::vector<uint8_t> DeviceLink::QueuedBytes() const {
  std::lock_guard lock(linkMutex_);
  std::vector<uint8_t> bytes(count_);
  for (size_t i = 0; i < count_; ++i)
    bytes[i] = ring_[(readIndex_ + i) % ring_.size()];
  return bytes;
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
  const int rc =
      serial_.Write(kHandshakeFrame.data(), kHandshakeFrame.size(), &written, kWriteTimeoutMs);
  return rc == kSuccess ? 0 : -1;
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
  // Start of the first of the writes in a row that took no byte.
  bool stalled = false;
  Clock::time_point stalledSince{};
  std::unique_lock lock(linkMutex_);
  while (transmit_.running) {
    if (!IsPortOpen() || count_ == 0) {
      wake_.wait_for(lock, kIdleWait, [this] { return !transmit_.running || count_ > 0; });
      continue;
    }
    const size_t n = std::min(count_, kChunkSize);
    const size_t first = std::min(n, ring_.size() - readIndex_);
    staging.fill(0);
    std::memcpy(staging.data(), ring_.data() + readIndex_, first);
    std::memcpy(staging.data() + first, ring_.data(), n - first);
    readIndex_ = (readIndex_ + n) % ring_.size();
    count_ -= n;
    lock.unlock();

    // A failed chunk is not retried: the device resynchronises on the next frame.
    LinkTrace* trace = trace_;
    if (trace != nullptr) trace->OnChunkStarting({staging.data(), n});
    const Clock::time_point started = now_();
    size_t written = 0;
    const int rc = serial_.Write(staging.data(), n, &written, kWriteTimeoutMs);
    if (trace != nullptr) trace->OnChunkWritten({staging.data(), n}, rc);
    if (rc == kErrorDeviceGone) ReportLinkLostOnce();
    if (rc == kSuccess || written > 0) {
      stalled = false;
    } else if (rc == kErrorTimeout) {
      if (!stalled) stalledSince = started;
      stalled = true;
      if (now_() - stalledSince >= kStallLimit) ReportLinkLostOnce(/*stalled=*/true);
    }

    lock.lock();
    // Only this worker's stop cuts the pause short: queued frames and the other workers' stops
    // signal conditions of their own.
    const auto pauseEnd = Clock::now() + kWritePause;
    while (transmit_.running &&
           transmit_.stopped.wait_until(lock, pauseEnd) != std::cv_status::timeout) {
      if (trace != nullptr && transmit_.running) trace->OnPauseWoken();
    }
  }
  lock.unlock();
  FinishWorker(transmit_, Worker::kTransmit);
}

}  // namespace devlink
