// Port scan: COM1..COM9 in turn, each opened and asked for the device's handshake reply.
#include <system_error>

#include "link/device_link.h"
#include "link/port_names.h"

namespace devlink {

namespace {
constexpr int kLastScanPort = 9;
constexpr auto kPortPause = std::chrono::milliseconds(50);
constexpr auto kReplyPause = std::chrono::milliseconds(1000);
constexpr uint32_t kReadTimeoutMs = 1000;
constexpr size_t kReplyReads = 100;
}  // namespace

int DeviceLink::StartScanWorker(LinkOwner* owner, std::string firstPort, bool namedAlone) {
  // One attempt at a time: a second scan would fight the first over the one port object.
  if (scan_.active || IsPortOpen()) return -1;
  ResetLinkState();
  owner_ = owner;
  const uint64_t attempt = ++attempt_;
  {
    std::lock_guard lock(linkMutex_);
    scan_.running = true;
  }
  scan_.active = true;
  try {
    scan_.thread = std::thread([this, owner, attempt, namedAlone, first = std::move(firstPort)] {
      ScanWorker(owner, attempt, first, namedAlone);
    });
  } catch (const std::system_error&) {
    scan_.running = false;
    scan_.active = false;
    return -1;
  }
  return 0;
}

bool DeviceLink::ScanPause(std::chrono::milliseconds duration) {
  std::unique_lock lock(linkMutex_);
  return !wake_.wait_for(lock, duration, [this] { return !scan_.running; });
}

void DeviceLink::ScanWorker(LinkOwner* owner, uint64_t attempt, const std::string& firstPort,
                            bool namedAlone) {
  auto report = [&](int port, LinkStatus status, PortResult why = {}) {
    if (owner != nullptr) owner->ReportStatus(attempt, port, status, why);
  };
  // The port that answered last time (or the one the user named) goes first, then the others
  // in order. A device across the network the user just named is there, and nowhere else.
  std::array<int, kLastScanPort + 1> order{};
  size_t count = 0;
  const bool network = IsNetworkPortName(firstPort);
  const int com = network ? -1 : ComNumberOf(firstPort);
  const bool named = network || (com < 1 && IsTtyDeviceFile(firstPort));
  const bool alone = network && namedAlone;
  const int first = named ? kNetworkPort : com;
  if (named || (first >= 1 && first <= kHighestComNumber)) order[count++] = first;
  for (int p = 1; p <= kLastScanPort && !alone; ++p) {
    if (p != first) order[count++] = p;
  }
  const int afterLast = alone ? kNetworkPort : kLastScanPort + 1;
  int port = afterLast;
  for (size_t i = 0; i < count && scan_.running; ++i) {
    port = order[i];
    if (!ScanPause(kPortPause)) break;
    report(port, kStatusTrying);
    LinkStatus status = kStatusOpenFailed;
    PortResult why;
    const std::string name = port == kNetworkPort ? firstPort : "COM" + std::to_string(port);
    if (OpenLink(name) != 0) {
      why = LastOpenResult();
    } else if (SetNonBlockingReads(1) != 0 || SendHandshake() != 0) {
      CloseLink();
      status = kStatusHandshakeWriteFailed;
    } else {
      const int reply = AwaitHandshakeReply();
      if (reply < 0 || !scan_.running) {
        CloseLink();
        break;
      }
      if (reply == 1) {
        // The port stays open for the receive and transmit workers.
        report(port, kStatusFound);
        FinishWorker(scan_, Worker::kScan);
        return;
      }
      CloseLink();
      status = kStatusBadReply;
    }
    report(port, status, why);
    port = afterLast;
  }
  report(port, kStatusScanOver);
  FinishWorker(scan_, Worker::kScan);
}

namespace {

// The reply matcher, fed one byte at a time: bytes before the first reply byte are skipped; a
// break after it starts over; a 100-byte buffer that fills without the reply starts over too.
class ReplyMatcher {
 public:
  bool Feed(uint8_t byte) {
    if (index_ == 0 && byte != kHandshakeReply[0]) return false;
    if (index_ == 1 && byte != kHandshakeReply[1]) {
      stored_.fill(0);
      index_ = 0;
      return false;
    }
    stored_[index_] = byte;
    if (index_ == 3 && byte == kHandshakeReply[3] && stored_[2] == kHandshakeReply[2]) return true;
    if (++index_ == stored_.size()) {
      stored_.fill(0);
      index_ = 0;
    }
    return false;
  }

 private:
  std::array<uint8_t, kReplyReads> stored_{};
  size_t index_ = 0;
};

}  // namespace

int DeviceLink::ReadHandshakeReply() {
  if (!IsPortOpen()) return -1;
  ReplyMatcher matcher;
  for (size_t reads = 0; reads < kReplyReads; ++reads) {
    uint8_t byte = 0;
    size_t got = 0;
    if (!serial_.Read(&byte, 1, &got, kReadTimeoutMs).Ok()) return -1;
    if (got != 0 && matcher.Feed(byte)) return 0;
  }
  return -1;
}

int DeviceLink::AwaitHandshakeReply() {
  // The same verdict as reading the first 100 bytes after the whole pause, but a device that
  // answers at once is found at once.
  ReplyMatcher matcher;
  size_t seen = 0;
  const auto end = Clock::now() + kReplyPause;
  while (seen < kReplyReads) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return 0;
    const PortResult rc = serial_.WaitForEvent(static_cast<uint32_t>(left));
    if (rc == PortError::kTimeout) return 0;
    if (!rc.Ok()) return rc == PortError::kCancelled ? -1 : 0;
    if ((serial_.TakeEvents() & kEventRxChar) == 0) continue;
    for (; seen < kReplyReads; ++seen) {
      uint8_t byte = 0;
      size_t got = 0;
      if (!serial_.Read(&byte, 1, &got, kReadTimeoutMs).Ok()) return 0;
      if (got == 0) break;
      if (matcher.Feed(byte)) return 1;
    }
  }
  return 0;
}

}  // namespace devlink
