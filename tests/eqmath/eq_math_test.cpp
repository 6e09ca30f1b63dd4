/*
 * Checks the equalizer's arithmetic: filter levels in dB, the mapping between pixels and frequency
 * or gain, snapping to device steps, the sampled chart rows, and the sum and gradient a fit needs.
 * Expected values come either from closed forms, such as 20 log10(Q) at a pass filter's corner, or
 * from a second, slower computation inside the test. Levels feed the rows: a column becomes a
 * frequency, the bands' levels at it are added, and the total becomes a pixel row. Exact
 * comparison is used where a value must come back bit for bit, a tolerance where rounding is
 * expected.
 */
#include "eqmath/eq_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace eqmath {
namespace {

using K = EqBandKind;

// The plot of a 985 x 240 chart: 930 x 205.
const PlotArea kPlot = PlotForClient(985, 240);

// The comparison is exact on purpose: a band at zero gain has to give 0.0 itself, not a tiny
// residue, at 0 Hz and close to 24 kHz as well.
TEST(EqResponse, PeakingAtZeroGainIsFlat) {
  for (double frequency : {46.8, 1000.0, 15000.0}) {
    for (double q : {0.3, 1.0, 8.0}) {
      for (double f : {0.0, 20.0, 999.0, 1000.0, 20000.0, 23999.0}) {
        for (K kind : {K::Peaking, K::FixedPeaking}) {
          EXPECT_EQ(BandResponseDb(kind, frequency, 0.0, q, f), 0.0)
              << frequency << " Hz, Q " << q << " at " << f;
        }
      }
    }
  }
}

TEST(EqResponse, PeakingReachesItsGainAtTheCentre) {
  struct Case {
    K kind;
    double f;
    double expected;
    double tolerance;
  } const cases[] = {
      {K::Peaking, 1000, 6.0, 1e-9},
      {K::Peaking, 20, 0.0, 0.01},
      {K::Peaking, 20000, 0.0, 0.01},
      {K::FixedPeaking, 1000, 6.0, 1e-9},
      // Any other non-negative kind is a peaking band.
      {static_cast<K>(7), 1000, 6.0, 1e-9},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(BandResponseDb(c.kind, 1000, 6.0, 1.0, c.f), c.expected, c.tolerance)
        << static_cast<int>(c.kind) << " at " << c.f;
  }
}

// At its own corner a second-order pass filter has the magnitude Q, and a peaking band's
// half-gain points move in as Q grows: both catch a wrong alpha.
TEST(EqResponse, QShapesTheResponse) {
  // The gain argument is 0 because a pass filter's level depends on Q alone here: Q 0.5 gives
  // about -6 dB at the corner, Q 2 about +6 dB.
  for (double q : {0.5, 0.707, 2.0, 5.0}) {
    EXPECT_NEAR(BandResponseDb(K::HighPass, 100, 0, q, 100), 20 * std::log10(q), 1e-9) << q;
    EXPECT_NEAR(BandResponseDb(K::LowPass20k, 8000, 0, q, 8000), 20 * std::log10(q), 1e-9) << q;
  }
  // Half an octave or so above the centre, the Q 0.5 band still has about 5 of its 6 dB, while the
  // Q 4 band is down to about 0.5 dB. The limits of 4 and 2 dB leave room on both sides.
  const double wide = BandResponseDb(K::Peaking, 1000, 6.0, 0.5, 1500);
  const double narrow = BandResponseDb(K::Peaking, 1000, 6.0, 4.0, 1500);
  EXPECT_GT(wide, 4.0);
  EXPECT_LT(narrow, 2.0);
}

TEST(EqResponse, PassKindsBypassOnlyAtTheirOwnFrequency) {
  const double kMinusInf = -std::numeric_limits<double>::infinity();
  // The bypass cases fit a frequency rounded to a whole number of Hz: 19.6 and 20.4 count as 20
  // and are flat, 20.5 counts as 21 and filters. Each low-pass kind has its own bypass frequency,
  // so 20000 Hz is flat for LowPass20k but not for LowPass200 or LowPass16k.
  struct Case {
    K kind;
    double frequency;
    bool flat;
  } const cases[] = {
      {K::HighPass, 20, true},
      {K::HighPass, 20.4, true},
      {K::HighPass, 19.6, true},
      {K::HighPass, 20.5, false},
      {K::HighPass, 21, false},
      {K::LowPass20k, 20000, true},
      {K::LowPass20k, 20000.0005, true},
      {K::LowPass20k, 19999, false},
      {K::LowPass20k, 16000, false},
      {K::LowPass200, 200, true},
      {K::LowPass200, 199, false},
      {K::LowPass200, 20000, false},
      {K::LowPass16k, 16000, true},
      {K::LowPass16k, 20000, false},
      {K::LowPass16k, 200, false},
      // Other negative kinds are low-passes that are never bypassed.
      {static_cast<K>(-4), 20000, false},
      {static_cast<K>(-4), 200, false},
  };
  for (const Case& c : cases) {
    // The stop frequency sits two octaves past the corner, 199 Hz giving 796 Hz. For high low-pass
    // corners it is held at 23500 Hz, below the 24 kHz end of the response.
    const bool high = c.kind == K::HighPass;
    // Where the filter attenuates: far below a high-pass corner, far above a low-pass corner.
    const double stop = high ? c.frequency / 4 : std::min(23500.0, c.frequency * 4);
    const double atZero = BandResponseDb(c.kind, c.frequency, 5.0, 0.7, 0.0);
    const double inStop = BandResponseDb(c.kind, c.frequency, 5.0, 0.7, stop);
    if (c.flat) {
      EXPECT_EQ(atZero, 0.0) << static_cast<int>(c.kind) << " at " << c.frequency;
      EXPECT_EQ(inStop, 0.0) << static_cast<int>(c.kind) << " at " << c.frequency;
    } else {
      // Only a high-pass has its zero at 0 Hz, and its level there must be a true minus infinity,
      // which the drawing code clamps later. A low-pass lets 0 Hz through, so nothing is asked of
      // it at that point.
      if (high) {
        EXPECT_EQ(atZero, kMinusInf) << c.frequency;
      }
      EXPECT_LT(inStop, -3.0) << static_cast<int>(c.kind) << " at " << c.frequency;
    }
  }
  // Gain means nothing to a pass filter.
  EXPECT_EQ(BandResponseDb(K::HighPass, 100, 8, 1, 1000),
            BandResponseDb(K::HighPass, 100, -8, 1, 1000));
}

TEST(EqAxis, PixelToFrequencyOnBothAxes) {
  const FrequencyAxis def = DefaultFrequencyAxis();
  const FrequencyAxis sub = SubwooferFrequencyAxis();
  const int l = kPlot.left;
  // The 930 px plot has ten segments of 93 px, and frequency runs linearly inside each. Column 6 *
  // 93 + 31 is a third of the way from 1000 to 2000 Hz, so about 1333 Hz. Columns outside the plot
  // take the value of the nearer edge.
  struct Case {
    const FrequencyAxis* axis;
    int x;
    double hz;
  } const cases[] = {
      {&def, l, 0},
      {&def, l - 30, 0},
      {&def, kPlot.right, 20000},
      {&def, kPlot.right + 40, 20000},
      {&def, l + 92, 92 * 20.0 / 93},
      {&def, l + 93, 20},
      {&def, l + 93 * 6, 1000},
      {&def, l + 93 * 6 + 31, 1000 + 31 * 1000.0 / 93},
      {&def, l + 93 * 9, 10000},
      {&sub, l + 93 * 3, 60},
      {&sub, kPlot.right, 220},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(XToFrequency(c.x, kPlot, *c.axis), c.hz, 1e-9) << c.x - l;
  }
}

TEST(EqAxis, EverySegmentIsEquallyWide) {
  for (const FrequencyAxis& axis : {DefaultFrequencyAxis(), SubwooferFrequencyAxis()}) {
    // Eleven labels bound ten segments, which is why the last label, index 10, lands on the plot's
    // right edge.
    ASSERT_EQ(axis.count, 11);
    for (int i = 0; i < axis.count; ++i) {
      const int x = kPlot.left + 93 * i;
      EXPECT_DOUBLE_EQ(FrequencyToX(axis.labels[i], kPlot, axis), x) << axis.labels[i];
      EXPECT_DOUBLE_EQ(XToFrequency(x, kPlot, axis), axis.labels[i]) << axis.labels[i];
    }
    // A frequency above the last label is held at the right edge instead of running out of the
    // plot.
    EXPECT_DOUBLE_EQ(FrequencyToX(axis.labels[10] + 500.0, kPlot, axis), kPlot.right);
  }
  const FrequencyAxis def = DefaultFrequencyAxis();
  // 1500 Hz is halfway between the labels 1000 and 2000, hence half of 93 px; the result keeps its
  // fraction.
  EXPECT_DOUBLE_EQ(FrequencyToX(1500, kPlot, def), kPlot.left + 93 * 6 + 46.5);
}

TEST(EqAxis, SegmentsFollowIntegerDivisionWhenTheWidthDoesNotDivide) {
  // 990 px window: a 935 px plot, segments 93.5 px wide but found by integer division.
  const PlotArea plot = PlotForClient(990, 240);
  ASSERT_EQ(plot.width, 935);
  const FrequencyAxis axis = DefaultFrequencyAxis();
  // Column 93 is still in segment 0, since 93 * 10 / 935 is 0 in integers. It reads about 19.9 Hz;
  // counted from segment 1's start column it would read 20.
  EXPECT_NEAR(XToFrequency(plot.left + 93, plot, axis), 93 * 200.0 / 935, 1e-9);
  // Column 94 is in segment 1, whose start column is 935 / 10 = 93.
  EXPECT_NEAR(XToFrequency(plot.left + 94, plot, axis), 20 + 300.0 / 935, 1e-9);
  EXPECT_DOUBLE_EQ(XToFrequency(plot.right, plot, axis), 20000);
}

TEST(EqAxis, GainRowsAndTheirClamps) {
  const GainAxis axis = DefaultGainAxis();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The plot's 205 rows span 20 dB from row 10 down, 10.25 px per dB, so -30 dB lies two plot
  // heights below the top. Levels are clamped at 200 dB either way before the mapping: 200 dB is
  // 190 dB above the top line, 9.5 plot heights. NaN goes to the lower clamp, so a row can still
  // be converted to an integer.
  struct Case {
    double db;
    double y;
  } const cases[] = {
      {10, 10},
      {0, 10 + 102.5},
      {-10, 215},
      {-30, 10 + 205 * 2},
      {200, 10 - 205 * 9.5},
      {300, 10 - 205 * 9.5},
      {-200, 10 + 205 * 10.5},
      {-300, 10 + 205 * 10.5},
      {-std::numeric_limits<double>::infinity(), 10 + 205 * 10.5},
      {nan, 10 + 205 * 10.5},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(GainToY(c.db, kPlot, axis), c.y) << c.db;
  EXPECT_DOUBLE_EQ(YToGain(kPlot.top, kPlot, axis), 10);
  EXPECT_DOUBLE_EQ(YToGain(kPlot.bottom, kPlot, axis), -10);
  EXPECT_DOUBLE_EQ(YToGain(kPlot.bottom + 205, kPlot, axis), -30);  // not clamped
}

TEST(EqSnap, EveryCase) {
  // Snapping cuts toward zero: 0.59 becomes 0.4 and -46.8 becomes -46. A value smaller than its
  // step comes back unchanged, as 0.1 does for 0.2. 0.6 / 0.2 is slightly under 3 in doubles and
  // must still count as 3, yet 19999.9999 may not be lifted to 20000. A zero or minute step leaves
  // the value alone.
  struct Case {
    double value;
    double step;
    double expected;
  } const cases[] = {
      {0.6, 0.2, 0.6},  {-0.6, 0.2, -0.6},      {0.1, 0.2, 0.1},      {-0.1, 0.2, -0.1},
      {0.59, 0.2, 0.4}, {-0.59, 0.2, -0.4},     {46.8, 1, 46},        {-46.8, 1, -46},
      {0.0, 0.2, 0.0},  {3.7, 0.0, 3.7},        {3.7, 0.000009, 3.7}, {3.7, -1, 3},
      {5.0, 1.0, 5.0},  {19999.9999, 1, 19999},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(SnapToStep(c.value, c.step), c.expected) << c.value << " / " << c.step;
  }
  // Q follows the same pattern: 0.35 / 0.05 falls just short of 7 in doubles but must stay 0.35,
  // 7.99 is cut to 7.95, and 0.04, below one step, is kept.
  const Case qCases[] = {
      {0.35, 0.05, 0.35}, {0.3, 0.05, 0.3},   {0.32, 0.05, 0.3}, {2.5, 0.05, 2.5},
      {7.99, 0.05, 7.95}, {0.04, 0.05, 0.04}, {1.0, 0.0, 1.0},
  };
  for (const Case& c : qCases) {
    EXPECT_DOUBLE_EQ(SnapQToStep(c.value, c.step), c.expected) << c.value << " / " << c.step;
  }
}

TEST(EqSnap, DeviceValuesComeBackAsTheyAre) {
  // The device's gains are code / 10 dB and its Qs (code * 5 + 30) / 100: snapped on their
  // own grid they must stay the very same double (3 * 0.1 is not 0.3).
  EXPECT_EQ(kDefaultGainStep, 0.1);
  // The codes cover -12.8 to 12.7 dB. EXPECT_EQ matters: a last-bit difference would make an
  // untouched device value look edited.
  for (int code = -128; code <= 127; ++code) {
    const double db = code / 10.0;
    EXPECT_EQ(SnapToStep(db, kDefaultGainStep), db) << code;
  }
  // Codes 0 to 154 give Q 0.30 to 8.00 in steps of 0.05.
  for (int code = 0; code <= 154; ++code) {
    const double q = (code * 5 + 30) / 100.0;
    EXPECT_EQ(SnapQToStep(q, kQStep), q) << code;
  }
  // The results must equal the literals exactly, the same doubles as 49 / 10 and 51 / 20, which a
  // product with an inexact 0.1 or 0.05 does not guarantee.
  EXPECT_EQ(StepMultiple(49, 0.1), 4.9);
  EXPECT_EQ(StepMultiple(-35, 0.1), -3.5);
  EXPECT_EQ(StepMultiple(51, 0.05), 2.55);
  EXPECT_EQ(StepMultiple(3, 2.5), 7.5);  // not a fraction of one: plain product
}

TEST(EqHandles, OffsetAndQ) {
  // A handle moves 10 px for each unit of Q, so 25 px is 2.5.
  EXPECT_DOUBLE_EQ(OffsetToQ(25), 2.5);
  EXPECT_DOUBLE_EQ(QToOffset(0.3), 3);
  EXPECT_DOUBLE_EQ(QToOffset(8), 80);
}

// The curve sampling written out the plain way: every column, every band, one formula each.
int DirectCurves(const std::vector<EqBand>& bands, int selected, const PlotArea& plot,
                 const FrequencyAxis& axis, std::vector<int32_t>& sum, std::vector<int32_t>& sel) {
  const GainAxis gains = DefaultGainAxis();
  int i = 0;
  // One point is taken for every second column, so an odd width rounds up: 935 columns give 468
  // points, the last at column 934.
  for (; 2 * i < plot.width; ++i) {
    const double f = XToFrequency(plot.left + 2 * i, plot, axis);
    double total = 0;
    for (int j = 0; j < static_cast<int>(bands.size()); ++j) {
      const EqBand& b = bands[j];
      const double r = BandResponseDb(b.kind, b.frequency, b.gain, b.q, f);
      // A selection of -1 or past the last band matches no index, so sel keeps what the caller put
      // there. The cast cuts the row's fraction, and ComputeCurves has to cut the same way to
      // match.
      if (j == selected) sel[i] = static_cast<int32_t>(GainToY(r, plot, gains));
      total += r;
    }
    // A band at minus infinity makes the total minus infinity too; GainToY clamps it, so the cast
    // gets a finite number.
    sum[i] = static_cast<int32_t>(GainToY(total, plot, gains));
  }
  return i;
}

// One chart to compare: its bands, the index of the selected one (-1 for none), the axis, and the
// window width from which the plot is derived.
struct CurveSet {
  const char* name;
  std::vector<EqBand> bands;
  int selected;
  FrequencyAxis axis;
  int clientWidth;
};

void ExpectSameAsDirect(const CurveSet& set) {
  const PlotArea plot = PlotForClient(set.clientWidth, 240);
  // A window of 40 px is narrower than the 55 px that margins take, so the width must be kept from
  // going negative before it becomes a size.
  const size_t room = static_cast<size_t>(std::max(plot.width, 0));
  // The -7 fill shows which elements were written. Whole vectors are compared, so a write past the
  // last point or into an unselected row fails as well.
  std::vector<int32_t> sum(room, -7), sel(room, -7), directSum(room, -7), directSel(room, -7);
  const int points =
      ComputeCurves(set.bands, set.selected, plot, set.axis, DefaultGainAxis(), sum, sel);
  EXPECT_EQ(points, DirectCurves(set.bands, set.selected, plot, set.axis, directSum, directSel))
      << set.name;
  EXPECT_EQ(sum, directSum) << set.name;
  EXPECT_EQ(sel, directSel) << set.name;
}

TEST(EqCurves, RowsMatchTheDirectEvaluation) {
  const FrequencyAxis def = DefaultFrequencyAxis();
  const std::vector<EqBand> page = {{K::HighPass, 20, 0, 1},  {K::Peaking, 40, 0, 1},
                                    {K::Peaking, 80, 0, 1},   {K::Peaking, 200, 0, 1},
                                    {K::Peaking, 500, 0, 1},  {K::Peaking, 900, 0, 1},
                                    {K::Peaking, 1860, 0, 1}, {K::Peaking, 3780, 0, 1},
                                    {K::Peaking, 6000, 0, 1}, {K::LowPass20k, 20000, 0, 1}};
  const std::vector<EqBand> tuned = {{K::HighPass, 40, 0, 0.7},   {K::Peaking, 60, 3, 1},
                                     {K::Peaking, 150, -4, 2},    {K::Peaking, 400, 5, 0.5},
                                     {K::Peaking, 900, -6, 1.5},  {K::Peaking, 1860, 2.4, 3},
                                     {K::Peaking, 3780, -8, 1},   {K::Peaking, 6000, 7, 4},
                                     {K::Peaking, 9000, -3, 0.8}, {K::LowPass20k, 16000, 0, 0.7}};
  const std::vector<EqBand> chartDefaults = {
      {K::Peaking, 46.8, -16.8, 1}, {K::Peaking, 347, 6.2, 1},  {K::Peaking, 120, -4.8, 1},
      {K::Peaking, 721, -18.6, 1},  {K::Peaking, 1410, 5.2, 1}, {K::Peaking, 3920, -11.6, 1},
      {K::Peaking, 11500, 6.4, 1}};
  const std::vector<EqBand> subwoofer = {{K::HighPass, 25, 0, 1},      {K::Peaking, 30, 6, 4},
                                         {K::Peaking, 45, -9, 0.3},    {K::Peaking, 63, 2, 1},
                                         {K::FixedPeaking, 90, 10, 8}, {K::LowPass200, 120, 0, 1}};
  // 21 Hz high-pass: minus infinity at 0 Hz, drawn at the -200 dB clamp.
  const std::vector<EqBand> steep = {{K::HighPass, 21, 0, 8},
                                     {K::LowPass200, 20.5, 0, 8},
                                     {K::Peaking, 12000, 10, 0.3},
                                     {K::Peaking, 12000, 10, 0.3}};
  // The sets cover the selection at either end, absent and one past the ten bands, plots of odd
  // width (425 and 935 px), the other axis, an empty band list and a window too narrow to draw.
  const CurveSet sets[] = {
      {"page defaults", page, 9, def, 985},
      {"tuned", tuned, 4, def, 985},
      {"tuned, nothing selected", tuned, -1, def, 985},
      {"tuned, selection out of range", tuned, 10, def, 985},
      {"chart defaults, half chart", chartDefaults, 3, def, 480},
      {"odd width", tuned, 0, def, 990},
      {"subwoofer", subwoofer, 5, SubwooferFrequencyAxis(), 985},
      {"steep", steep, 0, def, 985},
      {"no bands", {}, -1, def, 985},
      {"too narrow for a plot", tuned, 1, def, 40},
  };
  for (const CurveSet& set : sets)
    ExpectSameAsDirect(set);

  std::vector<int32_t> sum(930), sel(930);
  ASSERT_EQ(ComputeCurves(steep, -1, kPlot, def, DefaultGainAxis(), sum, sel), 465);
  // The first column is 0 Hz, where the 21 Hz high-pass takes the whole sum to minus infinity.
  // Clamped at -200 dB, that is row 2162.5, stored as 2162.
  EXPECT_EQ(sum[0], static_cast<int32_t>(GainToY(-200, kPlot, DefaultGainAxis())));
}

TEST(EqCurves, RowsMatchTheDirectEvaluationForRandomBands) {
  std::mt19937 random(4711);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const K kinds[] = {K::Peaking,    K::FixedPeaking, K::HighPass,
                     K::LowPass20k, K::LowPass200,   K::LowPass16k};
  for (int round = 0; round < 150; ++round) {
    // Every third round uses the subwoofer axis; window widths run from 480 to 989 px, mixing odd
    // and even plots.
    CurveSet set{"random",
                 {},
                 0,
                 round % 3 ? DefaultFrequencyAxis() : SubwooferFrequencyAxis(),
                 480 + static_cast<int>(unit(random) * 510)};
    const int count = 1 + static_cast<int>(unit(random) * 12);
    for (int j = 0; j < count; ++j) {
      const K kind = kinds[static_cast<int>(unit(random) * 6)];
      // Cubing the draw crowds the bands toward low frequencies: half of them fall below about 2.5
      // kHz. Gains are -10 to 10 dB in steps of 0.2, Q runs from 0.3 to 8.
      set.bands.push_back({kind, 20 + std::pow(unit(random), 3) * 19980,
                           std::round(unit(random) * 100 - 50) / 5, 0.3 + unit(random) * 7.7});
    }
    // Gives -1 to count - 1, so no selection is as likely as any one band: with three bands, -1,
    // 0, 1 or 2.
    set.selected = static_cast<int>(unit(random) * (count + 1)) - 1;
    SCOPED_TRACE(round);
    ExpectSameAsDirect(set);
  }
}

TEST(EqCurves, PointCountAndRoom) {
  const std::vector<EqBand> one = {{K::Peaking, 1000, 6, 1}};
  const FrequencyAxis axis = DefaultFrequencyAxis();
  const GainAxis gains = DefaultGainAxis();
  struct Case {
    int clientWidth;
    size_t room;
    int points;
  } const cases[] = {{985, 930, 465}, {986, 931, 466}, {55, 0, 0}, {56, 1, 1}, {985, 100, 100}};
  // The count is half the plot width rounded up, but never more than the output holds: 931 px give
  // 466 points, while room for 100 stops a 930 px plot at 100.
  for (const Case& c : cases) {
    std::vector<int32_t> sum(c.room, -7), sel(c.room, -7);
    EXPECT_EQ(ComputeCurves(one, -1, PlotForClient(c.clientWidth, 240), axis, gains, sum, sel),
              c.points)
        << c.clientWidth;
    EXPECT_EQ(std::count(sel.begin(), sel.end(), -7), static_cast<long>(c.room))
        << "selected row written without a selection";
  }
  // One band: its own row is the sum row.
  std::vector<int32_t> sum(930), sel(930);
  ComputeCurves(one, 0, kPlot, axis, gains, sum, sel);
  EXPECT_EQ(std::vector<int32_t>(sum.begin(), sum.begin() + 465),
            std::vector<int32_t>(sel.begin(), sel.begin() + 465));
  // The precomputed columns give the same rows.
  std::vector<int32_t> again(930), againSel(930);
  // This overload takes columns sampled beforehand for one plot and axis, so they fit only as long
  // as both stay the same.
  ComputeCurves(one, 0, SampleColumns(kPlot, axis), gains, again, againSel);
  EXPECT_EQ(again, sum);
  EXPECT_EQ(againSel, sel);
}

// The fit's sum and gradient against the band-by-band response and central differences, for
// bands from the bottom to the top of the device's ranges, narrow and wide, boost and cut.
TEST(EqResponse, PeakingSumAndGradientMatchTheBandsAndTheirDifferences) {
  std::vector<double> hz;
  // Steps of 7 percent give 110 frequencies from 15 Hz to about 23.9 kHz, reaching past the lowest
  // and highest band centres.
  for (double f = 15; f < 24000; f *= 1.07)
    hz.push_back(f);
  const FrequencySamples samples = SampleFrequencies(hz);
  const std::vector<EqBand> bands = {{K::Peaking, 20, 10, 0.3},   {K::Peaking, 55, -10, 8},
                                     {K::Peaking, 1000, 3, 1.41}, {K::Peaking, 1030, -4.5, 2},
                                     {K::Peaking, 12000, -10, 5}, {K::Peaking, 20000, 6, 0.5}};
  std::vector<double> sum(hz.size()), one(hz.size()), bySum(hz.size(), 0.0);
  PeakingSumDb(bands, samples, sum);
  for (const EqBand& b : bands) {
    BandResponsesDb(b, samples, one);
    for (size_t i = 0; i < hz.size(); ++i)
      bySum[i] += one[i];
  }
  for (size_t i = 0; i < hz.size(); ++i)
    ASSERT_NEAR(sum[i], bySum[i], 1e-9) << hz[i];

  // Weights of both signs so that no term can hide behind another.
  std::vector<double> weight(hz.size());
  for (size_t i = 0; i < hz.size(); ++i)
    weight[i] = std::sin(0.37 * static_cast<double>(i)) + 0.2;
  // The scalar whose slope is checked: the sum over frequencies of weight times level.
  // PeakingSumGradient should return its derivative for the same weights.
  auto weighted = [&](const std::vector<EqBand>& b) {
    std::vector<double> out(hz.size());
    PeakingSumDb(b, samples, out);
    double total = 0;
    for (size_t i = 0; i < hz.size(); ++i)
      total += weight[i] * out[i];
    return total;
  };
  // Three values per band, in the order frequency, gain, Q; band 2's gain is at index 7.
  std::vector<double> grad(3 * bands.size());
  PeakingSumGradient(bands, samples, weight, grad);
  const double h = 1e-4;  // the sum near 0 Hz has few significant digits to difference
  for (size_t b = 0; b < bands.size(); ++b) {
    for (int k = 0; k < 3; ++k) {
      std::vector<EqBand> plus = bands, minus = bands;
      // Frequency and Q are nudged by a factor of 2 to the power of the step, so their derivatives
      // are per octave, while gain's is per dB. Changing these units in the gradient means
      // changing them here.
      auto nudge = [&](EqBand& e, double by) {
        if (k == 0) e.frequency *= std::exp2(by);
        if (k == 1) e.gain += by;
        if (k == 2) e.q *= std::exp2(by);
      };
      nudge(plus[b], h);
      nudge(minus[b], -h);
      const double numeric = (weighted(plus) - weighted(minus)) / (2 * h);
      // The tolerance is relative for large slopes and absolute, 1e-5, for slopes near zero, where
      // a purely relative one would fail on rounding.
      EXPECT_NEAR(grad[3 * b + static_cast<size_t>(k)], numeric, 1e-5 * (1 + std::fabs(numeric)))
          << "band " << b << " value " << k;
    }
  }
}

}  // namespace
}  // namespace eqmath

