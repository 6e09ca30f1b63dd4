#include "link/device_link.h"

#include "link/named_port.h"

#include <algorithm>
#include <string>

namespace devlink {

namespace {
constexpr int kFirstPort = 1;
constexpr int kLastPort = 10;
constexpr uint32_t kDeviceBaud = 57600;
}  // namespace

DeviceLink& TheLink() {
  static DeviceLink link;
  return link;
}

DeviceLink::DeviceLink() : ownPort_(std::make_unique<NamedPort>()), serial_(*ownPort_) {}

DeviceLink::DeviceLink(SerialPort& port) : serial_(port) {}

DeviceLink::~DeviceLink() {
  Disconnect();
}

int DeviceLink::Disconnect() {
  const bool wasOpen = IsPortOpen();
  // Reports still on their way to the owner belong to the attempt that ends here.
  ++attempt_;
  // Every port operation of the workers returns at once from here on, whatever the device
  // does, so the joins below never wait for a time-out.
  serial_.Interrupt();
  // Also when no port is open: a scan between two ports must not outlive its owner.
  StopWorker(scan_);
  StopWorker(transmit_);
  StopReceiveWorker();
  serial_.Close();
  serial_.ClearInterrupt();
  owner_ = nullptr;
  ClearAssembly();
  return wasOpen ? 0 : -1;
}

void DeviceLink::ResetLinkState() {
  // Threads are joined, not forgotten: an abandoned thread could still touch the port.
  StopWorker(scan_);
  StopWorker(transmit_);
  StopReceiveWorker();
  owner_ = nullptr;
}

void DeviceLink::StopReceiveWorker() {
  {
    std::lock_guard lock(linkMutex_);
    receive_.running = false;
  }
  // Setting the mask again completes the worker's pending wait.
  if (IsPortOpen()) serial_.SetEventMask(serial_.GetEventMask());
  StopWorker(receive_);
}

void DeviceLink::StopWorker(WorkerState& worker) {
  {
    std::lock_guard lock(linkMutex_);
    worker.running = false;
  }
  wake_.notify_all();
  worker.stopped.notify_all();
  // Every step of a worker is bounded (a 1000 ms port operation at most, cut short by an
  // interrupt), so this join is short; joining instead of abandoning the thread keeps it away
  // from a closed port.
  if (worker.thread.joinable()) worker.thread.join();
}

void DeviceLink::FinishWorker(WorkerState& worker, Worker kind) {
  if (LinkTrace* trace = trace_) trace->OnWorkerStopped(kind);
  worker.active = false;
}

void DeviceLink::ReportLinkLostOnce(LinkLoss::Cause cause) {
  LinkOwner* owner = owner_;
  if (owner == nullptr || lostReported_.exchange(true)) return;
  owner->ReportLinkLost(workerAttempt_, LinkLoss{cause, UndeliveredEdits()});
}

void DeviceLink::LoseLink(LinkLoss::Cause cause) {
  {
    std::lock_guard lock(linkMutex_);
    if (transmit_.running) {
      lossPending_ = cause;
      wake_.notify_all();
      transmit_.stopped.notify_all();
      return;
    }
  }
  ReportLinkLostOnce(cause);
}

void DeviceLink::ClearTransmitRing() {
  std::lock_guard lock(linkMutex_);
  ring_.Clear();
  queuedTotal_ = 0;
  editEnds_.clear();
  refusedEdits_ = 0;
  pollEnds_.clear();
  lossPending_.reset();
}

void DeviceLink::ClearAssembly() {
  // Bytes past the length are zero already; a rejected start must not cost the whole buffer.
  std::fill_n(assembly_.begin(), assemblyLength_, uint8_t{0});
  assemblyLength_ = 0;
}

int DeviceLink::OpenLink(int port) {
  if (port < kFirstPort || port > kLastPort) return -1;
  return OpenLink("COM" + std::to_string(port));
}

int DeviceLink::OpenLink(std::string_view name) {
  if (const ProbeResult probe = serial_.Probe(name);
      probe.availability != PortAvailability::kAvailable) {
    lastOpenResult_ = PortResult::System(probe.systemError);
    return -1;
  }
  if (const PortResult opened = serial_.Open(name); !opened.Ok()) {
    lastOpenResult_ = opened;
    return -1;
  }
  PortResult configured = serial_.ConfigureLine(kDeviceBaud, 8, kParityNone, kStopOne);
  if (configured.Ok()) configured = serial_.SetEventMask(kEventRxChar);
  lastOpenResult_ = configured;
  if (!configured.Ok()) {
    serial_.Close();
    return -1;
  }
  ClearAssembly();
  ClearTransmitRing();
  return 0;
}

int DeviceLink::SetNonBlockingReads(int flag) {
  if (!IsPortOpen()) return -1;
  return serial_.SetReadMode(flag != 0 ? kReadNonBlocking : kReadBlocking).Ok() ? 0 : -1;
}

int DeviceLink::CloseLink() {
  if (!IsPortOpen()) return -1;
  serial_.Close();
  ClearAssembly();
  ClearTransmitRing();
  return 0;
}

}  // namespace devlink
