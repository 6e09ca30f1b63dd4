/*
 * Drives a tty through termios, poll and an eventfd. Open puts the line in raw mode and stores its
 * descriptors; ConfigureLine and SetFlowControl then change the driver's settings, which the
 * matching getters read back from the driver. WaitForEvent sleeps in poll and records input for
 * TakeEvents to collect, after which Read fetches the bytes. Read, Write and WaitForEvent first
 * pass CheckOperation, then share one interrupt and measure their time-out over the whole call.
 * Results go through Result, which keeps the latest one in lastError_.
 */
#include "link/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <ostream>

namespace devlink {

namespace {

// poll reports these three conditions whether or not they were asked for, so callers test them in
// revents without requesting them.
constexpr short kHangUp = POLLHUP | POLLERR | POLLNVAL;

// Errors with which an unplugged adapter or a closed pty master shows itself.
PortResult IoError(int error) {
  const bool gone = error == EIO || error == ENODEV || error == ENXIO;
  return gone ? PortResult(PortError::kDeviceGone) : PortResult::System(error);
}

struct SpeedEntry {
  uint32_t baud;
  speed_t speed;
};
// Searched in both directions: ConfigureLine refuses a rate that is not listed, and GetBaudRate
// returns no value for a speed that is not listed.
constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {921600, B921600},
    {1000000, B1000000}, {2000000, B2000000}, {4000000, B4000000},
};

std::optional<speed_t> SpeedFor(uint32_t baud) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.baud == baud) return entry.speed;
  }
  return std::nullopt;
}

std::optional<uint32_t> BaudFor(speed_t speed) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.speed == speed) return entry.baud;
  }
  return std::nullopt;
}

}  // namespace

// Names are found by the enumerator's numeric value, so their order must follow the enum. A value
// past the twelve names prints as a number: 12 gives PortError(12).
std::ostream& operator<<(std::ostream& out, PortError error) {
  static constexpr const char* kNames[] = {
      "kNone",    "kNotOpen",         "kAlreadyOpen", "kNeedsTimedOpen", "kInvalidArgument",
      "kTimeout", "kCancelled",       "kDeviceGone",  "kSystem",         "kNotConfirmed",
      "kFlooded", "kNegotiationLoop",
  };
  const auto index = static_cast<size_t>(error);
  if (index < std::size(kNames)) return out << "PortError::" << kNames[index];
  return out << "PortError(" << index << ")";
}

std::ostream& operator<<(std::ostream& out, PortResult result) {
  out << result.Error();
  if (result.Error() == PortError::kSystem) {
    out << " (errno " << result.SystemError() << ": " << std::strerror(result.SystemError()) << ")";
  }
  if (result.Error() == PortError::kNotConfirmed)
    out << " (settings " << result.Unconfirmed() << ")";
  return out;
}

CSerial::CSerial() = default;

CSerial::~CSerial() {
  Close();
}

ProbeResult CSerial::Probe(std::string_view name) {
  return ProbePort(name);
}

// The interrupt is a state, not a pulse: while it is set, CheckOperation turns new reads, writes
// and waits away with kCancelled, so ClearInterrupt must come before the port is used again.
void CSerial::Interrupt() {
  interrupt_.Set();
}

void CSerial::ClearInterrupt() {
  interrupt_.Clear();
}

PortResult CSerial::Result(PortResult result) {
  lastError_.store(result);
  return result;
}

// A port opened without kTimed has no wake descriptor and accepts only kInfinite as time-out. The
// closed port is tested first, so it reports kNotOpen even while the interrupt is set.
PortResult CSerial::CheckOperation(uint32_t timeoutMs) const {
  if (!IsOpen()) return PortError::kNotOpen;
  if (wakeFd_.load() < 0 && timeoutMs != kInfinite) return PortError::kNeedsTimedOpen;
  if (interrupt_.IsSet()) return PortError::kCancelled;
  return {};
}

