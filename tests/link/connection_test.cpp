#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "tests/link/link_recorders.h"
#include "tests/support/pty_port.h"
#include "tests/support/tcp_server.h"

namespace devlink {
namespace {

using testing::ChunkTrace;
using testing::Eventually;
using testing::PortDir;
using testing::PtyPort;
using testing::Recorder;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Answers every handshake frame that arrives on the pty with the device's reply.
class Responder {
 public:
  explicit Responder(const PtyPort& pty) : pty_(pty), thread_([this] { Run(); }) {}
  ~Responder() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    Bytes seen;
    while (!stop_) {
      const Bytes got = pty_.Read(1, 20);
      seen.insert(seen.end(), got.begin(), got.end());
      const auto at =
          std::search(seen.begin(), seen.end(), kHandshakeFrame.begin(), kHandshakeFrame.end());
      if (at == seen.end()) continue;
      seen.erase(seen.begin(), at + kHandshakeFrame.size());
      pty_.Write(kHandshakeReply);
    }
  }

  const PtyPort& pty_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Step {
  int port;
  int status;
  bool operator==(const Step&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Step& s) {
  return out << "(" << s.port << "," << s.status << ")";
}

std::vector<Step> Steps(const std::vector<Recorder::Status>& statuses) {
  std::vector<Step> steps;
  for (const auto& s : statuses)
    steps.push_back({s.port, s.status});
  return steps;
}

class ConnectionTest : public ::testing::Test {
 protected:
  ConnectionTest() { link_.SetTrace(&trace_); }

  bool WaitForStatus(int status) {
    return recorder_.WaitFor([&] {
      return std::any_of(recorder_.statuses().begin(), recorder_.statuses().end(),
                         [&](const Recorder::Status& s) { return s.status == status; });
    });
  }

  PortDir dir_;
  PtyPort pty_;
  Recorder recorder_;
  ChunkTrace trace_;
  DeviceLink link_;
};

TEST_F(ConnectionTest, ScanFindsTheDeviceAndGoesOnline) {
  pty_.LinkAs(dir_, 2);
  Responder device(pty_);
  ASSERT_EQ(link_.StartScanWorker(&recorder_), 0);
  EXPECT_EQ(link_.StartScanWorker(&recorder_), -1);  // never two scans
  ASSERT_TRUE(WaitForStatus(kStatusFound));
  ASSERT_TRUE(Eventually([&] { return !link_.IsScanning(); }));
  const auto statuses = recorder_.Statuses();
  EXPECT_EQ(Steps(statuses), (std::vector<Step>{{1, 0}, {1, 1}, {2, 0}, {2, 5}}));
  for (const auto& s : statuses)
    EXPECT_EQ(s.attempt, link_.CurrentAttempt());
  EXPECT_TRUE(link_.IsPortOpen());
  EXPECT_EQ(link_.StartScanWorker(&recorder_), -1);  // the connection holds the port

  ASSERT_EQ(link_.StartReceiveWorker(&recorder_), 0);
  ASSERT_EQ(link_.StartTransmitWorker(), 0);
  ASSERT_TRUE(trace_.WaitForChunks(1));
  EXPECT_EQ(trace_.Chunks()[0].bytes, Bytes(kStartFrame.begin(), kStartFrame.end()));
}

// What the device said to an earlier connection that closed without reading it (a pty keeps
// it for the next opener) is not taken for the reply to this one's handshake.
TEST_F(ConnectionTest, ScanIsNotMisledByWhatAnEarlierConnectionLeftUnread) {
  pty_.LinkAs(dir_, 1);
  const Bytes leftOver(300, 0x5A);
  pty_.Write(leftOver);
  ASSERT_TRUE(pty_.AwaitInput(leftOver.size(), 5000));
  Responder device(pty_);
  ASSERT_EQ(link_.StartScanWorker(&recorder_), 0);
  ASSERT_TRUE(recorder_.WaitFor([&] {
    return std::any_of(recorder_.statuses().begin(), recorder_.statuses().end(),
                       [](const Recorder::Status& s) { return s.status > kStatusTrying; });
  }));
  EXPECT_EQ(Steps(recorder_.Statuses()), (std::vector<Step>{{1, 0}, {1, 5}}));
}

// The port of the last connection, or the one the user named; COM10 is never scanned otherwise.
class FirstPortTest : public ConnectionTest, public ::testing::WithParamInterface<int> {};

TEST_P(FirstPortTest, ScanTriesTheGivenPortFirst) {
  const int port = GetParam();
  pty_.LinkAs(dir_, port);
  Responder device(pty_);
  ASSERT_EQ(link_.StartScanWorker(&recorder_, port), 0);
  ASSERT_TRUE(WaitForStatus(kStatusFound));
  EXPECT_EQ(Steps(recorder_.Statuses()), (std::vector<Step>{{port, 0}, {port, 5}}));
}
INSTANTIATE_TEST_SUITE_P(Ports, FirstPortTest, ::testing::Values(3, 10));

// A port named by its file or address comes first, reported as kNetworkPort; when it does not
// answer, COM1..COM9 follow, unless a network address was to be tried alone.
TEST_F(ConnectionTest, ANamedPortIsTriedFirstAndTheComPortsAfterIt) {
  const std::string refusing = "socket://127.0.0.1:" + std::to_string(testsupport::RefusingPort());
  struct Case {
    std::string name;
    bool alone;
    std::vector<Step> steps;
  } const cases[] = {
      // A pseudo terminal that no COMn names: found there.
      {pty_.slavePath(), false, {{0, 0}, {0, 5}}},
      // An adapter not plugged in yet, and an address that refuses: the COM ports follow.
      {"/dev/ttyUSB-veltrano-unplugged", false, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 5}}},
      {refusing, false, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 5}}},
      {refusing, true, {{0, 0}, {0, 1}, {0, 7}}},
  };
  Responder device(pty_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Once the pty is COM2 its own path names COM2.
    if (&c == &cases[1]) pty_.LinkAs(dir_, 2);
    recorder_.Clear();
    ASSERT_EQ(link_.StartScanWorker(&recorder_, c.name, c.alone), 0);
    ASSERT_TRUE(recorder_.WaitFor([&] {
      return !recorder_.statuses().empty() &&
             (recorder_.statuses().back().status == kStatusFound ||
              recorder_.statuses().back().status == kStatusScanOver);
    }));
    ASSERT_TRUE(Eventually([&] { return !link_.IsScanning(); }));
    EXPECT_EQ(Steps(recorder_.Statuses()), c.steps);
    link_.Disconnect();
  }
}