// The cookbook's shapes at the points where their level is known whatever the Q: a shelf has
// half its gain at its frequency, a pass filter of quality Q is 20 log10(Q) there.
TEST(EqResponse, ShapedFiltersHaveTheirKnownLevels) {
  using eqmath::FilterShape;
  // Both ends are approached to within a thousandth of a hertz rather than hit, because a pass
  // filter's level at its zero is the logarithm of 0.
  const double dc = 1e-3;
  const double nyquist = 24000 - 1e-3;
  const struct {
    FilterShape shape;
    double frequency, gain, q;
    double at;
    double expected;
  } cases[] = {
      {FilterShape::LowShelf, 105, 6.4, 0.7, 105, 3.2},
      {FilterShape::LowShelf, 105, 6.4, 0.7, dc, 6.4},
      {FilterShape::LowShelf, 105, 6.4, 0.7, nyquist, 0},
      {FilterShape::LowShelf, 300, -12, 2.0, 300, -6},
      {FilterShape::HighShelf, 10000, -2.1, 0.7, 10000, -1.05},
      {FilterShape::HighShelf, 10000, -2.1, 0.7, dc, 0},
      {FilterShape::HighShelf, 10000, -2.1, 0.7, nyquist, -2.1},
      {FilterShape::LowPass, 8000, 0, std::sqrt(0.5), 8000, 20 * std::log10(std::sqrt(0.5))},
      {FilterShape::LowPass, 10000, 0, 0.4, 10000, 20 * std::log10(0.4)},
      {FilterShape::LowPass, 120, 0, 0.7, dc, 0},
      {FilterShape::HighPass, 30, 0, std::sqrt(0.5), 30, 20 * std::log10(std::sqrt(0.5))},
      {FilterShape::HighPass, 20, 0, 0.5, 20, 20 * std::log10(0.5)},
      {FilterShape::HighPass, 30, 0, 0.7, nyquist, 0},
      {FilterShape::BandPass, 1000, 0, 2, 1000, 0},
      {FilterShape::AllPass, 900, 0, 0.707, 400, 0},
      {FilterShape::AllPass, 900, 0, 0.707, 900, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.shape) << " " << c.frequency << " Hz at " << c.at << " Hz");
    const eqmath::ShapedFilter f{c.shape, c.frequency, c.gain, c.q};
    EXPECT_NEAR(eqmath::ShapedResponseDb(f, c.at), c.expected, 1e-6);
  }
  // A notch has its zero at its frequency and is flat far from it.
  const eqmath::ShapedFilter notch{FilterShape::Notch, 800, 0, 1.41};
  // Rounding may leave a tiny residue where the notch has its zero, so the test asks for a very
  // low level, not minus infinity.
  EXPECT_LT(eqmath::ShapedResponseDb(notch, 800), -100);
  EXPECT_NEAR(eqmath::ShapedResponseDb(notch, dc), 0, 1e-6);
  // A shelf falls steadily from its full gain to none.
  const eqmath::ShapedFilter shelf{FilterShape::LowShelf, 105, 6.4, 0.7};
  // Starts a hair above the full gain, so the strict comparison also holds if the first level, at
  // 10 Hz, comes out at 6.4 itself.
  double previous = 6.4 + 1e-9;
  for (double hz = 10; hz < 20000; hz *= 1.5) {
    const double db = eqmath::ShapedResponseDb(shelf, hz);
    EXPECT_LT(db, previous) << hz;
    previous = db;
  }
}

