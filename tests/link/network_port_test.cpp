// Ports across the network: the addresses, the telnet side of RFC 2217, and the port over real
// loopback connections to servers the tests play.
#include "link/network_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "link/port_names.h"
#include "link/protocol.h"
#include "link/telnet.h"
#include "tests/link/link_recorders.h"
#include "tests/support/hostile_server.h"
#include "tests/support/tcp_server.h"

namespace devlink {
namespace {

using testing::Eventually;
using testing::Recorder;
using testsupport::TcpListener;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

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

using namespace testsupport::telnet;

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
  // Each of the server's requests that got an answer is counted, for the port's bound.
  EXPECT_EQ(session.Answers(), 6u);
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

// The server's half of an RFC 2217 start: takes the client's opening, agrees to the com port,
// and confirms the purge.
void PlayRfc2217Server(TcpListener& server) {
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.Receive(9), (Bytes{IAC, WILL, kComPort, IAC, WILL, 0, IAC, DO, 0}));
  server.Send(kSer2netOpening);
  EXPECT_EQ(server.Receive(9 + 7),
            Join({Bytes{IAC, DO, 3, IAC, WILL, 3, IAC, DONT, 1}, Sub(12, {3})}));
  server.Send(Sub(112, {3}));
}

TEST(NetworkPort, AServerThatRefusesOrSaysNothingFailsTheOpen) {
  TcpListener silent;
  const std::string refusing = std::to_string(testsupport::RefusingPort());
  struct Case {
    std::string name;
    PortResult result;
  };
  const Case cases[] = {
      {"socket://127.0.0.1:" + refusing, PortResult::System(ECONNREFUSED)},
      {"rfc2217://127.0.0.1:" + refusing, PortResult::System(ECONNREFUSED)},
      // It takes the connection but never agrees to the com port option.
      {silent.Address("rfc2217"), PortResult::System(EPROTO)},
      // Raw bytes need nobody's agreement: whether a device is there the handshake tells.
      {silent.Address("socket"), PortResult()},
  };
  for (const Case& c : cases) {
    NetworkPort port;
    EXPECT_EQ(port.Probe(c.name).availability, PortAvailability::kAvailable) << c.name;
    EXPECT_EQ(port.Open(c.name), c.result) << c.name;
    EXPECT_EQ(port.IsOpen(), c.result.Ok()) << c.name;
  }
  NetworkPort port;
  EXPECT_EQ(port.Probe("socket://nowhere").availability, PortAvailability::kFailed);
  EXPECT_EQ(port.Open("socket://nowhere"), PortResult::System(EINVAL));
}

TEST(NetworkPort, AStopDoesNotWaitForTheServer) {
  TcpListener silent;
  NetworkPort port;
  std::thread stop([&] {
    // Once the connect is through, the open waits for an answer that never comes.
    ASSERT_TRUE(silent.Accept());
    port.Interrupt();
  });
  EXPECT_EQ(port.Open(silent.Address("rfc2217")), PortError::kCancelled);
  stop.join();
  EXPECT_FALSE(port.IsOpen());
}

TEST(NetworkPort, RawBytesPassUnchangedAndWhatCameBeforeTheOpenIsDropped) {
  TcpListener server;
  NetworkPort port;
  std::thread play([&] {
    ASSERT_TRUE(server.Accept());
    // An earlier connection's answers, forwarded as soon as this one is up.
    server.Send(Bytes(300, 0x5A));
  });
  ASSERT_EQ(port.Open(server.Address("socket")), PortError::kNone);
  play.join();
  ASSERT_EQ(port.ConfigureLine(57600, 8, kParityNone, kStopOne), PortError::kNone);
  const Bytes frame = {0xFF, 0x5A, 0xC9, 0x00, 0x00, 0x00, 0xC9};
  size_t written = 0;
  ASSERT_EQ(port.Write(frame.data(), frame.size(), &written, 1000), PortError::kNone);
  EXPECT_EQ(written, frame.size());
  EXPECT_EQ(server.Receive(frame.size()), frame);

  server.Send(Bytes(kHandshakeReply.begin(), kHandshakeReply.end()));
  ASSERT_EQ(port.WaitForEvent(5000), PortError::kNone);
  EXPECT_EQ(port.TakeEvents(), kEventRxChar);
  Bytes got(16);
  size_t count = 0;
  ASSERT_EQ(port.SetReadMode(kReadBlocking), PortError::kNone);
  ASSERT_EQ(port.Read(got.data(), 4, &count, 5000), PortError::kNone);
  got.resize(count);
  EXPECT_EQ(got, Bytes(kHandshakeReply.begin(), kHandshakeReply.end()));
  EXPECT_TRUE(Eventually([&] { return port.GetOutputQueue() == 0u; }));

  server.CloseClient();
  EXPECT_EQ(port.WaitForEvent(5000), PortError::kDeviceGone);
  ASSERT_EQ(port.SetReadMode(kReadNonBlocking), PortError::kNone);
  EXPECT_EQ(port.Read(got.data(), 1, &count, 0), PortError::kDeviceGone);
}

TEST(NetworkPort, Rfc2217SetsTheLineOnTheServerAndEscapesTheDevicesBytes) {
  TcpListener server;
  NetworkPort port;
  std::thread play([&] { PlayRfc2217Server(server); });
  ASSERT_EQ(port.Open(server.Address("rfc2217")), PortError::kNone);
  play.join();

  std::thread confirm([&] {
    const Bytes settings = TelnetSession().LineSettings(57600, 8, kParityNone, kStopOne);
    EXPECT_EQ(server.Receive(settings.size()), settings);
    server.Send(Join({Sub(101, {0x00, 0x00, 0xE1, 0x00}), Sub(102, {8}), Sub(103, {1}),
                      Sub(104, {1}), Sub(105, {1})}));
  });
  EXPECT_EQ(port.ConfigureLine(57600, 8, kParityNone, kStopOne), PortError::kNone);
  confirm.join();

  const Bytes frame = {0xFF, 0x5A, 0xC9, 0x00, 0x00, 0x00, 0xC9};
  size_t written = 0;
  ASSERT_EQ(port.Write(frame.data(), frame.size(), &written, 1000), PortError::kNone);
  EXPECT_EQ(written, frame.size());
  EXPECT_EQ(server.Receive(8), (Bytes{0xFF, 0xFF, 0x5A, 0xC9, 0x00, 0x00, 0x00, 0xC9}));

  // The device's 0xFF doubled, a modem notification in between.
  server.Send(Join({{0x5A, 0xFF, 0xFF}, Sub(107, {0x30}), {0xA5}}));
  Bytes got;
  ASSERT_TRUE(Eventually([&] {
    if (port.WaitForEvent(100) == PortError::kNone && (port.TakeEvents() & kEventRxChar) != 0) {
      uint8_t chunk[16];
      size_t count = 0;
      port.Read(chunk, sizeof chunk, &count, 0);
      got.insert(got.end(), chunk, chunk + count);
    }
    return got.size() >= 3;
  }));
  EXPECT_EQ(got, (Bytes{0x5A, 0xFF, 0xA5}));
}

// The refusal names what the server left unconfirmed: settings it never answered, or a baud
// rate other than the one asked for.
TEST(NetworkPort, ALineTheServerDoesNotConfirmIsNamed) {
  const Bytes baud57600 = Sub(101, {0x00, 0x00, 0xE1, 0x00});
  struct Case {
    const char* name;
    Bytes answer;
    PortResult result;
  } cases[] = {
      {"baud rate and data size only", Join({baud57600, Sub(102, {8})}),
       PortResult::NotConfirmed(kSettingParity | kSettingStopSize | kSettingFlowControl)},
      {"another baud rate",
       Join({Sub(101, {0x00, 0x00, 0x25, 0x80}), Sub(102, {8}), Sub(103, {1}), Sub(104, {1}),
             Sub(105, {1})}),
       PortResult::NotConfirmed(kSettingBaudRate)},
  };
  for (const Case& c : cases) {
    TcpListener server;
    NetworkPort port;
    std::thread play([&] { PlayRfc2217Server(server); });
    ASSERT_EQ(port.Open(server.Address("rfc2217")), PortError::kNone) << c.name;
    play.join();
    server.Send(c.answer);
    EXPECT_EQ(port.ConfigureLine(57600, 8, kParityNone, kStopOne), c.result) << c.name;
  }
}

TEST(NetworkPort, ASuspendedServerGetsNoDataUntilItResumes) {
  TcpListener server;
  NetworkPort port;
  std::thread play([&] { PlayRfc2217Server(server); });
  ASSERT_EQ(port.Open(server.Address("rfc2217")), PortError::kNone);
  play.join();

  server.Send(Sub(108, {}));
  // The reader hears the notification; nothing else comes.
  EXPECT_EQ(port.WaitForEvent(300), PortError::kTimeout);
  const uint8_t byte = 0x42;
  size_t written = 0;
  EXPECT_EQ(port.Write(&byte, 1, &written, 100), PortError::kTimeout);
  EXPECT_EQ(written, 0u);
  server.Send(Sub(109, {}));
  EXPECT_EQ(port.WaitForEvent(300), PortError::kTimeout);
  EXPECT_EQ(port.Write(&byte, 1, &written, 1000), PortError::kNone);
  EXPECT_EQ(server.Receive(1), Bytes{0x42});
}

// The whole link over a network port: the scan tries the address alone.
TEST(NetworkScan, FindsTheDeviceAtTheAddressOrSaysWhyNot) {
  TcpListener server;
  std::thread device([&] {
    ASSERT_TRUE(server.Accept());
    EXPECT_EQ(server.Receive(kHandshakeFrame.size()),
              Bytes(kHandshakeFrame.begin(), kHandshakeFrame.end()));
    server.Send(Bytes(kHandshakeReply.begin(), kHandshakeReply.end()));
  });
  Recorder recorder;
  DeviceLink link;
  ASSERT_EQ(link.StartScanWorker(&recorder, server.Address("socket")), 0);
  ASSERT_TRUE(recorder.WaitFor([&] {
    return !recorder.statuses().empty() && recorder.statuses().back().status != kStatusTrying;
  }));
  device.join();
  auto statuses = recorder.Statuses();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0].port, kNetworkPort);
  EXPECT_EQ(statuses[1].status, kStatusFound);
  EXPECT_TRUE(link.IsPortOpen());
  link.Disconnect();

  recorder.Clear();
  const std::string refusing = "socket://127.0.0.1:" + std::to_string(testsupport::RefusingPort());
  ASSERT_EQ(link.StartScanWorker(&recorder, refusing), 0);
  ASSERT_TRUE(recorder.WaitFor([&] {
    return !recorder.statuses().empty() && recorder.statuses().back().status == kStatusScanOver;
  }));
  statuses = recorder.Statuses();
  ASSERT_EQ(statuses.size(), 3u);
  for (const auto& s : statuses)
    EXPECT_EQ(s.port, kNetworkPort);
  EXPECT_EQ(statuses[1].status, kStatusOpenFailed);
  EXPECT_EQ(recorder.OpenErrors(),
            (std::vector<Recorder::OpenError>{{kNetworkPort, ECONNREFUSED}}));
}

