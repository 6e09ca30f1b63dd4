// The sound twin: what the simulated device's outputs make a microphone at the seat hear,
// offline through its DSP and measured through a real, headless sound server.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "devicesim/simulator.h"
#include "devicesim/sound_twin.h"
#include "measure/measurement.h"
#include "params/names.h"
#include "tests/support/pipewire_suite.h"
#include "tests/support/temp_folder.h"

// Checks the simulated device's sound from three sides. The first tests push an impulse through
// the DSP in memory and look for the first audible sample, so arrival is known to the sample. The
// next run a simulator whose state changes feed the twin, play a sweep through the sound server
// and compare the result with the same room geometry. The last start the simulator as a program of
// its own and look for its nodes from outside. Throughout, a mute mask that leaves one output open
// isolates a speaker, and parameters are set by name.
extern char** environ;

namespace {

using devicesim::DeviceState;
using devicesim::TwinDsp;
using devicesim::TwinRoom;
using devicesim::TwinSpeaker;

// A failed ASSERT leaves only this helper, so the calling test goes on with the value unset.
void Set(DeviceState& state, const char* name, double value) {
  const params::NamedParameter* p = params::FindParameterName(name);
  ASSERT_NE(p, nullptr) << name;
  state.SetParameter(p->number, p->sub, value);
}

// Every output but k muted.
double OnlyOutput(TwinSpeaker k) {
  // A set bit mutes its output, so clearing one bit leaves that output alone playing: a mute bit
  // of 0x04 gives 0xFB.
  return 0xFF & ~devicesim::TwinOutputs()[static_cast<size_t>(k)].muteBit;
}

// A flat device: levels 0 dB, no delays, filters open, bands flat.
DeviceState FlatDevice() {
  DeviceState state;
  for (const params::NamedParameter& p : params::ParameterNames()) {
    // The band check keeps any gain that belongs to no band out of this.
    if (p.band > 0 && p.name.ends_with(".gain")) state.SetParameter(p.number, p.sub, 0);
    if (p.name.ends_with(".highpass")) state.SetParameter(p.number, p.sub, p.minimum);
    if (p.name.ends_with(".lowpass")) state.SetParameter(p.number, p.sub, p.maximum);
  }
  for (const auto& o : devicesim::TwinOutputs())
    Set(state, (std::string(o.name) + ".volume").c_str(), 0);
  Set(state, "centre.delay", 0);
  Set(state, "surround.delay", 0);
  Set(state, "mode-flags", 1);
  Set(state, "mute", 0);
  return state;
}

// The microphone's channel for an impulse on the left input.
std::vector<float> ImpulseHeard(const DeviceState& state, TwinRoom room = {}) {
  // A new DSP for each impulse, so no delayed sound of an earlier run can reach this one.
  TwinDsp dsp(room);
  dsp.Update(state);
  const size_t frames = 4096;
  // Samples are interleaved: three input channels and two output channels to a frame.
  std::vector<float> in(3 * frames, 0.0f), out(2 * frames, 0.0f);
  in[0] = 1.0f;
  dsp.Process(in.data(), out.data(), frames);
  std::vector<float> mic(frames);
  // The microphone is the first channel of each output pair; the second is skipped.
  for (size_t f = 0; f < frames; ++f)
    mic[f] = out[2 * f];
  return mic;
}

// Silence gives the size of the buffer, which no real index can equal; the tests compare it with
// 4096. The threshold lies 80 dB below the unit impulse.
size_t FirstSound(const std::vector<float>& mic) {
  for (size_t i = 0; i < mic.size(); ++i)
    if (std::abs(mic[i]) > 1e-4f) return i;
  return mic.size();
}

TEST(TwinDspTest, DirectSoundAndDelayAndMuteAsDocumented) {
  const TwinRoom room;
  const int fl = static_cast<int>(TwinSpeaker::kFrontLeft);
  DeviceState state = FlatDevice();
  Set(state, "mute", OnlyOutput(TwinSpeaker::kFrontLeft));
  const std::vector<float> front = ImpulseHeard(state);
  EXPECT_EQ(FirstSound(front), static_cast<size_t>(devicesim::TwinDirectSamples(room, fl)));

  // A rear speaker with the surround delay: later by exactly the delay.
  const int rl = static_cast<int>(TwinSpeaker::kRearLeft);
  Set(state, "mute", OnlyOutput(TwinSpeaker::kRearLeft));
  // The delay is in milliseconds and the DSP runs 48 samples to each, so 7 ms is 336 samples.
  Set(state, "surround.delay", 7);
  EXPECT_EQ(FirstSound(ImpulseHeard(state)),
            static_cast<size_t>(devicesim::TwinDirectSamples(room, rl) + 7 * 48));

  // Every output muted, or the one playing unplugged: silence.
  Set(state, "mute", 0xFF);
  EXPECT_EQ(FirstSound(ImpulseHeard(state)), 4096u);
  TwinRoom unplugged;
  // Plugging is a property of the room, not of the device's state, so it needs a DSP built on
  // another room.
  unplugged.connected[static_cast<size_t>(fl)] = false;
  Set(state, "mute", OnlyOutput(TwinSpeaker::kFrontLeft));
  EXPECT_EQ(FirstSound(ImpulseHeard(state, unplugged)), 4096u);
}

TEST(TwinDspTest, LevelAndBandsScaleTheOutput) {
  DeviceState state = FlatDevice();
  Set(state, "mute", OnlyOutput(TwinSpeaker::kFrontLeft));
  const std::vector<float> flat = ImpulseHeard(state);
  Set(state, "front-left.volume", -6);
  const std::vector<float> quieter = ImpulseHeard(state);
  // Volume does not shift the sound in time, so one index serves both responses.
  const size_t at = FirstSound(flat);
  ASSERT_LT(at, flat.size());
  // A level is a gain on the whole path, so every sample of the response scales by it.
  EXPECT_NEAR(20 * std::log10(std::abs(quieter[at + 40] / flat[at + 40])), -6, 1e-3);
}

// Wires simulator to twin: a parameter set on the simulator reaches the twin's DSP through the
// stateChanged callback, and a measurement then hears it over the sound server.
class TwinMeasureTest : public testsupport::PipeWireSuite {
 protected:
  void SetUp() override {
    PipeWireSuite::SetUp();
    ASSERT_TRUE(ports_.ok());
    devicesim::SimulatorOptions options;
    options.portDir = ports_.path();
    // The callback has to be in the options before the simulator is built from them.
    options.stateChanged = [this](const DeviceState& state) { twin_.Dsp().Update(state); };
    simulator_ = std::make_unique<devicesim::Simulator>(options);
    std::string error;
    ASSERT_TRUE(simulator_->Start(&error)) << error;
    // Every parameter is written, also those FlatDevice leaves at their initial value, so
    // simulator and flat state agree throughout.
    const DeviceState flat = FlatDevice();
    for (const params::NamedParameter& p : params::ParameterNames())
      simulator_->SetParameter(p.number, p.sub, flat.Value(p.number, p.sub));
    const auto failure = twin_.Start();
    ASSERT_FALSE(failure) << params::Render(*failure);
  }

