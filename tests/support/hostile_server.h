#pragma once
// A network server that plays a device up to the handshake and then misbehaves: it falls
// silent, opens a telnet subnegotiation it never ends, or floods the client with data or with
// option negotiation; or one that misbehaves while the client opens the port: it floods from
// the connect on, or sets another baud rate than the one asked for. For the link's and the
// tool's tests and benchmarks.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "link/protocol.h"
#include "link/telnet.h"
#include "tests/support/tcp_server.h"

namespace testsupport {

namespace telnet {
// Telnet bytes, named as RFC 854 and RFC 2217 name them.
constexpr uint8_t IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, SB = 250, SE = 240;
constexpr uint8_t kComPort = 44;

inline std::vector<uint8_t> Sub(uint8_t command, const std::vector<uint8_t>& value) {
  std::vector<uint8_t> wire{IAC, SB, kComPort, command};
  for (const uint8_t byte : value)
    wire.push_back(byte);
  wire.push_back(IAC);
  wire.push_back(SE);
  return wire;
}

inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// What ser2net 4 sends as a client connects to a telnet(rfc2217) accepter.
inline const std::vector<uint8_t> kSer2netOpening = {IAC,  WILL, 3,    IAC,  DO,  3,   IAC,
                                                     WILL, 1,    IAC,  DONT, 1,   IAC, DO,
                                                     0,    IAC,  WILL, 0,    IAC, DO,  kComPort};
}  // namespace telnet

class HostileServer {
 public:
  enum class Kind {
    kSilent,                 // reads and answers nothing
    kUnendedSubnegotiation,  // IAC SB 44 and never IAC SE; answers every request behind it
    kDataFlood,              // bytes that are no frame, as fast as the client takes them
    kIacFlood,               // IAC DO ECHO without end: each one asks for an answer
    kWrongBaudRate,          // RFC 2217: confirms 9600 baud, then says nothing
  };
  enum class When {
    kOnline,     // once the client has had the handshake's reply and asked for more
    kAtConnect,  // a flood from the connect on, before any negotiation
  };

  // rfc2217: the server agrees to the com port option and confirms the line first.
  HostileServer(Kind kind, bool rfc2217, When when = When::kOnline)
      : kind_(kind), rfc2217_(rfc2217), when_(when) {
    thread_ = std::thread([this] { Run(); });
  }
  ~HostileServer() {
    stop_ = true;
    thread_.join();
  }
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string Address() const { return listener_.Address(rfc2217_ ? "rfc2217" : "socket"); }
  // Bytes of misbehaviour sent so far.
  uint64_t Sent() const { return sent_; }

 private:
  void Run() {
    using namespace telnet;
    while (!stop_ && !listener_.Accept(50)) {
    }
    if (stop_) return;
    const bool flood = kind_ == Kind::kDataFlood || kind_ == Kind::kIacFlood;
    if (flood && when_ == When::kAtConnect) return Flood();
    if (rfc2217_) {
      listener_.Receive(9);
      listener_.Send(kSer2netOpening);
      listener_.Receive(9 + 7);
      listener_.Send(Sub(112, {3}));
      const size_t settings = devlink::TelnetSession()
                                  .LineSettings(57600, 8, devlink::kParityNone, devlink::kStopOne)
                                  .size();
      listener_.Receive(settings);
      const std::vector<uint8_t> baud = kind_ == Kind::kWrongBaudRate
                                            ? std::vector<uint8_t>{0x00, 0x00, 0x25, 0x80}
                                            : std::vector<uint8_t>{0x00, 0x00, 0xE1, 0x00};
      listener_.Send(
          Join({Sub(101, baud), Sub(102, {8}), Sub(103, {1}), Sub(104, {1}), Sub(105, {1})}));
    }
    if (kind_ == Kind::kWrongBaudRate) return Silence();
    // The handshake frame's 0xFF is doubled on a telnet connection.
    listener_.Receive(devlink::kHandshakeFrame.size() + (rfc2217_ ? 1 : 0));
    listener_.Send({devlink::kHandshakeReply.begin(), devlink::kHandshakeReply.end()});

    // Listening mode 0, a frame the device sends when asked.
    const std::vector<uint8_t> answer = {16, 240, 0, 0, devlink::kFrameEnd0, devlink::kFrameEnd1};
    // A flood begins once the client is online and asks for the device's state, so that the
    // handshake's reply is not lost in it.
    if (flood) {
      listener_.Receive(1);
      return Flood();
    }
    if (kind_ == Kind::kSilent) return Silence();
    listener_.Send({IAC, SB, kComPort});
    while (!stop_) {
      if (!listener_.Receive(1, 20).empty()) listener_.Send(answer);
    }
  }

  void Silence() {
    while (!stop_)
      listener_.Receive(1 << 16, 20);
  }

  void Flood() {
    using namespace telnet;
    std::vector<uint8_t> flood;
    if (kind_ == Kind::kDataFlood) flood.assign(64 * 1024, 0x00);
    if (kind_ == Kind::kIacFlood) {
      for (int i = 0; i < 64 * 1024 / 3; ++i)
        flood.insert(flood.end(), {IAC, DO, 1});
    }
    while (!stop_) {
      listener_.Drain();
      sent_ += listener_.SendFor(flood, 20);
    }
  }

  const Kind kind_;
  const bool rfc2217_;
  const When when_;
  TcpListener listener_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> sent_{0};
  std::thread thread_;
};

}  // namespace testsupport
