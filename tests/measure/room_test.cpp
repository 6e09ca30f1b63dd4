// veltrano-tune measure against a real, headless sound server whose room is known
// (tests/support/pipewire_room.h): what it writes must be that room.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>

#include "devicesim/device_state.h"
#include "eqfit/smoothing.h"
#include "eqmath/curve.h"
#include "files/calibration_file.h"
#include "files/response_file.h"
#include "link/tuning_file.h"
#include "measure/fft.h"
#include "tests/measure/tool_run.h"
#include "tests/support/pipewire_suite.h"

namespace {

using testsupport::PipeWireRoom;
using testsupport::RunTool;
using testsupport::ToolResult;

class RoomTest : public testsupport::PipeWireSuite {
 protected:
  static ToolResult Tune(std::vector<std::string> args, const std::string& input = {}) {
    return RunTool(VELTRANO_TUNE_PROGRAM, args, folder_, input);
  }
  static std::vector<std::string> Measure(const std::string& output,
                                          std::vector<std::string> more = {},
                                          const std::string& playback = PipeWireRoom::kSpeakers,
                                          const std::string& capture = PipeWireRoom::kMicrophones) {
    std::vector<std::string> args{
        "measure", "--playback", playback, "--capture", capture, "-o", (folder_ / output).string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

eqmath::Curve AsCurve(const files::ResponseCurve& c) {
  return {c.hz, c.db};
}

// The room's own spectrum at the curve's frequencies: the mean power of its FFT's bins within
// 1/96 octave either side of each (the finest smoothing a file holds; a comb of reflections
// sampled at single frequencies would alias).
eqmath::Curve Truth(const std::vector<double>& hz) {
  const std::vector<double> h = PipeWireRoom::RoomImpulse();
  measure::RealFft fft(size_t{1} << 18);
  const std::vector<std::complex<double>> bins = fft.Forward(h.data(), h.size());
  const double binHz = static_cast<double>(PipeWireRoom::kRate) / static_cast<double>(fft.Size());
  eqmath::Curve c;
  for (double f : hz) {
    const double lo = f * std::pow(2.0, -1.0 / 96) / binHz,
                 hi = f * std::pow(2.0, 1.0 / 96) / binHz;
    double power = 0;
    int count = 0;
    for (auto k = static_cast<size_t>(std::ceil(lo)); k <= static_cast<size_t>(hi); ++k, ++count)
      power += std::norm(bins[k]);
    if (count == 0) power = std::norm(bins[static_cast<size_t>(std::lround(f / binHz))]), count = 1;
    c.hz.push_back(f);
    c.db.push_back(10 * std::log10(power / count));
  }
  return c;
}

// The largest difference between a and b, each smoothed to 1/6 octave, over 30 Hz - 16 kHz,
// once their mean difference (the level) is taken off.
double WorstDeviation(const eqmath::Curve& a, const eqmath::Curve& b) {
  const eqmath::Curve sa = eqfit::SmoothPower(a), sb = eqfit::SmoothPower(b);
  std::vector<double> diff;
  for (size_t i = 0; i < sa.hz.size(); ++i)
    if (sa.hz[i] >= 30 && sa.hz[i] <= 16000)
      diff.push_back(sa.db[i] - eqmath::LevelAt(sb, sa.hz[i]));
  double mean = 0;
  for (double d : diff)
    mean += d / static_cast<double>(diff.size());
  double worst = 0;
  for (double d : diff)
    worst = std::max(worst, std::abs(d - mean));
  return worst;
}

TEST_F(RoomTest, MeasuresTheRoomWithItsArrivalTime) {
  const ToolResult r = Tune(Measure(
      "room.txt", {"--loopback-output", "2", "--loopback-input", "2", "--length", "1", "--json"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json out = nlohmann::json::parse(r.out);
  EXPECT_NEAR(out.at("arrival_ms").get<double>(), PipeWireRoom::DirectMs(), 0.05);
  EXPECT_GT(out.at("snr_db").get<double>(), 20);
  EXPECT_LT(out.at("peak_dbfs").get<double>(), -0.5);

  // REW's text export, read back by the program's own reader.
  const std::string text = testsupport::ReadText(folder_ / "room.txt");
  EXPECT_EQ(text.rfind("* Measurement data measured by veltrano-tune", 0), 0u);
  EXPECT_NE(text.find("* Smoothing: 1/48 octave\n"), std::string::npos);
  const files::CurveRead read = files::ReadMeasurementFile(folder_ / "room.txt");
  ASSERT_TRUE(read.Ok()) << read.error->message.source;
  EXPECT_LT(WorstDeviation(AsCurve(read.curve), Truth(read.curve.hz)), 0.5);
  // The level is the sweep's: a tone at -12 dBFS through the room, 0.5 at its direct sound.
  EXPECT_NEAR(eqmath::LevelAt(AsCurve(read.curve), 1000),
              -12 + eqmath::LevelAt(Truth({1000}), 1000), 1.0);

  // autoeq fits a channel to it.
  const std::string tuning = (folder_ / "factory.slv").string();
  ASSERT_TRUE(devlink::WriteTuningFile(tuning, devicesim::DeviceState::FactoryBlock()).Ok());
  const ToolResult fitted = Tune({"autoeq", (folder_ / "room.txt").string(), tuning, "--channel",
                                  "front-left", "-o", (folder_ / "fitted.slv").string()});
  EXPECT_EQ(fitted.exitCode, 0) << fitted.err;

  // Again with a real microphone's calibration and a sensitivity: the file's deviation comes
  // off, and a microphone that reads -30 dBFS at 94 dB SPL puts the level 124 dB up.
  const std::string cal = VELTRANO_FILES_DATA "/umik-1-7007184_90deg.txt";
  const ToolResult calibrated =
      Tune(Measure("calibrated.txt", {"--loopback-output", "2", "--loopback-input", "2", "--length",
                                      "1", "--cal", cal, "--sensitivity", "-30"}));
  ASSERT_EQ(calibrated.exitCode, 0) << calibrated.err;
  const files::CurveRead spl = files::ReadMeasurementFile(folder_ / "calibrated.txt");
  ASSERT_TRUE(spl.Ok());
  ASSERT_EQ(spl.curve.hz, read.curve.hz);
  const files::CalibrationRead mic = files::ReadCalibrationFile(cal);
  ASSERT_TRUE(mic.Ok());
  for (size_t i = 0; i < spl.curve.hz.size(); ++i) {
    const double f = spl.curve.hz[i];
    EXPECT_NEAR(spl.curve.db[i] - read.curve.db[i],
                124 - eqmath::LevelAt(AsCurve(mic.calibration.deviation), f), 0.02)
        << f << " Hz";
  }
  const std::string header = testsupport::ReadText(folder_ / "calibrated.txt");
  EXPECT_NE(header.find("* SPL: dB SPL\n"), std::string::npos);
  EXPECT_NE(header.find("SERNO: 7007184"), std::string::npos);
}

// Without a loopback, a reference speaker's short sweep first: the arrival is told against it,
// either way round. Input 4 hears both outputs; the cable (output 2) stands for a speaker right
// at the microphone.
TEST_F(RoomTest, AcousticTimingReference) {
  const struct {
    const char* measured;
    const char* reference;
    double arrivalMs;
  } cases[] = {{"1", "2", PipeWireRoom::DirectMs()}, {"2", "1", -PipeWireRoom::DirectMs()}};
  for (const auto& c : cases) {
    const ToolResult r = Tune(
        Measure("timed.txt", {"--output-channel", c.measured, "--input-channel", "4",
                              "--timing-reference", c.reference, "--length", "0.5", "--json"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NEAR(nlohmann::json::parse(r.out).at("arrival_ms").get<double>(), c.arrivalMs, 0.05)
        << "speaker " << c.measured << " against " << c.reference;
  }
  // The cable's sweep alone reached input 1: the room's response is the unit impulse's.
  const files::CurveRead read = files::ReadMeasurementFile(folder_ / "timed.txt");
  ASSERT_TRUE(read.Ok());
  EXPECT_NEAR(eqmath::LevelAt(AsCurve(read.curve), 100), -12, 0.1);
  EXPECT_NEAR(eqmath::LevelAt(AsCurve(read.curve), 10000), -12, 0.1);
}

// Refused with one line on stderr, nothing written.
TEST_F(RoomTest, Refusals) {
  const struct Case {
    std::vector<std::string> more;
    std::string playback = PipeWireRoom::kSpeakers, capture = PipeWireRoom::kMicrophones;
    int exitCode;
    const char* says;
  } cases[] = {
      {{}, "no-such-sink", PipeWireRoom::kMicrophones, 1, "没有名为 no-such-sink 的播放设备"},
      {{}, PipeWireRoom::kSpeakers, "no-such-source", 1, "没有名为 no-such-source 的录音设备"},
      // Played on the room, recorded where nothing arrives.
      {{"--input-channel", "3"},
       PipeWireRoom::kSpeakers,
       PipeWireRoom::kMicrophones,
       1,
       "几乎听不到扫频"},
      // Channel 3 is 18 dB hot: the probe finds it before the sweep plays.
      {{"--output-channel", "3", "--input-channel", "3"},
       PipeWireRoom::kSpeakers,
       PipeWireRoom::kMicrophones,
       1,
       "会削波"},
      {{"--level", "-2"}, PipeWireRoom::kSpeakers, PipeWireRoom::kMicrophones, 2, "--level"},
      // The reference speaker is on output 3, which input 1 never hears.
      {{"--timing-reference", "3"},
       PipeWireRoom::kSpeakers,
       PipeWireRoom::kMicrophones,
       1,
       "听不到计时基准（第 3 声道的参考扬声器）"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args =
        Measure("refused.txt", {"--length", "0.5"}, c.playback, c.capture);
    args.insert(args.end(), c.more.begin(), c.more.end());
    const ToolResult r = Tune(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.says << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "refused.txt")) << c.says;
  }
}

// Two seats: a prompt between them, Enter, one file of their power average; without an Enter
// the run stops there and writes nothing.
TEST_F(RoomTest, SeveralSeats) {
  const std::vector<std::string> args = {"--length", "0.5", "--seats", "2", "--json"};
  const ToolResult r = Tune(Measure("seats.txt", args), "\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "请把话筒移到第 2 个座位（共 2 个），然后按回车键\n");
  const nlohmann::json out = nlohmann::json::parse(r.out);
  EXPECT_EQ(out.at("seats").size(), 2u);
  const std::string text = testsupport::ReadText(folder_ / "seats.txt");
  EXPECT_NE(text.find("* Seats: 2, power average"), std::string::npos);
  EXPECT_NE(text.find("* Freq(Hz), SPL(dB)\n"), std::string::npos);
  // The same seat twice averages to itself.
  const files::CurveRead read = files::ReadMeasurementFile(folder_ / "seats.txt");
  ASSERT_TRUE(read.Ok());
  EXPECT_LT(WorstDeviation(AsCurve(read.curve), Truth(read.curve.hz)), 0.5);

  const ToolResult stopped = Tune(Measure("stopped.txt", args));
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_NE(stopped.err.find("没有等到回车，测量已取消"), std::string::npos) << stopped.err;
  EXPECT_FALSE(std::filesystem::exists(folder_ / "stopped.txt"));
}

TEST_F(RoomTest, NoSoundServer) {
  const std::filesystem::path empty = folder_ / "no-server";
  std::filesystem::create_directories(empty);
  const std::string kept = std::getenv("XDG_RUNTIME_DIR");
  ::setenv("XDG_RUNTIME_DIR", empty.c_str(), 1);
  const ToolResult list = Tune({"audio"});
  const ToolResult measured = Tune(Measure("none.txt"));
  ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  for (const ToolResult& r : {list, measured}) {
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "veltrano-tune: 声音服务器 PipeWire 没有运行，无法播放和录音\n");
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "none.txt"));
}

TEST_F(RoomTest, ListsTheNodes) {
  const ToolResult r = Tune({"audio", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json out = nlohmann::json::parse(r.out);
  bool speakers = false;
  for (const nlohmann::json& n : out.at("playback"))
    speakers |= n.at("name") == PipeWireRoom::kSpeakers && n.at("channels") == 3;
  EXPECT_TRUE(speakers) << r.out;
  EXPECT_NE(Tune({"audio"}).out.find(std::string("录音\t") + PipeWireRoom::kMicrophones +
                                     "\t4\tFL,FR,FC,LFE\t"),
            std::string::npos);
}

}  // namespace