// A server that misbehaves once the device is online: a device that stops answering (polls
// unanswered, or the answers lost in a subnegotiation that never ends), and a peer that sends
// more than any device could, as data or as telnet negotiation to answer. Each loses the link
// with why, and the close does not wait for the peer.
TEST(HostileServer, AMisbehavingServerLosesTheLinkWithWhy) {
  using Kind = testsupport::HostileServer::Kind;
  struct Case {
    const char* name;
    Kind kind;
    bool rfc2217;
    LinkLoss::Cause cause;
  } cases[] = {
      {"silent", Kind::kSilent, false, LinkLoss::Cause::kSilent},
      {"unended subnegotiation", Kind::kUnendedSubnegotiation, true, LinkLoss::Cause::kSilent},
      {"data flood", Kind::kDataFlood, false, LinkLoss::Cause::kFlooded},
      {"data flood over telnet", Kind::kDataFlood, true, LinkLoss::Cause::kFlooded},
      {"negotiation flood", Kind::kIacFlood, true, LinkLoss::Cause::kNegotiationLoop},
  };
  struct Run {
    Run(Kind kind, bool rfc2217) : server(kind, rfc2217) {}
    testsupport::HostileServer server;
    Recorder recorder;
    NetworkPort port;
    DeviceLink link{port};
  };
  // Side by side, so that the waits for the limits overlap.
  std::vector<std::unique_ptr<Run>> runs;
  for (const Case& c : cases) {
    Run& run = *runs.emplace_back(std::make_unique<Run>(c.kind, c.rfc2217));
    ASSERT_EQ(run.link.StartScanWorker(&run.recorder, run.server.Address()), 0) << c.name;
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    Run& run = *runs[i];
    ASSERT_TRUE(run.recorder.WaitFor([&] {
      return !run.recorder.statuses().empty() &&
             run.recorder.statuses().back().status != kStatusTrying;
    }));
    ASSERT_EQ(run.recorder.Statuses().back().status, kStatusFound) << cases[i].name;
    ASSERT_EQ(run.link.StartReceiveWorker(&run.recorder), 0);
    ASSERT_EQ(run.link.StartTransmitWorker(), 0);
    ASSERT_EQ(run.link.SendPoll(), 0);
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    Run& run = *runs[i];
    ASSERT_TRUE(run.recorder.WaitFor([&] { return !run.recorder.lost().empty(); }))
        << cases[i].name;
    EXPECT_EQ(run.link.Disconnect(), 0) << cases[i].name;
    EXPECT_EQ(run.recorder.Losses(), std::vector<LinkLoss>{{.cause = cases[i].cause}})
        << cases[i].name;
    // What the reader could not take was dropped and counted, and only in a data flood.
    EXPECT_EQ(run.port.DroppedBytes() > 0, cases[i].cause == LinkLoss::Cause::kFlooded)
        << cases[i].name;
  }
}

}  // namespace
}  // namespace devlink
