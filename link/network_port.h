#pragma once
// A device behind a serial-to-network server such as ser2net: the port is a TCP connection, raw
// for socket://HOST:PORT, telnet with the com port control of RFC 2217 for rfc2217://HOST:PORT.
// The link runs over it as over a tty.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "link/port_names.h"
#include "link/port_wait.h"
#include "link/serial_port.h"
#include "link/telnet.h"

namespace devlink {

class NetworkPort final : public SerialPort {
 public:
  // The longest a connect may take, and an RFC 2217 server to agree to the com port option and
  // to confirm the line.
  static constexpr uint32_t kConnectTimeoutMs = 3000;
  static constexpr uint32_t kNegotiationTimeoutMs = 2000;
  // What one wake reads from the socket at most, so that no peer keeps a reader from its
  // interrupt; and the device's bytes kept for the reader, the oldest dropped beyond it. A
  // device at 57600 baud sends about 5.8 kB a second.
  static constexpr size_t kReadPerWake = 64 * 1024;
  static constexpr size_t kReceivedLimit = 64 * 1024;
  // Bytes dropped for this long, never a limit apart, fail the port with kFlooded.
  static constexpr auto kOverflowLimit = std::chrono::seconds(1);
  // Answers to the server's negotiation in one connection; a real one needs a dozen. More is
  // a loop, and fails the port with kNegotiationLoop.
  static constexpr uint64_t kMostAnswers = 256;

  NetworkPort();
  NetworkPort(const NetworkPort&) = delete;
  NetworkPort& operator=(const NetworkPort&) = delete;
  ~NetworkPort() override;

  // A well-formed address is available; whether anything answers there shows on Open.
  ProbeResult Probe(std::string_view name) override;
  // Connects, and for RFC 2217 agrees on the com port option. What the server sends before it
  // has settled is an earlier connection's and is dropped. Fails with ENOENT for a host that
  // does not resolve, ECONNREFUSED, ETIMEDOUT and the like for the connect, EPROTO for a server
  // that does not take up RFC 2217, ECONNRESET for one that closes at once (ser2net does so
  // when its device has a user already).
  PortResult Open(std::string_view name) override;
  PortResult Close() override;
  bool IsOpen() const override { return fd_.load() >= 0; }
  // RFC 2217: the server sets the line, flow control off, and confirms it; NotConfirmed names
  // the settings it did not answer in time, or the baud rate when it set another. A raw
  // connection has the server's own settings.
  PortResult ConfigureLine(uint32_t baudRate, int dataBits, Parity parity,
                           StopBits stopBits) override;
  PortResult SetReadMode(ReadMode kind) override;
  PortResult SetEventMask(uint32_t mask) override;
  uint32_t GetEventMask() override;
  PortResult WaitForEvent(uint32_t timeoutMs) override;
  uint32_t TakeEvents() override;
  PortResult Read(void* buffer, size_t length, size_t* got, uint32_t timeoutMs) override;
  // While an RFC 2217 server holds the client's data (FLOWCONTROL-SUSPEND) nothing is sent.
  PortResult Write(const void* data, size_t length, size_t* written, uint32_t timeoutMs) override;
  // The device's bytes written and not yet taken by the other side (acknowledged).
  std::optional<size_t> GetOutputQueue() override;
  void Interrupt() override { interrupt_.Set(); }
  // Bytes of the device dropped since the open because the reader did not keep up.
  uint64_t DroppedBytes() const { return dropped_; }
  void ClearInterrupt() override { interrupt_.Clear(); }

 private:
  PortResult CheckOperation() const;
  // Resolves and connects within the connect time-out; the descriptor, or -1 and why not.
  int Connect(const NetworkAddress& address, PortResult* failure) const;
  // Reads what the socket holds now, up to kReadPerWake, through the telnet session when there
  // is one, into the received bytes, and sends what the session must answer as it arises.
  void Pump();
  // Keeps the device's bytes for the reader, within kReceivedLimit; under the receive lock.
  void Keep(std::span<const uint8_t> bytes);
  // Waits up to timeoutMs for done, reading the server's bytes meanwhile.
  template <typename Done>
  PortResult AwaitServer(Done done, uint32_t timeoutMs);
  // Drops what arrives until the line has been quiet for a moment.
  PortResult Settle();
  // Sends bytes of the telnet session itself, whole.
  PortResult SendControl(const std::vector<uint8_t>& wire);
  // Sends wire bytes until all are sent or the deadline passes; under the send lock.
  PortResult SendWire(std::span<const uint8_t> wire, const Deadline& deadline, size_t* sent);

  std::atomic<int> fd_{-1};
  int wakeFd_ = -1;  // eventfd: a new event mask wakes a pending wait
  InterruptSignal interrupt_;
  std::atomic<bool> telnet_{false};
  std::atomic<uint32_t> occurredEvents_{0};
  std::atomic<uint32_t> eventMask_{0};
  std::atomic<ReadMode> readMode_{kReadNonBlocking};

  // The receiving side: the session's state and the device's bytes not read yet.
  std::mutex receiveMutex_;
  TelnetSession session_;
  std::deque<uint8_t> received_;
  bool closedByServer_ = false;
  // Bytes are being dropped because the reader does not keep up: since when, and the last time.
  bool overflowing_ = false;
  std::chrono::steady_clock::time_point overflowSince_;
  std::chrono::steady_clock::time_point lastDropAt_;
  std::atomic<uint64_t> dropped_{0};
  // kFlooded or kNegotiationLoop once the peer has shown itself as one; every operation fails.
  std::atomic<PortError> fault_{PortError::kNone};
  std::atomic<bool> suspended_{false};

  // Every send, so that the session's own bytes never land inside an escaped 0xFF.
  std::mutex sendMutex_;
  bool owesIac_ = false;  // a write stopped between the two bytes of an escaped 0xFF
  // For the output queue: wire and data bytes sent, and where pieces of data ended on the wire.
  std::mutex countMutex_;
  uint64_t wireSent_ = 0;
  uint64_t dataSent_ = 0;
  uint64_t dataAcknowledged_ = 0;
  std::deque<std::pair<uint64_t, uint64_t>> dataEnds_;  // (wire end, data end)
};

}  // namespace devlink