TEST_F(ConnectionTest, PortHeldByAnotherProgramIsReportedAsInUse) {
  pty_.LinkAs(dir_, 2);
  // The other program's lock, as a second instance would find it.
  const int other = ::open((dir_.path() + "/COM2").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(link_.StartScanWorker(&recorder_), 0);
  ASSERT_TRUE(WaitForStatus(kStatusScanOver));
  const auto steps = Steps(recorder_.Statuses());
  ASSERT_GE(steps.size(), 4u);
  EXPECT_EQ(steps[3], (Step{2, kStatusOpenFailed}));
  // Every other port is missing.
  for (const Recorder::OpenError& e : recorder_.OpenErrors())
    EXPECT_EQ(e.error, e.port == 2 ? EWOULDBLOCK : ENOENT) << e.port;
  ::close(other);
}

TEST_F(ConnectionTest, ScanWithoutAnyPortEndsOffline) {
  ASSERT_EQ(link_.StartScanWorker(&recorder_), 0);
  ASSERT_TRUE(WaitForStatus(kStatusScanOver));
  std::vector<Step> expected;
  for (int port = 1; port <= 9; ++port) {
    expected.push_back({port, kStatusTrying});
    expected.push_back({port, kStatusOpenFailed});
  }
  expected.push_back({10, kStatusScanOver});
  EXPECT_EQ(Steps(recorder_.Statuses()), expected);
  EXPECT_FALSE(link_.IsPortOpen());
  EXPECT_EQ(link_.Disconnect(), -1);
}

TEST_F(ConnectionTest, DisconnectStopsAScanWaitingForAReply) {
  pty_.LinkAs(dir_, 1);  // a port that never answers
  ASSERT_EQ(link_.StartScanWorker(&recorder_), 0);
  ASSERT_TRUE(WaitForStatus(kStatusTrying));
  ASSERT_FALSE(pty_.Read(kHandshakeFrame.size(), 5000).empty());  // now in the reply pause
  EXPECT_EQ(link_.Disconnect(), 0);
  EXPECT_FALSE(link_.IsScanning());
  EXPECT_FALSE(link_.IsPortOpen());
  // The scan's thread has been joined: every report it made is in, and each belongs to the
  // ended attempt.
  for (const auto& s : recorder_.Statuses())
    EXPECT_LT(s.attempt, link_.CurrentAttempt());
  EXPECT_EQ(link_.StartScanWorker(&recorder_), 0);
}

TEST_F(ConnectionTest, DisconnectWhileOnlineKeepsQueuedBytesUntilTheNextOpen) {
  pty_.LinkAs(dir_, 1);
  ASSERT_EQ(link_.OpenLink(1), 0);
  ASSERT_EQ(link_.StartReceiveWorker(&recorder_), 0);
  ASSERT_EQ(link_.StartTransmitWorker(), 0);
  Bytes queued(4000);
  for (size_t i = 0; i < queued.size(); ++i)
    queued[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(link_.EnqueueBytes(queued), 0);
  ASSERT_TRUE(trace_.WaitForChunks(2));

  EXPECT_EQ(link_.Disconnect(), 0);
  EXPECT_FALSE(link_.IsPortOpen());
  EXPECT_FALSE(link_.IsTransmitting());
  EXPECT_FALSE(link_.IsReceiving());
  const auto stopped = trace_.Stopped();
  EXPECT_EQ(stopped, (std::vector<Worker>{Worker::kTransmit, Worker::kReceive}));

  // What was written and what is left in the ring make up everything queued, in order.
  Bytes all(kStartFrame.begin(), kStartFrame.end());
  all.insert(all.end(), queued.begin(), queued.end());
  Bytes written;
  for (const auto& chunk : trace_.Chunks()) {
    written.insert(written.end(), chunk.bytes.begin(), chunk.bytes.end());
  }
  const Bytes left = link_.QueuedBytes();
  ASSERT_FALSE(left.empty());
  written.insert(written.end(), left.begin(), left.end());
  EXPECT_EQ(written, all);

  EXPECT_EQ(link_.Disconnect(), -1);
  EXPECT_EQ(link_.QueuedBytes(), left);
  ASSERT_EQ(link_.OpenLink(1), 0);
  EXPECT_TRUE(link_.QueuedBytes().empty());
}

TEST_F(ConnectionTest, LostDeviceIsReportedForTheRunningAttempt) {
  pty_.LinkAs(dir_, 1);
  auto device = std::make_unique<Responder>(pty_);
  ASSERT_EQ(link_.StartScanWorker(&recorder_), 0);
  ASSERT_TRUE(WaitForStatus(kStatusFound));
  ASSERT_EQ(link_.StartReceiveWorker(&recorder_), 0);
  ASSERT_EQ(link_.StartTransmitWorker(), 0);
  const uint64_t attempt = link_.CurrentAttempt();
  ASSERT_TRUE(trace_.WaitForChunks(1));
  device.reset();
  pty_.CloseMaster();
  // The transmit worker may meet the loss too (in this poll's write, unless the receive worker
  // told it first), but the owner hears of it once.
  link_.SendPoll();
  ASSERT_TRUE(recorder_.WaitFor([&] { return !recorder_.lost().empty(); }));
  ASSERT_TRUE(Eventually([&] { return !link_.IsReceiving() && !link_.IsTransmitting(); }));
  // Once the workers are joined nothing more can be reported.
  EXPECT_EQ(link_.Disconnect(), 0);
  EXPECT_FALSE(link_.IsPortOpen());
  EXPECT_EQ(recorder_.LostCount(), 1u);
  EXPECT_EQ(recorder_.lost()[0], attempt);
}

}  // namespace
}  // namespace devlink