  // Hides the free Set inside these tests: it changes the running simulator, not a local state.
  void Set(const char* name, double value) {
    const params::NamedParameter* p = params::FindParameterName(name);
    ASSERT_NE(p, nullptr) << name;
    simulator_->SetParameter(p->number, p->sub, value);
  }

  // Speaker k on its own, the sweep on the input of its side, the cable as the loopback.
  static measure::Measurement MeasureOnly(int inputChannel) {
    measure::MeasureOptions o;
    o.playback = devicesim::kTwinSink;
    o.capture = devicesim::kTwinSource;
    // The twin's input is the measurement's output. Channels count from one here: 1 and 2 are the
    // left and right inputs, 3 feeds the cable, which returns on capture channel 2 beside the
    // microphone on 1.
    o.outputChannel = inputChannel;
    o.inputChannel = 1;
    o.loopbackOutput = 3;
    o.loopbackInput = 2;
    o.sweep.seconds = 1;
    return measure::Measure(o);
  }

  // Power mean of the response from 500 Hz to 2 kHz, in dB.
  static double MidBand(const measure::Response& r) {
    // Averages power, not decibels: 0 dB and -10 dB are powers 1 and 0.1, whose mean 0.55 reads
    // -2.6 dB.
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < r.hz.size(); ++i) {
      if (r.hz[i] < 500 || r.hz[i] > 2000) continue;
      sum += std::pow(10, r.db[i] / 10);
      ++n;
    }
    // With no point in the band there is nothing to divide by; -999 then fails a comparison with a
    // real level.
    return n ? 10 * std::log10(sum / n) : -999;
  }

