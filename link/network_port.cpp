/*
 * Offers the serial-port operations over a TCP connection, either raw or with telnet com-port
 * negotiation. Open connects, resets all session state, negotiates where needed and drops early
 * bytes before the port is used. Pump alone takes bytes from the socket: it decodes them into
 * received_, records events and sends telnet replies, and the waiting and reading methods call it.
 * Everything outgoing passes through SendWire under sendMutex_, while receiveMutex_ guards the
 * session and received bytes and countMutex_ the send counters. A fault or a close by the server
 * is remembered until the next Open.
 */
#include "link/network_port.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/sockios.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace devlink {

namespace {

// After the connect, the line counts as settled once nothing has come for this long; what came
// before is dropped, up to the limit.
constexpr uint32_t kQuietMs = 50;
constexpr uint32_t kSettleLimitMs = 500;
// A dead peer is given up after about this long without an answer to keep-alive probes or to
// the data sent.
constexpr int kKeepIdleS = 5;
// By the probe settings alone, 5 s of idling and three unanswered probes 2 s apart make about 11
// s.
constexpr int kKeepIntervalS = 2;
constexpr int kKeepCount = 3;
constexpr unsigned kUserTimeoutMs = 10000;

// Errors with which a connection that broke or was closed shows itself.
PortResult SocketError(int error) {
  switch (error) {
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
      return PortError::kDeviceGone;
    default:
      return PortResult::System(error);
  }
}

// A name lookup on a thread of its own: getaddrinfo cannot be cancelled, and a scan must stop at
// once when asked to. The thread ends whenever the lookup does and takes the result with it.
struct Lookup {
  // Guards the result fields. The lookup thread and Connect each hold a shared_ptr to this struct,
  // so whichever lets go last frees the address list.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int result = 0;
  int error = 0;  // errno, for EAI_SYSTEM
  addrinfo* addresses = nullptr;
  ~Lookup() {
    if (addresses != nullptr) ::freeaddrinfo(addresses);
  }
};

int Resolve(const NetworkAddress& address, int flags, addrinfo** result) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICSERV takes the port as a number only, so no service name is looked up.
  hints.ai_flags = flags | AI_NUMERICSERV;
  return ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, result);
}

// Why a lookup failed, as an errno: ENOENT for a name nobody knows.
int LookupError(int result, int error) {
  // getaddrinfo codes are not errno values; only EAI_SYSTEM points to errno. A zero there becomes
  // EIO so that a failure cannot pass for success.
  if (result == EAI_SYSTEM) return error != 0 ? error : EIO;
  if (result == EAI_MEMORY) return ENOMEM;
  return ENOENT;
}

}  // namespace

// The eventfd outlives single connections and is closed only in the destructor. Being
// non-blocking, it cannot hang a thread that drains it after another has done so.
NetworkPort::NetworkPort() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