// Returns its outcome without storing it; callers hand it to Result themselves.
PortResult CSerial::GetAttributes(::termios& attributes) {
  if (!IsOpen()) return PortError::kNotOpen;
  if (::tcgetattr(fd_.load(), &attributes) != 0) return PortResult::System(errno);
  return {};
}

// Works on local descriptors and stores them only after every step has succeeded, so a failed open
// leaves the object closed. The baud rate stays as the driver had it until ConfigureLine sets one.
PortResult CSerial::Open(std::string_view name, OpenMode mode) {
  lastError_.store({});
  if (IsOpen()) return Result(PortError::kAlreadyOpen);
  const std::string path = ResolvePortName(name);
  if (path.empty()) return Result(PortResult::System(ENOENT));
  const int fd = OpenPortFile(path);
  if (fd < 0) return Result(PortResult::System(errno));
  int wake = -1;
  bool exclusive = false;
  // Takes the error by value because the clean-up calls may overwrite errno.
  auto fail = [&](int error) {
    if (wake >= 0) ::close(wake);
    // The exclusive mark outlives our descriptor while others hold the port open.
    if (exclusive) ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return Result(PortResult::System(error));
  };
  // Makes later opens of this tty by ordinary processes fail. The flag below is set only on
  // success, so fail does not remove a mark that this call did not place.
  if (::ioctl(fd, TIOCEXCL) != 0) return fail(errno);
  exclusive = true;
  if (mode == OpenMode::kTimed) {
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) return fail(errno);
  }
  struct termios raw {};
  if (::tcgetattr(fd, &raw) != 0) return fail(errno);
  ::cfmakeraw(&raw);
  // cfmakeraw does not touch stop bits, CRTSCTS or IXOFF, so settings left by an earlier user of
  // the port are cleared here. CLOCAL ignores the modem control lines and CREAD enables the
  // receiver.
  raw.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  raw.c_cflag |= CS8 | CLOCAL | CREAD;
  raw.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  // With both at zero a read returns at once with whatever is there, possibly nothing; the waiting
  // is done by poll.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) return fail(errno);
  // What came in before the open answers someone else: a pty keeps a closed port's input.
  if (::tcflush(fd, TCIFLUSH) != 0) return fail(errno);
  occurredEvents_ = 0;
  eventMask_ = kEventRxChar | kEventBreak | kEventError;
  readMode_ = kReadNonBlocking;
  // Stored before fd_, so a thread that sees the new port also finds its wake descriptor.
  wakeFd_ = wake;
  fd_ = fd;
  return Result({});
}

PortResult CSerial::Close() {
  lastError_.store({});
  // The exchange hands the descriptor to one caller only; a second Close finds -1 and succeeds
  // without closing anything.
  const int fd = fd_.exchange(-1);
  if (fd < 0) return Result({});
  // Drop unsent output so that close() has nothing to drain and cannot block.
  ::tcflush(fd, TCOFLUSH);
  ::ioctl(fd, TIOCNXCL);
  ::close(fd);
  const int wake = wakeFd_.exchange(-1);
  if (wake >= 0) ::close(wake);
  return Result({});
}

