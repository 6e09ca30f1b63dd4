// Power smoothing of a measured level.
#include <gtest/gtest.h>

#include <cmath>

#include "eqfit/smoothing.h"

namespace {

using eqmath::Curve;

TEST(Smoothing, PowerSmoothingFillsANarrowNullMoreThanADecibelMeanWould) {
  Curve c;
  c.hz = eqmath::LogGrid(100, 1000, 50);
  c.db.assign(c.hz.size(), 70.0);
  const size_t null = c.hz.size() / 2;
  c.db[null] = 40;
  const Curve s = eqfit::SmoothPower(c, 1.0 / 6);
  ASSERT_EQ(s.hz, c.hz);
  // 1/6 octave at 50 points per octave: nine points, one of them (almost) silent.
  EXPECT_NEAR(s.db[null], 70 + 10 * std::log10((8 + 1e-3) / 9), 1e-6);
  EXPECT_NEAR(s.db.front(), 70, 1e-9);
  EXPECT_NEAR(s.db[null - 5], 70, 1e-9);
}

TEST(Smoothing, AVeryLoudPointLeavesTheWindowsBeyondItAlone) {
  Curve c;
  c.hz = eqmath::LogGrid(100, 1000, 50);
  c.db.assign(c.hz.size(), 70.0);
  c.db[10] = 400;
  const Curve s = eqfit::SmoothPower(c, 1.0 / 6);
  EXPECT_NEAR(s.db[10], 400 + 10 * std::log10(1.0 / 9), 1e-9);
  for (size_t i = 15; i < s.db.size(); ++i)
    ASSERT_NEAR(s.db[i], 70, 1e-9) << i;
}

}  // namespace
