// The room calibration end to end: veltrano-tune calibrate against the simulated device and its
// sound twin on a real, headless sound server, checked against the twin's documented truth.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

#include "calibrate/device.h"
#include "calibrate/run.h"
#include "devicesim/simulator.h"
#include "devicesim/sound_twin.h"
#include "params/names.h"
#include "tests/measure/tool_run.h"
#include "tests/support/pipewire_suite.h"
#include "tests/support/temp_folder.h"

namespace {

using devicesim::TwinSpeaker;

// Wires a simulated device to its sound twin: a command that reaches the simulator through the
// port changes its state, the state change updates the twin's sound processing, and a measurement
// through the sound server then hears the result. The tests open the port "COM1" in the temporary
// folder like a real one.
class CalibrateTest : public testsupport::PipeWireSuite {
 protected:
  // The side left speaker unplugged.
  virtual devicesim::TwinRoom Room() const {
    devicesim::TwinRoom room;
    room.connected[static_cast<size_t>(TwinSpeaker::kSideLeft)] = false;
    return room;
  }

  void SetUp() override {
    PipeWireSuite::SetUp();
    // Room() is called from SetUp and not from a constructor, where virtual dispatch would not yet
    // reach the override of a derived fixture.
    twin_ = std::make_unique<devicesim::SoundTwin>(Room());
    ASSERT_TRUE(ports_.ok());
    devicesim::SimulatorOptions options;
    options.portDir = ports_.path();
    // The callback uses twin_, so the twin has to exist before the simulator starts. It also has
    // to outlive it, which the order of the members below ensures: simulator_ is declared last and
    // so destroyed first.
    options.stateChanged = [this](const devicesim::DeviceState& s) { twin_->Dsp().Update(s); };
    simulator_ = std::make_unique<devicesim::Simulator>(options);
    std::string error;
    ASSERT_TRUE(simulator_->Start(&error)) << error;
    // Singing mode, every output on, levels and delays off their marks.
    Set("mode-flags", 1);
    // A set bit silences an output, so 0 lets all of them sound.
    Set("mute", 0);
    // Tests refer back to these numbers: 2 and 5 are the ceilings for the calibrated front left
    // and centre volumes, and 5 is also the centre volume that a refused value must leave in
    // place.
    Set("front-left.volume", 2);
    Set("centre.volume", 5);
    Set("rear-left.volume", -3);
    Set("centre.delay", 0);
    Set("surround.delay", 0);
    const auto failure = twin_->Start();
    ASSERT_FALSE(failure) << params::Render(*failure);
  }

  // Writes into the simulator directly, without the port. The name has to be in the parameter
  // table, because the pointer found is used unchecked.
  void Set(const char* name, double value) {
    const params::NamedParameter* p = params::FindParameterName(name);
    simulator_->SetParameter(p->number, p->sub, value);
  }

  // The same routing and sweep length as the tool's command line in the first test: loopback from
  // output 3 to input 2, and half a second.
  calibrate::CalibrateOptions Options(std::vector<std::string> speakers) const {
    calibrate::CalibrateOptions o;
    o.measure.playback = devicesim::kTwinSink;
    o.measure.capture = devicesim::kTwinSource;
    o.measure.outputChannel = 1;
    o.measure.moreOutputs = {2};
    o.measure.loopbackOutput = 3;
    o.measure.loopbackInput = 2;
    o.measure.sweep.seconds = 0.5;
    o.speakers = std::move(speakers);
    return o;
  }

  // Speaker k alone as the twin now plays it: its mid-band level and arrival.
  static measure::Measurement Heard(const calibrate::CalibrateOptions& o, calibrate::Device& device,
                                    TwinSpeaker k) {
    const unsigned bit = devicesim::TwinOutputs()[static_cast<size_t>(k)].muteBit;
    const params::NamedParameter* mute = params::FindParameterName("mute");
    const double before = device.Get(mute->number, 0);
    // Mutes the other outputs: with a bit of 0x04 the value sent is 0xFB. These are EXPECTs
    // because an ASSERT needs a function returning void; the old mute value is therefore sent back
    // even after a failed check.
    EXPECT_TRUE(device.Send(mute->number, 0, 0xFF & ~bit) && device.Settle());
    measure::Measurement m = measure::Measure(o.measure);
    EXPECT_TRUE(device.Send(mute->number, 0, before) && device.Settle());
    return m;
  }

