// Reading levels between points and the fit grid.
#include <gtest/gtest.h>

#include <cmath>

#include "eqmath/curve.h"

namespace {

using eqmath::Curve;

TEST(Curve, LevelsJoinLinearlyOnALogAxisAndHoldBeyondTheEnds) {
  const Curve c{{100, 400, 1000}, {0, 6, -4}};
  // 200 Hz is one octave into the two from 100 to 400 Hz, so it reads half of the 6 dB rise, 3 dB.
  struct Case {
    double hz;
    double db;
  } cases[] = {{10, 0}, {100, 0}, {200, 3}, {400, 6}, {1000, -4}, {20000, -4}};
  for (const Case& k : cases)
    EXPECT_NEAR(eqmath::LevelAt(c, k.hz), k.db, 1e-9) << k.hz;
  // A curve without points reads exactly 0.
  EXPECT_EQ(eqmath::LevelAt(Curve{}, 1000), 0.0);
}

TEST(Curve, LogGridKeepsBothEnds) {
  const std::vector<double> g = eqmath::LogGrid(40, 16000, 24);
  EXPECT_EQ(g.front(), 40);
  EXPECT_EQ(g.back(), 16000);
  // log2(400) * 24 is about 207.5, hence 208 steps and 209 points.
  EXPECT_EQ(g.size(), static_cast<size_t>(std::ceil(std::log2(400.0) * 24)) + 1);
}

}  // namespace
