// The port scan against simulated devices: every step the owner is told, port by port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "devicesim/simulator.h"
#include "link/device_link.h"
#include "tests/link/link_recorders.h"
#include "tests/support/pty_port.h"

namespace devicesim {
namespace {

using devlink::testing::PortDir;
using devlink::testing::Recorder;
using Steps = std::vector<std::pair<int, int>>;

// change adjusts the simulator's options before it starts and may be empty for a device without
// faults.
struct Device {
  int com;
  std::function<void(SimulatorOptions&)> change;
  bool heldElsewhere = false;  // another program has the port open and locked
};

// (n,0) (n,1) for each port from..to that does not exist.
Steps Missing(int from, int to) {
  Steps steps;
  for (int n = from; n <= to; ++n) {
    steps.push_back({n, 0});
    steps.push_back({n, 1});
  }
  return steps;
}

// Strings partial step lists together in the given order, so a row can mix missing ports with
// ports that exist.
Steps Join(std::initializer_list<Steps> parts) {
  Steps all;
  for (const Steps& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Looks at the latest status alone, so the wait passes over the steps in between and ends at
// either outcome.
bool ScanEnded(const Recorder& owner) {
  return !owner.statuses().empty() && (owner.statuses().back().status == devlink::kStatusFound ||
                                       owner.statuses().back().status == devlink::kStatusScanOver);
}

// The scan costs about a second per port that exists, so one scan covers several faults.
TEST(Scan, FindsTheDeviceAndReportsEveryPort) {
  // The right reply ends in 36. A wrong last byte or a foreign byte inside the reply makes the
  // scan move on, while a stray byte before the reply is tolerated.
  const auto wrongR3 = [](SimulatorOptions& o) { o.handshakeReply = {0xA5, 0x5A, 0xC9, 0x37}; };
  const auto foreignByte = [](SimulatorOptions& o) { o.byteBetweenR0R1 = 0x11; };
  const auto strayByte = [](SimulatorOptions& o) { o.strayByteBeforeReply = 0x00; };
  struct Case {
    const char* name;
    std::vector<Device> devices;
    // Port and status of each report, in order. The held port 3 in the last row is expected to
    // look like a missing one, hence Missing(3, 9), and the scan ends with port 10, one past the
    // last port tried.
    Steps steps;
  } cases[] = {
      {"device on COM3 only", {{3, {}}}, Join({Missing(1, 2), {{3, 0}, {3, 5}}})},
      {"reply after a stray byte", {{1, strayByte}}, {{1, 0}, {1, 5}}},
      {"no port answers",
       {{1, foreignByte}, {2, wrongR3}, {3, {}, true}},
       Join({{{1, 0}, {1, 4}, {2, 0}, {2, 4}}, Missing(3, 9), {{10, 7}}})},
  };
  for (const Case& c : cases) {
    PortDir dir;
    std::vector<std::unique_ptr<Simulator>> devices;
    std::vector<int> held;
    for (const Device& d : c.devices) {
      SimulatorOptions options;
      options.portDir = dir.path();
      options.com = d.com;
      if (d.change) d.change(options);
      devices.push_back(std::make_unique<Simulator>(options));
      ASSERT_TRUE(devices.back()->Start()) << c.name;
      if (d.heldElsewhere) {
        // flock locks belong to the open file description, so this separate open conflicts with
        // the link's even though both are in one process. LOCK_NB makes a failed lock show up at
        // once instead of blocking the test.
        const int fd = open(devices.back()->PortPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        held.push_back(fd);
      }
    }
    Recorder owner;
    {
      // Declared after the recorder and in its own scope, so the link is gone before the recorder
      // and before the devices' frames are checked.
      devlink::DeviceLink link;
      ASSERT_EQ(link.StartScanWorker(&owner), 0) << c.name;
      ASSERT_TRUE(owner.WaitFor([&] { return ScanEnded(owner); })) << c.name;
      Steps steps;
      for (const Recorder::Status& s : owner.Statuses()) {
        steps.push_back({s.port, s.status});
        // A status with another attempt number would belong to a different scan.
        EXPECT_EQ(s.attempt, link.CurrentAttempt()) << c.name;
      }
      EXPECT_EQ(steps, c.steps) << c.name;
      // The port stays open only when the scan ended by finding the device.
      EXPECT_EQ(link.IsPortOpen(), c.steps.back().second == devlink::kStatusFound) << c.name;
      link.Disconnect();
    }
    for (size_t i = 0; i < devices.size(); ++i) {
      // A port another program holds is never written to.
      if (c.devices[i].heldElsewhere) {
        EXPECT_TRUE(devices[i]->Frames().empty()) << c.name;
      }
    }
    // The locks have to last through the whole scan, so the descriptors are closed only now.
    for (int fd : held)
      close(fd);
  }
}

}  // namespace
}  // namespace devicesim
