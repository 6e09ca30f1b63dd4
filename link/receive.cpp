// Receive half of the link: the worker assembles device frames byte by byte and hands each
// decoded frame to the owner as one batch.
#include <system_error>

#include "link/device_link.h"
#include "link/frame_decoder.h"

namespace devlink {

namespace {
constexpr uint32_t kWaitTimeoutMs = 1000;
constexpr uint32_t kReadTimeoutMs = 1000;
constexpr size_t kReadChunk = 256;
}  // namespace

int DeviceLink::StartReceiveWorker(LinkOwner* owner) {
  if (!IsPortOpen() || receive_.active) return -1;
  if (receive_.thread.joinable()) receive_.thread.join();
  owner_ = owner;
  workerAttempt_ = attempt_.load();
  lostReported_ = false;
  receive_.running = true;
  receive_.active = true;
  try {
    receive_.thread = std::thread([this, owner] { ReceiveWorker(owner); });
  } catch (const std::system_error&) {
    receive_.running = false;
    receive_.active = false;
    return -1;
  }
  return 0;
}

void DeviceLink::ReceiveWorker(LinkOwner* owner) {
  uint8_t bytes[kReadChunk];
  bool lost = false;
  while (receive_.running && !lost) {
    const int rc = serial_.WaitForEvent(kWaitTimeoutMs);
    if (rc == kErrorTimeout) continue;
    if (rc == kErrorCancelled) {
      // Disconnect has begun; it stops this worker after the transmit worker.
      std::unique_lock lock(linkMutex_);
      receive_.stopped.wait(lock, [this] { return !receive_.running; });
      break;
    }
    // Anything but a time-out means the port is unusable; waiting again would spin.
    if (rc != kSuccess) {
      lost = true;
      break;
    }
    if ((serial_.TakeEvents() & kEventRxChar) == 0) continue;
    // Drain everything that has arrived before waiting again.
    while (receive_.running) {
      size_t got = 0;
      const int readRc = serial_.Read(bytes, sizeof bytes, &got, kReadTimeoutMs);
      for (size_t i = 0; i < got; ++i)
        ReceiveByte(bytes[i], owner);
      if (readRc != kSuccess && readRc != kErrorTimeout && readRc != kErrorCancelled) lost = true;
      if (readRc != kSuccess || got == 0) break;
    }
  }
  if (lost) ReportLinkLostOnce();
  FinishWorker(receive_, Worker::kReceive);
}

void DeviceLink::ReceiveByte(uint8_t byte, LinkOwner* owner) {
  if (AcceptByte(byte) == 0) assembly_[assemblyLength_++] = byte;
  if (IsFrameEnd(byte) == 0) {
    DispatchFrame(static_cast<int>(assemblyLength_), owner, assembly_.data());
    ClearAssembly();
  }
}

int DeviceLink::AcceptByte(uint8_t byte) {
  if (assemblyLength_ == 0) return IsDeviceFrameType(byte) ? 0 : -1;
  if (assemblyLength_ == 1) {
    // The second byte is the type's complement; a mismatch drops both.
    if (byte + assembly_[0] != 256) {
      ClearAssembly();
      return -1;
    }
    return 0;
  }
  if (assemblyLength_ >= assembly_.size()) {
    ClearAssembly();
    return -1;
  }
  return 0;
}

int DeviceLink::IsFrameEnd(uint8_t byte) const {
  const size_t length = assemblyLength_;
  const bool complete = length >= 4 && byte == kFrameEnd1 && assembly_[length - 1] == kFrameEnd1 &&
                        assembly_[length - 2] == kFrameEnd0;
  return complete ? 0 : -1;
}

int DeviceLink::DispatchFrame(int length, LinkOwner* owner, const uint8_t* buffer) {
  if (buffer == nullptr || length <= 0) return -1;
  auto decoded = DecodeDeviceFrame({buffer, static_cast<size_t>(length)});
  if (decoded && owner != nullptr) {
    owner->ReportFrame(workerAttempt_, std::move(decoded->values), decoded->refresh);
  }
  return 0;
}

}  // namespace devlink
