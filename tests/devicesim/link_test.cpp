// The program's link against the simulated device on ptys named through VELTRANO_PORT_DIR.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devicesim/simulator.h"
#include "link/device_link.h"
#include "link/full_state.h"
#include "tests/link/link_recorders.h"
#include "tests/support/pty_port.h"

namespace devicesim {
namespace {

using Bytes = std::vector<uint8_t>;
using devlink::testing::PortDir;
using devlink::testing::Recorder;

// An upper limit for waiting, not a delay: the waits go on as soon as their condition holds.
constexpr std::chrono::milliseconds kLiveness{10000};

// The four-iterator form of std::equal compares the lengths too, so a mere prefix does not match.
bool IsFrame(const ReceivedFrame& f, std::span<const uint8_t> bytes) {
  return std::equal(f.bytes.begin(), f.bytes.end(), bytes.begin(), bytes.end());
}

class LinkTest : public ::testing::Test {
 protected:
  // Starts a simulated device in the test's port directory. change runs after the defaults are set
  // and can override them. The devices sit behind unique_ptr, so a returned reference stays valid
  // when another device is added. EXPECT is used because ASSERT cannot return from a function that
  // has a result.
  Simulator& AddDevice(int com, const std::function<void(SimulatorOptions&)>& change = {}) {
    SimulatorOptions options;
    options.portDir = dir_.path();
    options.com = com;
    if (change) change(options);
    devices_.push_back(std::make_unique<Simulator>(options));
    std::string error;
    EXPECT_TRUE(devices_.back()->Start(&error)) << error;
    return *devices_.back();
  }

  // Opens COMn and starts the workers as after a successful scan; waits for the start frame.
  void Connect(Simulator& sim, int com, devlink::LinkOwner* owner = nullptr) {
    ASSERT_EQ(link_.OpenLink(com), 0);
    // Without an owner no receive worker runs, so nothing is reported to owner_ in such a test.
    if (owner) {
      ASSERT_EQ(link_.StartReceiveWorker(owner), 0);
    }
    ASSERT_EQ(link_.StartTransmitWorker(), 0);
    ASSERT_TRUE(sim.WaitForFrame(
        [](const ReceivedFrame& f) { return IsFrame(f, devlink::kStartFrame); }, kLiveness));
  }

  // Every value the device reported, the last one per address.
  std::map<std::pair<int, int>, double> Reported() {
    std::map<std::pair<int, int>, double> values;
    for (const Recorder::Frame& f : owner_.Frames()) {
      for (const devlink::ParameterValue& v : f.values)
        values[{v.number, v.sub}] = v.value;
    }
    return values;
  }

  // Members are destroyed in reverse order: the link first, then the devices, then the recorder
  // its workers report to, and the port directory last. Keep this order when adding members.
  PortDir dir_;
  Recorder owner_;
  std::vector<std::unique_ptr<Simulator>> devices_;
  devlink::DeviceLink link_;  // declared last: stops before the devices go
};

TEST_F(LinkTest, BlockReachesTheDeviceWholeInSixWrites) {
  Simulator& sim = AddDevice(1);
  devlink::testing::ChunkTrace trace;
  // Set before Connect so that the trace also holds the start frame; the byte total awaited below
  // counts it.
  link_.SetTrace(&trace);
  Connect(sim, 1);
  devlink::FullStateBlock block = DeviceState::FactoryBlock();
  block[3] = 17;  // music volume
  devlink::SealFullStateBlock(block.data());
  devlink::FullStateBlock broken = block;
  // Broken after sealing, so its checksum no longer fits and SendFullStateBlock must refuse it
  // with -1.
  broken[100] ^= 0x01;

  EXPECT_EQ(devlink::SendFullStateBlock(link_, broken.data(), broken.size()), -1);
  ASSERT_EQ(devlink::SendFullStateBlock(link_, block.data(), block.size()), 0);
  const auto got = sim.WaitForFrame(
      [](const ReceivedFrame& f) { return f.kind == FrameKind::kFullState; }, kLiveness);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->bad);
  EXPECT_TRUE(IsFrame(*got, block));
  std::vector<size_t> sizes;
  for (const ReadPiece& p : got->reads)
    sizes.push_back(p.size);
  // 526 bytes go out as five writes of 100 and one of 26.
  EXPECT_EQ(sizes, (std::vector<size_t>{100, 100, 100, 100, 100, 26}));
  // The pause after each write, timed where the program writes: the device's own read times
  // slip when the machine is busy. The device can have the last bytes before the trace has
  // their write.
  ASSERT_TRUE(trace.WaitForWritten(devlink::kStartFrame.size() + block.size()));
  const auto chunks = trace.Chunks();
  // The loop checks the five gaps between the last six chunks and looks back one chunk each time.
  // With exactly six chunks i runs from 1 to 5, so i - 1 starts at 0; fewer would index out of
  // range.
  ASSERT_GE(chunks.size(), 6u);
  for (size_t i = chunks.size() - 5; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i].bytes.size(), i + 1 == chunks.size() ? 26u : 100u);
    EXPECT_GE(chunks[i].at - chunks[i - 1].at, std::chrono::milliseconds(50));
  }
  EXPECT_EQ(sim.Frames().size(), 2u);  // the start frame and the block: the broken one never left
  // Byte 3 of the block is parameter 1, sub 0, so the 17 set above must be readable there.
  EXPECT_DOUBLE_EQ(sim.GetParameter(1, 0), 17);
  link_.Disconnect();  // the workers report to the trace until they stop
}

