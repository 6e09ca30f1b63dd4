/*
 * Checks the sending half of DeviceLink over a pty: how commands become frames, how frames pass
 * through the ring to the transmit worker, and what the device end receives. A send call only
 * queues; the worker takes bytes out in chunks and reports each write to a ChunkTrace, which can
 * also hold it still. Tests therefore either park the worker and inspect the ring, or let it run
 * and compare the trace with the bytes at the master. Queueing needs an open port and then a
 * started worker, in that order.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "link/command_frames.h"
#include "link/device_link.h"
#include "tests/link/link_recorders.h"
#include "tests/support/pty_port.h"

namespace devlink {
namespace {

using testing::ChunkTrace;
using testing::PortDir;
using testing::PtyPort;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Steps of 7 modulo 256 repeat only after 256 bytes, so a lost, doubled or swapped stretch within
// 250 bytes shows up in a comparison. With seed 1 the bytes begin 1, 8, 15.
Bytes Pattern(size_t count, uint8_t seed) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A vector copy of the frame, so it can be compared with recorded chunks and joined to other
// bytes.
const Bytes kStart(kStartFrame.begin(), kStartFrame.end());

// A link on a pty with its port open; the transmit worker is started by each test.
class TransmitTest : public ::testing::Test {
 protected:
  TransmitTest() {
    pty_.LinkAs(dir_, 1);
    link_.SetTrace(&trace_);
  }
  // This body runs before the members are destroyed, so a worker still parked by StartHeld is let
  // go before link_ is torn down.
  ~TransmitTest() override { trace_.Release(); }

  void SetUp() override { ASSERT_EQ(link_.OpenLink(1), 0); }

  // Starts the worker and keeps it parked after writing the start frame, so that the ring
  // holds exactly what the test queues.
  void StartHeld() {
    // Hold has to come before the start, or the worker could run past the point where it is meant
    // to park.
    trace_.Hold();
    ASSERT_EQ(link_.StartTransmitWorker(), 0);
    ASSERT_TRUE(trace_.WaitForChunks(1));
    ASSERT_TRUE(link_.QueuedBytes().empty());
  }

  // link_ is declared last and so destroyed first, while the trace it points to and the pty still
  // exist.
  PortDir dir_;
  PtyPort pty_;
  ChunkTrace trace_;
  DeviceLink link_;
};

TEST_F(TransmitTest, SendOperationsQueueTheirFrames) {
  StartHeld();
  // Each frame is FF 5A, four payload bytes and their sum modulo 256. For 1000 Hz the payload is
  // 5A 02 03 E8, high byte first, and the sum 0x147 leaves 47. A gain of -3.5 is sent in tenths as
  // a signed byte: -35 is DD. The band value 200.7 loses its fraction and becomes C8. An empty
  // frame means the ring must not change.
  struct Case {
    const char* name;
    std::function<int(DeviceLink&)> send;
    int result;
    Bytes frame;
  } cases[] = {
      {"value",
       [](DeviceLink& l) { return l.SendValue(139, 1); },
       0,
       {0xFF, 0x5A, 0x8B, 0x01, 0x00, 0x00, 0x8C}},
      {"frequency",
       [](DeviceLink& l) { return l.SendFrequency(90, 2, 1000.0); },
       0,
       {0xFF, 0x5A, 0x5A, 0x02, 0x03, 0xE8, 0x47}},
      {"gain",
       [](DeviceLink& l) { return l.SendGain(96, 0, -3.5); },
       0,
       {0xFF, 0x5A, 0x60, 0x00, 0xDD, 0x00, 0x3D}},
      {"q",
       [](DeviceLink& l) { return l.SendQ(102, 1, 1.0); },
       0,
       {0xFF, 0x5A, 0x66, 0x01, 0x0E, 0x00, 0x75}},
      {"20 kHz",
       [](DeviceLink& l) { return l.SendFrequency(90, 0, 20000.0); },
       0,
       {0xFF, 0x5A, 0x5A, 0x00, 0x4E, 0x20, 0xC8}},
      {"negative value",
       [](DeviceLink& l) { return l.SendValue(0, -10.0); },
       0,
       {0xFF, 0x5A, 0x00, 0xF6, 0x00, 0x00, 0xF6}},
      {"band value",
       [](DeviceLink& l) { return l.SendBandValue(135, 3, 200.7); },
       0,
       {0xFF, 0x5A, 0x87, 0x03, 0xC8, 0x00, 0x52}},
      {"word value",
       [](DeviceLink& l) { return l.SendWordValue(5, 1, -1.0); },
       0,
       {0xFF, 0x5A, 0x05, 0x01, 0xFF, 0xFF, 0x04}},
      {"poll",
       [](DeviceLink& l) { return l.SendPoll(); },
       0,
       {0xFF, 0x5A, 0xD2, 0x00, 0x00, 0x00, 0xD2}},
      {"start", [](DeviceLink& l) { return l.SendStartRequest(); }, 0, kStart},
      {"nothing", [](DeviceLink& l) { return l.EnqueueBytes(std::span<const uint8_t>()); }, 0, {}},
      {"four-byte payload",
       [](DeviceLink& l) {
         // Four bytes fill the payload, and 1 + 2 + 3 + 250 = 256 wraps to a sum of 0.
         const uint8_t payload[] = {1, 2, 3, 250};
         return l.SendShortFrame(payload, 4);
       },
       0,
       {0xFF, 0x5A, 1, 2, 3, 250, 0x00}},
      {"five-byte payload",
       [](DeviceLink& l) {
         // One byte more than the payload holds: the call is refused and nothing is queued, not
         // even a shortened frame.
         const uint8_t payload[] = {1, 2, 3, 4, 5};
         return l.SendShortFrame(payload, 5);
       },
       -1,
       {}},
  };
  for (const Case& c : cases) {
    // The worker is parked, so nothing leaves the ring and each row must append exactly its frame
    // to those of the rows before it.
    const Bytes before = link_.QueuedBytes();
    EXPECT_EQ(c.send(link_), c.result) << c.name;
    EXPECT_EQ(link_.QueuedBytes(), Concat({before, c.frame})) << c.name;
  }
}

TEST_F(TransmitTest, StartFrameFirstThenChunksOfAHundredWithPauses) {
  ASSERT_EQ(link_.StartTransmitWorker(), 0);
  EXPECT_EQ(link_.StartTransmitWorker(), -1);  // one worker only
  ASSERT_TRUE(trace_.WaitForChunks(1));
  const Bytes queued = Pattern(250, 1);
  ASSERT_EQ(link_.EnqueueBytes(queued), 0);
  // The start frame plus 250 queued bytes cut into 100, 100 and 50.
  ASSERT_TRUE(trace_.WaitForChunks(4));

  const auto chunks = trace_.Chunks();
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].bytes, kStart);
  Bytes sent;
  for (size_t i = 1; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].result, PortError::kNone);
    // The pause is also due after the start frame, since the first comparison is against chunk 0.
    EXPECT_GE(chunks[i].at - chunks[i - 1].at, 50ms) << "write " << i;
    sent.insert(sent.end(), chunks[i].bytes.begin(), chunks[i].bytes.end());
  }
  EXPECT_EQ(chunks[1].bytes.size(), 100u);
  EXPECT_EQ(chunks[2].bytes.size(), 100u);
  EXPECT_EQ(chunks[3].bytes.size(), 50u);
  EXPECT_EQ(sent, queued);
  // 7 bytes of start frame and 250 queued ones, read at the device end as a check that does not
  // rely on the trace.
  EXPECT_EQ(pty_.Read(257, 10000), Concat({kStart, queued}));
}

TEST_F(TransmitTest, FullRingRefusesAWholeFrame) {
  StartHeld();
  ASSERT_EQ(link_.EnqueueBytes(Pattern(4090, 5)), 0);
  // A frame takes 7 bytes and only 6 of 4096 are free. It must be refused whole, because a part of
  // it in the ring would corrupt the stream for the device.
  EXPECT_EQ(link_.SendValue(1, 1), -1);
  EXPECT_EQ(link_.QueuedBytes(), Pattern(4090, 5));
  // Exactly filling the ring is allowed: 4090 + 6 = 4096. After that even one byte is too many.
  EXPECT_EQ(link_.EnqueueBytes(Pattern(6, 9)), 0);
  EXPECT_EQ(link_.EnqueueBytes(Pattern(1, 9)), -1);
  EXPECT_EQ(link_.QueuedBytes().size(), kLinkBufferSize);
}

TEST_F(TransmitTest, ADeviceThatStopsReadingForAWhileLosesNothing) {
  StartHeld();
  // The device's input fills up until the port takes no more; the pty moves bytes on a little
  // later, so it is topped up until it stays full.
  ASSERT_EQ(::fcntl(pty_.slave(), F_SETFL, ::fcntl(pty_.slave(), F_GETFL) | O_NONBLOCK), 0);
  Bytes filler;
  const Bytes block = Pattern(256, 7);
  // Five failures in a row, 10 ms apart, count as full; a successful write in between starts the
  // count again.
  for (int full = 0; full < 5;) {
    const ssize_t n = ::write(pty_.slave(), block.data(), block.size());
    if (n > 0) {
      // A write may take only part of the block, so just the n accepted bytes are recorded as what
      // the device will later read.
      filler.insert(filler.end(), block.begin(), block.begin() + n);
      full = 0;
    } else {
      ++full;
      std::this_thread::sleep_for(10ms);
    }
  }
  const Bytes queued = Pattern(250, 1);
  ASSERT_EQ(link_.EnqueueBytes(queued), 0);
  trace_.Release();
  // Reading starts only after a write has timed out; draining earlier would let the chunk through
  // without testing the retry.
  ASSERT_TRUE(trace_.WaitForResult(PortError::kTimeout));
  // It reads again: everything arrives, in order, the timed-out chunk included.
  const Bytes expected = Concat({kStart, filler, queued});
  EXPECT_EQ(pty_.Read(expected.size(), 10000), expected);
}

TEST_F(TransmitTest, DisconnectCutsAWriteToADeviceThatStoppedTakingBytes) {
  // Output stopped as by flow control: the write waits for room that never comes.
  ASSERT_EQ(::tcflow(pty_.slave(), TCOOFF), 0);
  ASSERT_EQ(link_.StartTransmitWorker(), 0);
  // Waits for the write to begin, not for a finished chunk: with output stopped, even the start
  // frame cannot complete.
  ASSERT_TRUE(trace_.WaitForStarted(1));
  EXPECT_EQ(link_.Disconnect(), 0);
  const auto chunks = trace_.Chunks();
  ASSERT_EQ(chunks.size(), 1u);
  // Cancelled by the stop rather than left to run into its time-out.
  EXPECT_EQ(chunks[0].result, PortError::kCancelled);
  EXPECT_EQ(::tcflow(pty_.slave(), TCOON), 0);
}

TEST_F(TransmitTest, HandshakeGoesStraightToThePort) {
  EXPECT_EQ(link_.SendHandshake(), 0);
  EXPECT_EQ(pty_.Read(7, 5000), Bytes(kHandshakeFrame.begin(), kHandshakeFrame.end()));
  // The handshake bypasses the ring and needs no worker, unlike the queued sends.
  EXPECT_TRUE(link_.QueuedBytes().empty());
}

TEST(TransmitRefusals, NothingIsQueuedWithoutAPortOrAWorker) {
  PortDir dir;
  PtyPort pty;
  pty.LinkAs(dir, 1);
  // The fixture opens the port in SetUp, so this test builds its own link to begin without one.
  DeviceLink link;
  // Two bytes fit a short frame, so a refusal comes from the state of the link and not from the
  // length.
  const uint8_t payload[] = {1, 2};
  struct Case {
    const char* name;
    std::function<int()> send;
  } cases[] = {
      {"EnqueueBytes", [&] { return link.EnqueueBytes(payload, 2); }},
      {"SendShortFrame", [&] { return link.SendShortFrame(payload, 2); }},
      {"SendValue", [&] { return link.SendValue(1, 1); }},
      {"SendBandValue", [&] { return link.SendBandValue(135, 0, 1); }},
      {"SendWordValue", [&] { return link.SendWordValue(90, 0, 1000); }},
      {"SendFrequency", [&] { return link.SendFrequency(90, 0, 1000); }},
      {"SendGain", [&] { return link.SendGain(96, 0, 1); }},
      {"SendQ", [&] { return link.SendQ(102, 0, 1); }},
      {"SendStartRequest", [&] { return link.SendStartRequest(); }},
      {"SendPoll", [&] { return link.SendPoll(); }},
  };
  EXPECT_EQ(link.SendHandshake(), -1);
  EXPECT_EQ(link.StartTransmitWorker(), -1);
  for (const Case& c : cases)
    EXPECT_EQ(c.send(), -1) << c.name << " without a port";
  // The same calls run again with the port open. They must still fail, since without a worker
  // nothing would take the bytes out of the ring.
  ASSERT_EQ(link.OpenLink(1), 0);
  for (const Case& c : cases)
    EXPECT_EQ(c.send(), -1) << c.name << " without a worker";
  EXPECT_TRUE(link.QueuedBytes().empty());
  // Nothing reached the device either, which also shows that OpenLink itself sends no bytes.
  EXPECT_TRUE(pty.Drain(50).empty());
}

}  // namespace
}  // namespace devlink