// All arguments are checked before tcsetattr, so a refused one leaves the line as it was. Seven
// data bits, even parity and two stop bits become CS7, PARENB and CSTOPB.
PortResult CSerial::ConfigureLine(uint32_t baudRate, int dataBits, Parity parity,
                                  StopBits stopBits) {
  lastError_.store({});
  struct termios t {};
  if (const PortResult rc = GetAttributes(t); !rc.Ok()) return Result(rc);
  const std::optional<speed_t> speed = SpeedFor(baudRate);
  if (!speed) return Result(PortError::kInvalidArgument);
  tcflag_t size = 0;
  switch (dataBits) {
    case 5:
      size = CS5;
      break;
    case 6:
      size = CS6;
      break;
    case 7:
      size = CS7;
      break;
    case 8:
      size = CS8;
      break;
    default:
      return Result(PortError::kInvalidArgument);
  }
  tcflag_t parityFlags = 0;
  switch (parity) {
    case kParityNone:
      break;
    case kParityOdd:
      parityFlags = PARENB | PARODD;
      break;
    case kParityEven:
      parityFlags = PARENB;
      break;
    case kParityMark:
      // CMSPAR makes the parity bit constant: 1 with PARODD, 0 without it.
      parityFlags = PARENB | CMSPAR | PARODD;
      break;
    case kParitySpace:
      parityFlags = PARENB | CMSPAR;
      break;
    default:
      return Result(PortError::kInvalidArgument);
  }
  // One and a half stop bits exist only with five data bits, where CSTOPB means exactly that.
  const bool twoStop = stopBits == kStopTwo || (stopBits == kStopOneAndHalf && dataBits == 5);
  // Catches unknown values as well as one and a half stop bits with six to eight data bits.
  if (stopBits != kStopOne && !twoStop) return Result(PortError::kInvalidArgument);
  ::cfsetispeed(&t, *speed);
  ::cfsetospeed(&t, *speed);
  // The new flags are only ORed in, so the old ones must go first: CS5 over a leftover CS8 would
  // still read as CS8.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  t.c_cflag |= size | parityFlags | (twoStop ? CSTOPB : 0);
  if (parity == kParityNone) {
    t.c_iflag &= ~INPCK;
  } else {
    t.c_iflag |= INPCK;
  }
  if (::tcsetattr(fd_.load(), TCSANOW, &t) != 0) return Result(PortResult::System(errno));
  return Result({});
}

PortResult CSerial::SetEventChar(uint8_t character, bool adjustMask) {
  lastError_.store({});
  if (!IsOpen()) return Result(PortError::kNotOpen);
  eventChar_ = character;
  if (adjustMask) return SetEventMask(eventMask_.load() | kEventRxFlag);
  return Result({});
}

PortResult CSerial::SetEventMask(uint32_t mask) {
  lastError_.store({});
  if (!IsOpen()) return Result(PortError::kNotOpen);
  // The mask is stored before the wake-up is written, so a waiter that returns and waits again
  // polls with the new mask.
  eventMask_ = mask;
  if (const int wake = wakeFd_.load(); wake >= 0) {
    const uint64_t one = 1;
    // EAGAIN means the eventfd counter is already full, so a wake-up is pending anyway.
    if (::write(wake, &one, sizeof one) < 0 && errno != EAGAIN) {
      return Result(PortResult::System(errno));
    }
  }
  return Result({});
}

// Success does not prove that input arrived: a mask change also ends the wait, with no event
// recorded. Callers ask TakeEvents which it was, as the receive worker does before it reads.
PortResult CSerial::WaitForEvent(uint32_t timeoutMs) {
  lastError_.store({});
  if (const PortResult rc = CheckOperation(timeoutMs); !rc.Ok()) return Result(rc);
  const int fd = fd_.load();
  const int wake = wakeFd_.load();
  const Deadline deadline(timeoutMs);
  for (;;) {
    // Without kEventRxChar in the mask, input does not end the wait; a hang-up, wake-up, interrupt
    // or time-out still does.
    const short wanted = (eventMask_.load() & kEventRxChar) != 0 ? POLLIN : 0;
    const PollOutcome polled = PollPort(fd, wanted, interrupt_, wake, deadline);
    if (!polled.ended.Ok()) return Result(polled.ended);
    // A hang-up takes precedence over a wake-up or input seen in the same poll.
    if ((polled.revents & kHangUp) != 0) return Result(PortError::kDeviceGone);
    if (polled.woken) {
      uint64_t value = 0;
      // Reading resets the counter to zero, so several mask changes made before this point cost
      // one wake-up. Left unread, it would end every later wait at once.
      if (::read(wake, &value, sizeof value) < 0 && errno != EAGAIN) {
        return Result(PortResult::System(errno));
      }
      return Result({});
    }
    if ((polled.revents & POLLIN) != 0) {
      occurredEvents_ |= kEventRxChar;
      return Result({});
    }
  }
}