TEST(EqResponse, ShapedPeakingIsTheDeviceBandAndSumsAddUp) {
  using eqmath::FilterShape;
  const std::vector<double> hz = {20, 63, 105, 1000, 8865, 19000};
  const std::vector<eqmath::ShapedFilter> filters = {
      {FilterShape::Peaking, 8865, 4.9, 1.3},
      {FilterShape::LowShelf, 105, 6.4, 0.7},
      {FilterShape::HighPass, 40, 0, 0.5},
  };
  const std::vector<double> sum = eqmath::ShapedSumDb(filters, hz);
  ASSERT_EQ(sum.size(), hz.size());
  for (size_t i = 0; i < hz.size(); ++i) {
    EXPECT_DOUBLE_EQ(eqmath::ShapedResponseDb(filters[0], hz[i]),
                     eqmath::BandResponseDb(eqmath::EqBandKind::Peaking, 8865, 4.9, 1.3, hz[i]));
    double expected = 0;
    // Filters in series multiply their magnitudes, so their levels in dB add.
    for (const eqmath::ShapedFilter& f : filters)
      expected += eqmath::ShapedResponseDb(f, hz[i]);
    EXPECT_NEAR(sum[i], expected, 1e-9) << hz[i];
  }
}

TEST(EqResponse, ShelfSlopeGivesTheCookbookQ) {
  // S = 1 is Q = 1/sqrt(2) at any gain; a gentler slope is a lower Q.
  for (double gain : {-12.0, 3.0, 6.4})
    EXPECT_NEAR(eqmath::ShelfQOfSlope(gain, 1), std::sqrt(0.5), 1e-12) << gain;
  // The amplitude for 6 dB, about 1.41. With slope 0.9 the root is about 1.495 and Q about 0.669;
  // with slope 1 the first term vanishes and leaves 1 / sqrt(2) whatever the gain.
  const double a = std::pow(10.0, 6.0 / 40);
  EXPECT_NEAR(eqmath::ShelfQOfSlope(6, 0.9), 1 / std::sqrt((a + 1 / a) * (1 / 0.9 - 1) + 2), 1e-12);
  EXPECT_LT(eqmath::ShelfQOfSlope(6, 0.5), eqmath::ShelfQOfSlope(6, 0.9));
}