  // Members are destroyed from the bottom up, so the simulator goes first, while the twin its
  // callback updates and its port folder still exist.
  testsupport::TempFolder ports_;
  devicesim::SoundTwin twin_;
  std::unique_ptr<devicesim::Simulator> simulator_;
};

TEST_F(TwinMeasureTest, MeasuredArrivalLevelAndMuteAreTheDocumentedTruth) {
  const TwinRoom room;
  Set("mute", OnlyOutput(TwinSpeaker::kFrontRight));
  const measure::Measurement right = MeasureOnly(2);
  ASSERT_TRUE(right.Ok()) << params::Render(*right.error);
  ASSERT_TRUE(right.arrivalMs);
  EXPECT_NEAR(*right.arrivalMs,
              devicesim::TwinDirectMs(room, static_cast<int>(TwinSpeaker::kFrontRight)), 0.05);

  // The device's level of that output shows one for one in the measured level.
  Set("front-right.volume", -6);
  const measure::Measurement quieter = MeasureOnly(2);
  ASSERT_TRUE(quieter.Ok()) << params::Render(*quieter.error);
  // Both sweeps pass through the same room, so its response cancels in the difference and only the
  // volume change remains.
  EXPECT_NEAR(MidBand(quieter.response) - MidBand(right.response), -6, 0.2);

  // The surround delay moves a side speaker's arrival by itself.
  Set("mute", OnlyOutput(TwinSpeaker::kSideLeft));
  // The arrival tolerance of 0.05 ms is 2.4 samples at 48 per millisecond.
  Set("surround.delay", 5);
  const measure::Measurement side = MeasureOnly(1);
  ASSERT_TRUE(side.Ok()) << params::Render(*side.error);
  ASSERT_TRUE(side.arrivalMs);
  EXPECT_NEAR(*side.arrivalMs,
              devicesim::TwinDirectMs(room, static_cast<int>(TwinSpeaker::kSideLeft)) + 5, 0.05);

  // Muted: the measurement hears nothing and says so.
  Set("mute", 0xFF);
  const measure::Measurement muted = MeasureOnly(1);
  EXPECT_FALSE(muted.Ok());
}

class TwinProgramTest : public testsupport::PipeWireSuite {
 protected:
  static pid_t Start(std::vector<std::string> args) {
    // The program path goes in before the pointers are taken, because inserting can move the
    // strings that argv points into.
    args.insert(args.begin(), VELTRANO_DEVICESIM_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    return pid;
  }
  static int Exit(pid_t pid) {
    // Blocks until the child ends and reaps it. A child killed by a signal gives -1, which differs
    // from every exit code.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static bool HasTwin() {
    const audio::NodeList nodes = audio::ListNodes();
    // A node counts only with the right channel number as well as the name.
    auto named = [](const std::vector<audio::Node>& list, const char* name, int channels) {
      return std::any_of(list.begin(), list.end(), [&](const audio::Node& n) {
        return n.name == name && n.Channels() == channels;
      });
    };
    return named(nodes.playback, devicesim::kTwinSink, 3) &&
           named(nodes.capture, devicesim::kTwinSource, 2);
  }
};

TEST_F(TwinProgramTest, AudioPutsTheTwinsNodesOnTheServerUntilStopped) {
  testsupport::TempFolder ports;
  const pid_t pid =
      Start({"--port-dir", ports.path().string(), "--audio", "--unplug", "centre,subwoofer"});
  ASSERT_GT(pid, 0);
  bool seen = false;
  // Polls for about ten seconds, as the nodes appear some time after the spawn; the assignment in
  // the condition ends the loop at the first success.
  for (int i = 0; i < 500 && !(seen = HasTwin()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(seen);
  // Exit code 0 shows that the program handles SIGTERM and leaves by itself; the signal's default
  // action would give -1.
  kill(pid, SIGTERM);
  EXPECT_EQ(Exit(pid), 0);
  EXPECT_FALSE(HasTwin());
}

// No signal is sent, so the program must refuse the unknown name and exit with 2 on its own, or
// the wait would not return.
TEST_F(TwinProgramTest, UnplugNamesOnlySpeakers) {
  testsupport::TempFolder ports;
  EXPECT_EQ(Exit(Start({"--port-dir", ports.path().string(), "--audio", "--unplug", "woofer"})), 2);
}

}  // namespace
