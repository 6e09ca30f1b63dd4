// The program's link against the simulated device on ptys named through VELTRANO_PORT_DIR.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "devicesim/simulator.h"
#include "link/device_link.h"
#include "link/full_state.h"
#include "tests/link/link_recorders.h"
#include "tests/link/pty_port.h"

namespace devicesim {
namespace {

using Bytes = std::vector<uint8_t>;
using devlink::testing::PortDir;
using devlink::testing::Recorder;

constexpr std::chrono::milliseconds kLiveness{10000};

bool IsFrame(const ReceivedFrame& f, std::span<const uint8_t> bytes) {
  return std::equal(f.bytes.begin(), f.bytes.end(), bytes.begin(), bytes.end());
}

class LinkTest : public ::testing::Test {
 protected:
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

  // Opens COMn and starts transmitting, as after a successful scan; waits for the start frame.
  void Connect(Simulator& sim, int com) {
    ASSERT_EQ(link_.OpenLink(com), 0);
    ASSERT_EQ(link_.StartTransmitWorker(), 0);
    ASSERT_TRUE(sim.WaitForFrame(
        [](const ReceivedFrame& f) { return IsFrame(f, devlink::kStartFrame); }, kLiveness));
  }

  PortDir dir_;
  std::vector<std::unique_ptr<Simulator>> devices_;
  devlink::DeviceLink link_;  // declared last: stops before the devices go
};

TEST_F(LinkTest, BlockReachesTheDeviceWholeInSixWrites) {
  Simulator& sim = AddDevice(1);
  Connect(sim, 1);
  devlink::FullStateBlock block = DeviceState::FactoryBlock();
  block[3] = 17;  // music volume
  devlink::SealFullStateBlock(block.data());
  devlink::FullStateBlock broken = block;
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
  EXPECT_EQ(sizes, (std::vector<size_t>{100, 100, 100, 100, 100, 26}));
  for (size_t i = 1; i < got->reads.size(); ++i) {
    EXPECT_GE(got->reads[i].ms - got->reads[i - 1].ms, 45);  // the pause after each write
  }
  EXPECT_EQ(sim.Frames().size(), 2u);  // the start frame and the block: the broken one never left
  EXPECT_DOUBLE_EQ(sim.GetParameter(1, 0), 17);
}

}  // namespace
}  // namespace devicesim