PortResult CSerial::SetFlowControl(FlowControl kind) {
  lastError_.store({});
  struct termios t {};
  if (!IsOpen()) return Result(PortError::kNotOpen);
  if (kind != kFlowNone && kind != kFlowHardware && kind != kFlowSoftware) {
    return Result(PortError::kInvalidArgument);
  }
  if (const PortResult rc = GetAttributes(t); !rc.Ok()) return Result(rc);
  // Both kinds are cleared first, so switching from one to the other never leaves the two active
  // together.
  t.c_cflag &= ~CRTSCTS;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (kind == kFlowHardware) t.c_cflag |= CRTSCTS;
  if (kind == kFlowSoftware) {
    t.c_iflag |= IXON | IXOFF;
    // The usual XON and XOFF characters, set explicitly because the driver may hold others.
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
  }
  if (::tcsetattr(fd_.load(), TCSANOW, &t) != 0) return Result(PortResult::System(errno));
  return Result({});
}

PortResult CSerial::SetReadMode(ReadMode kind) {
  lastError_.store({});
  if (!IsOpen()) return Result(PortError::kNotOpen);
  if (kind != kReadNonBlocking && kind != kReadBlocking) {
    return Result(PortError::kInvalidArgument);
  }
  // Read loads the mode once at its start, so a change applies from the next call.
  readMode_ = kind;
  return Result({});
}

std::optional<uint32_t> CSerial::GetBaudRate() {
  struct termios t {};
  // No value can mean two things: the attributes could not be read, and the last error says why,
  // or the speed is not in kSpeeds, and the last error shows success.
  if (!Result(GetAttributes(t)).Ok()) return std::nullopt;
  return BaudFor(::cfgetospeed(&t));
}

std::optional<int> CSerial::GetDataBits() {
  struct termios t {};
  if (!Result(GetAttributes(t)).Ok()) return std::nullopt;
  switch (t.c_cflag & CSIZE) {
    case CS5:
      return 5;
    case CS6:
      return 6;
    case CS7:
      return 7;
    default:
      return 8;
  }
}

std::optional<Parity> CSerial::GetParity() {
  struct termios t {};
  if (!Result(GetAttributes(t)).Ok()) return std::nullopt;
  if ((t.c_cflag & PARENB) == 0) return kParityNone;
  const bool odd = (t.c_cflag & PARODD) != 0;
  // Reverses the mapping in ConfigureLine: CMSPAR with PARODD is mark, CMSPAR alone is space.
  if ((t.c_cflag & CMSPAR) != 0) return odd ? kParityMark : kParitySpace;
  return odd ? kParityOdd : kParityEven;
}

std::optional<StopBits> CSerial::GetStopBits() {
  struct termios t {};
  if (!Result(GetAttributes(t)).Ok()) return std::nullopt;
  if ((t.c_cflag & CSTOPB) == 0) return kStopOne;
  // CSTOPB has no separate code for one and a half, so the data size decides: two stop bits set
  // with five data bits read back as one and a half.
  return (t.c_cflag & CSIZE) == CS5 ? kStopOneAndHalf : kStopTwo;
}

std::optional<FlowControl> CSerial::GetFlowControl() {
  struct termios t {};
  if (!Result(GetAttributes(t)).Ok()) return std::nullopt;
  if ((t.c_cflag & CRTSCTS) != 0) return kFlowHardware;
  if ((t.c_iflag & (IXON | IXOFF)) != 0) return kFlowSoftware;
  return kFlowNone;
}

uint32_t CSerial::GetEventMask() {
  // A closed port also yields 0, the same as an empty mask; the last error tells them apart.
  if (!Result(IsOpen() ? PortResult() : PortError::kNotOpen).Ok()) return 0;
  return eventMask_.load();
}

uint8_t CSerial::GetEventChar() {
  if (!Result(IsOpen() ? PortResult() : PortError::kNotOpen).Ok()) return 0;
  return eventChar_.load();
}