NetworkPort::~NetworkPort() {
  Close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Only the form of the address is judged; no connection is tried, so kAvailable does not mean that
// a server answers.
ProbeResult NetworkPort::Probe(std::string_view name) {
  if (!ParseNetworkAddress(name)) return {PortAvailability::kFailed, EINVAL};
  return {PortAvailability::kAvailable, 0};
}

// The order sets which reason wins: a closed port, then an interrupt, then the fault remembered
// from earlier traffic.
PortResult NetworkPort::CheckOperation() const {
  if (!IsOpen()) return PortError::kNotOpen;
  if (interrupt_.IsSet()) return PortError::kCancelled;
  return fault_.load();
}

// Returns a connected non-blocking socket owned by the caller, or -1 with failure set. One
// deadline covers the lookup and all connection attempts together.
int NetworkPort::Connect(const NetworkAddress& address, PortResult* failure) const {
  const Deadline deadline(kConnectTimeoutMs);
  addrinfo* numeric = nullptr;
  std::shared_ptr<Lookup> lookup;
  const addrinfo* addresses = nullptr;
  // A literal address needs no name service, so it is parsed right here; only a real name costs a
  // thread.
  if (Resolve(address, AI_NUMERICHOST, &numeric) == 0) {
    addresses = numeric;
  } else {
    lookup = std::make_shared<Lookup>();
    try {
      // The captures are copies because the detached thread may still be in getaddrinfo after
      // Connect has given up and returned.
      std::thread([lookup, address] {
        addrinfo* found = nullptr;
        const int result = Resolve(address, 0, &found);
        // errno belongs to this thread and later calls may change it, so it is saved at once for
        // the waiting side.
        const int error = errno;
        std::lock_guard lock(lookup->mutex);
        lookup->result = result;
        lookup->error = error;
        lookup->addresses = found;
        lookup->finished = true;
        lookup->done.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      *failure = PortResult::System(EAGAIN);
      return -1;
    }
    std::unique_lock lock(lookup->mutex);
    while (!lookup->finished) {
      if (interrupt_.IsSet()) {
        *failure = PortError::kCancelled;
        return -1;
      }
      if (deadline.Passed()) {
        *failure = PortResult::System(ETIMEDOUT);
        return -1;
      }
      // Neither an interrupt nor the deadline signals this condition variable, so the wait is cut
      // into 20 ms slices to notice both.
      lookup->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (lookup->result != 0) {
      *failure = PortResult::System(LookupError(lookup->result, lookup->error));
      return -1;
    }
    addresses = lookup->addresses;
  }
  // Owns only the list from the numeric path; the other list belongs to Lookup. With a null
  // pointer the deleter is not called.
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> ownNumeric(numeric, &::freeaddrinfo);

  // Each address in turn (localhost may be ::1 and 127.0.0.1); the last failure tells.
  *failure = PortResult::System(ECONNREFUSED);
  for (const addrinfo* a = addresses; a != nullptr; a = a->ai_next) {
    const int fd =
        ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      *failure = PortResult::System(errno);
      continue;
    }
    // A non-blocking connect usually reports EINPROGRESS. The socket turns writable when the
    // attempt ends either way, and SO_ERROR then tells success from failure.
    int error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
      const PollOutcome polled = PollPort(fd, POLLOUT, interrupt_, -1, deadline);
      if (polled.ended == PortError::kTimeout) {
        error = ETIMEDOUT;
      } else if (!polled.ended.Ok()) {
        ::close(fd);
        *failure = polled.ended;
        // An interrupt or a failed poll ends the whole attempt; the remaining addresses are not
        // tried.
        return -1;
      } else {
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
      }
    }
    if (error == 0) return fd;
    ::close(fd);
    *failure = PortResult::System(error);
    // ETIMEDOUT is what a spent deadline gives, and the deadline is shared, so a further address
    // would have no time left.
    if (error == ETIMEDOUT) break;
  }
  return -1;
}

PortResult NetworkPort::Open(std::string_view name) {
  if (IsOpen()) return PortError::kAlreadyOpen;
  const std::optional<NetworkAddress> address = ParseNetworkAddress(name);
  if (!address) return PortResult::System(EINVAL);
  PortResult failure;
  const int fd = Connect(*address, &failure);
  if (fd < 0) return failure;
  // Frames are small and each one is wanted at once.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleS, sizeof kKeepIdleS);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalS, sizeof kKeepIntervalS);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
  ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUserTimeoutMs, sizeof kUserTimeoutMs);
  {
    // All three locks are taken together, without risk of deadlock, so that no half-sent escape,
    // count or fault of the previous connection shows up in the new one.
    std::scoped_lock lock(receiveMutex_, sendMutex_, countMutex_);
    session_ = TelnetSession();
    received_.clear();
    closedByServer_ = false;
    overflowing_ = false;
    dropped_ = 0;
    fault_ = PortError::kNone;
    suspended_ = false;
    owesIac_ = false;
    wireSent_ = dataSent_ = dataAcknowledged_ = 0;
    dataEnds_.clear();
  }
  telnet_ = address->protocol == NetworkProtocol::kRfc2217;
  occurredEvents_ = 0;
  eventMask_ = kEventRxChar | kEventBreak | kEventError;
  readMode_ = kReadNonBlocking;
  // Set after the reset and before the negotiation: SendControl, AwaitServer and Pump all work on
  // fd_.
  fd_ = fd;

  PortResult rc;
  if (telnet_) {
    std::vector<uint8_t> opening;
    {
      std::lock_guard lock(receiveMutex_);
      opening = session_.Opening();
    }
    rc = SendControl(opening);
    if (rc.Ok()) {
      // Waits until the server has answered the com-port request. Silence and refusal both end as
      // EPROTO, since the line could not be configured without that option.
      rc = AwaitServer([this] { return session_.ComPort() != TelnetSession::ComPortState::kAsked; },
                       kNegotiationTimeoutMs);
      std::lock_guard lock(receiveMutex_);
      if (rc == PortError::kTimeout || session_.ComPort() == TelnetSession::ComPortState::kRefused)
        rc = PortResult::System(EPROTO);
    }
    if (rc.Ok()) rc = SendControl(TelnetSession::Purge());
  }
  if (rc.Ok()) rc = Settle();
  if (!rc.Ok()) {
    // Every failure after the connect passes here, so a failed Open leaves the port closed and a
    // later Open can start afresh. A connection lost meanwhile is reported as an errno, like other
    // reasons for not opening.
    Close();
    if (rc == PortError::kDeviceGone) rc = PortResult::System(ECONNRESET);
    return rc;
  }
  return {};
}

PortResult NetworkPort::Close() {
  // The exchange lets just one caller get the descriptor, so repeated or concurrent calls cannot
  // close a number that has since been reused.
  const int fd = fd_.exchange(-1);
  // Unlike a tty, a socket never waits on close: what is still queued goes on by itself.
  if (fd >= 0) ::close(fd);
  return {};
}

PortResult NetworkPort::ConfigureLine(uint32_t baudRate, int dataBits, Parity parity,
                                      StopBits stopBits) {
  if (const PortResult rc = CheckOperation(); !rc.Ok()) return rc;
  const bool valid = baudRate > 0 && dataBits >= 5 && dataBits <= 8 && parity >= kParityNone &&
                     parity <= kParitySpace && stopBits >= kStopOne && stopBits <= kStopTwo;
  if (!valid) return PortError::kInvalidArgument;
  // A raw connection has no way to carry line settings, so valid ones are accepted without sending
  // anything.
  if (!telnet_) return {};
  std::vector<uint8_t> settings;
  {
    // Held only while the request is built. It is released before sending, which may wait, and
    // AwaitServer takes it again itself.
    std::lock_guard lock(receiveMutex_);
    settings = session_.LineSettings(baudRate, dataBits, parity, stopBits);
  }
  if (const PortResult rc = SendControl(settings); !rc.Ok()) return rc;
  const PortResult rc =
      AwaitServer([this] { return session_.LineConfirmed(); }, kNegotiationTimeoutMs);
  std::lock_guard lock(receiveMutex_);
  // A server that says nothing about a setting, or sets another baud rate, has not confirmed it.
  if (rc == PortError::kTimeout) return PortResult::NotConfirmed(session_.Unanswered());
  if (!rc.Ok()) return rc;
  return session_.ConfirmedBaudRate() == baudRate ? PortResult()
                                                  : PortResult::NotConfirmed(kSettingBaudRate);
}

PortResult NetworkPort::SetReadMode(ReadMode kind) {
  if (!IsOpen()) return PortError::kNotOpen;
  if (kind != kReadNonBlocking && kind != kReadBlocking) return PortError::kInvalidArgument;
  readMode_ = kind;
  return {};
}

PortResult NetworkPort::SetEventMask(uint32_t mask) {
  if (!IsOpen()) return PortError::kNotOpen;
  eventMask_ = mask;
  const uint64_t one = 1;
  // The write wakes a WaitForEvent in progress so that it stops waiting on the old mask. EAGAIN
  // means the counter is full, so a wake-up is already pending.
  if (::write(wakeFd_, &one, sizeof one) < 0 && errno != EAGAIN) {
    return PortResult::System(errno);
  }
  return {};
}

uint32_t NetworkPort::GetEventMask() {
  return IsOpen() ? eventMask_.load() : 0;
}

uint32_t NetworkPort::TakeEvents() {
  // The exchange clears all recorded events, so those outside the current mask are discarded too.
  return occurredEvents_.exchange(0) & eventMask_.load();
}

// The caller holds receiveMutex_. The buffer never stays above kReceivedLimit, and it is the
// newest bytes that survive.
void NetworkPort::Keep(std::span<const uint8_t> bytes) {
  received_.insert(received_.end(), bytes.begin(), bytes.end());
  if (received_.size() <= kReceivedLimit) return;
  // The reader is behind what no device sends: the oldest go, and a second of it is a fault.
  const size_t over = received_.size() - kReceivedLimit;
  received_.erase(received_.begin(), received_.begin() + static_cast<ptrdiff_t>(over));
  dropped_ += over;
  // Drops less than the limit apart are one overflow.
  const auto now = std::chrono::steady_clock::now();
  // With a limit of one second, drops at 0, 0.6 and 1.1 s form one overflow and the third raises
  // the fault; drops at 0 and 1.5 s are two separate overflows, and the clock restarts.
  if (!overflowing_ || now - lastDropAt_ >= kOverflowLimit) {
    overflowing_ = true;
    overflowSince_ = now;
  } else if (now - overflowSince_ >= kOverflowLimit) {
    fault_ = PortError::kFlooded;
  }
  // Updated last, because the test above needs the time of the previous drop.
  lastDropAt_ = now;
}

// Takes what the socket holds without waiting and returns nothing: callers look at received_,
// closedByServer_ and fault_ afterwards. kReadPerWake bounds one call, so a steady stream cannot
// keep the caller here, though the last recv may overshoot it.
void NetworkPort::Pump() {
  const int fd = fd_.load();
  uint8_t buffer[4096];
  std::vector<uint8_t> data;
  std::vector<uint8_t> replies;
  for (size_t taken = 0; taken < kReadPerWake && !interrupt_.IsSet();) {
    {
      // Receiving and decoding share one lock, so two threads in Pump cannot store their chunks in
      // the wrong order. It is retaken for each chunk to let others in between.
      std::lock_guard lock(receiveMutex_);
      if (closedByServer_ || fault_.load() != PortError::kNone) break;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // The server closed the connection, or it broke: what came before it is still read.
      if (n <= 0) {
        closedByServer_ = true;
        break;
      }
      taken += static_cast<size_t>(n);
      const std::span<const uint8_t> wire(buffer, static_cast<size_t>(n));
      if (telnet_) {
        // data is reused for each chunk and must start empty, or earlier bytes would be kept
        // twice.
        data.clear();
        session_.Receive(wire, data, replies);
        Keep(data);
        if (session_.Answers() > kMostAnswers) fault_ = PortError::kNegotiationLoop;
      } else {
        Keep(wire);
      }
      occurredEvents_ |= session_.TakeLineEvents();
      // Copied out of the session because Write checks it without holding receiveMutex_.
      suspended_ = session_.Suspended();
    }
    // Answers go out as they arise, so that they never pile up.
    if (!replies.empty() && fault_.load() == PortError::kNone) {
      // Called with receiveMutex_ released, since sending may have to wait for the server.
      SendControl(replies);
      replies.clear();
    }
  }
}

// done runs under receiveMutex_, so it may read the session but must not lock that mutex itself.
// Data arriving during the wait stays in received_.
template <typename Done>
PortResult NetworkPort::AwaitServer(Done done, uint32_t timeoutMs) {
  const Deadline deadline(timeoutMs);
  for (;;) {
    {
      std::lock_guard lock(receiveMutex_);
      // Tested before the close and the fault, so an answer that arrived just before the
      // connection ended still counts.
      if (done()) return {};
      if (closedByServer_) return PortError::kDeviceGone;
      if (const PortError fault = fault_; fault != PortError::kNone) return fault;
    }
    const PollOutcome polled = PollPort(fd_.load(), POLLIN, interrupt_, -1, deadline);
    if (!polled.ended.Ok()) return polled.ended;
    Pump();
  }
}

PortResult NetworkPort::Settle() {
  const Deadline limit(kSettleLimitMs);
  for (;;) {
    // Each pass starts a new quiet period: with bytes at 30 and 70 ms, the line is settled at
    // about 120 ms.
    const PollOutcome polled = PollPort(fd_.load(), POLLIN, interrupt_, -1, Deadline(kQuietMs));
    if (polled.ended == PortError::kTimeout) break;
    if (!polled.ended.Ok()) return polled.ended;
    Pump();
    std::lock_guard lock(receiveMutex_);
    received_.clear();
    if (closedByServer_) return PortError::kDeviceGone;
    // A device that sends without pause would never be quiet, so at the limit the port is opened
    // anyway.
    if (limit.Passed()) break;
  }
  std::lock_guard lock(receiveMutex_);
  received_.clear();
  // Bytes lost while settling must not count towards an overflow seen later.
  overflowing_ = false;
  occurredEvents_ = 0;
  return {};
}

// Reports only that something happened; the events themselves stay recorded until TakeEvents.
// Success may come without any event, after a change of mask, so the caller has to look again.
PortResult NetworkPort::WaitForEvent(uint32_t timeoutMs) {
  if (const PortResult rc = CheckOperation(); !rc.Ok()) return rc;
  const Deadline deadline(timeoutMs);
  for (;;) {
    {
      std::lock_guard lock(receiveMutex_);
      const uint32_t mask = eventMask_.load();
      // Derived from the buffer on every pass, so the event comes back as long as unread bytes
      // remain, even if TakeEvents has cleared it.
      if ((mask & kEventRxChar) != 0 && !received_.empty()) occurredEvents_ |= kEventRxChar;
      // Pending events come before a close or a fault, which lets the caller fetch the last bytes
      // first.
      if ((occurredEvents_.load() & mask) != 0) return {};
      if (closedByServer_) return PortError::kDeviceGone;
      if (const PortError fault = fault_; fault != PortError::kNone) return fault;
    }
    // The server's bytes are read whatever the mask: its notifications are in them.
    const PollOutcome polled = PollPort(fd_.load(), POLLIN, interrupt_, wakeFd_, deadline);
    if (!polled.ended.Ok()) return polled.ended;
    if (polled.woken) {
      uint64_t value = 0;
      if (::read(wakeFd_, &value, sizeof value) < 0 && errno != EAGAIN) {
        return PortResult::System(errno);
      }
      return {};
    }
    if ((polled.revents & POLLNVAL) != 0) return PortError::kDeviceGone;
    Pump();
  }
}

// A non-blocking read takes what is there and may succeed with zero bytes. A blocking one waits
// until length bytes are in or timeoutMs has passed.
PortResult NetworkPort::Read(void* buffer, size_t length, size_t* got, uint32_t timeoutMs) {
  if (got != nullptr) *got = 0;
  if (const PortResult rc = CheckOperation(); !rc.Ok()) return rc;
  if (length == 0) return {};
  auto* bytes = static_cast<uint8_t*>(buffer);
  const bool blocking = readMode_.load() == kReadBlocking;
  const Deadline deadline(blocking ? timeoutMs : 0);
  size_t done = 0;
  for (;;) {
    Pump();
    {
      std::lock_guard lock(receiveMutex_);
      const size_t take = std::min(length - done, received_.size());
      std::copy_n(received_.begin(), take, bytes + done);
      received_.erase(received_.begin(), received_.begin() + static_cast<ptrdiff_t>(take));
      done += take;
      // Updated on every pass, so after a timeout, fault or close the caller still learns how many
      // bytes it received.
      if (got != nullptr) *got = done;
      if (const PortError fault = fault_; fault != PortError::kNone) return fault;
      if (done == length || (!blocking && done > 0)) return {};
      // Reached only once received_ is empty, so a close does not hide bytes that came before it.
      if (closedByServer_) return PortError::kDeviceGone;
    }
    if (!blocking) return {};
    const PollOutcome polled = PollPort(fd_.load(), POLLIN, interrupt_, -1, deadline);
    if (!polled.ended.Ok()) return polled.ended;
  }
}

// The caller holds sendMutex_. On failure sent still tells how many bytes the kernel took, which
// Write needs to work out where the data stopped.
PortResult NetworkPort::SendWire(std::span<const uint8_t> wire, const Deadline& deadline,
                                 size_t* sent) {
  const int fd = fd_.load();
  *sent = 0;
  while (*sent < wire.size()) {
    const ssize_t n =
        ::send(fd, wire.data() + *sent, wire.size() - *sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      *sent += static_cast<size_t>(n);
      // Counted as soon as the kernel has the bytes, since GetOutputQueue may be called from
      // another thread in the middle of a long write.
      std::lock_guard lock(countMutex_);
      wireSent_ += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return SocketError(errno);
    const PollOutcome polled = PollPort(fd, POLLOUT, interrupt_, -1, deadline);
    if (!polled.ended.Ok()) return polled.ended;
    if ((polled.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return PortError::kDeviceGone;
  }
  return {};
}

PortResult NetworkPort::SendControl(const std::vector<uint8_t>& wire) {
  if (!IsOpen()) return PortError::kNotOpen;
  std::lock_guard lock(sendMutex_);
  const Deadline deadline(kNegotiationTimeoutMs);
  size_t sent = 0;
  // A data byte 0xFF travels as FF FF. If only the first half went out, the second must precede
  // everything else, or the FF that starts a command would be taken as that half and the command
  // as data.
  if (owesIac_) {
    const uint8_t iac = 0xFF;
    if (const PortResult rc = SendWire({&iac, 1}, deadline, &sent); !rc.Ok()) return rc;
    owesIac_ = false;
  }
  return SendWire(wire, deadline, &sent);
}

PortResult NetworkPort::Write(const void* data, size_t length, size_t* written,
                              uint32_t timeoutMs) {
  if (written != nullptr) *written = 0;
  if (const PortResult rc = CheckOperation(); !rc.Ok()) return rc;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const Deadline deadline(timeoutMs);
  std::lock_guard lock(sendMutex_);
  size_t sent = 0;
  if (owesIac_) {
    const uint8_t iac = 0xFF;
    // This byte is not added to written: the data byte it completes was counted by the Write that
    // left it half sent.
    if (const PortResult rc = SendWire({&iac, 1}, deadline, &sent); !rc.Ok()) return rc;
    owesIac_ = false;
  }
  // The server's suspend request is looked at between pieces, so a pause takes hold after at most
  // 256 more data bytes.
  constexpr size_t kPiece = 256;
  std::vector<uint8_t> wire;
  size_t done = 0;
  while (done < length) {
    if (suspended_.load()) {
      // Until the server resumes; only the reader hears it, so look again shortly.
      const PollOutcome polled = PollPort(-1, 0, interrupt_, -1, Deadline(10));
      // With no descriptor to watch, the poll is a 10 ms sleep that an interrupt can end, so a
      // timeout is the normal outcome here.
      if (polled.ended != PortError::kTimeout) return polled.ended;
      if (deadline.Passed()) return PortError::kTimeout;
      continue;
    }
    const size_t take = std::min(kPiece, length - done);
    const std::span<const uint8_t> piece(bytes + done, take);
    wire.clear();
    if (telnet_) {
      TelnetSession::AppendData(piece, wire);
    } else {
      wire.assign(piece.begin(), piece.end());
    }
    const PortResult rc = SendWire(wire, deadline, &sent);
    // The data bytes whose wire bytes went out; a 0xFF half sent is owed and counts as taken.
    size_t taken = 0;
    size_t onWire = 0;
    // For data 41 FF 42 the telnet wire is 41 FF FF 42. If two bytes were sent, the loop stops
    // with taken 2 and onWire 3; as 3 exceeds 2, one FF is owed.
    while (taken < take && onWire < sent)
      onWire += piece[taken++] == 0xFF && telnet_ ? 2 : 1;
    owesIac_ = onWire > sent;
    done += taken;
    if (written != nullptr) *written = done;
    {
      std::lock_guard count(countMutex_);
      dataSent_ += taken;
      // Pairs a wire position with the data count reached there. An owed FF moves the position one
      // further, because that data byte is complete only once its second half is sent.
      dataEnds_.emplace_back(wireSent_ + (owesIac_ ? 1 : 0), dataSent_);
    }
    // Checked after the bookkeeping, so that bytes sent before the failure are still reported and
    // counted.
    if (!rc.Ok()) return rc;
  }
  return {};
}

// The kernel counts wire bytes, including commands and doubled FFs; dataEnds_ turns that into data
// bytes.
std::optional<size_t> NetworkPort::GetOutputQueue() {
  const int fd = fd_.load();
  if (fd < 0) return std::nullopt;
  int unacknowledged = 0;
  if (::ioctl(fd, SIOCOUTQ, &unacknowledged) != 0) return std::nullopt;
  std::lock_guard lock(countMutex_);
  // The queue was read before the lock and may hold bytes SendWire has not counted yet; the
  // minimum keeps the unsigned subtraction from wrapping.
  const uint64_t wireDone = wireSent_ - std::min<uint64_t>(wireSent_, unacknowledged);
  // Whole pieces only: with 600 wire bytes sent, 100 unacknowledged and pieces ending at (300,
  // 256) and (600, 512), wireDone is 500, just the first is done, and 512 - 256 = 256 bytes are
  // reported.
  while (!dataEnds_.empty() && dataEnds_.front().first <= wireDone) {
    dataAcknowledged_ = dataEnds_.front().second;
    dataEnds_.pop_front();
  }
  return static_cast<size_t>(dataSent_ - dataAcknowledged_);
}

}  // namespace devlink
