// The measurement's maths without a sound server: a capture made in software from a known
// response must give that response back.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "measure/measurement.h"
#include "measure/response.h"
#include "measure/sweep.h"

namespace {

// A band-limited impulse of gain at a fractional position, added into h.
void AddImpulse(std::vector<double>& h, double at, double gain) {
  for (int i = -64; i <= 64; ++i) {
    const auto n = static_cast<long>(std::floor(at)) + i;
    const double x = static_cast<double>(n) - at;
    if (n < 0 || n >= static_cast<long>(h.size()) || std::abs(x) >= 64) continue;
    const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    h[static_cast<size_t>(n)] += gain * sinc * (0.5 + 0.5 * std::cos(std::numbers::pi * x / 64));
  }
}

// lead zeros, then signal * gain through h, then tail zeros.
std::vector<float> Through(const std::vector<double>& signal, double gain,
                           const std::vector<double>& h, size_t lead, size_t tail) {
  std::vector<double> y(lead + signal.size() + h.size() + tail, 0.0);
  for (size_t k = 0; k < h.size(); ++k) {
    if (h[k] == 0) continue;
    for (size_t i = 0; i < signal.size(); ++i)
      y[lead + i + k] += gain * h[k] * signal[i];
  }
  return std::vector<float>(y.begin(), y.end());
}

TEST(Analysis, RecoversArrivalLevelAndPhaseOfAKnownResponse) {
  measure::SweepSpec spec;
  spec.seconds = 1;
  const std::vector<double> sweep = measure::ExponentialSweep(spec);
  const double level = -12;
  const double gain = std::pow(10.0, level / 20);
  // The loopback's cable and the latency of the graph: 37 samples.
  std::vector<double> cable(40, 0.0), room(1200, 0.0);
  cable[37] = 1;
  const double direct = 37 + 101.37;  // 2.112 ms after the cable
  AddImpulse(room, direct, 0.5);
  const std::vector<float> mic = Through(sweep, gain, room, 480, 24000);
  const std::vector<float> loop = Through(sweep, gain, cable, 480, 24000 + 1160);
  const measure::Measurement m = measure::Analyse({&mic, &loop, 480, {}}, sweep, spec, level);
  ASSERT_TRUE(m.arrivalMs);
  EXPECT_NEAR(*m.arrivalMs, 101.37 * 1000 / 48000, 0.005);
  EXPECT_GT(m.snrDb, 100);              // nothing but the sweep
  EXPECT_NEAR(m.peakDbfs, level, 0.1);  // the cable's, the louder
  // A delayed impulse of 0.5: -6 dB below the level, flat (to the ripple of its windowed
  // sinc), its phase the delay's.
  ASSERT_FALSE(m.response.hz.empty());
  EXPECT_NEAR(m.response.hz.front(), 20, 1e-9);
  for (size_t i = 0; i < m.response.hz.size(); ++i) {
    const double f = m.response.hz[i];
    if (f < 30 || f > 16000) continue;
    EXPECT_NEAR(m.response.db[i], level - 6.0206, 0.07) << f << " Hz";
    if (f > 2000) continue;  // beyond, the phase turns faster than a bin's spacing resolves
    const double expected = -360 * f * 101.37 / 48000;
    const double off = std::remainder(m.response.phase[i] - expected, 360.0);
    EXPECT_NEAR(off, 0, 2) << f << " Hz";
  }
}

TEST(Analysis, SilenceHasNoArrivalAndNoSignal) {
  measure::SweepSpec spec;
  spec.seconds = 0.5;
  const std::vector<double> sweep = measure::ExponentialSweep(spec);
  const std::vector<float> silent(48000, 0.0f);
  const measure::Measurement m = measure::Analyse({&silent, &silent, 480, {}}, sweep, spec, -12);
  EXPECT_FALSE(m.arrivalMs);
  EXPECT_LT(m.snrDb, measure::kMinSnrDb);
  EXPECT_TRUE(m.response.hz.empty());
}

TEST(Analysis, LevelNeverAboveTheLimit) {
  const struct {
    double asked, played;
  } cases[] = {{-12, -12},
               {-40, -40},
               {-3, -3},
               {-2.9, -3},
               {0, -3},
               {12, -3},
               {NAN, measure::kDefaultLevelDbfs},
               {INFINITY, measure::kDefaultLevelDbfs}};
  for (const auto& c : cases)
    EXPECT_EQ(measure::SafeLevel(c.asked), c.played) << c.asked;
}

TEST(Analysis, SweepFadesInAndOut) {
  measure::SweepSpec spec;
  const std::vector<double> sweep = measure::ExponentialSweep(spec);
  ASSERT_EQ(sweep.size(), 144000u);
  double peak = 0;
  for (double v : sweep)
    peak = std::max(peak, std::abs(v));
  EXPECT_LE(peak, 1.0);
  EXPECT_GT(peak, 0.999);
  EXPECT_EQ(sweep.front(), 0.0);
  EXPECT_LT(std::abs(sweep.back()), 1e-6);
  // Half-way through the fade-in (the first octave, ~0.27 s) the sweep is at most half as loud.
  double early = 0;
  for (size_t i = 0; i < 4800; ++i)
    early = std::max(early, std::abs(sweep[i]));
  EXPECT_LT(early, 0.5);
}

}  // namespace
