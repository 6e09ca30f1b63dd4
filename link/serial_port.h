#pragma once
// Serial port with bounded operations: every wait, read and write gives up after its time-out.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "link/port_names.h"
#include "link/port_result.h"
#include "link/port_wait.h"

struct termios;

namespace devlink {

// Event bits.
constexpr uint32_t kEventRxChar = 0x01;
constexpr uint32_t kEventRxFlag = 0x02;  // the event character arrived
constexpr uint32_t kEventBreak = 0x40;
constexpr uint32_t kEventError = 0x80;

enum Parity : int {
  kParityNone = 0,
  kParityOdd = 1,
  kParityEven = 2,
  kParityMark = 3,
  kParitySpace = 4
};
enum StopBits : int { kStopOne = 0, kStopOneAndHalf = 1, kStopTwo = 2 };
enum FlowControl : int { kFlowNone = 0, kFlowHardware = 1, kFlowSoftware = 2 };
enum ReadMode : int { kReadNonBlocking = 0, kReadBlocking = 1 };

// kTimed: operations take finite time-outs, and a new event mask wakes a pending wait. kUntimed:
// every wait, read and write waits as long as it takes.
enum class OpenMode { kTimed, kUntimed };

// What the link needs of a serial port: CSerial is the real one, and tests drive the link
// through a scripted one. Time-outs are in milliseconds, kInfinite for none.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // ProbePort (port_names.h) for this kind of port.
  virtual ProbeResult Probe(std::string_view name) = 0;
  virtual PortResult Open(std::string_view name) = 0;
  // Succeeds also when the port was not open.
  virtual PortResult Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual PortResult ConfigureLine(uint32_t baudRate, int dataBits, Parity parity,
                                   StopBits stopBits) = 0;
  virtual PortResult SetReadMode(ReadMode kind) = 0;
  // Also completes a pending WaitForEvent, which then succeeds with no events.
  virtual PortResult SetEventMask(uint32_t mask) = 0;
  // 0 when the port is not open.
  virtual uint32_t GetEventMask() = 0;
  virtual PortResult WaitForEvent(uint32_t timeoutMs) = 0;
  // The occurred events that are in the mask; clears the occurred events.
  virtual uint32_t TakeEvents() = 0;
  // Non-blocking mode returns at once with what has arrived; blocking mode waits for length
  // bytes and on a time-out returns kTimeout with the bytes read so far in got.
  virtual PortResult Read(void* buffer, size_t length, size_t* got, uint32_t timeoutMs) = 0;
  // A write that times out returns kTimeout with what the port took in written; nothing it took
  // is thrown away.
  virtual PortResult Write(const void* data, size_t length, size_t* written,
                           uint32_t timeoutMs) = 0;
  // Bytes written but not yet sent on by the driver; none when it cannot tell.
  virtual std::optional<size_t> GetOutputQueue() = 0;
  // From any thread: every wait, read and write, pending or started later, returns kCancelled
  // at once until ClearInterrupt, so that stopping never waits for a time-out.
  virtual void Interrupt() = 0;
  virtual void ClearInterrupt() = 0;
};

// A tty. It is opened non-blocking and every operation polls on its own, so a wait or read on
// one thread and a write on another can be pending at once. Break and line errors are not
// reported: the tty layer does not deliver them as events.
class CSerial final : public SerialPort {
 public:
  CSerial();
  CSerial(const CSerial&) = delete;
  CSerial& operator=(const CSerial&) = delete;
  ~CSerial() override;

  ProbeResult Probe(std::string_view name) override;
  // Exclusive open (flock and TIOCEXCL), raw 8N1 without flow control, event mask 0xC1,
  // non-blocking reads. Input that arrived before the open is dropped.
  PortResult Open(std::string_view name) override { return Open(name, OpenMode::kTimed); }
  PortResult Open(std::string_view name, OpenMode mode);
  PortResult Close() override;
  bool IsOpen() const override { return fd_.load() >= 0; }
  PortResult ConfigureLine(uint32_t baudRate, int dataBits, Parity parity,
                           StopBits stopBits) override;
  PortResult SetEventChar(uint8_t character, bool adjustMask = true);
  PortResult SetEventMask(uint32_t mask) override;
  PortResult WaitForEvent(uint32_t timeoutMs) override;
  uint32_t TakeEvents() override;
  PortResult SetFlowControl(FlowControl kind);
  PortResult SetReadMode(ReadMode kind) override;
  // The line as the port has it; none when the port is not open or cannot tell.
  std::optional<uint32_t> GetBaudRate();
  std::optional<int> GetDataBits();
  std::optional<Parity> GetParity();
  std::optional<StopBits> GetStopBits();
  std::optional<FlowControl> GetFlowControl();
  uint32_t GetEventMask() override;
  uint8_t GetEventChar();
  // TIOCOUTQ. A pty hands every byte on at once and always says 0.
  std::optional<size_t> GetOutputQueue() override;
  PortResult Write(const char* text, size_t* written, uint32_t timeoutMs);
  PortResult Write(const void* data, size_t length, size_t* written, uint32_t timeoutMs) override;
  PortResult Read(void* buffer, size_t length, size_t* got, uint32_t timeoutMs) override;
  void Interrupt() override;
  void ClearInterrupt() override;

  // The result of the last operation.
  PortResult LastError() const { return lastError_.load(); }

 private:
  PortResult Result(PortResult result);
  // Checks that the port is open and that the time-out suits the open mode.
  PortResult CheckOperation(uint32_t timeoutMs) const;
  PortResult GetAttributes(::termios& attributes);
  std::atomic<int> fd_{-1};
  std::atomic<int> wakeFd_{-1};  // eventfd of a timed open
  InterruptSignal interrupt_;
  std::atomic<PortResult> lastError_{};
  std::atomic<uint32_t> occurredEvents_{0};
  std::atomic<uint32_t> eventMask_{0};
  std::atomic<ReadMode> readMode_{kReadNonBlocking};
  std::atomic<uint8_t> eventChar_{0};
};

}  // namespace devlink
