#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "params/codecs.h"
#include "tests/link/link_recorders.h"
#include "tests/support/pty_port.h"

namespace devlink {
namespace {

using testing::Eventually;
using testing::PortDir;
using testing::PtyPort;
using testing::Recorder;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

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

Bytes Counting(size_t count, int from) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(from + i);
  return bytes;
}

// Bytes 1..89 repeating: never 5A, so no end marker inside the table.
Bytes TablePayload() {
  Bytes bytes(kTablePayloadSize);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(1 + i % 89);
  return bytes;
}

// The table's documented order, walked independently of the decoder.
Writes TableWrites(const Bytes& p) {
  Writes writes;
  size_t at = 0;
  auto frequencies = [&](int first, int count, int subs) {
    for (int n = first; n < first + count; ++n)
      for (int s = 0; s < subs; ++s, at += 2)
        writes.push_back({n, s, params::DecodeFrequency(p[at], p[at + 1])});
  };
  auto bytes = [&](int first, int count, int subs, auto decode) {
    for (int n = first; n < first + count; ++n)
      for (int s = 0; s < subs; ++s, ++at)
        writes.push_back({n, s, decode(p[at])});
  };
  auto gain = [](uint8_t b) { return params::DecodeGain(b); };
  auto q = [](uint8_t b) { return params::DecodeQ(b); };
  frequencies(91, 6, 6);
  bytes(97, 6, 6, gain);
  bytes(103, 6, 6, q);
  frequencies(109, 9, 8);
  bytes(118, 9, 8, gain);
  bytes(127, 9, 8, q);
  bytes(136, 4, 6, [](uint8_t b) { return static_cast<double>(b); });
  bytes(140, 1, 1, [](uint8_t b) { return static_cast<double>(static_cast<int8_t>(b)); });
  return writes;
}

Writes Type4Writes(const Bytes& p) {
  Writes writes;
  for (int i = 0; i < 26; ++i) {
    const bool isSigned = i >= 11 && i <= 13;
    const double value = isSigned ? static_cast<int8_t>(p[i]) : p[i];
    writes.push_back({151 + i, 0, value});
  }
  return writes;
}

Writes Type1Writes(const Bytes& p) {
  Writes writes;
  for (int i = 0; i < 37; ++i)
    writes.push_back({1 + i, 0, static_cast<double>(static_cast<int8_t>(p[i]))});
  return writes;
}

TEST(ReceiveParser, FramesAndTheirParameterWrites) {
  const Bytes table = TablePayload();
  const Bytes type4 = Counting(28, 200);  // two bytes more than parameters 151..176
  const Bytes long1 = Counting(40, 1);
  const Bytes overflow = Join({{0x01, 0xFF}, Bytes(4094, 0x00)});
  struct Case {
    const char* name;
    Bytes input;
    Writes writes;
    int refreshes;
  } cases[] = {
      {"leading byte skipped", {0x00, 0x10, 0xF0, 0x07, 0x33, 0x5A, 0xA5}, {{31, 0, 7}}, 0},
      {"wrong second byte drops the start",
       {0x01, 0xFE, 0x01, 0xFF, 0x05, 0x06, 0x00, 0x5A, 0xA5},
       {{1, 0, 5}, {2, 0, 6}},
       0},
      {"type 1 is signed", DeviceFrame(1, {0xF6}), {{1, 0, -10}}, 0},
      {"type 2 is unsigned", DeviceFrame(2, {0xF6, 0x01}), {{31, 0, 246}, {32, 0, 1}}, 0},
      {"end marker inside a payload ends the frame",
       Join({{0x01, 0xFF, 0x05, 0x06, 0x5A, 0xA5}, DeviceFrame(2, {0x09})}),
       {{1, 0, 5}, {31, 0, 9}},
       0},
      {"types 6 and 10 are assembled and ignored",
       Join({DeviceFrame(6, {1, 2, 3}), DeviceFrame(10, {4}), DeviceFrame(16, {4})}),
       {{31, 0, 4}},
       0},
      {"single values",
       Join({DeviceFrame(17, {5}), DeviceFrame(18, {6}), DeviceFrame(19, {7}), DeviceFrame(20, {8}),
             DeviceFrame(21, {3})}),
       {{32, 0, 5}, {35, 0, 6}, {36, 0, 7}, {37, 0, 8}, {23, 0, 3}},
       0},
      {"single value without payload is dropped",
       Join({{0x10, 0xF0, 0x00, 0x5A, 0xA5}, DeviceFrame(16, {2})}),
       {{31, 0, 2}},
       0},
      {"type 1 run stops at 37", DeviceFrame(1, long1), Type1Writes(long1), 0},
      {"type 4: 162..164 signed, stops at 176", DeviceFrame(4, type4), Type4Writes(type4), 1},
      {"type 3 sets the whole table", DeviceFrame(3, table), TableWrites(table), 1},
      {"short type 3 is dropped",
       Join({DeviceFrame(3, {1, 2, 3}), DeviceFrame(2, {1})}),
       {{31, 0, 1}},
       0},
      {"unknown type never starts a frame", DeviceFrame(5, {1}), {}, 0},
      // 4096 bytes without an end marker: the next byte (a frame type) resets and is dropped,
      // so the frame it would have started never comes together.
      {"overflow resets the assembly",
       Join({overflow, {0x01, 0xFF, 0x05, 0x00, 0x5A, 0xA5}, DeviceFrame(2, {8})}),
       {{31, 0, 8}},
       0},
  };
  for (const Case& c : cases) {
    DeviceLink link;
    Recorder recorder;
    for (uint8_t byte : c.input)
      link.ReceiveByte(byte, &recorder);
    Writes writes;
    int refreshes = 0;
    for (const auto& frame : recorder.frames()) {
      for (const ParameterValue& v : frame.values)
        writes.push_back({v.number, v.sub, v.value});
      refreshes += frame.refresh ? 1 : 0;
    }
    EXPECT_EQ(writes, c.writes) << c.name;
    EXPECT_EQ(refreshes, c.refreshes) << c.name;
  }
  EXPECT_EQ(TableWrites(table).size(), 349u);
}

TEST(ReceiveParser, DispatchNeedsAFrame) {
  DeviceLink link;
  Recorder recorder;
  const Bytes frame = DeviceFrame(1, {1});
  EXPECT_EQ(link.DispatchFrame(0, &recorder, frame.data()), -1);
  EXPECT_EQ(link.DispatchFrame(static_cast<int>(frame.size()), &recorder, nullptr), -1);
  EXPECT_EQ(link.DispatchFrame(static_cast<int>(frame.size()), &recorder, frame.data()), 0);
  ASSERT_EQ(recorder.frames().size(), 1u);
  EXPECT_EQ(recorder.frames()[0].values.size(), 1u);
}

class ReceiveWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pty_.LinkAs(dir_, 1);
    ASSERT_EQ(link_.OpenLink(1), 0);
    ASSERT_EQ(link_.StartReceiveWorker(&recorder_), 0);
  }

  PortDir dir_;
  PtyPort pty_;
  Recorder recorder_;
  DeviceLink link_;
};

TEST_F(ReceiveWorkerTest, FramesArrivingInPiecesReachTheOwnerAsBatches) {
  EXPECT_EQ(link_.StartReceiveWorker(&recorder_), -1);  // one worker only
  const Bytes frames = Join({DeviceFrame(1, {3, 4, 5}), DeviceFrame(3, TablePayload())});
  const size_t half = frames.size() / 2;
  pty_.Write(std::span(frames).first(half));
  std::this_thread::sleep_for(100ms);
  pty_.Write(std::span(frames).subspan(half));
  ASSERT_TRUE(recorder_.WaitFor([&] { return recorder_.frames().size() >= 2; }));
  const auto got = recorder_.Frames();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].values.size(), 3u);
  EXPECT_FALSE(got[0].refresh);
  EXPECT_EQ(got[1].values.size(), 349u);
  EXPECT_TRUE(got[1].refresh);
  EXPECT_EQ(got[1].attempt, link_.CurrentAttempt());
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
