// The link's workers on a scripted port: write errors, time-outs, partial writes, hang-ups
// and stops, without a device and without sleeping.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "link/device_link.h"
#include "tests/link/link_recorders.h"
#include "tests/link/scripted_port.h"

namespace devlink {
namespace {

using testing::ChunkTrace;
using testing::Recorder;
using testing::ScriptedPort;
using Step = ScriptedPort::WriteStep;

// A link on a scripted port that runs on the port's clock, its receive worker reporting.
struct ScriptedLink {
  ScriptedLink() {
    link.SetTrace(&trace);
    link.SetClock([this] { return port.Now(); });
  }
  bool Open() { return link.OpenLink(1) == 0 && link.StartReceiveWorker(&recorder) == 0; }

  ScriptedPort port;
  ChunkTrace trace;
  Recorder recorder;
  DeviceLink link{port};
};

class WorkerTest : public ::testing::Test {
 protected:
  WorkerTest() {
    link_.SetTrace(&trace_);
    link_.SetClock([this] { return port_.Now(); });
  }
  void SetUp() override {
    ASSERT_EQ(link_.OpenLink(1), 0);
    ASSERT_EQ(link_.StartReceiveWorker(&recorder_), 0);
  }
  ScriptedPort port_;
  ChunkTrace trace_;
  Recorder recorder_;
  DeviceLink link_{port_};
};

TEST(StalledOutput, WritesThatTakeNoByteForThreeSecondsLoseTheLink) {
  // Each time-out moves the port's clock on by the write's time-out.
  const Step timeout{PortError::kTimeout, 0};
  const Step partial{PortError::kTimeout, 5};
  // The edit queued behind the start frame is never delivered.
  const std::vector<LinkLoss> stalled = {{.cause = LinkLoss::Cause::kStalled, .undelivered = 1}};
  struct Case {
    const char* name;
    std::vector<Step> writes;
    std::vector<LinkLoss> losses;
  } cases[] = {
      {"three time-outs in a row", {timeout, timeout, timeout}, stalled},
      {"two time-outs", {timeout, timeout, {}}, {}},
      {"a byte taken starts the count again", {timeout, timeout, partial, timeout, timeout}, {}},
      {"a completed write starts the count again", {timeout, timeout, {}, timeout, timeout}, {}},
      {"reported once, and nothing written after", {timeout, timeout, timeout, timeout}, stalled},
      {"an I/O error is a plain loss", {{PortError::kDeviceGone, 0}, {}}, {{.undelivered = 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLink scripted;
    auto& [port, trace, recorder, link] = scripted;
    port.ScriptWrites(c.writes);
    ASSERT_TRUE(scripted.Open());
    // The start frame, then chunks of 100 bytes: one write per scripted step.
    trace.Hold();
    ASSERT_EQ(link.StartTransmitWorker(), 0);
    ASSERT_TRUE(trace.WaitForChunks(1));
    ASSERT_EQ(link.EnqueueBytes(std::vector<uint8_t>((c.writes.size() - 1) * 100, 0x11)), 0);
    trace.Release();
    if (c.losses.empty()) {
      ASSERT_TRUE(trace.WaitForChunks(c.writes.size()));
    } else {
      ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.lost().empty(); }));
    }
    // Disconnect joins the workers: nothing can be reported after it.
    link.Disconnect();
    EXPECT_EQ(recorder.Losses(), c.losses);
    if (!c.losses.empty()) {
      EXPECT_LE(trace.Chunks().size(), 3u);
    }
  }
}

TEST_F(WorkerTest, BytesThePortTakesButNeverSendsOnLoseTheLink) {
  struct Case {
    const char* name;
    int queuedAfterWrites;  // what the driver holds once the stall limit has passed
    std::vector<LinkLoss> losses;
  } cases[] = {
      {"nothing leaves the port", 1000, {{.cause = LinkLoss::Cause::kStalled, .undelivered = 1}}},
      {"the queue drains in time", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLink scripted;
    auto& [port, trace, recorder, link] = scripted;
    port.SetOutputQueue(1000);
    ASSERT_TRUE(scripted.Open());
    ASSERT_EQ(link.StartTransmitWorker(), 0);
    ASSERT_EQ(link.SendValue(0, 5), 0);
    ASSERT_TRUE(trace.WaitForWritten(2 * kCommandFrameSize));  // every write succeeds
    port.SetOutputQueue(c.queuedAfterWrites);
    port.Advance(DeviceLink::kStallLimit);
    if (c.losses.empty()) {
      // The next write passes the worker's look at the queue.
      ASSERT_EQ(link.SendValue(0, 6), 0);
      ASSERT_TRUE(trace.WaitForWritten(3 * kCommandFrameSize));
    } else {
      ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.lost().empty(); }));
    }
    link.Disconnect();
    EXPECT_EQ(recorder.Losses(), c.losses);
  }
}

