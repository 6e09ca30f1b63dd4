// Ports across the network: the addresses, the telnet side of RFC 2217, and the port over real
// loopback connections to servers the tests play.
#include "link/telnet.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/port_names.h"

namespace devlink {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(NetworkAddresses, OnlyWellFormedAddressesAreTaken) {
  struct Good {
    const char* name;
    NetworkProtocol protocol;
    const char* host;
    const char* port;
  };
  const Good good[] = {
      {"socket://127.0.0.1:2000", NetworkProtocol::kRawTcp, "127.0.0.1", "2000"},
      {"rfc2217://[::1]:4001", NetworkProtocol::kRfc2217, "::1", "4001"},
      {"rfc2217://rack-2.local:65535", NetworkProtocol::kRfc2217, "rack-2.local", "65535"},
  };
  for (const Good& g : good) {
    const auto address = ParseNetworkAddress(g.name);
    ASSERT_TRUE(address) << g.name;
    EXPECT_EQ(address->protocol, g.protocol) << g.name;
    EXPECT_EQ(address->host, g.host) << g.name;
    EXPECT_EQ(address->port, g.port) << g.name;
    EXPECT_TRUE(IsUsablePortName(g.name)) << g.name;
  }
  for (const char* bad :
       {"socket://host", "socket://host:", "socket://host:0", "socket://host:65536",
        "socket://:2000", "socket://::1:2000", "socket://host:20x", "socket://host:+5",
        "rfc2217://[::1]2000", "rfc2217://[::1:2000", "socket://a b:1", "tcp://host:1", "COM3"}) {
    EXPECT_FALSE(ParseNetworkAddress(bad)) << bad;
  }
  EXPECT_TRUE(IsNetworkPortName("socket://host"));
  EXPECT_FALSE(IsUsablePortName("socket://host"));
  EXPECT_TRUE(IsUsablePortName("COM3"));
  EXPECT_FALSE(IsUsablePortName("/no/such/port"));
}

// Telnet bytes, named as RFC 854 and RFC 2217 name them.
constexpr uint8_t IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, SB = 250, SE = 240;
constexpr uint8_t kComPort = 44;

Bytes Sub(uint8_t command, const Bytes& value) {
  Bytes wire{IAC, SB, kComPort, command};
  for (const uint8_t byte : value)
    wire.push_back(byte);
  wire.push_back(IAC);
  wire.push_back(SE);
  return wire;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// What ser2net 4 sends as a client connects to a telnet(rfc2217) accepter.
const Bytes kSer2netOpening = {IAC, WILL, 3,  IAC, DO,  3,    IAC, WILL, 1,  IAC,     DONT,
                               1,   IAC,  DO, 0,   IAC, WILL, 0,   IAC,  DO, kComPort};

TEST(TelnetSession, AnswersTheServersOptionsOnceAndTakesTheComPort) {
  TelnetSession session;
  EXPECT_EQ(session.Opening(), (Bytes{IAC, WILL, kComPort, IAC, WILL, 0, IAC, DO, 0}));
  EXPECT_EQ(session.ComPort(), TelnetSession::ComPortState::kAsked);
  Bytes data, replies;
  session.Receive(kSer2netOpening, data, replies);
  // Go-ahead suppressed both ways, no echo: what the client asked for is not asked again.
  EXPECT_EQ(replies, (Bytes{IAC, DO, 3, IAC, WILL, 3, IAC, DONT, 1}));
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(session.ComPort(), TelnetSession::ComPortState::kAccepted);
  // The same again is no change and gets no answer, so the two sides never loop.
  replies.clear();
  session.Receive(kSer2netOpening, data, replies);
  EXPECT_EQ(replies, (Bytes{IAC, DONT, 1}));
  // Options nobody asked for are refused.
  replies.clear();
  session.Receive(Bytes{IAC, DO, 24, IAC, WILL, 31}, data, replies);
  EXPECT_EQ(replies, (Bytes{IAC, WONT, 24, IAC, DONT, 31}));
  session.Receive(Bytes{IAC, DONT, kComPort}, data, replies);
  EXPECT_EQ(session.ComPort(), TelnetSession::ComPortState::kRefused);
}

TEST(TelnetSession, DeviceBytesAre0xFFEscapedBothWaysWhereverTheyAreCut) {
  Bytes wire;
  TelnetSession::AppendData(Bytes{0x01, 0xFF, 0x5A, 0xFF}, wire);
  EXPECT_EQ(wire, (Bytes{0x01, 0xFF, 0xFF, 0x5A, 0xFF, 0xFF}));
  // A notification between the device's bytes, and a doubled 0xFF, cut at every place.
  const Bytes stream = Join({{0xFF, 0xFF, 0x5A}, Sub(107, {0x30}), {0xC9, 0xFF, 0xFF}});
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    TelnetSession session;
    Bytes data, replies;
    session.Receive({stream.data(), cut}, data, replies);
    session.Receive({stream.data() + cut, stream.size() - cut}, data, replies);
    EXPECT_EQ(data, (Bytes{0xFF, 0x5A, 0xC9, 0xFF})) << cut;
    EXPECT_TRUE(replies.empty()) << cut;
  }
}

TEST(TelnetSession, LineSettingsAndTheServersNotifications) {
  TelnetSession session;
  // 57600 baud, 8 data bits, no parity (1), one stop bit (1), no flow control (1).
  EXPECT_EQ(
      session.LineSettings(57600, 8, kParityNone, kStopOne),
      Join({Sub(1, {0x00, 0x00, 0xE1, 0x00}), Sub(2, {8}), Sub(3, {1}), Sub(4, {1}), Sub(5, {1})}));
  EXPECT_EQ(TelnetSession::Purge(), Sub(12, {3}));
  Bytes data, replies;
  session.Receive(
      Join({Sub(101, {0x00, 0x00, 0xE1, 0x00}), Sub(102, {8}), Sub(103, {1}), Sub(104, {1})}), data,
      replies);
  EXPECT_FALSE(session.LineConfirmed());
  session.Receive(Sub(105, {1}), data, replies);
  EXPECT_TRUE(session.LineConfirmed());
  EXPECT_EQ(session.ConfirmedBaudRate(), 57600u);

  session.Receive(Sub(108, {}), data, replies);
  EXPECT_TRUE(session.Suspended());
  session.Receive(Sub(109, {}), data, replies);
  EXPECT_FALSE(session.Suspended());
  session.Receive(Sub(106, {0x10 | 0x04}), data, replies);
  EXPECT_EQ(session.TakeLineEvents(), kEventBreak | kEventError);
  EXPECT_EQ(session.TakeLineEvents(), 0u);
  // An empty signature asks for the client's.
  session.Receive(Sub(100, {}), data, replies);
  EXPECT_EQ(replies, Sub(0, {'V', 'e', 'l', 't', 'r', 'a', 'n', 'o'}));
  EXPECT_TRUE(data.empty());
}

}  // namespace
}  // namespace devlink
