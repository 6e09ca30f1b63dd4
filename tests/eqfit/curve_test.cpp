// Reading levels between points and power smoothing.
#include <gtest/gtest.h>

#include <cmath>

#include "eqfit/curve.h"

namespace {

using eqfit::Curve;

// 200 Hz is one of the two octaves from 100 to 400, so it reads half of 6 dB. An empty curve reads
// 0 dB.
TEST(Curve, LevelsJoinLinearlyOnALogAxisAndHoldBeyondTheEnds) {
  const Curve c{{100, 400, 1000}, {0, 6, -4}};
  struct Case {
    double hz;
    double db;
  } cases[] = {{10, 0}, {100, 0}, {200, 3}, {400, 6}, {1000, -4}, {20000, -4}};
  for (const Case& k : cases)
    EXPECT_NEAR(eqfit::LevelAt(c, k.hz), k.db, 1e-9) << k.hz;
  EXPECT_EQ(eqfit::LevelAt(Curve{}, 1000), 0.0);
}

TEST(Curve, PowerSmoothingFillsANarrowNullMoreThanADecibelMeanWould) {
  Curve c;
  c.hz = eqfit::LogGrid(100, 1000, 50);
  c.db.assign(c.hz.size(), 70.0);
  const size_t null = c.hz.size() / 2;
  // 30 dB down is a thousandth of the power, so the smoothed null reads about 69.5 dB; a decibel
  // mean would give 66.7.
  c.db[null] = 40;
  const Curve s = eqfit::SmoothPower(c, 1.0 / 6);
  ASSERT_EQ(s.hz, c.hz);
  // 1/6 octave at 50 points per octave: nine points, one of them (almost) silent.
  EXPECT_NEAR(s.db[null], 70 + 10 * std::log10((8 + 1e-3) / 9), 1e-6);
  EXPECT_NEAR(s.db.front(), 70, 1e-9);
  // The window reaches four points either side, so the fifth misses the null.
  EXPECT_NEAR(s.db[null - 5], 70, 1e-9);
}

TEST(Curve, AVeryLoudPointLeavesTheWindowsBeyondItAlone) {
  Curve c;
  c.hz = eqfit::LogGrid(100, 1000, 50);
  c.db.assign(c.hz.size(), 70.0);
  c.db[10] = 400;
  const Curve s = eqfit::SmoothPower(c, 1.0 / 6);
  EXPECT_NEAR(s.db[10], 400 + 10 * std::log10(1.0 / 9), 1e-9);
  // Point 14 is the last whose window holds the loud one. A running sum would lose the 70 dB
  // points beside it to rounding.
  for (size_t i = 15; i < s.db.size(); ++i)
    ASSERT_NEAR(s.db[i], 70, 1e-9) << i;
}

TEST(Curve, LogGridKeepsBothEnds) {
  const std::vector<double> g = eqfit::LogGrid(40, 16000, 24);
  EXPECT_EQ(g.front(), 40);
  EXPECT_EQ(g.back(), 16000);
  // 207.5 steps round up to 208, giving 209 points.
  EXPECT_EQ(g.size(), static_cast<size_t>(std::ceil(std::log2(400.0) * 24)) + 1);
}

}  // namespace
