// The PipeWire room against a real, headless sound server (tests/support/pipewire_room.h).
#include "audio/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/support/pipewire_suite.h"

namespace {

using testsupport::PipeWireRoom;

// The tests share the room's speakers and microphones; each sets its own signal, output and inputs
// on a request.
class AudioTest : public testsupport::PipeWireSuite {
 protected:
  // Outputs count from 1. The inputs are left for the test to fill in, and the tail keeps
  // recording for 4800 frames beyond the signal.
  static audio::PlayRecord Request(std::vector<float> signal, int output = 1) {
    audio::PlayRecord r;
    r.playbackNode = PipeWireRoom::kSpeakers;
    r.captureNode = PipeWireRoom::kMicrophones;
    r.outputs = {{output, std::move(signal)}};
    r.tailFrames = 4800;
    return r;
  }
};

TEST_F(AudioTest, ListsTheNodesWithTheirChannels) {
  const audio::NodeList nodes = audio::ListNodes();
  ASSERT_FALSE(nodes.error);
  // Returns a pointer into the list it is given, so nodes has to outlive the results. The return
  // type is spelled out because one return gives an address and the other nullptr.
  auto find = [](const std::vector<audio::Node>& list, const char* name) -> const audio::Node* {
    for (const audio::Node& n : list)
      if (n.name == name) return &n;
    return nullptr;
  };
  const audio::Node* speakers = find(nodes.playback, PipeWireRoom::kSpeakers);
  const audio::Node* microphones = find(nodes.capture, PipeWireRoom::kMicrophones);
  ASSERT_NE(speakers, nullptr);
  ASSERT_NE(microphones, nullptr);
  EXPECT_EQ(speakers->description, "Test room speakers");
  EXPECT_EQ(speakers->positions, (std::vector<std::string>{"FL", "FR", "FC"}));
  EXPECT_EQ(microphones->Channels(), 4);
  // The speakers must not be offered for recording as well.
  EXPECT_EQ(find(nodes.capture, PipeWireRoom::kSpeakers), nullptr);
}

// Played on channel 2 only: input 2 (the cable) records the signal sample for sample after the
// graph's latency, input 1 and 3 hear nothing of it.
TEST_F(AudioTest, PlaysOnOneChannelAndRecordsSeveral) {
  std::vector<float> signal(2400);
  for (size_t i = 0; i < signal.size(); ++i)
    signal[i] = static_cast<float>(0.25 * std::sin(0.05 * static_cast<double>(i * i % 977)));
  audio::PlayRecord r = Request(signal, 2);
  // The recording's channels come in the order asked for here, not by number: channels[0] is input
  // 2, channels[1] input 1 and channels[2] input 3.
  r.inputChannels = {2, 1, 3};
  const audio::Recording rec = audio::PlayAndRecord(r);
  ASSERT_TRUE(rec.Ok()) << rec.error->source;
  ASSERT_EQ(rec.channels.size(), 3u);
  const std::vector<float>& cable = rec.channels[0];
  size_t start = 0;
  while (start < cable.size() && cable[start] == 0.0f)
    ++start;
  // The tail counts from the last sample played; the graph's latency comes off it.
  ASSERT_GE(cable.size(), start + signal.size());
  double worst = 0;
  for (size_t i = 0; i < signal.size(); ++i)
    worst = std::max(worst, std::abs(static_cast<double>(cable[start + i] - signal[i])));
  EXPECT_LT(worst, 1e-5);
  // Indexes 1 and 2 are inputs 1 and 3. Their samples have to be exactly zero, with no tolerance,
  // as nothing is played into them.
  for (size_t k : {1u, 2u}) {
    float loudest = 0;
    for (float v : rec.channels[k])
      loudest = std::max(loudest, std::abs(v));
    EXPECT_EQ(loudest, 0.0f) << "input " << (k == 1 ? 1 : 3);
  }
}

TEST_F(AudioTest, RefusesWhatIsNotThere) {
  struct Case {
    const char* playback;
    const char* capture;
    int output, input;
    const char* source;  // the message's untranslated text
  } cases[] = {
      {"no-such-sink", PipeWireRoom::kMicrophones, 1, 1, "没有名为 %1 的播放设备"},
      {PipeWireRoom::kSpeakers, "no-such-source", 1, 1, "没有名为 %1 的录音设备"},
      {PipeWireRoom::kMicrophones, PipeWireRoom::kMicrophones, 1, 1, "没有名为 %1 的播放设备"},
      {PipeWireRoom::kSpeakers, PipeWireRoom::kMicrophones, 4, 1,
       "播放设备 %1 没有第 %2 声道（它有 %3 个声道）"},
      {PipeWireRoom::kSpeakers, PipeWireRoom::kMicrophones, 1, 5,
       "录音设备 %1 没有第 %2 声道（它有 %3 个声道）"},
  };
  // The cases cover a missing node on either side, an existing node used in the wrong direction,
  // which gets the same message as a missing one, and a channel past the end: output 4 of 3, input
  // 5 of 4.
  for (const Case& c : cases) {
    audio::PlayRecord r = Request(std::vector<float>(480, 0.1f), c.output);
    r.playbackNode = c.playback;
    r.captureNode = c.capture;
    r.inputChannels = {c.input};
    const audio::Recording rec = audio::PlayAndRecord(r);
    ASSERT_FALSE(rec.Ok()) << c.playback << " " << c.capture;
    // The source keeps its %1 placeholders, so the comparison needs neither the node's name nor a
    // language.
    EXPECT_EQ(rec.error->source, c.source);
    EXPECT_TRUE(rec.channels.empty());
  }
}

// The microphone pulled out half-way: refused, nothing kept; the room is back for the others.
TEST_F(AudioTest, NodeThatVanishesDuringTheSweep) {
  // Five seconds of signal, so that plenty is still to be played when the microphone goes.
  audio::PlayRecord r = Request(std::vector<float>(PipeWireRoom::kRate * 5, 0.01f));
  r.inputChannels = {1};
  bool pulled = false;
  r.progress = [&](double share) {
    // Progress is reported repeatedly; the flag makes sure the room is stopped only once, at the
    // first report above 2 percent.
    if (share > 0.02 && !pulled) {
      pulled = true;
      room_->StopRoom();
    }
  };
  const audio::Recording rec = audio::PlayAndRecord(r);
  // Without this, a refusal for some other reason before the pull could pass for the one meant
  // here.
  EXPECT_TRUE(pulled);
  ASSERT_FALSE(rec.Ok());
  // Only the fixed part of the message is looked for, not the whole text.
  EXPECT_NE(rec.error->source.find("在测量中断开了"), std::string::npos) << rec.error->source;
  EXPECT_TRUE(rec.channels.empty());
  std::string error;
  ASSERT_TRUE(room_->StartRoom(&error)) << error;
}

// The meter before a sweep: silence while nothing plays, then the peak of what played.
TEST_F(AudioTest, InputMeterShowsThePeak) {
  audio::InputMeter meter(PipeWireRoom::kMicrophones, 2);
  ASSERT_FALSE(meter.Error());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::optional<double> level;
  // There is no value until the meter's stream has run, so it is polled every 10 ms for up to 5
  // seconds. The steady clock keeps the limit right if the system time is changed.
  while (!(level = meter.TakePeakDbfs()) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(level) << "the meter's stream never ran";
  // Silence is reported as a floor of -200, since the logarithm of a zero peak has no finite
  // value.
  EXPECT_EQ(*level, -200);
  audio::PlayRecord r = Request(std::vector<float>(4800, 0.5f), 2);
  r.inputChannels = {2};
  ASSERT_TRUE(audio::PlayAndRecord(r).Ok());
  // The silent peak was already taken above, so this one covers what was played since.
  const std::optional<double> played = meter.TakePeakDbfs();
  ASSERT_TRUE(played);
  // Half of full scale: 20 * log10(0.5) = -6.02 dB.
  EXPECT_NEAR(*played, -6.02, 0.01);

  // The temporary meter lives until the end of the statement, long enough for its error to be
  // read.
  EXPECT_EQ(audio::InputMeter("no-such-source", 1).Error()->source, "没有名为 %1 的录音设备");
  EXPECT_EQ(audio::InputMeter(PipeWireRoom::kMicrophones, 9).Error()->source,
            "录音设备 %1 没有第 %2 声道（它有 %3 个声道）");
}

TEST_F(AudioTest, NoSoundServer) {
  // PipeWire's clients look for the server's socket in XDG_RUNTIME_DIR, so an empty folder there
  // looks like no server at all.
  const std::filesystem::path empty = folder_ / "no-server";
  std::filesystem::create_directories(empty);
  // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
  const std::string kept = std::getenv("XDG_RUNTIME_DIR");
  ::setenv("XDG_RUNTIME_DIR", empty.c_str(), 1);
  const audio::NodeList nodes = audio::ListNodes();
  audio::PlayRecord r = Request(std::vector<float>(480, 0.1f));
  r.inputChannels = {1};
  const audio::Recording rec = audio::PlayAndRecord(r);
  ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  // The checks come after the variable is restored, so a failing ASSERT cannot leave the later
  // tests without their server.
  ASSERT_TRUE(nodes.error);
  EXPECT_EQ(nodes.error->source, "声音服务器 PipeWire 没有运行，无法播放和录音");
  EXPECT_TRUE(nodes.playback.empty() && nodes.capture.empty());
  ASSERT_FALSE(rec.Ok());
  // Listing and playing have to give the same reason.
  EXPECT_EQ(rec.error->source, nodes.error->source);
}

}  // namespace
