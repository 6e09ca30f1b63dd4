#include "fleet/room_link.h"

#include <bitset>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "link/device_link.h"
#include "link/port_faults.h"

namespace fleet {

namespace {

using namespace std::chrono_literals;
using params::Literal;
using params::Tr;

// The scan ends on its own (reply pause, connect and negotiation limits); this only guards
// against a report that never comes.
constexpr auto kScanLimit = 15s;
// The whole state is about 550 bytes: a tenth of a second at 57600 baud.
constexpr auto kStateLimit = 3s;
// A block on its way (six chunks with their pauses), then the state again.
constexpr auto kReadBackLimit = 5s;

}  // namespace

// What the link reports about this one room, gathered for the thread that waits for it.
class RoomLink::Listener : public devlink::LinkOwner {
 public:
  void ReportStatus(uint64_t attempt, int, devlink::LinkStatus status,
                    devlink::PortResult why) override {
    std::lock_guard lock(mutex_);
    if (attempt != attempt_) return;
    if (status == devlink::kStatusOpenFailed) openFailure_ = why;
    if (status == devlink::kStatusFound) found_ = true;
    if (status == devlink::kStatusFound || status == devlink::kStatusScanOver) scanOver_ = true;
    changed_.notify_all();
  }
  void ReportFrame(uint64_t attempt, std::vector<devlink::ParameterValue> values, bool) override {
    std::lock_guard lock(mutex_);
    if (attempt != attempt_) return;
    const auto layout = devlink::FullStateLayout();
    for (const devlink::ParameterValue& v : values) {
      const devlink::BlockField* field = devlink::FindBlockField(v.number, v.sub);
      if (field == nullptr) continue;
      devlink::WriteBlockField(block_.data(), *field, v.value);
      seen_.set(static_cast<size_t>(field - layout.data()));
    }
    if (seen_.count() == layout.size()) changed_.notify_all();
  }
  void ReportLinkLost(uint64_t attempt, devlink::LinkLoss) override {
    std::lock_guard lock(mutex_);
    if (attempt != attempt_) return;
    lost_ = true;
    changed_.notify_all();
  }

  devlink::DeviceLink link;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t attempt_ = 0;
  bool scanOver_ = false;
  bool found_ = false;
  bool lost_ = false;
  devlink::PortResult openFailure_;  // why the port did not open
  devlink::FullStateBlock block_{};
  std::bitset<devlink::kFullStateSize> seen_;
};

RoomLink::RoomLink(std::string port) : port_(std::move(port)), listener_(new Listener) {}

RoomLink::~RoomLink() {
  Close();
}

void RoomLink::Close() {
  listener_->link.Disconnect();
}

uint64_t RoomLink::RejectedFrames() const {
  return listener_->link.RejectedFrames();
}

RoomRead RoomLink::Connect() {
  Listener& l = *listener_;
  l.link.Disconnect();
  {
    std::lock_guard lock(l.mutex_);
    l.scanOver_ = l.found_ = l.lost_ = false;
    l.openFailure_ = {};
    l.seen_.reset();
    // The attempt the scan is about to begin; its reports come only after the start.
    l.attempt_ = l.link.CurrentAttempt() + 1;
  }
  if (l.link.StartScanWorker(&l, port_) != 0) {
    return {std::nullopt, Tr(QT_TRANSLATE_NOOP("veltrano", "%1 上没有找到设备"), {Literal(port_)})};
  }
  bool found = false;
  {
    std::unique_lock lock(l.mutex_);
    l.changed_.wait_for(lock, kScanLimit, [&] { return l.scanOver_; });
    found = l.found_;
    if (!found) {
      const devlink::PortResult why = l.openFailure_;
      lock.unlock();
      l.link.Disconnect();
      // A server that misbehaves is named too, not only a refused or missing port.
      if (!why.Ok()) {
        return {std::nullopt,
                devlink::DescribeOpenFailure(port_, why, devlink::UdevRuleInstalled())};
      }
      return {std::nullopt,
              Tr(QT_TRANSLATE_NOOP("veltrano", "%1 上没有找到设备"), {Literal(port_)})};
    }
  }
  // The transmit worker's first frame is the start frame: the device answers with its state.
  if (l.link.StartReceiveWorker(&l) != 0 || l.link.StartTransmitWorker() != 0) {
    l.link.Disconnect();
    return {std::nullopt,
            Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 与设备的连接已断开"), {Literal(port_)})};
  }
  return AwaitState(kStateLimit);
}

RoomRead RoomLink::Send(const devlink::FullStateBlock& block) {
  Listener& l = *listener_;
  {
    std::lock_guard lock(l.mutex_);
    l.seen_.reset();
  }
  // The device answers a block with its state too; the start frame asks for it on a device
  // that does not.
  if (devlink::SendFullStateBlock(l.link, block.data(), block.size()) != 0 ||
      l.link.SendStartRequest() != 0) {
    return {std::nullopt,
            Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 无法发送调音数据"), {Literal(port_)})};
  }
  return AwaitState(kReadBackLimit);
}

RoomRead RoomLink::AwaitState(std::chrono::milliseconds limit) {
  Listener& l = *listener_;
  std::unique_lock lock(l.mutex_);
  const bool whole = l.changed_.wait_for(
      lock, limit, [&] { return l.lost_ || l.seen_.count() == devlink::FullStateLayout().size(); });
  if (l.lost_) {
    return {std::nullopt,
            Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 与设备的连接已断开"), {Literal(port_)})};
  }
  if (!whole) {
    return {std::nullopt,
            Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 设备没有报告完整的状态"), {Literal(port_)})};
  }
  devlink::FullStateBlock state = l.block_;
  devlink::SealFullStateBlock(state.data());
  return {state, {}};
}

}  // namespace fleet
