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

#include "link/port_names.h"

namespace devlink {

namespace {

using Clock = std::chrono::steady_clock;

constexpr short kHangUp = POLLHUP | POLLERR | POLLNVAL;

// Time left of an operation's time-out, in the form poll() takes.
class Deadline {
 public:
  explicit Deadline(uint32_t timeoutMs)
      : infinite_(timeoutMs == kInfinite),
        end_(Clock::now() + std::chrono::milliseconds(infinite_ ? 0 : timeoutMs)) {}
  int PollTimeout() const {
    if (infinite_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  }

 private:
  bool infinite_;
  Clock::time_point end_;
};

// Errors with which an unplugged adapter or a closed pty master shows itself.
bool IsGoneErrno(int error) {
  return error == EIO || error == ENODEV || error == ENXIO;
}

int IoError(int error) {
  return IsGoneErrno(error) ? kErrorDeviceGone : error;
}

struct SpeedEntry {
  uint32_t baud;
  speed_t speed;
};
constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {921600, B921600},
    {1000000, B1000000}, {2000000, B2000000}, {4000000, B4000000},
};

bool SpeedFor(uint32_t baud, speed_t& speed) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.baud == baud) {
      speed = entry.speed;
      return true;
    }
  }
  return false;
}

int BaudFor(speed_t speed) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.speed == speed) return static_cast<int>(entry.baud);
  }
  return -1;
}

}  // namespace

CSerial::CSerial() : interruptFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CSerial::~CSerial() {
  Close();
  if (interruptFd_ >= 0) ::close(interruptFd_);
}

int CSerial::Probe(std::string_view name, int* systemError) {
  return ProbePort(name, systemError);
}

void CSerial::Interrupt() {
  interrupted_ = true;
  // Never read by the operations: the descriptor stays readable for every poll until cleared.
  const uint64_t one = 1;
  if (interruptFd_ >= 0 && ::write(interruptFd_, &one, sizeof one) < 0) {
    // A full counter is still readable: the interrupt stands either way.
  }
}

void CSerial::ClearInterrupt() {
  uint64_t value = 0;
  if (interruptFd_ >= 0 && ::read(interruptFd_, &value, sizeof value) < 0) {
    // Not interrupted: nothing to take back.
  }
  interrupted_ = false;
}

int CSerial::PollWithInterrupt(int fd, short events, short* revents, int timeoutMs) const {
  struct pollfd fds[2] = {{fd, events, 0}, {interruptFd_, POLLIN, 0}};
  const int ready = ::poll(fds, interruptFd_ >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) return -errno;
  if (interrupted_.load() || (fds[1].revents & POLLIN) != 0) return -1;
  *revents = fds[0].revents;
  return ready;
}

int CSerial::Result(int code) {
  lastError_ = code;
  return code;
}

int CSerial::CheckOperation(uint32_t timeoutMs) const {
  if (!IsOpen()) return kErrorNotOpen;
  if (wakeFd_.load() < 0 && timeoutMs != kInfinite) return kErrorNeedsTimedOpen;
  if (interrupted_.load()) return kErrorCancelled;
  return kSuccess;
}

int CSerial::GetAttributes(::termios& attributes) {
  if (!IsOpen()) return kErrorNotOpen;
  if (::tcgetattr(fd_.load(), &attributes) != 0) return errno;
  return kSuccess;
}

int CSerial::Open(std::string_view name, OpenMode mode) {
  lastError_ = 0;
  if (IsOpen()) return Result(kErrorAlreadyOpen);
  const std::string path = ResolvePortName(name);
  if (path.empty()) return Result(ENOENT);
  const int fd = OpenPortFile(path);
  if (fd < 0) return Result(-fd);
  int wake = -1;
  bool exclusive = false;
  auto fail = [&](int error) {
    if (wake >= 0) ::close(wake);
    // The exclusive mark outlives our descriptor while others hold the port open.
    if (exclusive) ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    return Result(error);
  };
  if (::ioctl(fd, TIOCEXCL) != 0) return fail(errno);
  exclusive = true;
  if (mode == OpenMode::kTimed) {
    wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) return fail(errno);
  }
  struct termios raw {};
  if (::tcgetattr(fd, &raw) != 0) return fail(errno);
  ::cfmakeraw(&raw);
  raw.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  raw.c_cflag |= CS8 | CLOCAL | CREAD;
  raw.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) return fail(errno);
  occurredEvents_ = 0;
  eventMask_ = kEventRxChar | kEventBreak | kEventError;
  readMode_ = kReadNonBlocking;
  wakeFd_ = wake;
  fd_ = fd;
  return Result(kSuccess);
}

