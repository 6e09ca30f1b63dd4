// The fitter on measurements whose answer is known, and on made-up rooms against a slow
// multi-start reference.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "eqfit/fitter.h"
#include "eqfit/room_model.h"
#include "params/codecs.h"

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

// The best snapped result of many least-squares fits from random starts.
double MultiStartReference(const FitProblem& problem, int bandCount, int starts) {
  const FitSettings& s = problem.Settings();
  std::mt19937 engine(12345);
  std::uniform_real_distribution<double> logHz(std::log2(s.from), std::log2(s.to));
  std::uniform_real_distribution<double> gain(s.ranges.gainMin, s.maxBoost);
  std::uniform_real_distribution<double> logQ(std::log2(s.ranges.qMin), std::log2(s.ranges.qMax));
  double best = INFINITY;
  for (int i = 0; i < starts; ++i) {
    std::vector<EqBand> start;
    for (int b = 0; b < bandCount; ++b)
      start.push_back(Peaking(std::exp2(logHz(engine)), gain(engine), std::exp2(logQ(engine))));
    best = std::min(best, problem.Rms(problem.Snap(problem.Refine(start))));
  }
  return best;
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

struct RoomCase {
  uint32_t seed;
  int bands;
  double maxBoost;
};

class RoomFit : public ::testing::TestWithParam<RoomCase> {};

TEST_P(RoomFit, WithinTenPercentOfTheMultiStartReference) {
  const RoomCase c = GetParam();
  FitSettings settings;
  settings.maxBoost = c.maxBoost;
  const FitProblem problem(eqfit::MeasureRoom(eqfit::RandomRoom(c.seed)), kFlat, {}, settings);
  ASSERT_EQ(params::Render(problem.Error()), "");
  const eqfit::FitResult fit = eqfit::FitBands(problem, c.bands);
  ASSERT_EQ(fit.bands.size(), static_cast<size_t>(c.bands));
  ExpectOnDeviceGrid(fit.bands, settings);
  EXPECT_LT(fit.rmsAfter, fit.rmsBefore);
  const double reference = MultiStartReference(problem, c.bands, 60);
  EXPECT_LE(fit.rmsAfter, 1.1 * reference) << "reference " << reference;
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoomFit,
                         ::testing::Values(RoomCase{1, 8, 3}, RoomCase{2, 8, 3}, RoomCase{3, 6, 3},
                                           RoomCase{4, 6, 0}, RoomCase{5, 8, 6}));

}  // namespace

namespace {

Curve FlatMeasurement(double from, double to, double db) {
  Curve c;
  c.hz = eqmath::LogGrid(from, to, 48);
  c.db.assign(c.hz.size(), db);
  return c;
}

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
