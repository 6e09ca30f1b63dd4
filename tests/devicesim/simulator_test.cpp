/*
 * Drives a Simulator through its port with raw bytes and checks what comes back, along with its
 * parameters, state block, log and state file. The fixture owns a temporary folder and the running
 * simulator; a test starts it with its own options, then opens a PortClient on its port. Answers
 * go out in the order of the requests, so several tests send a poll last and use its known answer
 * as an end mark. Tests that loop over cases drop the simulator after each one, which also ends
 * the life of the reference they hold.
 */
#include "devicesim/simulator.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "link/full_state.h"
#include "link/protocol.h"
#include "link/tuning_file.h"
#include "tests/devicesim/port_client.h"
#include "tests/support/temp_folder.h"

namespace devicesim {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::PortClient;

// The protocol's frames as vectors, so that they can be joined with Concat and compared with what
// Read returns.
const Bytes kHandshake(devlink::kHandshakeFrame.begin(), devlink::kHandshakeFrame.end());
const Bytes kStart(devlink::kStartFrame.begin(), devlink::kStartFrame.end());
const Bytes kPoll(devlink::kPollFrame.begin(), devlink::kPollFrame.end());
const Bytes kReply(devlink::kHandshakeReply.begin(), devlink::kHandshakeReply.end());

// Builds a valid 7-byte command. The checksum is the low byte of code plus data and leaves out the
// FF 5A prefix: code 60 with data 00 DD gives 13D, so 3D is sent.
Bytes Command(uint8_t code, uint8_t b1, uint8_t b2 = 0, uint8_t b3 = 0) {
  return {0xFF, 0x5A, code, b1, b2, b3, static_cast<uint8_t>(code + b1 + b2 + b3)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The poll answer of a device in its factory state: stream format, then listening mode.
Bytes PollAnswer(const Simulator& sim) {
  // The block is kept in a local because the spans below point into it. It is the state at the
  // time of the call, so a change made afterwards is not in the expected answer.
  const devlink::FullStateBlock b = sim.StateBlock();
  return Concat({DeviceFrame(19, std::span(&b[38], 1)), DeviceFrame(16, std::span(&b[33], 1))});
}

class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  // Stops the simulator while the folder with its log and state file still exists.
  void TearDown() override { sim_.reset(); }

  // Starts a simulator on COM2 with a log file; change runs last and can override both. It
  // replaces the one in sim_, so a reference from an earlier call is dead afterwards.
  Simulator& StartSimulator(const std::function<void(SimulatorOptions&)>& change = {}) {
    SimulatorOptions options;
    options.portDir = dir_;
    options.com = 2;
    options.logFile = dir_ / "device.log";
    if (change) change(options);
    sim_ = std::make_unique<Simulator>(options);
    std::string error;
    EXPECT_TRUE(sim_->Start(&error)) << error;
    return *sim_;
  }

  // Reads the log as it stands now. The simulator may still be running, so call this only once the
  // frames in question are known to have arrived.
  std::vector<std::string> LogLines() {
    std::ifstream in(dir_ / "device.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  // Sends a frame and waits until the simulator has taken it in.
  void SendAndWait(PortClient& client, const Bytes& frame) {
    // Counted before the write, because the simulator may take the frame in before the wait
    // begins. This works as long as nothing else is sending frames meanwhile.
    const size_t before = sim_->Frames().size();
    ASSERT_TRUE(client.Write(frame));
    ASSERT_TRUE(sim_->WaitForFrames(before + 1, PortClient::kLiveness));
  }

  // folder_ must come before dir_, whose initializer uses it; members are initialized in the order
  // of declaration.
  const testsupport::TempFolder folder_{"veltrano-sim"};
  const fs::path dir_ = folder_.path();
  std::unique_ptr<Simulator> sim_;
};

TEST_F(SimulatorTest, HandshakeRepliesAndFaults) {
  struct Case {
    const char* name;
    std::function<void(SimulatorOptions&)> change;
    Bytes reply;
  } cases[] = {
      {"device", {}, kReply},
      {"wrong R3",
       [](SimulatorOptions& o) {
         o.handshakeReply = {0xA5, 0x5A, 0xC9, 0x37};
       },
       {0xA5, 0x5A, 0xC9, 0x37}},
      {"no reply", [](SimulatorOptions& o) { o.handshakeReply.clear(); }, {}},
      {"stray byte first", [](SimulatorOptions& o) { o.strayByteBeforeReply = 0x00; },
       Concat({{0x00}, kReply})},
      {"foreign byte after R0",
       [](SimulatorOptions& o) { o.byteBetweenR0R1 = 0x11; },
       {0xA5, 0x11, 0x5A, 0xC9, 0x36}},
  };
  for (const Case& c : cases) {
    Simulator& sim = StartSimulator(c.change);
    PortClient client(sim.PortPath());
    ASSERT_TRUE(client.IsOpen()) << c.name;
    // The poll answer marks the end of whatever the handshake brought.
    ASSERT_TRUE(client.Write(Concat({kHandshake, kPoll})));
    // For the silent device c.reply is empty and the poll answer alone is expected, so the missing
    // reply is proved without sitting out a time limit.
    const Bytes expected = Concat({c.reply, PollAnswer(sim)});
    EXPECT_EQ(client.Read(expected.size()), expected) << c.name;
    sim_.reset();
  }
}

TEST_F(SimulatorTest, StartFrameGetsTheWholeStateInFourFrames) {
  Simulator& sim = StartSimulator();
  PortClient client(sim.PortPath());
  ASSERT_TRUE(client.Write(kStart));
  // Each frame adds 5 bytes to its data: type, complement, checksum and the two end bytes. The
  // data sizes 30, 7, 457 and 26 thus give 540 bytes in all.
  const Bytes got = client.Read(35 + 12 + 462 + 31);
  const devlink::FullStateBlock block = sim.StateBlock();
  EXPECT_EQ(block, DeviceState::FactoryBlock());
  // Which part of the block each frame carries. The runs join without gaps from byte 3 up to byte
  // 523, leaving out the first and last three bytes of the block.
  struct Run {
    uint8_t type;
    size_t begin;
    size_t size;
  } runs[] = {{1, 3, 30}, {2, 33, 7}, {3, 40, 457}, {4, 497, 26}};
  size_t at = 0;
  for (const Run& r : runs) {
    ASSERT_GE(got.size(), at + r.size + 5);
    EXPECT_EQ(got[at], r.type);
    // The second byte brings the type up to 256: type 1 is followed by FF, type 4 by FC.
    EXPECT_EQ(got[at + 1], 256 - r.type);
    EXPECT_TRUE(std::equal(block.begin() + r.begin, block.begin() + r.begin + r.size,
                           got.begin() + at + 2));
    // The program's parser ends a frame at the first 5A A5: none may come early.
    for (size_t i = at + 2; i + 1 < at + r.size + 3; ++i) {
      // The pairs reach up to the checksum, so data ending in 5A followed by a checksum of A5
      // would be caught too.
      EXPECT_FALSE(got[i] == 0x5A && got[i + 1] == 0xA5) << "type " << int(r.type) << " at " << i;
    }
    // Only the data bytes are summed; type and complement stay out.
    unsigned sum = 0;
    for (size_t i = 0; i < r.size; ++i)
      sum += got[at + 2 + i];
    EXPECT_EQ(got[at + 2 + r.size], sum & 0xFF);
    EXPECT_EQ(got[at + 3 + r.size], 0x5A);
    EXPECT_EQ(got[at + 4 + r.size], 0xA5);
    at += r.size + 5;
  }
  // The four frames account for all bytes read, with nothing between or after them.
  EXPECT_EQ(at, got.size());
}

TEST_F(SimulatorTest, CommandFramesStoreValuesAndAreLogged) {
  Simulator& sim = StartSimulator();
  PortClient client(sim.PortPath());
  // The parameter number is the command code plus one, so 8B (139) sets parameter 140. In the band
  // form the first data byte is the sub-index and the next the value: DD is -35 as a signed byte
  // and means -3.5 dB of gain in tenths. The word form puts a two-byte value behind the sub-index:
  // 03 E8 is 1000.
  struct Case {
    Bytes frame;
    int number;
    int sub;
    double value;
  } cases[] = {
      {Command(0x8B, 0x01), 140, 0, 1},                // value form
      {Command(0x00, 33), 1, 0, 33},                   // value form
      {Command(0x01, 0xF6), 2, 0, -10},                // signed byte
      {Command(0x5A, 0x02, 0x03, 0xE8), 91, 2, 1000},  // word form: frequency
      {Command(0x60, 0x00, 0xDD), 97, 0, -3.5},        // band form: gain
      {Command(0x66, 0x01, 0x0E), 103, 1, 1.0},        // band form: Q
      {Command(0x87, 0x03, 120), 136, 3, 120},         // band form: filter channel
      {Command(0xA1, 0xFD), 162, 0, -3},               // tone gain, signed
  };
  for (const Case& c : cases) {
    SendAndWait(client, c.frame);
    EXPECT_DOUBLE_EQ(sim.GetParameter(c.number, c.sub), c.value) << c.number << "/" << c.sub;
  }
  // A frame whose checksum fails changes nothing and is marked in the log.
  Bytes bad = Command(0x00, 50);
  // Turns the correct checksum 32 into 22, which the log line below must show as received.
  bad[6] ^= 0x10;
  SendAndWait(client, bad);
  // Still the 33 from the second case, not the 50 of the bad frame.
  EXPECT_DOUBLE_EQ(sim.GetParameter(1, 0), 33);

  const std::vector<std::string> lines = LogLines();
  // One line per case and one for the bad frame: rejected frames are logged as well.
  ASSERT_EQ(lines.size(), std::size(cases) + 1);
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("[0-9]+ FF 5A 8B 01 00 00 8C"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("BAD [0-9]+ FF 5A 00 32 00 00 22")))
      << lines.back();
  const std::vector<ReceivedFrame> frames = sim.Frames();
  for (size_t i = 1; i < frames.size(); ++i)
    EXPECT_GE(frames[i].ms, frames[i - 1].ms);
}

TEST_F(SimulatorTest, ModePresetAndReset) {
  Simulator& sim = StartSimulator();
  PortClient client(sim.PortPath());
  const devlink::FullStateBlock factory = DeviceState::FactoryBlock();

  // Mode flags are answered with a type-21 frame.
  ASSERT_TRUE(client.Write(Command(0x16, 0x02)));
  // Type 21 is 15 and its complement EB. The single data byte 02 is its own checksum, then 5A A5
  // ends the frame.
  EXPECT_EQ(client.Read(6), (Bytes{0x15, 0xEB, 0x02, 0x02, 0x5A, 0xA5}));
  EXPECT_DOUBLE_EQ(sim.GetParameter(23, 0), 2);

  SendAndWait(client, Command(0x00, 12));
  SendAndWait(client, Command(0x15, 3));  // store in preset slot 3
  EXPECT_EQ(sim.PresetBlock(3), sim.StateBlock());
  EXPECT_DOUBLE_EQ(sim.GetParameter(26, 0), 3);
  // Storing in slot 3 leaves slot 2 at its factory contents.
  EXPECT_EQ(sim.PresetBlock(2), factory);

  // Reset: factory values, and the whole state again.
  ASSERT_TRUE(client.Write(Command(0x19, 0)));
  const Bytes state = client.Read(540);
  EXPECT_EQ(state.size(), 540u);
  EXPECT_EQ(sim.StateBlock(), factory);
  // The state must begin with the first byte read, so this also shows that setting the volume and
  // storing the preset brought no answer.
  EXPECT_EQ(state[0], 1);
  // Data starts behind type and complement, so byte 2 of the answer is byte 3 of the block.
  EXPECT_EQ(state[2], factory[3]);
}

TEST_F(SimulatorTest, FullStateBlockAppliedOnlyWhenValid) {
  Simulator& sim = StartSimulator();
  PortClient client(sim.PortPath());
  devlink::FullStateBlock block = DeviceState::FactoryBlock();
  block[3] = 7;  // music volume
  devlink::SealFullStateBlock(block.data());
  devlink::FullStateBlock broken = block;
  // The broken copy carries the new volume too, so accepting it would change the state compared
  // below.
  broken[100] ^= 0x01;

  ASSERT_TRUE(client.Write(Bytes(broken.begin(), broken.end())));
  ASSERT_TRUE(client.Write(kPoll));
  // Answers go out in order: had the broken block been taken, its state would come first.
  const Bytes answer = PollAnswer(sim);
  EXPECT_EQ(client.Read(answer.size()), answer);
  EXPECT_EQ(sim.StateBlock(), DeviceState::FactoryBlock());

  ASSERT_TRUE(client.Write(Bytes(block.begin(), block.end())));
  // A valid block is answered with the whole state, in the same 540 bytes that a start frame
  // brings.
  const Bytes state = client.Read(540);
  ASSERT_EQ(state.size(), 540u);
  EXPECT_EQ(state[2], 7);
  EXPECT_EQ(sim.StateBlock(), block);

  const std::vector<std::string> lines = LogLines();
  // The broken block, the poll and the valid block, in the order they were sent.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("BAD ", 0), 0u);
  // After the time, each byte takes a space and two digits, so 526 bytes add 1578 characters from
  // the first space on.
  EXPECT_EQ(lines[2].size(), lines[2].find(' ') + 526 * 3);  // one line of 526 bytes
}

TEST_F(SimulatorTest, AnswersAgainAfterThePortWasClosedAndReopened) {
  // A connection can end in the middle of a frame (its writes are cut at 100 bytes); what it
  // left must not swallow the next connection's handshake.
  const Bytes torn[] = {
      {},
      {0xFF, 0x5A, 0x8B},                              // part of a command frame
      Concat({{0x5A, 0xFF, 0x00}, Bytes(100, 0x01)}),  // part of a full-state block
  };
  // A busy device reads on only after a pause: the next connection's bytes are there by then.
  for (int pauseMs : {0, 200}) {
    // One simulator serves all the torn endings, so each connection also follows the remains of
    // the earlier ones.
    Simulator& sim = StartSimulator([pauseMs](SimulatorOptions& o) { o.answerPauseMs = pauseMs; });
    for (const Bytes& left : torn) {
      {
        // The inner scope closes the port here, which ends the connection with the torn bytes as
        // the last thing sent.
        PortClient client(sim.PortPath());
        ASSERT_TRUE(client.Write(kHandshake));
        EXPECT_EQ(client.Read(4), kReply) << left.size() << " " << pauseMs;
        // The poll answer shows that the device has taken in the torn bytes behind the poll.
        ASSERT_TRUE(client.Write(Concat({kPoll, left})));
        const Bytes answer = PollAnswer(sim);
        ASSERT_EQ(client.Read(answer.size()), answer) << left.size() << " " << pauseMs;
      }
      // If the parser kept FF 5A 8B, the next four bytes would complete a 7-byte frame and the
      // handshake would be lost. The 103 bytes of a block would swallow even more, as 423 are
      // still to come.
      PortClient client(sim.PortPath());
      ASSERT_TRUE(client.Write(kHandshake));
      EXPECT_EQ(client.Read(4), kReply) << left.size() << " " << pauseMs;
    }
    sim_.reset();
  }
}

TEST_F(SimulatorTest, HangUpLooksLikeAnUnpluggedAdapter) {
  struct Case {
    const char* name;
    std::function<void(SimulatorOptions&)> change;
    bool byCall;
  } cases[] = {
      {"hang-up call", {}, true},
      {"hang-up timer", [](SimulatorOptions& o) { o.hangUpAfterMs = 300; }, false},
  };
  for (const Case& c : cases) {
    Simulator& sim = StartSimulator(c.change);
    PortClient client(sim.PortPath());
    ASSERT_TRUE(client.Write(kHandshake));
    ASSERT_EQ(client.Read(4), kReply);
    // Without the call, the poll below simply waits until the timer hangs up.
    if (c.byCall) sim.HangUp();
    pollfd p{client.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, static_cast<int>(PortClient::kLiveness.count())), 1) << c.name;
    // POLLHUP is reported although only POLLIN was asked for.
    EXPECT_TRUE(p.revents & POLLHUP) << c.name;
    uint8_t b;
    // A hung-up terminal may give end of file or an error; both count, as long as no byte arrives.
    EXPECT_LE(read(client.Fd(), &b, 1), 0) << c.name;
    EXPECT_TRUE(sim.IsHungUp()) << c.name;
    // The link itself must be gone, and symlink_status would see it even if its target had
    // vanished.
    EXPECT_FALSE(fs::exists(fs::symlink_status(sim.PortPath()))) << c.name;
    sim_.reset();
  }
}

TEST_F(SimulatorTest, ADeviceThatStopsReadingTakesNoMoreBytes) {
  struct Case {
    const char* name;
    std::function<void(SimulatorOptions&)> change;
    bool byCall;
  } cases[] = {
      {"stop call", {}, true},
      {"stop timer", [](SimulatorOptions& o) { o.stopReadingAfterMs = 300; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Simulator& sim = StartSimulator(c.change);
    PortClient client(sim.PortPath());
    ASSERT_TRUE(client.Write(kHandshake));
    ASSERT_EQ(client.Read(4), kReply);
    // PortClient opens the port non-blocking, so a full port makes write fail with EAGAIN instead
    // of hanging. A call that does not find it full leaves another poll frame in the port.
    const auto full = [&] {
      return write(client.Fd(), kPoll.data(), kPoll.size()) < 0 && errno == EAGAIN;
    };
    // Tries a write every 10 ms until one is refused. The time limit turns a device that keeps
    // reading into a failed test instead of an endless loop.
    const auto becomesFull = [&] {
      const auto end = std::chrono::steady_clock::now() + PortClient::kLiveness;
      while (!full()) {
        if (std::chrono::steady_clock::now() > end) return false;
        poll(nullptr, 0, 10);
      }
      return true;
    };
    if (c.byCall) {
      sim.StopReading();
      // After the call the very next write must be refused; there is no grace period as with the
      // timer.
      EXPECT_TRUE(full());
    }
    EXPECT_TRUE(becomesFull());
    sim_.reset();
  }
}

TEST_F(SimulatorTest, GarbageBurstsNeverLookLikeFramesOrReplies) {
  Simulator& sim = StartSimulator([](SimulatorOptions& o) {
    o.garbageIntervalMs = 10;
    o.garbageBurstSize = 8;
  });
  PortClient client(sim.PortPath());
  // 64 bytes span eight bursts of 8, so more than one burst is checked.
  const Bytes junk = client.Read(64);
  ASSERT_EQ(junk.size(), 64u);
  // Bytes that could start or end something the program understands: A5 opens the handshake reply,
  // 5A A5 closes a frame, and 1 to 4, 16, 19 and 21 are frame types used in the tests above.
  const std::set<uint8_t> types = {1, 2, 3, 4, 6, 10, 16, 17, 18, 19, 20, 21, 0x5A, 0xA5};
  for (uint8_t b : junk)
    EXPECT_EQ(types.count(b), 0u) << int(b);
}

TEST_F(SimulatorTest, StateFileIsLoadedAndSaved) {
  // The file does not exist at the first start, which must succeed all the same.
  const fs::path state = dir_ / "device.slv";
  StartSimulator([&](SimulatorOptions& o) { o.stateFile = state; });
  sim_->SetParameter(1, 0, 21);
  // Destroying the simulator writes the state file, so it can be read only after this.
  sim_.reset();
  devlink::FullStateBlock saved{};
  ASSERT_TRUE(devlink::ReadTuningFile(state, saved).Ok());

  Simulator& again = StartSimulator([&](SimulatorOptions& o) { o.stateFile = state; });
  EXPECT_DOUBLE_EQ(again.GetParameter(1, 0), 21);
  EXPECT_EQ(again.StateBlock(), saved);
  // Stopped before the file is replaced, because its own save on stopping would overwrite the
  // test's contents.
  sim_.reset();

  // A file that is not a tuning file is not overwritten.
  std::ofstream(state, std::ios::binary | std::ios::trunc) << "abc";
  // A local simulator instead of StartSimulator, which expects the start to succeed. com keeps its
  // default, hence COM1 below.
  SimulatorOptions options;
  options.portDir = dir_;
  options.stateFile = state;
  Simulator refused(options);
  std::string error;
  EXPECT_FALSE(refused.Start(&error));
  EXPECT_FALSE(error.empty());
  // A refused start must leave no port behind, and the three bytes of the file must still be
  // there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "COM1")));
  EXPECT_EQ(fs::file_size(state), 3u);
}

}  // namespace
}  // namespace devicesim