int CSerial::Close() {
  lastError_ = 0;
  const int fd = fd_.exchange(-1);
  if (fd < 0) return Result(kSuccess);
  // Drop unsent output so that close() has nothing to drain and cannot block.
  ::tcflush(fd, TCOFLUSH);
  ::ioctl(fd, TIOCNXCL);
  ::close(fd);
  const int wake = wakeFd_.exchange(-1);
  if (wake >= 0) ::close(wake);
  return Result(kSuccess);
}

int CSerial::ConfigureLine(uint32_t baudRate, int dataBits, Parity parity, StopBits stopBits) {
  lastError_ = 0;
  struct termios t {};
  if (const int rc = GetAttributes(t); rc != kSuccess) return Result(rc);
  speed_t speed = B0;
  if (!SpeedFor(baudRate, speed)) return Result(EINVAL);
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
      return Result(EINVAL);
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
      parityFlags = PARENB | CMSPAR | PARODD;
      break;
    case kParitySpace:
      parityFlags = PARENB | CMSPAR;
      break;
    default:
      return Result(EINVAL);
  }
  // One and a half stop bits exist only with five data bits, where CSTOPB means exactly that.
  const bool twoStop = stopBits == kStopTwo || (stopBits == kStopOneAndHalf && dataBits == 5);
  if (stopBits != kStopOne && !twoStop) return Result(EINVAL);
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  t.c_cflag |= size | parityFlags | (twoStop ? CSTOPB : 0);
  if (parity == kParityNone) {
    t.c_iflag &= ~INPCK;
  } else {
    t.c_iflag |= INPCK;
  }
  if (::tcsetattr(fd_.load(), TCSANOW, &t) != 0) return Result(errno);
  return Result(kSuccess);
}

int CSerial::SetEventChar(uint8_t character, bool adjustMask) {
  lastError_ = 0;
  if (!IsOpen()) return Result(kErrorNotOpen);
  eventChar_ = character;
  if (adjustMask) return SetEventMask(eventMask_.load() | kEventRxFlag);
  return Result(kSuccess);
}

int CSerial::SetEventMask(uint32_t mask) {
  lastError_ = 0;
  if (!IsOpen()) return Result(kErrorNotOpen);
  eventMask_ = mask;
  if (const int wake = wakeFd_.load(); wake >= 0) {
    const uint64_t one = 1;
    if (::write(wake, &one, sizeof one) < 0 && errno != EAGAIN) return Result(errno);
  }
  return Result(kSuccess);
}

int CSerial::WaitForEvent(uint32_t timeoutMs) {
  lastError_ = 0;
  if (const int rc = CheckOperation(timeoutMs); rc != kSuccess) return Result(rc);
  const int fd = fd_.load();
  const int wake = wakeFd_.load();
  const Deadline deadline(timeoutMs);
  for (;;) {
    const short wanted = (eventMask_.load() & kEventRxChar) != 0 ? POLLIN : 0;
    struct pollfd fds[3] = {{fd, wanted, 0}, {interruptFd_, POLLIN, 0}, {wake, POLLIN, 0}};
    const nfds_t count = wake >= 0 ? 3 : 2;
    const int ready = ::poll(fds, count, deadline.PollTimeout());
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Result(errno);
    }
    if (interrupted_.load() || (fds[1].revents & POLLIN) != 0) return Result(kErrorCancelled);
    if (ready == 0) return Result(kErrorTimeout);
    if ((fds[0].revents & kHangUp) != 0) return Result(kErrorDeviceGone);
    if (count == 3 && (fds[2].revents & POLLIN) != 0) {
      uint64_t value = 0;
      if (::read(wake, &value, sizeof value) < 0 && errno != EAGAIN) return Result(errno);
      return Result(kSuccess);
    }
    if ((fds[0].revents & POLLIN) != 0) {
      occurredEvents_ |= kEventRxChar;
      return Result(kSuccess);
    }
  }
}

int CSerial::SetFlowControl(int kind) {
  lastError_ = 0;
  struct termios t {};
  if (!IsOpen()) return Result(kErrorNotOpen);
  if (kind != kFlowNone && kind != kFlowHardware && kind != kFlowSoftware) {
    return Result(kErrorInvalidArgument);
  }
  if (const int rc = GetAttributes(t); rc != kSuccess) return Result(rc);
  t.c_cflag &= ~CRTSCTS;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (kind == kFlowHardware) t.c_cflag |= CRTSCTS;
  if (kind == kFlowSoftware) {
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
  }
  if (::tcsetattr(fd_.load(), TCSANOW, &t) != 0) return Result(errno);
  return Result(kSuccess);
}

int CSerial::SetReadMode(int kind) {
  lastError_ = 0;
  if (!IsOpen()) return Result(kErrorNotOpen);
  if (kind != kReadNonBlocking && kind != kReadBlocking) return Result(kErrorInvalidArgument);
  readMode_ = kind;
  return Result(kSuccess);
}