TEST_F(LinkTest, StartFrameBringsTheDeviceStateThroughTheReceiveWorker) {
  Simulator& sim = AddDevice(1);
  Connect(sim, 1, &owner_);
  ASSERT_TRUE(owner_.WaitFor([&] { return owner_.frames().size() >= 4; }, kLiveness));
  const std::vector<Recorder::Frame> frames = owner_.Frames();
  ASSERT_EQ(frames.size(), 4u);
  // Values per frame, not bytes: the third frame carries 457 bytes but 349 values, since some
  // values take more than one byte.
  const size_t sizes[] = {30, 7, 349, 26};
  const bool refresh[] = {false, false, true, true};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(frames[i].values.size(), sizes[i]) << i;
    EXPECT_EQ(frames[i].refresh, refresh[i]) << i;
  }
  const auto reported = Reported();
  // Reported keeps one entry per address. Equal sizes, together with finding each layout field
  // below, prove that the device reported exactly the fields of the layout.
  EXPECT_EQ(reported.size(), devlink::FullStateLayout().size());
  for (const devlink::BlockField& f : devlink::FullStateLayout()) {
    const auto it = reported.find({f.number, f.sub});
    ASSERT_NE(it, reported.end()) << f.number << "/" << f.sub;
    EXPECT_DOUBLE_EQ(it->second, sim.GetParameter(f.number, f.sub)) << f.number << "/" << f.sub;
  }
}

TEST_F(LinkTest, SentCommandsChangeTheDeviceAndItsAnswersComeBack) {
  Simulator& sim = AddDevice(1, [&](SimulatorOptions& o) { o.logFile = dir_.path() + "/log"; });
  Connect(sim, 1, &owner_);
  ASSERT_TRUE(owner_.WaitFor([&] { return owner_.frames().size() >= 4; }, kLiveness));
  // Drops the four state frames. Otherwise the wait for three frames below would end at once and
  // Reported would mix in values from the start.
  owner_.Clear();

  // The send calls take the command code, which is one less than the parameter number: code 0 sets
  // parameter 1, code 117 sets parameter 118.
  ASSERT_EQ(link_.SendValue(0, 33), 0);
  ASSERT_EQ(link_.SendGain(117, 3, -4.5), 0);
  ASSERT_EQ(link_.SendFrequency(90, 2, 1000.0), 0);
  ASSERT_EQ(link_.SendValue(22, 0), 0);  // movie mode: answered with the mode flags
  // Changed on the device itself, so the program can learn of the 5 only through the answer to the
  // poll.
  sim.SetParameter(36, 0, 5);
  ASSERT_EQ(link_.SendPoll(), 0);
  // Three frames are due: one with the mode flags and two that answer the poll.
  ASSERT_TRUE(owner_.WaitFor([&] { return owner_.frames().size() >= 3; }, kLiveness));

  EXPECT_DOUBLE_EQ(sim.GetParameter(1, 0), 33);
  EXPECT_DOUBLE_EQ(sim.GetParameter(118, 3), -4.5);
  EXPECT_DOUBLE_EQ(sim.GetParameter(91, 2), 1000);
  EXPECT_DOUBLE_EQ(sim.GetParameter(23, 0), 0);
  const auto reported = Reported();
  EXPECT_DOUBLE_EQ(reported.at({23, 0}), 0);
  EXPECT_DOUBLE_EQ(reported.at({36, 0}), 5);
  EXPECT_DOUBLE_EQ(reported.at({31, 0}), sim.GetParameter(31, 0));

  std::ifstream log(dir_.path() + "/log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);)
    lines.push_back(line);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_NE(lines[1].find(" FF 5A 00 21 00 00 21"), std::string::npos) << lines[1];
  // Code 117 is 75, the band is 03, and -4.5 travels as -45 tenths, which is D3 as a signed byte.
  // The checksum is the low byte of 75 + 03 + D3 = 14B.
  EXPECT_NE(lines[2].find(" FF 5A 75 03 D3 00 4B"), std::string::npos) << lines[2];
  // 1000 is sent high byte first as 03 E8, and 5A + 02 + 03 + E8 = 147 leaves 47.
  EXPECT_NE(lines[3].find(" FF 5A 5A 02 03 E8 47"), std::string::npos) << lines[3];
}

// Processor time of the whole process, so the link's workers and the simulator's threads count as
// well as the test's own.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST_F(LinkTest, UnplugReportsTheLinkLostAndTheWorkerIdles) {
  Simulator& sim = AddDevice(1);
  Connect(sim, 1, &owner_);
  ASSERT_TRUE(owner_.WaitFor([&] { return owner_.frames().size() >= 4; }, kLiveness));
  sim.HangUp();
  ASSERT_TRUE(owner_.WaitFor([&] { return !owner_.lost().empty(); }, kLiveness));
  // The loss must carry the number of the current attempt, which ties it to this connection.
  EXPECT_EQ(owner_.lost().front(), link_.CurrentAttempt());
  const auto end = std::chrono::steady_clock::now() + kLiveness;
  // The report can arrive while the worker is still winding down, so IsReceiving gets time to turn
  // false. poll without descriptors serves as a 10 ms sleep.
  while (link_.IsReceiving() && std::chrono::steady_clock::now() < end)
    poll(nullptr, 0, 10);
  EXPECT_FALSE(link_.IsReceiving());
  // Nothing spins on the dead port: half a second passes with little processor time spent.
  const double before = ProcessCpuSeconds();
  poll(nullptr, 0, 500);
  // A single thread spinning through the half second would use about 0.5 s, twice this limit.
  EXPECT_LT(ProcessCpuSeconds() - before, 0.25);
  // Counted after the pause, so a loss reported again during it would show up here.
  EXPECT_EQ(owner_.LostCount(), 1u);
}

}  // namespace
}  // namespace devicesim
