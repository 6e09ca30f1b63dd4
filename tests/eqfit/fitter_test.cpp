// The fitter on measurements whose answer is known, and on made-up shoebox rooms against a
// slow multi-start reference.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "eqfit/fitter.h"
#include "eqfit/room_model.h"
#include "params/codecs.h"
#include "tests/eqfit/multi_start.h"
#include "tests/eqfit/shoebox_rooms.h"

namespace {

using eqfit::EqBand;
using eqfit::FitProblem;
using eqfit::FitSettings;
using eqmath::Curve;
using eqmath::EqBandKind;

const Curve kFlat;

EqBand Peaking(double hz, double db, double q) {
  return {EqBandKind::Peaking, hz, db, q};
}

// level + the bands' exact response + noise of the given deviation, 48 points per octave.
Curve FromBands(const std::vector<EqBand>& bands, double noiseDb, uint32_t seed) {
  Curve flat;
  flat.hz = eqmath::LogGrid(20, 20000, 48);
  flat.db.assign(flat.hz.size(), 80.0);
  Curve c = eqfit::Predict(flat, bands);
  std::mt19937 engine(seed);
  std::normal_distribution<double> noise(0.0, noiseDb);
  for (double& db : c.db)
    db += noise(engine);
  return c;
}

Curve FlatMeasurement(double from, double to, double db) {
  Curve c;
  c.hz = eqmath::LogGrid(from, to, 48);
  c.db.assign(c.hz.size(), db);
  return c;
}

// Every value is one the device holds (it survives the trip through the wire's codes), within
// the ranges and the boost limit.
void ExpectOnDeviceGrid(const std::vector<EqBand>& bands, const FitSettings& s) {
  for (const EqBand& b : bands) {
    EXPECT_EQ(b.kind, EqBandKind::Peaking);
    const uint16_t hz = params::EncodeFrequency(b.frequency);
    EXPECT_EQ(params::DecodeFrequency(static_cast<uint8_t>(hz >> 8), hz & 0xFF), b.frequency);
    EXPECT_EQ(params::DecodeGain(static_cast<uint8_t>(params::EncodeGain(b.gain))), b.gain);
    EXPECT_EQ(params::DecodeQ(params::EncodeQ(b.q)), b.q);
    EXPECT_GE(b.frequency, s.ranges.frequencyMin);
    EXPECT_LE(b.frequency, s.ranges.frequencyMax);
    EXPECT_GE(b.gain, s.ranges.gainMin);
    EXPECT_LE(b.gain, s.maxBoost);
    EXPECT_GE(b.q, s.ranges.qMin);
    EXPECT_LE(b.q, s.ranges.qMax);
  }
}

TEST(Fitter, KnownBandsAreFittedBackUnderAThirdOfADecibel) {
  // The room is the inverse of bands the device can make, within the boost limit.
  const std::vector<EqBand> device = {
      Peaking(50, -3, 4),   Peaking(95, 2.5, 5),  Peaking(180, -1.5, 3), Peaking(420, -2, 1.5),
      Peaking(900, 1.5, 2), Peaking(2500, -2, 1), Peaking(6000, 3, 2),   Peaking(11000, -1, 1.2)};
  std::vector<EqBand> room = device;
  for (EqBand& b : room)
    b.gain = -b.gain;
  const FitProblem problem(FromBands(room, 0.5, 7), kFlat, {}, FitSettings{});
  ASSERT_EQ(params::Render(problem.Error()), "");
  const eqfit::FitResult fit = eqfit::FitBands(problem, 8);
  EXPECT_GT(fit.rmsBefore, 1.0);
  EXPECT_LT(fit.rmsAfter, 0.3);
  EXPECT_NEAR(problem.Rms(fit.bands), fit.rmsAfter, 1e-12);
  ExpectOnDeviceGrid(fit.bands, problem.Settings());
}

// Past its deadline a fit searches no more, and what it gives is still what the device holds,
// and better than flat.
TEST(Fitter, APassedDeadlineStillGivesBandsOnTheDevicesGrid) {
  FitSettings settings;
  settings.deadline = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  const FitProblem problem(eqfit::MeasureRoom(eqfit::RandomRoom(1)), kFlat, {}, settings);
  ASSERT_EQ(params::Render(problem.Error()), "");
  const eqfit::FitResult fit = eqfit::FitBands(problem, 8);
  ASSERT_EQ(fit.bands.size(), 8u);
  ExpectOnDeviceGrid(fit.bands, settings);
  EXPECT_LT(fit.rmsAfter, fit.rmsBefore);
  EXPECT_NEAR(problem.Rms(fit.bands), fit.rmsAfter, 1e-12);
}

// The limits checked on their own terms: the summed response of the bands at 768 points per
// octave over the fit range, and the distance of every pair that boosts or cuts.
void ExpectSafe(const std::vector<EqBand>& bands, const FitProblem& problem) {
  const FitSettings& s = problem.Settings();
  const double from = problem.Grid().front(), to = problem.Grid().back();
  double most = -INFINITY, at = 0;
  for (double f = from; f <= to; f *= std::exp2(1.0 / 768)) {
    double sum = 0;
    for (const EqBand& b : bands)
      sum += eqmath::BandResponseDb(b.kind, b.frequency, b.gain, b.q, f);
    if (sum > most) {
      most = sum;
      at = f;
    }
  }
  EXPECT_LE(most, std::max(0.0, s.maxBoost) + 1e-9) << "at " << at << " Hz";
  for (size_t i = 0; i < bands.size(); ++i) {
    for (size_t j = i + 1; j < bands.size(); ++j) {
      if (bands[i].gain == 0 || bands[j].gain == 0) continue;
      EXPECT_GE(std::fabs(std::log2(bands[i].frequency / bands[j].frequency)), 1.0 / 12)
          << bands[i].frequency << " and " << bands[j].frequency << " Hz";
    }
  }
}

// A house curve: 4 dB more below 60 Hz, easing to flat at 500 Hz, 2 dB less at 16 kHz.
const Curve kHouseCurve{{20, 60, 500, 2000, 16000}, {4, 4, 0, 0, -2}};

struct RoomCase {
  uint32_t seed;
  int bands;
  double maxBoost;
  bool houseCurve;
};

// Over many made-up shoebox rooms: the fit keeps both limits, and its error is within 5 % of a
// search from 64 random starts in every room and no worse than it on average.
TEST(RoomFit, SafeAndAsCloseAsAMultiStartSearch) {
  const RoomCase cases[] = {{1, 8, 3, false}, {2, 6, 3, false}, {3, 8, 3, true}, {4, 6, 6, false},
                            {5, 8, 0, false}, {6, 8, 3, false}, {7, 6, 3, true}, {8, 8, 3, false}};
  double ratioSum = 0;
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.seed);
    FitSettings settings;
    settings.maxBoost = c.maxBoost;
    const FitProblem problem(testrooms::Measure(testrooms::RandomShoebox(c.seed)),
                             c.houseCurve ? kHouseCurve : kFlat, {}, settings);
    ASSERT_EQ(params::Render(problem.Error()), "");
    const eqfit::FitResult fit = eqfit::FitBands(problem, c.bands);
    ASSERT_EQ(fit.bands.size(), static_cast<size_t>(c.bands));
    ExpectOnDeviceGrid(fit.bands, settings);
    ExpectSafe(fit.bands, problem);
    EXPECT_TRUE(problem.Safe(fit.bands));
    EXPECT_LT(fit.rmsAfter, fit.rmsBefore);
    EXPECT_NEAR(problem.Rms(fit.bands), fit.rmsAfter, 1e-12);
    const double reference = testrooms::MultiStartReference(problem, c.bands, 64);
    const double ratio = fit.rmsAfter / reference;
    EXPECT_LE(ratio, 1.05) << fit.rmsAfter << " dB against " << reference << " dB";
    std::printf("room %u, %d bands: %.3f dB, reference %.3f dB, ratio %.3f\n", c.seed, c.bands,
                fit.rmsAfter, reference, ratio);
    ratioSum += ratio;
    // The same input gives the same bands.
    const eqfit::FitResult again = eqfit::FitBands(problem, c.bands);
    for (size_t i = 0; i < fit.bands.size(); ++i) {
      EXPECT_EQ(again.bands[i].frequency, fit.bands[i].frequency);
      EXPECT_EQ(again.bands[i].gain, fit.bands[i].gain);
      EXPECT_EQ(again.bands[i].q, fit.bands[i].q);
    }
  }
  const double mean = ratioSum / std::size(cases);
  EXPECT_LE(mean, 1.0);
  std::printf("mean ratio to the multi-start reference: %.3f\n", mean);
}

