// Receive half of the link: the worker assembles device frames byte by byte and hands each
// decoded frame to the owner as one batch.
#include <cstdio>
#include <sstream>
#include <system_error>

#include "link/device_link.h"
#include "link/frame_decoder.h"
#include "params/names.h"

namespace devlink {

namespace {
constexpr uint32_t kWaitTimeoutMs = 1000;
constexpr uint32_t kReadTimeoutMs = 1000;
constexpr size_t kReadChunk = 256;
constexpr size_t kFrameOverhead = 5;  // type, complement, unexamined byte, 5A A5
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

namespace {
// Why a port that failed is lost.
LinkLoss::Cause CauseOf(PortResult rc) {
  switch (rc.Error()) {
    case PortError::kFlooded:
      return LinkLoss::Cause::kFlooded;
    case PortError::kNegotiationLoop:
      return LinkLoss::Cause::kNegotiationLoop;
    default:
      return LinkLoss::Cause::kGone;
  }
}
}  // namespace

void DeviceLink::ReceiveWorker(LinkOwner* owner) {
  uint8_t bytes[kReadChunk];
  bool lost = false;
  PortResult failure;
  while (receive_.running && !lost) {
    const PortResult rc = serial_.WaitForEvent(kWaitTimeoutMs);
    if (rc == PortError::kTimeout) continue;
    if (rc == PortError::kCancelled) {
      // Disconnect has begun; it stops this worker after the transmit worker.
      std::unique_lock lock(linkMutex_);
      receive_.stopped.wait(lock, [this] { return !receive_.running; });
      break;
    }
    // Anything but a time-out means the port is unusable; waiting again would spin.
    if (!rc.Ok()) {
      lost = true;
      failure = rc;
      break;
    }
    if ((serial_.TakeEvents() & kEventRxChar) == 0) continue;
    // Drain everything that has arrived before waiting again.
    while (receive_.running) {
      size_t got = 0;
      const PortResult readRc = serial_.Read(bytes, sizeof bytes, &got, kReadTimeoutMs);
      for (size_t i = 0; i < got; ++i)
        ReceiveByte(bytes[i], owner);
      if (LinkTrace* trace = trace_; trace != nullptr && got > 0) {
        trace->OnBytesReceived({bytes, got});
      }
      if (!readRc.Ok() && readRc != PortError::kTimeout && readRc != PortError::kCancelled) {
        lost = true;
        failure = readRc;
      }
      if (!readRc.Ok() || got == 0) break;
    }
  }
  if (lost) LoseLink(CauseOf(failure));
  FinishWorker(receive_, Worker::kReceive);
}

void DeviceLink::ReceiveByte(uint8_t byte, LinkOwner* owner) {
  // Bytes of a rejected frame come back onto the stack, oldest last, to be read again before
  // anything newer.
  pending_.push_back(byte);
  while (!pending_.empty()) {
    const uint8_t next = pending_.back();
    pending_.pop_back();
    AssembleByte(next, owner);
  }
}

void DeviceLink::AssembleByte(uint8_t byte, LinkOwner* owner) {
  if (assemblyLength_ == 0) {
    // Stray bytes before a frame start are skipped one by one.
    if (DevicePayloadSize(byte)) assembly_[assemblyLength_++] = byte;
    return;
  }
  if (assemblyLength_ == 1) {
    if (byte + assembly_[0] == 256) {
      assembly_[assemblyLength_++] = byte;
    } else {
      // Not a frame after all; the byte may start one itself.
      ClearAssembly();
      pending_.push_back(byte);
    }
    return;
  }
  assembly_[assemblyLength_++] = byte;
  const size_t length = assemblyLength_;
  const size_t expected = *DevicePayloadSize(assembly_[0]) + kFrameOverhead;
  // There is no escaping: the first 5A A5 after the header ends the frame.
  const bool ended = byte == kFrameEnd1 && assembly_[length - 2] == kFrameEnd0;
  if (!ended && length < expected) return;
  if (ended && length == expected) {
    if (DispatchFrame(static_cast<int>(length), owner, assembly_.data()) == 0) {
      ClearAssembly();
      return;
    }
  } else {
    FrameRejection rejection;
    rejection.reason = FrameRejection::Reason::kLength;
    rejection.frameSize = length;
    rejection.expectedSize = expected;
    NoteRejection(rejection, {assembly_.data(), length});
  }
  RescanAssembly();
}

void DeviceLink::RescanAssembly() {
  // From the byte after the type and its complement: a frame that the rejected one swallowed
  // is still found.
  for (size_t i = assemblyLength_; i > 2; --i)
    pending_.push_back(assembly_[i - 1]);
  ClearAssembly();
}

int DeviceLink::DispatchFrame(int length, LinkOwner* owner, const uint8_t* buffer) {
  if (buffer == nullptr || length <= 0) return -1;
  const std::span<const uint8_t> frame{buffer, static_cast<size_t>(length)};
  FrameRejection rejection;
  auto decoded = DecodeDeviceFrame(frame, &rejection);
  if (rejection.reason != FrameRejection::Reason::kNone) {
    NoteRejection(rejection, frame);
    return 1;
  }
  ++validFrames_;
  if (LinkTrace* trace = trace_; trace != nullptr && decoded) {
    trace->OnFrameReceived(frame, decoded->values);
  }
  if (decoded && owner != nullptr) {
    owner->ReportFrame(workerAttempt_, std::move(decoded->values), decoded->refresh);
  }
  return 0;
}

void DeviceLink::NoteRejection(const FrameRejection& rejection, std::span<const uint8_t> frame) {
  ++rejectedFrames_;
  rejectedValues_ += static_cast<uint64_t>(rejection.valuesOutOfRange);
  if (LinkTrace* trace = trace_) trace->OnFrameRejected(frame, DescribeRejection(rejection, frame));
  std::lock_guard lock(rejectLogMutex_);
  if (rejectLog_) rejectLog_(DescribeRejection(rejection, frame));
}

void DeviceLink::SetRejectLog(std::function<void(const params::Text&)> log) {
  std::lock_guard lock(rejectLogMutex_);
  rejectLog_ = std::move(log);
}

params::Text DescribeRejection(const FrameRejection& rejection, std::span<const uint8_t> frame) {
  using params::Literal;
  using params::Tr;
  params::Text why;
  if (rejection.reason == FrameRejection::Reason::kRange) {
    const ParameterValue& v = rejection.firstOutOfRange;
    const params::NamedParameter* named = params::FindParameterName(v.number, v.sub);
    const params::Text name =
        named ? Literal(named->name)
              : Tr(QT_TRANSLATE_NOOP("veltrano", "参数%1/%2"),
                   {Literal(std::to_string(v.number)), Literal(std::to_string(v.sub))});
    std::ostringstream value;
    value << v.value;
    why = Tr(QT_TRANSLATE_NOOP("veltrano", "%1个数值超出范围, 第一个是 %2 = %3"),
             {Literal(std::to_string(rejection.valuesOutOfRange)), name, Literal(value.str())});
  } else {
    why = Tr(QT_TRANSLATE_NOOP("veltrano", "长%1字节, 应为%2字节"),
             {Literal(std::to_string(rejection.frameSize)),
              Literal(std::to_string(rejection.expectedSize))});
  }
  // Enough of the frame to recognise it; a whole table would fill the screen.
  constexpr size_t kShownBytes = 48;
  std::string bytes;
  char hex[4];
  for (size_t i = 0; i < frame.size() && i < kShownBytes; ++i) {
    std::snprintf(hex, sizeof hex, " %02X", frame[i]);
    bytes += hex;
  }
  if (frame.size() > kShownBytes) bytes += " ...";
  if (frame.empty()) {
    return Tr(QT_TRANSLATE_NOOP("veltrano", "拒收设备数据帧: %1 |%2"), {why, Literal(bytes)});
  }
  return Tr(QT_TRANSLATE_NOOP("veltrano", "拒收设备数据帧 (类型%1): %2 |%3"),
            {Literal(std::to_string(frame[0])), why, Literal(bytes)});
}

}  // namespace devlink
