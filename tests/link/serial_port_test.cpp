/*
 * Runs CSerial, and DeviceLink on top of it, against a pseudo-terminal: the tests play the device
 * on the master side and the code under test opens the slave side by a COM name. A temporary port
 * directory decides where such names lead, so it has to exist before a port is opened. Results are
 * checked twice where it matters, by the returned code and by what the other end of the pty
 * received or supplied. Open comes first; read mode, event mask and interrupt state then persist
 * on the port, so later steps of a test depend on earlier ones.
 */
#include "link/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "link/port_names.h"
#include "tests/support/pty_port.h"

namespace devlink {
namespace {

using testing::PortDir;
using testing::PtyPort;
using namespace std::chrono_literals;

// The pty appears as COM1 in the directory. Members are destroyed in reverse order, so serial_
// goes before the pty and the directory it was opened through.
class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a pty that could
    // not be created.
    ASSERT_TRUE(pty_.ok());
    pty_.LinkAs(dir_, 1);
  }

  void OpenPort() { ASSERT_EQ(serial_.Open("COM1"), PortError::kNone); }

  PortDir dir_;
  PtyPort pty_;
  CSerial serial_;
};

// A closed port must answer with kNotOpen both as the result and through LastError. The table
// holds the calls as lambdas over one serial object, and the name identifies the failing row.
TEST(SerialPort, EveryOperationNeedsAnOpenPort) {
  CSerial serial;
  uint8_t byte = 0;
  size_t count = 0;
  struct Case {
    const char* name;
    std::function<PortResult()> call;
  } cases[] = {
      {"ConfigureLine", [&] { return serial.ConfigureLine(57600, 8, kParityNone, kStopOne); }},
      {"SetEventChar", [&] { return serial.SetEventChar('x'); }},
      {"SetEventMask", [&] { return serial.SetEventMask(kEventRxChar); }},
      {"WaitForEvent", [&] { return serial.WaitForEvent(1000); }},
      {"SetFlowControl", [&] { return serial.SetFlowControl(kFlowNone); }},
      {"SetReadMode", [&] { return serial.SetReadMode(kReadNonBlocking); }},
      {"Write", [&] { return serial.Write(&byte, 1, &count, 1000); }},
      {"WriteText", [&] { return serial.Write("x", &count, 1000); }},
      {"Read", [&] { return serial.Read(&byte, 1, &count, 1000); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), PortError::kNotOpen) << c.name;
    EXPECT_EQ(serial.LastError(), PortError::kNotOpen) << c.name;
  }
  // The getters have no error code to return: two of them give nullopt and the event mask reads as
  // 0. Close differs from the operations above, since it succeeds on a port that was never opened.
  EXPECT_EQ(serial.GetBaudRate(), std::nullopt);
  EXPECT_EQ(serial.GetFlowControl(), std::nullopt);
  EXPECT_EQ(serial.GetEventMask(), 0u);
  EXPECT_EQ(serial.LastError(), PortError::kNotOpen);
  EXPECT_EQ(serial.Close(), PortError::kNone);
}

// Only COM followed by a number is mapped into the directory; a path, or a bare COM, comes back
// unchanged. COM3 resolves although nothing is there, so the absence shows up later, as kMissing
// from the probe and as the system's ENOENT from Open.
TEST(SerialPort, ComNamesResolveInThePortDirectory) {
  PortDir dir;
  EXPECT_EQ(ResolvePortName("COM3"), dir.path() + "/COM3");
  EXPECT_EQ(ResolvePortName("/dev/null"), "/dev/null");
  EXPECT_EQ(ResolvePortName("COM"), "COM");
  EXPECT_EQ(ProbePort("COM3").availability, PortAvailability::kMissing);
  CSerial serial;
  EXPECT_EQ(serial.Open("COM3"), PortResult::System(ENOENT));
  EXPECT_FALSE(serial.IsOpen());
}

TEST_F(SerialPortTest, OpenTwiceLeavesThePortAsItWas) {
  OpenPort();
  EXPECT_EQ(serial_.Open("COM1"), PortError::kAlreadyOpen);
  EXPECT_TRUE(serial_.IsOpen());
  // The byte arriving at the master shows that the refused second Open neither closed nor replaced
  // the first connection.
  const uint8_t byte = 0x42;
  size_t written = 0;
  EXPECT_EQ(serial_.Write(&byte, 1, &written, 1000), PortError::kNone);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(pty_.Read(1, 2000), std::vector<uint8_t>{0x42});
}