// Three bands placed on one null by hand add up past the limit; made safe, they no longer do
// and have moved apart.
TEST(Fitter, BandsStackedOnANullAreMadeSafe) {
  Curve room = FlatMeasurement(20, 20000, 80);
  for (size_t i = 0; i < room.hz.size(); ++i)
    room.db[i] -= 12 * std::exp(-std::pow(std::log2(room.hz[i] / 54) * 4, 2));
  FitSettings settings;
  settings.broadDipOctaves = 0;  // this null is to be boosted as far as the limit allows
  const FitProblem problem(room, kFlat, {}, settings);
  const std::vector<EqBand> stacked = {Peaking(51, 3, 4), Peaking(53, 3, 4), Peaking(56, 3, 4)};
  EXPECT_FALSE(problem.Safe(stacked));
  const std::vector<EqBand> snapped = problem.Snap(stacked);
  ExpectSafe(snapped, problem);
  const eqfit::FitResult fit = eqfit::FitBands(problem, 6);
  ExpectSafe(fit.bands, problem);
}

// A narrow null is met at its rims: the bands hardly boost into it, where filling every dip
// boosts it to the limit.
TEST(Fitter, ANarrowNullIsNotFilled) {
  Curve room = FlatMeasurement(20, 20000, 80);
  for (size_t i = 0; i < room.hz.size(); ++i)
    room.db[i] -= 15 * std::exp(-std::pow(std::log2(room.hz[i] / 120) * 16, 2));
  auto boostAtTheNull = [&](double broadDipOctaves) {
    FitSettings settings;
    settings.broadDipOctaves = broadDipOctaves;
    const FitProblem problem(room, kFlat, {}, settings);
    double sum = 0;
    for (const EqBand& b : eqfit::FitBands(problem, 8).bands)
      sum += eqmath::BandResponseDb(b.kind, b.frequency, b.gain, b.q, 120);
    return sum;
  };
  EXPECT_LT(boostAtTheNull(FitSettings{}.broadDipOctaves), 0.5);
  EXPECT_GT(boostAtTheNull(0), 2.5);
}

}  // namespace