PortResult CSerial::Write(const char* text, size_t* written, uint32_t timeoutMs) {
  // A null text counts as empty: on an open port the call succeeds with nothing written.
  return Write(text, text != nullptr ? std::strlen(text) : 0, written, timeoutMs);
}

// Repeats partial writes until all bytes are taken or the deadline passes, and updates written
// after each. If the driver takes 4 of 7 bytes and then stalls, the result is kTimeout with
// written at 4.
PortResult CSerial::Write(const void* data, size_t length, size_t* written, uint32_t timeoutMs) {
  lastError_.store({});
  if (written != nullptr) *written = 0;
  if (const PortResult rc = CheckOperation(timeoutMs); !rc.Ok()) return Result(rc);
  const int fd = fd_.load();
  const auto* bytes = static_cast<const uint8_t*>(data);
  const Deadline deadline(timeoutMs);
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd, bytes + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      if (written != nullptr) *written = done;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return Result(IoError(errno));
    // The port took nothing, so wait for room. The wake descriptor is left out, so a mask change
    // does not disturb a write.
    const PollOutcome polled = PollPort(fd, POLLOUT, interrupt_, -1, deadline);
    // Cancelled: what the driver still holds of this write is dropped. Timed out: what the port
    // has taken stays queued, as it is the device's, late or not.
    if (polled.ended == PortError::kCancelled) ::tcflush(fd, TCOFLUSH);
    if (!polled.ended.Ok()) return Result(polled.ended);
    if ((polled.revents & kHangUp) != 0) return Result(PortError::kDeviceGone);
  }
  return Result({});
}

// Non-blocking mode returns the first bytes found, or success with got at 0 when the line is idle.
// Blocking mode waits for the full length: if 3 of 4 bytes arrive in time, the result is kTimeout
// with got at 3.
PortResult CSerial::Read(void* buffer, size_t length, size_t* got, uint32_t timeoutMs) {
  lastError_.store({});
  if (got != nullptr) *got = 0;
  if (const PortResult rc = CheckOperation(timeoutMs); !rc.Ok()) return Result(rc);
  // Comes after CheckOperation, so an empty read still reports a closed or interrupted port.
  if (length == 0) return Result({});
  const int fd = fd_.load();
  auto* bytes = static_cast<uint8_t*>(buffer);
  const bool blocking = readMode_.load() == kReadBlocking;
  // A non-blocking read only looks whether the port has hung up.
  const Deadline deadline(blocking ? timeoutMs : 0);
  size_t done = 0;
  for (;;) {
    const ssize_t n = ::read(fd, bytes + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      if (got != nullptr) *got = done;
      if (!blocking || done == length) return Result({});
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return Result(IoError(errno));
    // Nothing there: a raw tty reads 0 bytes both when idle and after a hang-up; poll tells.
    const PollOutcome polled = PollPort(fd, POLLIN, interrupt_, -1, deadline);
    // With a zero deadline a time-out only means that the line is idle, which is no error here.
    if (!blocking && polled.ended == PortError::kTimeout) return Result({});
    if (!polled.ended.Ok()) return Result(polled.ended);
    if ((polled.revents & kHangUp) != 0) return Result(PortError::kDeviceGone);
    // Bytes that came in between the read and the poll stay in the driver for the next call.
    if (!blocking) return Result({});
  }
}

std::optional<size_t> CSerial::GetOutputQueue() {
  if (!Result(IsOpen() ? PortResult() : PortError::kNotOpen).Ok()) return std::nullopt;
  int queued = 0;
  if (::ioctl(fd_.load(), TIOCOUTQ, &queued) != 0) {
    // Replaces the success that the check above has just stored.
    Result(PortResult::System(errno));
    return std::nullopt;
  }
  return static_cast<size_t>(queued);
}

uint32_t CSerial::TakeEvents() {
  // The exchange clears all recorded events, including those the mask filters out, so an event is
  // reported at most once and a masked one is not kept for later.
  return occurredEvents_.exchange(0) & eventMask_.load();
}

}  // namespace devlink