TEST_F(SerialPortTest, PortInUseIsRefused) {
  EXPECT_EQ(ProbePort("COM1").availability, PortAvailability::kAvailable);
  // A flock belongs to the open file description, so this separate open conflicts with the port
  // code even inside one process. O_NOCTTY keeps the pty from becoming the controlling terminal.
  const int holder = ::open(pty_.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(ProbePort("COM1").availability, PortAvailability::kInUse);
  // Only failure is required here, not a particular error code.
  EXPECT_NE(serial_.Open("COM1"), PortError::kNone);
  DeviceLink link;
  EXPECT_EQ(link.OpenLink(1), -1);
  EXPECT_FALSE(link.IsPortOpen());
  ::close(holder);
  // Closing the only descriptor of that open drops its lock, and the same link object can then
  // retry after its failed attempt.
  EXPECT_EQ(link.OpenLink(1), 0);
  // Our own open holds the port against every other opener, this process included.
  EXPECT_EQ(ProbePort("COM1").availability, PortAvailability::kInUse);
}

TEST_F(SerialPortTest, OpenLinkSetsTheDeviceLine) {
  // The link works on the fixture's port instead of one of its own, so the serial_ getters below
  // show what OpenLink configured.
  DeviceLink link(serial_);
  // Numbers 0 and 11 get the same -1 as a port that does not exist, so the caller cannot tell the
  // cases apart by the return value.
  EXPECT_EQ(link.OpenLink(0), -1);
  EXPECT_EQ(link.OpenLink(11), -1);
  EXPECT_EQ(link.OpenLink(2), -1);  // no COM2 in the directory
  EXPECT_EQ(link.SetNonBlockingReads(1), -1);
  ASSERT_EQ(link.OpenLink(1), 0);
  EXPECT_EQ(serial_.GetBaudRate(), 57600u);
  EXPECT_EQ(serial_.GetDataBits(), 8);
  EXPECT_EQ(serial_.GetParity(), kParityNone);
  EXPECT_EQ(serial_.GetStopBits(), kStopOne);
  EXPECT_EQ(serial_.GetFlowControl(), kFlowNone);
  // OpenLink narrows the mask to received bytes; a plain Open leaves break and error events
  // enabled too.
  EXPECT_EQ(serial_.GetEventMask(), kEventRxChar);
  EXPECT_EQ(link.SetNonBlockingReads(1), 0);
  EXPECT_EQ(link.CloseLink(), 0);
  // Closing a link twice is an error, unlike CSerial::Close on a port that is not open.
  EXPECT_EQ(link.CloseLink(), -1);
}

TEST_F(SerialPortTest, LineSettingsAndKinds) {
  OpenPort();
  EXPECT_EQ(serial_.GetEventMask(), kEventRxChar | kEventBreak | kEventError);
  // A pty keeps the speed and the stop bits but forces eight data bits without parity.
  EXPECT_EQ(serial_.ConfigureLine(9600, 8, kParityNone, kStopTwo), PortError::kNone);
  EXPECT_EQ(serial_.GetBaudRate(), 9600u);
  EXPECT_EQ(serial_.GetStopBits(), kStopTwo);
  // Neither an unsupported speed nor nine data bits may touch the line: the 9600 set before must
  // still be in force afterwards.
  EXPECT_EQ(serial_.ConfigureLine(12345, 8, kParityNone, kStopOne), PortError::kInvalidArgument);
  EXPECT_EQ(serial_.ConfigureLine(9600, 9, kParityNone, kStopOne), PortError::kInvalidArgument);
  EXPECT_EQ(serial_.GetBaudRate(), 9600u);
  for (FlowControl kind : {kFlowHardware, kFlowSoftware, kFlowNone}) {
    EXPECT_EQ(serial_.SetFlowControl(kind), PortError::kNone);
    EXPECT_EQ(serial_.GetFlowControl(), kind);
  }
  // The casts build values outside the enums, which the compiler accepts, so the range check has
  // to happen at run time.
  EXPECT_EQ(serial_.SetFlowControl(static_cast<FlowControl>(3)), PortError::kInvalidArgument);
  EXPECT_EQ(serial_.SetReadMode(static_cast<ReadMode>(2)), PortError::kInvalidArgument);
  EXPECT_EQ(serial_.LastError(), PortError::kInvalidArgument);
  EXPECT_EQ(serial_.SetEventChar('#'), PortError::kNone);
  EXPECT_EQ(serial_.GetEventChar(), '#');
  // Setting the event character also switches on kEventRxFlag, while the three bits from Open stay
  // set.
  EXPECT_EQ(serial_.GetEventMask(), kEventRxChar | kEventRxFlag | kEventBreak | kEventError);
}

TEST_F(SerialPortTest, NonBlockingReadWithNothingThereReturnsAtOnce) {
  OpenPort();
  uint8_t buffer[8];
  // The 99 can only become 0 if Read stores the count even when it found nothing. An empty port is
  // a success in this mode, not a time-out.
  size_t got = 99;
  EXPECT_EQ(serial_.Read(buffer, sizeof buffer, &got, 1000), PortError::kNone);
  EXPECT_EQ(got, 0u);
  const uint8_t sent[] = {1, 2, 3};
  pty_.Write(sent);
  // Bytes cross the pty asynchronously. Without this wait the read could run early and return
  // fewer than three.
  ASSERT_TRUE(pty_.AwaitInput(sizeof sent, 5000));
  EXPECT_EQ(serial_.Read(buffer, sizeof buffer, &got, 1000), PortError::kNone);
  EXPECT_EQ(got, 3u);
}

TEST_F(SerialPortTest, BlockingReadWaitsForTheWholeCount) {
  OpenPort();
  ASSERT_EQ(serial_.SetReadMode(kReadBlocking), PortError::kNone);
  const uint8_t half[] = {0xA5, 0x5A};
  pty_.Write(half);
  uint8_t buffer[4] = {};
  size_t got = 0;
  // A time-out still hands over what came in: two of the four bytes are in the buffer and counted.
  EXPECT_EQ(serial_.Read(buffer, 4, &got, 200), PortError::kTimeout);
  EXPECT_EQ(got, 2u);
  // The delay lets the read below start waiting first. The bytes then come as two writes of two,
  // so the read has to gather them to reach four: A5 5A A5 5A.
  std::thread late([&] {
    std::this_thread::sleep_for(100ms);
    pty_.Write(half);
    pty_.Write(half);
  });
  EXPECT_EQ(serial_.Read(buffer, 4, &got, 5000), PortError::kNone);
  late.join();
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(buffer[0], 0xA5);
  EXPECT_EQ(buffer[3], 0x5A);
}

TEST_F(SerialPortTest, WriteThatCannotCompleteTimesOut) {
  OpenPort();
  // Nobody reads the master, so the pty fills up long before this is written.
  const std::vector<uint8_t> flood(1 << 20, 0x55);
  size_t written = 0;
  // The flood is 1 << 20, or 1048576 bytes. The count reports the part that was accepted, which is
  // what a caller needs to know where to resume.
  EXPECT_EQ(serial_.Write(flood.data(), flood.size(), &written, 1000), PortError::kTimeout);
  EXPECT_LT(written, flood.size());
  EXPECT_EQ(serial_.LastError(), PortError::kTimeout);
  // What the port took is still on its way: a time-out throws nothing away.
  EXPECT_EQ(pty_.Drain(50), std::vector<uint8_t>(written, 0x55));
  const uint8_t byte = 7;
  // Draining made room again, so this write shows that a time-out leaves the port usable.
  EXPECT_EQ(serial_.Write(&byte, 1, &written, 1000), PortError::kNone);
}

// An interrupt is a lasting state, not a single wake-up. It cancels the operation in progress and
// those started later, until ClearInterrupt is called.
TEST_F(SerialPortTest, InterruptEndsEveryOperationUntilCleared) {
  OpenPort();
  ASSERT_EQ(serial_.SetReadMode(kReadBlocking), PortError::kNone);
  ASSERT_EQ(::tcflow(pty_.slave(), TCOOFF), 0);  // writes find no room
  const std::vector<uint8_t> bytes(64, 0x33);
  struct Case {
    const char* name;
    std::function<PortResult()> call;
  } cases[] = {
      {"write", [&] { return serial_.Write(bytes.data(), bytes.size(), nullptr, 60000); }},
      {"read",
       [&] {
         uint8_t byte = 0;
         return serial_.Read(&byte, 1, nullptr, 60000);
       }},
      {"wait", [&] { return serial_.WaitForEvent(60000); }},
  };
  for (const Case& c : cases) {
    PortResult result;
    std::thread pending([&] { result = c.call(); });
    // No sleep is needed before this: whether the thread is already waiting or has yet to start
    // its call, the result must be kCancelled.
    serial_.Interrupt();
    pending.join();
    EXPECT_EQ(result, PortError::kCancelled) << c.name;
    // Started after the interrupt: cancelled at once as well.
    EXPECT_EQ(c.call(), PortError::kCancelled) << c.name;
    // Without this the next row would be cancelled by the old interrupt and would not test its
    // own.
    serial_.ClearInterrupt();
  }
  ASSERT_EQ(::tcflow(pty_.slave(), TCOON), 0);
  size_t written = 0;
  EXPECT_EQ(serial_.Write(bytes.data(), bytes.size(), &written, 1000), PortError::kNone);
  EXPECT_EQ(written, bytes.size());
}

TEST_F(SerialPortTest, TakeEventsReturnsMaskedBitsOnce) {
  OpenPort();
  ASSERT_EQ(serial_.SetEventMask(kEventRxChar), PortError::kNone);
  // A kNone from WaitForEvent does not prove that an event occurred. TakeEvents has to be asked,
  // and it can return 0.
  EXPECT_EQ(serial_.WaitForEvent(100), PortError::kNone);  // completed by the mask change itself
  EXPECT_EQ(serial_.TakeEvents(), 0u);
  // The completion left by the mask change was used up by one wait, so this one runs into its
  // limit.
  EXPECT_EQ(serial_.WaitForEvent(100), PortError::kTimeout);
  const uint8_t byte[] = {0x33};
  pty_.Write(byte);
  EXPECT_EQ(serial_.WaitForEvent(5000), PortError::kNone);
  EXPECT_EQ(serial_.TakeEvents(), kEventRxChar);
  EXPECT_EQ(serial_.TakeEvents(), 0u);
  // The byte is still unread, so the next wait sees it again; a mask without it hides it.
  EXPECT_EQ(serial_.WaitForEvent(5000), PortError::kNone);
  // The wait before this saw the unread byte, yet its bit must not come through once the mask
  // excludes it.
  ASSERT_EQ(serial_.SetEventMask(kEventError), PortError::kNone);
  EXPECT_EQ(serial_.TakeEvents(), 0u);
}

TEST_F(SerialPortTest, SettingTheMaskCompletesAPendingWait) {
  OpenPort();
  PortResult result = PortError::kTimeout;
  std::thread waiter([&] { result = serial_.WaitForEvent(60000); });
  // Gives the waiter time to block. If it is late the outcome is the same, because a mask change
  // also completes the next wait.
  std::this_thread::sleep_for(100ms);
  // Writing back the same mask is enough; the value need not change.
  ASSERT_EQ(serial_.SetEventMask(serial_.GetEventMask()), PortError::kNone);
  waiter.join();
  EXPECT_EQ(result, PortError::kNone);
  EXPECT_EQ(serial_.TakeEvents(), 0u);
}

TEST_F(SerialPortTest, HangUpIsReportedByEveryOperation) {
  OpenPort();
  pty_.CloseMaster();
  uint8_t byte = 0;
  size_t count = 0;
  EXPECT_EQ(serial_.WaitForEvent(5000), PortError::kDeviceGone);
  // In the default read mode an empty port gives kNone and a count of 0, so a hang-up must be told
  // apart from mere silence.
  EXPECT_EQ(serial_.Read(&byte, 1, &count, 1000), PortError::kDeviceGone);
  EXPECT_EQ(serial_.Write(&byte, 1, &count, 1000), PortError::kDeviceGone);
  EXPECT_EQ(serial_.Close(), PortError::kNone);
  EXPECT_FALSE(serial_.IsOpen());
}

TEST_F(SerialPortTest, PortOpenedUntimedAllowsOnlyInfiniteWaits) {
  ASSERT_EQ(serial_.Open("COM1", OpenMode::kUntimed), PortError::kNone);
  uint8_t byte = 0;
  size_t got = 0;
  EXPECT_EQ(serial_.WaitForEvent(1000), PortError::kNeedsTimedOpen);
  EXPECT_EQ(serial_.Read(&byte, 1, &got, 1000), PortError::kNeedsTimedOpen);
  // An infinite limit is allowed here, and the call still returns with nothing read because the
  // port is in non-blocking mode.
  EXPECT_EQ(serial_.Read(&byte, 1, &got, kInfinite), PortError::kNone);
  EXPECT_EQ(got, 0u);
}

}  // namespace
}  // namespace devlink