namespace {

TEST(FitProblem, LeavesOutWhereTheCornersCutAndAlignsTheLevel) {
  const EqBand corners[] = {{EqBandKind::HighPass, 120, 0, 1},
                            {EqBandKind::LowPass20k, 8000, 0, 1}};
  const FitProblem problem(FlatMeasurement(20, 20000, 80), kFlat, corners, FitSettings{});
  ASSERT_EQ(params::Render(problem.Error()), "");
  EXPECT_GT(problem.Grid().front(), 80);
  EXPECT_LT(problem.Grid().back(), 10000);
  for (double hz : problem.Grid()) {
    double cut = 0;
    for (const EqBand& c : corners)
      cut += eqmath::BandResponseDb(c.kind, c.frequency, c.gain, c.q, hz);
    EXPECT_GE(cut, -3) << hz;
  }
  EXPECT_NEAR(problem.LevelOffset(), -80, 1.5);
  double sum = 0;
  for (double d : problem.Deviation())
    sum += d;
  EXPECT_NEAR(sum, 0, 1e-9);
}

TEST(FitProblem, RefusesWhatCannotBeFitted) {
  FitSettings backwards;
  backwards.from = 1000;
  backwards.to = 500;
  struct Case {
    Curve measurement;
    FitSettings settings;
    std::string error;
  } cases[] = {
      {FlatMeasurement(17000, 20000, 70), FitSettings{},
       "40～16000 Hz 之间的测量数据点太少，无法拟合"},
      {FlatMeasurement(20, 20000, 70), backwards, "拟合范围无效"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(params::Render(FitProblem(c.measurement, kFlat, {}, c.settings).Error()), c.error);
}

TEST(FitProblem, ATargetCurveIsWhatTheBandsAimAt) {
  // A room that is exactly the target (plus any level) needs nothing.
  const Curve target{{20, 1000, 20000}, {6, 0, -6}};
  Curve room = FlatMeasurement(20, 20000, 0);
  for (size_t i = 0; i < room.hz.size(); ++i)
    room.db[i] = 85 + eqmath::LevelAt(target, room.hz[i]);
  const FitProblem problem(room, target, {}, FitSettings{});
  const eqfit::FitResult fit = eqfit::FitBands(problem, 6);
  EXPECT_LT(fit.rmsBefore, 0.01);
  EXPECT_LT(fit.rmsAfter, 0.01);
}

}  // namespace
