#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "devicesim/device_state.h"
#include "link/device_link.h"
#include "params/directory.h"
#include "tests/link/link_recorders.h"
#include "tests/support/pty_port.h"

namespace devlink {
namespace {

using testing::ChunkTrace;
using testing::Eventually;
using testing::PortDir;
using testing::PtyPort;
using testing::Recorder;
using Bytes = std::vector<uint8_t>;

struct Write {
  int number;
  int sub;
  double value;
  bool operator==(const Write&) const = default;
};
using Writes = std::vector<Write>;

std::ostream& operator<<(std::ostream& out, const Write& w) {
  return out << "(" << w.number << "," << w.sub << "," << w.value << ")";
}

// A device frame: type, complement, payload, the byte the receiver skips, 5A A5.
Bytes DeviceFrame(uint8_t type, const Bytes& payload) {
  Bytes frame;
  frame.reserve(payload.size() + 5);
  frame.push_back(type);
  frame.push_back(static_cast<uint8_t>(256 - type));
  for (uint8_t byte : payload)
    frame.push_back(byte);
  for (uint8_t byte : {0x00, 0x5A, 0xA5})
    frame.push_back(byte);
  return frame;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The writes a device's report frame of parameters first..last makes, read from its state.
Writes StateWrites(const devicesim::DeviceState& state, int first, int last) {
  Writes writes;
  for (int n = first; n <= last; ++n) {
    const params::ParamInfo* info = params::FindParameter(n);
    for (int sub = 0; info && sub < info->subCount; ++sub)
      writes.push_back({n, sub, state.Value(n, sub)});
  }
  return writes;
}

// The device's whole-state report, frame by frame: types 1, 2, 3 and 4.
std::vector<Bytes> ReportFrames(const devicesim::DeviceState& state) {
  const Bytes all = state.StateFrames();
  std::vector<Bytes> frames;
  size_t begin = 0;
  for (size_t payload : {30, 7, 457, 26}) {
    frames.emplace_back(all.begin() + static_cast<long>(begin),
                        all.begin() + static_cast<long>(begin + payload + 5));
    begin += payload + 5;
  }
  return frames;
}

Writes Recorded(const Recorder& recorder, int* refreshes = nullptr) {
  Writes writes;
  for (const auto& frame : recorder.frames()) {
    for (const ParameterValue& v : frame.values)
      writes.push_back({v.number, v.sub, v.value});
    if (refreshes) *refreshes += frame.refresh ? 1 : 0;
  }
  return writes;
}

// A device state away from the factory one where the decoders' signedness shows.
devicesim::DeviceState TestState() {
  devicesim::DeviceState state;
  state.SetParameter(2, 0, -10);
  state.SetParameter(params::num::kMuteBits, 0, 0xC0);  // unsigned where the directory says so
  state.SetParameter(162, 0, -3);
  return state;
}

TEST(ReceiveParser, FramesAndTheirParameterWrites) {
  const devicesim::DeviceState state = TestState();
  const std::vector<Bytes> report = ReportFrames(state);
  struct Case {
    const char* name;
    Bytes input;
    Writes writes;
    int refreshes;
  } cases[] = {
      {"leading byte skipped", {0x00, 0x10, 0xF0, 0x07, 0x33, 0x5A, 0xA5}, {{31, 0, 7}}, 0},
      {"a wrong second byte may start a frame itself",
       {0x01, 0x10, 0xF0, 0x07, 0x33, 0x5A, 0xA5},
       {{31, 0, 7}},
       0},
      {"type 1: signed where the directory says so", report[0], StateWrites(state, 1, 30), 0},
      {"type 2", report[1], StateWrites(state, 31, 37), 0},
      {"type 3 sets the whole table", report[2], StateWrites(state, 91, 140), 1},
      {"type 4: 162..164 signed", report[3], StateWrites(state, 151, 176), 1},
      {"types 6 and 10 are read like stray bytes",
       Join({DeviceFrame(6, {1, 2, 3}), DeviceFrame(10, {4}), DeviceFrame(16, {4})}),
       {{31, 0, 4}},
       0},
      {"single values",
       Join({DeviceFrame(17, {4}), DeviceFrame(18, {6}), DeviceFrame(19, {7}), DeviceFrame(20, {8}),
             DeviceFrame(21, {3})}),
       {{32, 0, 4}, {35, 0, 6}, {36, 0, 7}, {37, 0, 8}, {23, 0, 3}},
       0},
  };
  for (const Case& c : cases) {
    DeviceLink link;
    Recorder recorder;
    for (uint8_t byte : c.input)
      link.ReceiveByte(byte, &recorder);
    int refreshes = 0;
    EXPECT_EQ(Recorded(recorder, &refreshes), c.writes) << c.name;
    EXPECT_EQ(refreshes, c.refreshes) << c.name;
    EXPECT_EQ(link.RejectedFrames(), 0u) << c.name;
  }
  EXPECT_EQ(StateWrites(state, 91, 140).size(), 349u);
}

// The sum byte is not examined: the length of each type and the range of each value alone
// keep corrupt frames from becoming values, and the valid frame behind the garbage still counts.
TEST(ReceiveParser, CorruptFramesChangeNoValue) {
  const devicesim::DeviceState state = TestState();
  const std::vector<Bytes> report = ReportFrames(state);
  Bytes listeningMode12 = report[1];
  listeningMode12[2] = 12;  // modes 0..11
  const Bytes valid = DeviceFrame(16, {2});
  struct Case {
    const char* name;
    Bytes garbage;
    int valuesOutOfRange;
    Writes inside;  // of a valid frame that the rejected one had taken in
  } cases[] = {
      {"a short type 1 that swallows a frame", {0x01, 0xFF, 0x11, 0x22}, 0, {}},
      {"a single value without payload", {0x10, 0xF0, 0x00, 0x5A, 0xA5}, 0, {}},
      {"a type 1 of 30 x 80: music volume 128", DeviceFrame(1, Bytes(30, 0x80)), 25, {}},
      {"a type 2 one byte longer", DeviceFrame(2, Bytes(8, 0x01)), 0, {}},
      {"a type 3 of another length", DeviceFrame(3, {1, 2, 3}), 0, {}},
      // Every frequency, Q and filter of a shown channel, and the link flag at -1; the gains
      // of -0.1 dB would fit.
      {"a type 3 of FF: band frequencies of 65535 Hz", DeviceFrame(3, Bytes(457, 0xFF)), 209, {}},
      {"one value out of range rejects its whole frame", listeningMode12, 1, {}},
      {"a type 4 start without an end, then a whole type 1", Join({{0x04, 0xFC}, report[0]}), 0,
       StateWrites(state, 1, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceLink link;
    std::vector<std::string> log;
    link.SetRejectLog([&log](const params::Text& line) { log.push_back(params::Render(line)); });
    Recorder recorder;
    for (uint8_t byte : Join({c.garbage, valid}))
      link.ReceiveByte(byte, &recorder);
    Writes expected = c.inside;
    expected.push_back({31, 0, 2});
    EXPECT_EQ(Recorded(recorder), expected);
    EXPECT_EQ(link.RejectedFrames(), 1u);
    EXPECT_EQ(link.RejectedValues(), static_cast<uint64_t>(c.valuesOutOfRange));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("拒收设备数据帧 (类型", 0), 0u) << log[0];
  }
}

TEST(ReceiveParser, AfterLineNoiseTheNextReportIsAppliedWhole) {
  std::mt19937 noise(15);
  Bytes input(256 * 1024);
  for (uint8_t& byte : input)
    byte = static_cast<uint8_t>(noise());
  // Noise that ends inside what looks like the start of a table frame, as the report comes.
  input.push_back(0x03);
  input.push_back(0xFD);
  for (int i = 0; i < 100; ++i)
    input.push_back(static_cast<uint8_t>(noise() % 0x5A));
  const devicesim::DeviceState state = TestState();
  const Bytes report = state.StateFrames();
  input.insert(input.end(), report.begin(), report.end());

  DeviceLink link;
  Recorder recorder;
  for (uint8_t byte : input)
    link.ReceiveByte(byte, &recorder);
  // Nothing from the noise, then every value of the report.
  Writes expected;
  for (const auto& [first, last] : {std::pair(1, 37), std::pair(91, 140), std::pair(151, 176)}) {
    const Writes part = StateWrites(state, first, last);
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(Recorded(recorder), expected);
  EXPECT_GT(link.RejectedFrames(), 0u);
}

TEST(ReceiveParser, DispatchNeedsAFrame) {
  DeviceLink link;
  Recorder recorder;
  const Bytes frame = DeviceFrame(16, {1});
  EXPECT_EQ(link.DispatchFrame(0, &recorder, frame.data()), -1);
  EXPECT_EQ(link.DispatchFrame(static_cast<int>(frame.size()), &recorder, nullptr), -1);
  EXPECT_EQ(link.DispatchFrame(static_cast<int>(frame.size()), &recorder, frame.data()), 0);
  ASSERT_EQ(recorder.frames().size(), 1u);
  EXPECT_EQ(recorder.frames()[0].values.size(), 1u);
  const Bytes outOfRange = DeviceFrame(16, {200});
  EXPECT_EQ(link.DispatchFrame(static_cast<int>(outOfRange.size()), &recorder, outOfRange.data()),
            1);
  EXPECT_EQ(recorder.frames().size(), 1u);
}

class ReceiveWorkerTest : public ::testing::Test {
 protected:
  ReceiveWorkerTest() { link_.SetTrace(&trace_); }
  void SetUp() override {
    pty_.LinkAs(dir_, 1);
    ASSERT_EQ(link_.OpenLink(1), 0);
    ASSERT_EQ(link_.StartReceiveWorker(&recorder_), 0);
  }

  PortDir dir_;
  PtyPort pty_;
  Recorder recorder_;
  ChunkTrace trace_;
  DeviceLink link_;
};

TEST_F(ReceiveWorkerTest, FramesArrivingInPiecesReachTheOwnerAsBatches) {
  EXPECT_EQ(link_.StartReceiveWorker(&recorder_), -1);  // one worker only
  const Bytes frames = devicesim::DeviceState().StateFrames();
  // Types 1 and 2 whole, and the table frame begun.
  const size_t half = frames.size() / 2;
  pty_.Write(std::span(frames).first(half));
  ASSERT_TRUE(trace_.WaitForReceived(half));
  EXPECT_EQ(recorder_.Frames().size(), 2u);
  pty_.Write(std::span(frames).subspan(half));
  ASSERT_TRUE(recorder_.WaitFor([&] { return recorder_.frames().size() >= 4; }));
  // The table frame came in two reads at least: one before the rest was written, one after.
  ASSERT_TRUE(trace_.WaitForReceived(frames.size()));
  const auto reads = trace_.Reads();
  ASSERT_GE(reads.size(), 2u);
  Bytes read;
  for (const Bytes& r : reads)
    read.insert(read.end(), r.begin(), r.end());
  EXPECT_EQ(read, frames);
  const auto got = recorder_.Frames();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].values.size(), 30u);
  EXPECT_FALSE(got[0].refresh);
  EXPECT_EQ(got[2].values.size(), 349u);
  EXPECT_TRUE(got[2].refresh);
  EXPECT_EQ(got[2].attempt, link_.CurrentAttempt());
}

TEST_F(ReceiveWorkerTest, ClosedMasterIsReportedOnceAndTheWorkerStops) {
  pty_.CloseMaster();
  ASSERT_TRUE(recorder_.WaitFor([&] { return !recorder_.lost().empty(); }));
  ASSERT_TRUE(Eventually([&] { return !link_.IsReceiving(); }));
  EXPECT_TRUE(link_.IsPortOpen());  // the owner disconnects
  // The worker has ended; after the join nothing more can come.
  link_.Disconnect();
  EXPECT_EQ(recorder_.LostCount(), 1u);
}

}  // namespace
}  // namespace devlink
