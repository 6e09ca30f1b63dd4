#pragma once
// The device link: the serial port, the transmit ring and the receive assembly of the one
// connection to the device, and the workers that move bytes between them.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/byte_ring.h"
#include "link/command_sink.h"
#include "link/frame_decoder.h"
#include "link/link_owner.h"
#include "link/protocol.h"
#include "link/serial_port.h"
#include "params/text.h"

namespace devlink {

enum class Worker { kScan, kTransmit, kReceive };

// Hooks for tests and diagnostics, called on the worker threads. Set before workers start.
class LinkTrace {
 public:
  virtual ~LinkTrace() = default;
  // Just before each write of the transmit worker, with the chunk.
  virtual void OnChunkStarting(std::span<const uint8_t>) {}
  // After each write of the transmit worker, with the chunk and the write's result.
  virtual void OnChunkWritten(std::span<const uint8_t>, PortResult) {}
  // Each time the transmit worker's pause after a write is cut short.
  virtual void OnPauseWoken() {}
  // After each read of the receive worker that brought bytes, once they are assembled.
  virtual void OnBytesReceived(std::span<const uint8_t>) {}
  // Each device frame, before its values are reported; and each frame rejected, with why.
  virtual void OnFrameReceived(std::span<const uint8_t> /*frame*/,
                               const std::vector<ParameterValue>& /*values*/) {}
  virtual void OnFrameRejected(std::span<const uint8_t> /*frame*/, const params::Text& /*why*/) {}
  // As a worker's thread is about to end.
  virtual void OnWorkerStopped(Worker) {}
};

class DeviceLink : public CommandSink {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kChunkSize = 100;
  // The longest a queued frame waits before it is on the line: the pause after a write, then a
  // whole chunk ahead of it at 57600 baud.
  static constexpr int kMaxHoldMs = 70;
  // Output that does not move for this long means the device has stopped taking data: the port
  // takes no byte, or what it took does not leave its queue.
  static constexpr auto kStallLimit = std::chrono::seconds(3);
  // The device answers every poll: no valid frame for this long after a poll has left means it
  // has stopped answering, whatever the port says.
  static constexpr auto kSilenceLimit = std::chrono::seconds(3);

  DeviceLink();
  // Works on port, which must outlive the link (tests pass a scripted one).
  explicit DeviceLink(SerialPort& port);
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;
  // Stops every worker and closes the port.
  ~DeviceLink() override;

  // Port. Opens COMn (n = 1..10) at 57600 8N1 and empties both buffers; 0 or -1.
  int OpenLink(int port);
  // The same for a port by name: COMn, a device file, or a network address (port_names.h).
  int OpenLink(std::string_view name);
  // -1 when the port is not open; read mode non-blocking for a nonzero flag, else blocking.
  int SetNonBlockingReads(int flag);
  // Closes the port after a failed attempt and empties both buffers; -1 when it was not open.
  int CloseLink();
  bool IsPortOpen() const { return serial_.IsOpen(); }
  // Why the last OpenLink failed (success when it opened): the port's open, or the line it
  // could not set; and its errno, 0 when there is none.
  PortResult LastOpenResult() const { return lastOpenResult_; }
  int LastOpenError() const { return LastOpenResult().SystemError(); }

  // Transmit half. Every operation returns 0, or -1 when nothing was queued: no open port,
  // no transmit worker (also once it has lost the device), or the bytes do not fit into the
  // ring whole. A chunk the port takes only in part is written on from where it stopped.
  int EnqueueBytes(std::span<const uint8_t> bytes);
  int EnqueueBytes(const uint8_t* bytes, size_t length) { return EnqueueBytes({bytes, length}); }
  // A payload of at most four bytes.
  int SendShortFrame(const uint8_t* payload, size_t length);
  int Enqueue(const CommandFrame& frame) override;
  int SendValue(int code, double value);
  int SendBandValue(int code, int sub, double value);
  int SendWordValue(int code, int sub, double value);
  int SendFrequency(int code, int sub, double hertz);
  int SendGain(int code, int sub, double decibels);
  int SendQ(int code, int sub, double q);
  int SendStartRequest();
  int SendPoll();
  // Written straight to the port under the link lock, with a 1000 ms time-out.
  int SendHandshake();
  // Queues the start frame and starts the worker; -1 without a port or while one runs.
  int StartTransmitWorker();
  bool IsTransmitting() const { return transmit_.active; }
  // A copy of the queued bytes, oldest first.
  std::vector<uint8_t> QueuedBytes() const;
  // Edits not known to have reached the device: queued, or taken by the port and not yet sent
  // on, or refused for lack of room since the port was opened.
  int UndeliveredEdits() const;

  // Receive half. Starts the worker that hands every decoded frame to owner as one batch
  // and reports the link as lost, once, when the port goes away; -1 without a port or while
  // one runs.
  int StartReceiveWorker(LinkOwner* owner);
  // False once the worker has ended, also when it ended by itself after losing the device.
  bool IsReceiving() const { return receive_.active; }
  // One step of the worker: assemble the byte and dispatch a completed frame. A frame whose
  // length is not its type's is rejected, as soon as that shows; after any rejection the
  // bytes behind its header are read again, so a frame the rejected one had taken in is found.
  void ReceiveByte(uint8_t byte, LinkOwner* owner);
  // Decodes one whole frame and reports its values: 0, or 1 when it is rejected (counted and
  // logged), -1 for no buffer or no length.
  int DispatchFrame(int length, LinkOwner* owner, const uint8_t* buffer);
  // Device frames rejected so far, and the values out of range among them; from any thread.
  uint64_t RejectedFrames() const { return rejectedFrames_; }
  uint64_t RejectedValues() const { return rejectedValues_; }
  // Called with one line for each rejected frame, on the receive worker's thread.
  void SetRejectLog(std::function<void(const params::Text&)> log);