  testsupport::TempFolder ports_;
  std::unique_ptr<devicesim::SoundTwin> twin_;
  std::unique_ptr<devicesim::Simulator> simulator_;
};

TEST_F(CalibrateTest, ToolLevelsAndAlignsTheSpeakersAndNamesTheUnpluggedOne) {
  const std::string out = (folder_ / "calibrated.slv").string();
  const testsupport::ToolResult r = testsupport::RunTool(
      VELTRANO_TUNE_PROGRAM,
      {"calibrate", "--port", (ports_ / "COM1").string(), "--playback", devicesim::kTwinSink,
       "--capture", devicesim::kTwinSource, "--loopback-output", "3", "--loopback-input", "2",
       "--speakers", "front-left,front-right,centre,rear-left,side-left", "--length", "0.5", "-o",
       out, "--json"},
      folder_);
  // A speaker that stays silent is no failure of the run: the tool still exits with 0, names the
  // speaker on stderr and marks its row as not heard.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("side-left"), std::string::npos) << r.err;
  const nlohmann::json rows = nlohmann::json::parse(r.out)["speakers"];
  ASSERT_EQ(rows.size(), 5u);
  for (const nlohmann::json& row : rows)
    EXPECT_EQ(row["heard"].get<bool>(), row["speaker"] != "side-left") << row.dump();
  EXPECT_TRUE(std::filesystem::exists(out));

  // Measured again through the twin: equally loud, and arriving with the fronts.
  calibrate::LinkDevice device;
  // Open returns something that tests true on failure, hence ASSERT_FALSE for success.
  ASSERT_FALSE(device.Open((ports_ / "COM1").string()));
  // Heard reads nothing but the measuring part of the options, so the list of speakers can stay
  // empty.
  const calibrate::CalibrateOptions o = Options({});
  std::vector<double> levels, arrivals;
  // The order fixes the indices used below: 0 and 1 are the fronts, 2 the centre, 3 the rear left.
  // The unplugged side left would have no arrival to compare.
  for (TwinSpeaker k : {TwinSpeaker::kFrontLeft, TwinSpeaker::kFrontRight, TwinSpeaker::kCentre,
                        TwinSpeaker::kRearLeft}) {
    const measure::Measurement m = Heard(o, device, k);
    ASSERT_TRUE(m.Ok() && m.arrivalMs) << (m.error ? params::Render(*m.error) : "no arrival");
    levels.push_back(calibrate::BandLevel(m.response, false));
    arrivals.push_back(*m.arrivalMs);
  }
  const auto [quiet, loud] = std::minmax_element(levels.begin(), levels.end());
  EXPECT_LE(*loud - *quiet, 1.0) << "levels within +-0.5 dB of each other";
  const double fronts = (arrivals[0] + arrivals[1]) / 2;
  // The reference is the mean of the two fronts. With fronts at 10.0 and 10.4 ms it is 10.2, and
  // the centre would pass between 9.7 and 10.7 ms.
  EXPECT_NEAR(arrivals[2], fronts, 0.5);
  EXPECT_NEAR(arrivals[3], fronts, 0.5);
  // Nothing was boosted: every level at or below where it started.
  EXPECT_LE(device.Get(params::FindParameterName("centre.volume")->number, 0), 5);
  EXPECT_LE(device.Get(params::FindParameterName("front-left.volume")->number, 0), 2);
}

TEST_F(CalibrateTest, CancelledHalfWayPutsTheDeviceBackByteForByte) {
  const devlink::FullStateBlock before = simulator_->StateBlock();
  calibrate::LinkDevice device;
  ASSERT_FALSE(device.Open((ports_ / "COM1").string()));
  std::atomic<bool> cancel{false};
  calibrate::CalibrateOptions o = Options({"front-left", "front-right", "centre"});
  o.cancel = &cancel;
  int measured = 0;
  o.progress = [&](const std::string&, int, double) {
    // Cancelling from inside a progress report ties the moment to the run's own course and not to
    // a clock, so the flag goes up after calibration has begun.
    if (++measured == 2) cancel.store(true);
  };
  const calibrate::CalibrateResult result = calibrate::Calibrate(o, device);
  ASSERT_FALSE(result.Ok());
  EXPECT_TRUE(result.restored);
  // The result's own claim to have restored the device is not enough; the whole state block is
  // compared with the one taken before the run.
  EXPECT_EQ(simulator_->StateBlock(), before);
}

// The band values of an equaliser channel as the device holds them.
std::vector<double> Bands(devicesim::Simulator& simulator, const std::string& channel) {
  std::vector<double> values;
  for (const params::NamedParameter& p : params::ParameterNames()) {
    // The ".band" suffix keeps out the channel's other parameters, such as its volume. Values come
    // in table order, so two calls for one channel can be compared directly.
    if (p.band > 0 && p.name.starts_with(channel + ".band"))
      values.push_back(simulator.GetParameter(p.number, p.sub));
  }
  return values;
}

// The front right speaker's equaliser without effect: nothing can improve it.
class UnimprovableTest : public CalibrateTest {
 protected:
  devicesim::TwinRoom Room() const override {
    // Starts from a fresh room and not from the base fixture's, so the side left speaker is not
    // unplugged here.
    devicesim::TwinRoom room;
    room.equaliserIgnored[static_cast<size_t>(TwinSpeaker::kFrontRight)] = true;
    return room;
  }
};

TEST_F(UnimprovableTest, AnEqualiserThatDidNotHelpGetsItsBandsBack) {
  const std::vector<double> right = Bands(*simulator_, "front-right");
  const std::vector<double> left = Bands(*simulator_, "front-left");
  calibrate::LinkDevice device;
  ASSERT_FALSE(device.Open((ports_ / "COM1").string()));
  calibrate::CalibrateOptions o = Options({"front-left", "front-right"});
  o.set = {false, false, false, true};
  const calibrate::CalibrateResult result = calibrate::Calibrate(o, device);
  ASSERT_TRUE(result.Ok()) << params::Render(*result.error);
  ASSERT_EQ(result.speakers.size(), 2u);
  // Results are read in the order the speakers were requested: 0 is the front left, 1 the front
  // right.
  EXPECT_TRUE(result.speakers[0].kept);
  EXPECT_LT(result.speakers[0].residualAfterDb, result.speakers[0].residualBeforeDb);
  EXPECT_FALSE(result.speakers[1].kept);
  EXPECT_EQ(Bands(*simulator_, "front-right"), right);
  // The counterpart to the line before: the left bands did change, so the unchanged right ones are
  // not explained by a run that wrote no bands at all.
  EXPECT_NE(Bands(*simulator_, "front-left"), left);
}

TEST_F(CalibrateTest, DeviceRefusesToSendAValueOutsideItsRange) {
  calibrate::LinkDevice device;
  ASSERT_FALSE(device.Open((ports_ / "COM1").string()));
  const params::NamedParameter* volume = params::FindParameterName("centre.volume");
  const params::NamedParameter* delay = params::FindParameterName("centre.delay");
  EXPECT_FALSE(device.Send(volume->number, volume->sub, volume->maximum + 1));
  EXPECT_FALSE(device.Send(delay->number, delay->sub, -1));
  // The limit itself is still accepted; the range includes its maximum.
  EXPECT_TRUE(device.Send(delay->number, delay->sub, delay->maximum));
  ASSERT_TRUE(device.Settle());
  // Only the value in range reached the device.
  int sentVolumes = 0;
  for (const devicesim::ReceivedFrame& f : simulator_->Frames()) {
    // A command carries the parameter number less one in its third byte, so parameter 10 would be
    // found as 9. The size check comes first so that a shorter frame is not read past its end.
    if (f.kind == devicesim::FrameKind::kCommand && f.bytes.size() > 2 &&
        f.bytes[2] == volume->number - 1)
      ++sentVolumes;
  }
  EXPECT_EQ(sentVolumes, 0);
  EXPECT_EQ(simulator_->GetParameter(delay->number, delay->sub), delay->maximum);
  EXPECT_EQ(simulator_->GetParameter(volume->number, volume->sub), 5);
}

}  // namespace