int CSerial::GetBaudRate() {
  struct termios t {};
  if (Result(GetAttributes(t)) != kSuccess) return -1;
  return BaudFor(::cfgetospeed(&t));
}

int CSerial::GetDataBits() {
  struct termios t {};
  if (Result(GetAttributes(t)) != kSuccess) return -1;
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

int CSerial::GetParity() {
  struct termios t {};
  if (Result(GetAttributes(t)) != kSuccess) return -1;
  if ((t.c_cflag & PARENB) == 0) return kParityNone;
  const bool odd = (t.c_cflag & PARODD) != 0;
  if ((t.c_cflag & CMSPAR) != 0) return odd ? kParityMark : kParitySpace;
  return odd ? kParityOdd : kParityEven;
}

int CSerial::GetStopBits() {
  struct termios t {};
  if (Result(GetAttributes(t)) != kSuccess) return -1;
  if ((t.c_cflag & CSTOPB) == 0) return kStopOne;
  return (t.c_cflag & CSIZE) == CS5 ? kStopOneAndHalf : kStopTwo;
}

int CSerial::GetFlowControl() {
  struct termios t {};
  if (Result(GetAttributes(t)) != kSuccess) return -1;
  if ((t.c_cflag & CRTSCTS) != 0) return kFlowHardware;
  if ((t.c_iflag & (IXON | IXOFF)) != 0) return kFlowSoftware;
  return kFlowNone;
}

uint32_t CSerial::GetEventMask() {
  if (Result(IsOpen() ? kSuccess : kErrorNotOpen) != kSuccess) return 0;
  return eventMask_.load();
}

uint8_t CSerial::GetEventChar() {
  if (Result(IsOpen() ? kSuccess : kErrorNotOpen) != kSuccess) return 0;
  return eventChar_.load();
}

int CSerial::Write(const char* text, size_t* written, uint32_t timeoutMs) {
  return Write(text, text != nullptr ? std::strlen(text) : 0, written, timeoutMs);
}

int CSerial::Write(const void* data, size_t length, size_t* written, uint32_t timeoutMs) {
  lastError_ = 0;
  if (written != nullptr) *written = 0;
  if (const int rc = CheckOperation(timeoutMs); rc != kSuccess) return Result(rc);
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
    short revents = 0;
    const int ready = PollWithInterrupt(fd, POLLOUT, &revents, deadline.PollTimeout());
    if (ready == -EINTR) continue;
    if (ready < -1) return Result(-ready);
    if (ready == 0) {
      // What the port has taken stays queued: it is the device's, late or not.
      return Result(kErrorTimeout);
    }
    if (ready < 0) {
      // Cancel: what the driver still holds of this write is dropped.
      ::tcflush(fd, TCOFLUSH);
      return Result(kErrorCancelled);
    }
    if ((revents & kHangUp) != 0) return Result(kErrorDeviceGone);
  }
  return Result(kSuccess);
}

int CSerial::Read(void* buffer, size_t length, size_t* got, uint32_t timeoutMs) {
  lastError_ = 0;
  if (got != nullptr) *got = 0;
  if (const int rc = CheckOperation(timeoutMs); rc != kSuccess) return Result(rc);
  if (length == 0) return Result(kSuccess);
  const int fd = fd_.load();
  auto* bytes = static_cast<uint8_t*>(buffer);
  const bool blocking = readMode_.load() == kReadBlocking;
  const Deadline deadline(timeoutMs);
  size_t done = 0;
  for (;;) {
    const ssize_t n = ::read(fd, bytes + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      if (got != nullptr) *got = done;
      if (!blocking || done == length) return Result(kSuccess);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return Result(IoError(errno));
    // Nothing there: a raw tty reads 0 bytes both when idle and after a hang-up; poll tells.
    short revents = 0;
    const int ready =
        PollWithInterrupt(fd, POLLIN, &revents, blocking ? deadline.PollTimeout() : 0);
    if (ready == -EINTR) continue;
    if (ready == -1) return Result(kErrorCancelled);
    if (ready < 0) return Result(-ready);
    if (ready > 0 && (revents & kHangUp) != 0) return Result(kErrorDeviceGone);
    if (!blocking) return Result(kSuccess);
    if (ready == 0) return Result(kErrorTimeout);
  }
}

int CSerial::GetOutputQueue() {
  if (Result(IsOpen() ? kSuccess : kErrorNotOpen) != kSuccess) return -1;
  int queued = 0;
  if (::ioctl(fd_.load(), TIOCOUTQ, &queued) != 0) {
    Result(errno);
    return -1;
  }
  return queued;
}

uint32_t CSerial::TakeEvents() {
  return occurredEvents_.exchange(0) & eventMask_.load();
}

}  // namespace devlink
