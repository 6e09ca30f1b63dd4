#pragma once
// Serial port with bounded operations: every wait, read and write gives up after its time-out.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct termios;

namespace devlink {

// Result codes of the class itself; failed system calls return their errno.
constexpr int kSuccess = 0;
constexpr int kErrorNeedsTimedOpen = 1;  // a finite time-out on a port opened untimed
constexpr int kErrorNotOpen = 6;
constexpr int kErrorCancelled = 995;    // Interrupt cut the operation short
constexpr int kErrorDeviceGone = 1167;  // hang-up or I/O error: the adapter or device went away
constexpr int kErrorAlreadyOpen = 1247;
constexpr int kErrorTimeout = 1460;
constexpr int kErrorInvalidArgument = static_cast<int>(0x80070057u);

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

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

// The port is opened non-blocking and every operation polls on its own, so a wait or read on
// one thread and a write on another can be pending at once. Break and line errors are not
// reported: the tty layer does not deliver them as events.
class CSerial {
 public:
  CSerial();
  CSerial(const CSerial&) = delete;
  CSerial& operator=(const CSerial&) = delete;
  virtual ~CSerial();

  // Exclusive open (flock and TIOCEXCL), raw 8N1 without flow control, event mask 0xC1,
  // non-blocking reads.
  virtual int Open(std::string_view name, OpenMode mode = OpenMode::kTimed);
  virtual int Close();
  virtual int ConfigureLine(uint32_t baudRate, int dataBits, Parity parity, StopBits stopBits);
  virtual int SetEventChar(uint8_t character, bool adjustMask = true);
  // Also completes a pending WaitForEvent, which then returns 0 with no events.
  virtual int SetEventMask(uint32_t mask);
  virtual int WaitForEvent(uint32_t timeoutMs);
  virtual int SetFlowControl(int kind);
  virtual int SetReadMode(int kind);
  virtual int GetBaudRate();
  virtual int GetDataBits();
  virtual int GetParity();
  virtual int GetStopBits();
  virtual int GetFlowControl();
  virtual uint32_t GetEventMask();
  virtual uint8_t GetEventChar();
  // Bytes written but not yet sent on by the driver (TIOCOUTQ), -1 when it cannot tell. A pty
  // hands every byte on at once and always says 0.
  virtual int GetOutputQueue();
  virtual int Write(const char* text, size_t* written, uint32_t timeoutMs);
  // A write that times out returns kErrorTimeout with what the port took in written; nothing
  // it took is thrown away.
  virtual int Write(const void* data, size_t length, size_t* written, uint32_t timeoutMs);
  // Non-blocking mode returns at once with what has arrived; blocking mode waits for length
  // bytes and on a time-out returns kErrorTimeout with the bytes read so far in got.
  virtual int Read(void* buffer, size_t length, size_t* got, uint32_t timeoutMs);

  // The occurred events that are in the mask; clears the occurred events.
  virtual uint32_t TakeEvents();

  virtual bool IsOpen() const { return fd_.load() >= 0; }
  int LastError() const { return lastError_.load(); }

  // ProbePort (port_names.h) for this kind of port.
  virtual int Probe(std::string_view name, int* systemError);

  // From any thread: every wait, read and write, pending or started later, returns
  // kErrorCancelled at once until ClearInterrupt, so that stopping never waits for a time-out.
  virtual void Interrupt();
  virtual void ClearInterrupt();
  bool IsInterrupted() const { return interrupted_.load(); }

 private:
  int Result(int code);
  // Checks that the port is open and that the time-out suits the open mode; 0 when it does.
  int CheckOperation(uint32_t timeoutMs) const;
  int GetAttributes(::termios& attributes);
  // Polls fd for events with the interrupt beside it: > 0 ready, 0 time-out, -1 interrupted,
  // or -errno.
  int PollWithInterrupt(int fd, short events, short* revents, int timeoutMs) const;

  std::atomic<int> fd_{-1};
  std::atomic<int> wakeFd_{-1};  // eventfd of a timed open
  int interruptFd_ = -1;         // eventfd, readable while interrupted; lives with the object
  std::atomic<bool> interrupted_{false};
  std::atomic<int> lastError_{0};
  std::atomic<uint32_t> occurredEvents_{0};
  std::atomic<uint32_t> eventMask_{0};
  std::atomic<int> readMode_{kReadNonBlocking};
  std::atomic<uint8_t> eventChar_{0};
};

}  // namespace devlink