// The port goes away while the transmit worker has just written an edit: what the port had
// sent on by then reached the device and is not reported as lost.
TEST(LostPort, AnEditSentJustBeforeTheLossCountsAsDelivered) {
  struct Case {
    const char* name;
    size_t queuedAtLoss;  // what the driver still holds of the edit
    int undelivered;
  } cases[] = {
      {"sent on", 0, 0},
      {"still in the port's queue", kCommandFrameSize, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLink scripted;
    auto& [port, trace, recorder, link] = scripted;
    ASSERT_TRUE(scripted.Open());
    ASSERT_EQ(link.StartTransmitWorker(), 0);
    ASSERT_TRUE(trace.WaitForChunks(1));
    // The worker stays in the write of the edit, before its look at the port, while the
    // receive worker sees the port go.
    trace.Hold();
    port.SetOutputQueue(c.queuedAtLoss);
    ASSERT_EQ(link.SendValue(0, 5), 0);
    ASSERT_TRUE(trace.WaitForChunks(2));
    port.HangUp();
    ASSERT_TRUE(testing::Eventually([&] { return !link.IsReceiving(); }));
    trace.Release();
    ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.lost().empty(); }));
    link.Disconnect();
    EXPECT_EQ(recorder.Losses(), (std::vector<LinkLoss>{{.undelivered = c.undelivered}}));
  }
}

// A poll the port took and no valid frame for the silence limit: the device has stopped
// answering, although the port works.
TEST(SilentDevice, APollUnansweredForTheSilenceLimitLosesTheLink) {
  // Listening mode 0, as the device answers a poll.
  const uint8_t answer[] = {16, 240, 0, 0, kFrameEnd0, kFrameEnd1};
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "answered" : "unanswered");
    ScriptedLink scripted;
    auto& [port, trace, recorder, link] = scripted;
    ASSERT_TRUE(scripted.Open());
    ASSERT_EQ(link.StartTransmitWorker(), 0);
    ASSERT_TRUE(trace.WaitForChunks(1));
    ASSERT_EQ(link.SendPoll(), 0);
    ASSERT_TRUE(trace.WaitForChunks(2));
    // A write after the poll's: the worker has looked at the poll by then.
    ASSERT_EQ(link.SendValue(0, 5), 0);
    ASSERT_TRUE(trace.WaitForChunks(3));
    if (answered) {
      ASSERT_EQ(link.DispatchFrame(sizeof answer, &recorder, answer), 0);
    }
    port.Advance(DeviceLink::kSilenceLimit);
    if (answered) {
      // The second write comes after the worker's look at the first.
      ASSERT_EQ(link.SendValue(0, 6), 0);
      ASSERT_TRUE(trace.WaitForChunks(4));
      ASSERT_EQ(link.SendValue(0, 7), 0);
      ASSERT_TRUE(trace.WaitForChunks(5));
    } else {
      ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.lost().empty(); }));
    }
    link.Disconnect();
    EXPECT_EQ(recorder.Losses(), answered
                                     ? std::vector<LinkLoss>{}
                                     : std::vector<LinkLoss>{{.cause = LinkLoss::Cause::kSilent}});
  }
}

TEST_F(WorkerTest, DisconnectCutsAWriteThatWaitsShort) {
  port_.ScriptWrites({{PortError::kNone, 0, /*blockUntilInterrupt=*/true}});
  ASSERT_EQ(link_.StartTransmitWorker(), 0);
  ASSERT_TRUE(trace_.WaitForStarted(1));
  EXPECT_EQ(link_.Disconnect(), 0);
  const auto chunks = trace_.Chunks();
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].result, PortError::kCancelled);
  // A stop is not a loss, and the workers stop in their order.
  EXPECT_TRUE(recorder_.Losses().empty());
  EXPECT_EQ(trace_.Stopped(), (std::vector<Worker>{Worker::kTransmit, Worker::kReceive}));
  // The next connection's writes are not cancelled.
  ASSERT_EQ(link_.OpenLink(1), 0);
  ASSERT_EQ(link_.StartTransmitWorker(), 0);
  ASSERT_TRUE(trace_.WaitForChunks(2));
  EXPECT_EQ(trace_.Chunks()[1].result, PortError::kNone);
}

TEST_F(WorkerTest, HangUpInTheWaitIsReportedOnceAndEndsTheWorker) {
  port_.HangUp();
  ASSERT_TRUE(recorder_.WaitFor([&] { return !recorder_.lost().empty(); }));
  link_.Disconnect();
  EXPECT_EQ(recorder_.Losses(), std::vector<LinkLoss>{{}});
  EXPECT_EQ(trace_.Stopped(), std::vector<Worker>{Worker::kReceive});
}

TEST_F(WorkerTest, FramesQueuedDuringThePauseDoNotWakeTheWorker) {
  ASSERT_EQ(link_.StartTransmitWorker(), 0);
  ASSERT_TRUE(trace_.WaitForChunks(1));
  constexpr size_t kFrames = 500;
  std::thread producer([this] {
    for (size_t i = 0; i < kFrames; ++i) {
      while (link_.SendValue(1, static_cast<double>(i % 100)) != 0)
        std::this_thread::yield();
      std::this_thread::yield();
    }
  });
  producer.join();
  ASSERT_TRUE(trace_.WaitForWritten(kStartFrame.size() + kFrames * kCommandFrameSize));
  link_.Disconnect();
  EXPECT_EQ(trace_.PauseWakes(), 0);
}

}  // namespace
}  // namespace devlink