  // Scan and connection. Starts a new attempt and the worker that tries COM1..COM9 with the
  // handshake, firstPort before the others, reporting each step; -1 while a scan runs or a
  // port is open. A network address or a device file that is no COMn as firstPort is reported
  // as kNetworkPort; with namedAlone a network address is tried alone.
  int StartScanWorker(LinkOwner* owner, std::string firstPort, bool namedAlone = true);
  int StartScanWorker(LinkOwner* owner, int firstPort = 1) {
    return StartScanWorker(owner, "COM" + std::to_string(firstPort));
  }
  bool IsScanning() const { return scan_.active; }
  // 0 when the device's reply is among the bytes that have arrived; -1 without a port.
  int ReadHandshakeReply();
  // Ends the attempt and stops the scan, transmit and receive workers in that order, then
  // closes the port. The transmit ring keeps its bytes until the next OpenLink. -1 when the
  // port was not open. Call it from the owner's thread, never from inside a report.
  int Disconnect();
  // Stops and forgets the workers of a previous connection and the owner; the port stays.
  void ResetLinkState();

  // Connection attempts. Each scan start begins a new attempt and Disconnect ends it; every
  // report carries the attempt it belongs to, so an owner can drop reports of ended attempts.
  uint64_t CurrentAttempt() const { return attempt_; }

  void SetTrace(LinkTrace* trace) { trace_ = trace; }
  // The clock the stall limit is measured on; set before workers start.
  void SetClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

 private:
  struct WorkerState {
    std::thread thread;
    std::atomic<bool> running{false};  // cleared to ask the worker to stop
    std::atomic<bool> active{false};   // the thread body has not ended yet
    std::condition_variable stopped;   // with the link lock: this worker is asked to stop
  };

  void ScanWorker(LinkOwner* owner, uint64_t attempt, const std::string& firstPort,
                  bool namedAlone);
  // Sleeps unless the scan is stopped meanwhile; false when it was.
  bool ScanPause(std::chrono::milliseconds duration);
  // Waits up to the reply pause for the handshake reply: 1 when it came, 0 when it did not,
  // -1 when the wait was interrupted.
  int AwaitHandshakeReply();
  void TransmitWorker();
  // The edits whose last byte is among the first `delivered` bytes queued have arrived; under
  // the link lock.
  void MarkDelivered(uint64_t delivered);
  void ReceiveWorker(LinkOwner* owner);
  void StopReceiveWorker();
  void ClearTransmitRing();
  void ClearAssembly();
  void AssembleByte(uint8_t byte, LinkOwner* owner);
  // Puts the bytes after the assembly's header back to be read again, and empties it.
  void RescanAssembly();
  void NoteRejection(const FrameRejection& rejection, std::span<const uint8_t> frame);
  void StopWorker(WorkerState& worker);
  void FinishWorker(WorkerState& worker, Worker kind);
  void ReportLinkLostOnce(LinkLoss::Cause cause = LinkLoss::Cause::kGone);
  // The receive worker's loss: while the transmit worker runs, it reports it after one more
  // look at what has left the port, so that only it counts the undelivered edits.
  void LoseLink(LinkLoss::Cause cause);

  std::unique_ptr<SerialPort> ownPort_;
  SerialPort& serial_;
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };

  // The link lock: guards the transmit ring and the handshake write; wake_ (queued bytes or a
  // stop) and each worker's own stop signal go with it.
  mutable std::mutex linkMutex_;
  std::condition_variable wake_;
  ByteRing ring_{kLinkBufferSize};
  // Since the port was opened: bytes queued, where each queued edit ends among them, and
  // edits refused for lack of room.
  uint64_t queuedTotal_ = 0;
  std::deque<uint64_t> editEnds_;
  int refusedEdits_ = 0;
  // Where each queued poll ends among the bytes queued.
  std::deque<uint64_t> pollEnds_;
  // The receive worker lost the port, for this cause; the transmit worker is to report it.
  std::optional<LinkLoss::Cause> lossPending_;

  // Touched only by the receive worker, and by open and close while it is stopped.
  std::array<uint8_t, kLinkBufferSize> assembly_{};
  size_t assemblyLength_ = 0;
  std::vector<uint8_t> pending_;  // bytes to read again, the next one last
  std::atomic<uint64_t> rejectedFrames_{0};
  std::atomic<uint64_t> rejectedValues_{0};
  // Valid device frames so far.
  std::atomic<uint64_t> validFrames_{0};
  std::mutex rejectLogMutex_;
  std::function<void(const params::Text&)> rejectLog_;

  WorkerState scan_;
  WorkerState transmit_;
  WorkerState receive_;
  std::atomic<LinkOwner*> owner_{nullptr};
  std::atomic<uint64_t> attempt_{0};
  std::atomic<uint64_t> workerAttempt_{0};
  std::atomic<bool> lostReported_{false};
  std::atomic<LinkTrace*> trace_{nullptr};
  std::atomic<PortResult> lastOpenResult_{PortResult()};
};

// The log line of a rejected frame: why, and its first bytes.
params::Text DescribeRejection(const FrameRejection& rejection, std::span<const uint8_t> frame);

// The program's one link object.
DeviceLink& TheLink();

}  // namespace devlink
