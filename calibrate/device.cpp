/*
 * Keeps a local copy of the device's parameters and sends changes over the link. Open does the
 * handshake and starts two workers; reports arriving from the link fill the value map and count
 * completed state reports, while Open and ReadState sleep on changed_ until that count grows or
 * the link is lost. Send puts accepted values into the same map, which Get and Block read. One
 * mutex guards the map, the count and the lost flag, and it is released before calls into the
 * link.
 */
#include "calibrate/device.h"

#include <thread>

#include "link/command_sink.h"
#include "params/directory.h"

namespace calibrate {

namespace {

using params::Literal;
using params::Tr;

// A device answers its state within a few frames' line time; one that does not is gone.
constexpr auto kAnswerLimit = std::chrono::seconds(5);
// The scan's pause between the handshake and its reply.
constexpr auto kHandshakePause = std::chrono::milliseconds(1000);
// The first parameter of the last frame of a state report (type 4).
constexpr int kLastFrameFirst = 151;

}  // namespace

// The values as a ParameterAccess, for the block layout.
class LinkDevice::Values : public devlink::ParameterAccess {
 public:
  // Holds a reference, not a copy, so the caller keeps the mutex locked for as long as this object
  // is in use.
  explicit Values(const std::map<int, double>& values) : values_(values) {}
  double GetParameter(int number, int sub) override {
    const auto it = values_.find(params::AddressKey(number, sub));
    return it == values_.end() ? 0.0 : it->second;
  }
  void SetParameter(int, int, double) override {}

 private:
  const std::map<int, double>& values_;
};

LinkDevice::LinkDevice() = default;

LinkDevice::~LinkDevice() {
  // link_ is declared first and so destroyed last; without this call the mutex and map that its
  // callbacks use would be gone before it.
  Close();
}

std::optional<params::Text> LinkDevice::Open(const std::string& port) {
  const auto notFound = [&port] {
    return Tr(QT_TRANSLATE_NOOP("veltrano", "%1 上没有找到设备"), {Literal(port)});
  };
  if (link_.OpenLink(port) != 0) return notFound();
  if (link_.SetNonBlockingReads(1) != 0 || link_.SendHandshake() != 0) {
    link_.CloseLink();
    return notFound();
  }
  std::this_thread::sleep_for(kHandshakePause);
  if (link_.ReadHandshakeReply() != 0) {
    link_.CloseLink();
    return notFound();
  }
  // The transmit worker asks for the state first, as on every connection.
  if (link_.StartReceiveWorker(this) != 0 || link_.StartTransmitWorker() != 0) {
    // A worker may be running by now, so failures from here on use Disconnect instead of
    // CloseLink.
    link_.Disconnect();
    return notFound();
  }
  std::unique_lock lock(mutex_);
  // The predicate tests stored state, so a report that came in before the wait began still counts.
  if (!changed_.wait_for(lock, kAnswerLimit, [this] { return lost_ || dumps_ > 0; }) || lost_) {
    // The callbacks take this mutex too; a worker blocked on it could not finish while the link
    // disconnects.
    lock.unlock();
    link_.Disconnect();
    return Tr(QT_TRANSLATE_NOOP("veltrano", "%1 上的设备没有送回它的设置"), {Literal(port)});
  }
  return std::nullopt;
}

void LinkDevice::Close() {
  link_.Disconnect();
}

double LinkDevice::Get(int number, int sub) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(params::AddressKey(number, sub));
  return it == values_.end() ? 0.0 : it->second;
}

bool LinkDevice::Send(int number, int sub, double value) {
  const params::ParamInfo* info = params::FindParameter(number);
  if (!info || !params::IsUserEditable(*info) || !params::IsValidAddress(number, sub) ||
      !params::RangeOf(number, sub) || !params::FitsRange(number, sub, value))
    return false;
  // The link counts from zero: parameter 151 goes out as code 150.
  const int code = number - 1;
  int sent = -1;
  switch (info->send) {
    case params::SendKind::kValue:
      sent = link_.SendValue(code, value);
      break;
    case params::SendKind::kBandValue:
      sent = link_.SendBandValue(code, sub, value);
      break;
    case params::SendKind::kFrequency:
      sent = link_.SendFrequency(code, sub, value);
      break;
    case params::SendKind::kGain:
      sent = link_.SendGain(code, sub, value);
      break;
    case params::SendKind::kQ:
      sent = link_.SendQ(code, sub, value);
      break;
    case params::SendKind::kNone:
    case params::SendKind::kReceiveOnly:
      return false;
  }
  // The map changes only once the link has accepted the value, so a refused send leaves Get and
  // Block as they were.
  if (sent != 0) return false;
  std::lock_guard lock(mutex_);
  values_[params::AddressKey(number, sub)] = value;
  return true;
}

bool LinkDevice::ReadState() {
  std::unique_lock lock(mutex_);
  if (lost_) return false;
  // Counted before the request goes out, so a quick answer is not missed: with 3 reports
  // completed, the wait ends at the fourth.
  const uint64_t before = dumps_;
  lock.unlock();
  if (link_.SendStartRequest() != 0) return false;
  lock.lock();
  return changed_.wait_for(lock, kAnswerLimit, [&] { return lost_ || dumps_ > before; }) && !lost_;
}

bool LinkDevice::Settle() {
  // Frames are taken in order: the state the device sends after them has them all.
  return ReadState();
}

bool LinkDevice::Restore(const devlink::FullStateBlock& block) {
  if (devlink::SendFullStateBlock(link_, block.data(), block.size()) != 0) return false;
  return ReadState();
}

devlink::FullStateBlock LinkDevice::Block() const {
  std::lock_guard lock(mutex_);
  Values access(values_);
  return devlink::BuildFullStateBlock(access);
}

void LinkDevice::ReportFrame(uint64_t, std::vector<devlink::ParameterValue> values, bool) {
  std::lock_guard lock(mutex_);
  for (const devlink::ParameterValue& v : values)
    values_[params::AddressKey(v.number, v.sub)] = v.value;
  // Earlier frames of a report wake the waiters too, but only the last one moves the count they
  // test.
  if (!values.empty() && values.front().number == kLastFrameFirst) ++dumps_;
  changed_.notify_all();
}

void LinkDevice::ReportLinkLost(uint64_t, devlink::LinkLoss) {
  std::lock_guard lock(mutex_);
  // Nothing in this class clears the flag, so Settle and Restore return false from then on.
  lost_ = true;
  changed_.notify_all();
}

}  // namespace calibrate
