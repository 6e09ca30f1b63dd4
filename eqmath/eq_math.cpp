#include "eqmath/eq_math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <vector>

// ThreadSanitizer's runtime is not up yet when the loader runs an ifunc resolver, so its build
// takes the plain code only.
#if defined(__SANITIZE_THREAD__)
#define VELTRANO_CLONES
#else
#define VELTRANO_CLONES __attribute__((target_clones("avx2", "default")))
#endif

namespace eqmath {

namespace {
constexpr double kNudge = 0.00001;
// The device program's value for a full circle, kept so the curves match its drawing.
constexpr double kFullCircle = 6.2831852;
constexpr double kSampleRate = 48000;
constexpr double kDbClamp = 200;
// Far above the rounding difference between summing dB per band and taking one logarithm of
// the product of the power ratios, far below the 1/10 dB of a plot pixel.
constexpr double kSumToleranceDb = 1e-8;
constexpr double kDbPerNeper = 10 / std::numbers::ln10;  // 10 log10(r) = kDbPerNeper ln(r)

double SnapWith(double value, double step, double nudge) {
  if (std::fabs(step) < kNudge) return value;
  const double k = std::trunc((value + nudge) / step);
  return k != 0.0 ? StepMultiple(k, step) : value;
}

FrequencyAxis MakeAxis(std::initializer_list<int32_t> labels,
                       std::initializer_list<int32_t> subdivisions) {
  FrequencyAxis axis;
  axis.count = static_cast<int>(labels.size());
  std::copy(labels.begin(), labels.end(), axis.labels.begin());
  std::copy(subdivisions.begin(), subdivisions.end(), axis.subdivisions.begin());
  return axis;
}

}  // namespace

bool BandBiquad(EqBandKind kind, double frequency, double gain, double q, Biquad& out) {
  const auto k = static_cast<int32_t>(kind);
  if (k == static_cast<int32_t>(EqBandKind::HighPass)) {
    if (std::fabs(frequency - 20) < 0.5) return false;
  } else if (k < 0) {
    if ((kind == EqBandKind::LowPass20k && std::fabs(frequency - 20000) < 0.001) ||
        (kind == EqBandKind::LowPass200 && std::fabs(frequency - 200) < 0.001) ||
        (kind == EqBandKind::LowPass16k && std::fabs(frequency - 16000) < 0.001)) {
      return false;
    }
  }
  const double w0 = kFullCircle * frequency / kSampleRate;
  const double alpha = std::sin(w0) / (2 * q);
  const double cosW0 = std::cos(w0);
  if (k == static_cast<int32_t>(EqBandKind::HighPass)) {
    out = {(1 + cosW0) / 2, -(1 + cosW0), (1 + cosW0) / 2, 1 + alpha, -2 * cosW0, 1 - alpha};
  } else if (k < 0) {
    out = {(1 - cosW0) / 2, 1 - cosW0, (1 - cosW0) / 2, 1 + alpha, -2 * cosW0, 1 - alpha};
  } else {
    const double a = std::sqrt(std::pow(10.0, gain / 20));
    out = {1 + alpha * a, -2 * cosW0, 1 - alpha * a, 1 + alpha / a, -2 * cosW0, 1 - alpha / a};
  }
  return true;
}

namespace {

// cos and sin of w and 2w at one evaluation frequency.
struct Phase {
  double c1, s1, c2, s2;
};

Phase PhaseAt(double f) {
  const double w = kFullCircle * f / kSampleRate;
  return {std::cos(w), std::sin(w), std::cos(2 * w), std::sin(2 * w)};
}

// |H|^2 = n / d; one expression shared by the direct and the sampled paths so both round alike.
inline void PowerTerms(const Biquad& c, double c1, double s1, double c2, double s2, double& n,
                       double& d) {
  const double nRe = c.b0 + c.b1 * c1 + c.b2 * c2;
  const double nIm = c.b1 * s1 + c.b2 * s2;
  const double dRe = c.a0 + c.a1 * c1 + c.a2 * c2;
  const double dIm = c.a1 * s1 + c.a2 * s2;
  n = nRe * nRe + nIm * nIm;
  d = dRe * dRe + dIm * dIm;
}

double RatioToDb(double ratio) {
  return 20 * std::log10(std::sqrt(ratio));
}

double ResponseAt(const Biquad& c, const Phase& p) {
  double n, d;
  PowerTerms(c, p.c1, p.s1, p.c2, p.s2, n, d);
  return RatioToDb(n / d);
}

// GainToY with its scale worked out once; the same operations in the same order.
struct GainMapping {
  double scale = 0;
  double topLabel = 0;
  double top = 0;
  bool flat = true;

  GainMapping(const PlotArea& plot, const GainAxis& axis) : top(plot.top) {
    if (axis.count < 2 || axis.labels[0] == axis.labels[axis.count - 1]) return;
    flat = false;
    topLabel = axis.labels[0];
    scale = static_cast<double>(plot.height) / (axis.labels[0] - axis.labels[axis.count - 1]);
  }

  double operator()(double db) const {
    if (flat) return top;
    // Written so that NaN lands on the bottom clamp as well.
    db = db > kDbClamp ? kDbClamp : (db >= -kDbClamp ? db : -kDbClamp);
    return scale * (topLabel - db) + top;
  }
};

// The products of every band's power terms over the columns, four columns at a time: the
// columns' cosines and sines are read once and the products stay in registers. Each lane does
// what PowerTerms does for its column, band after band in the same order, so the products are
// the same to the bit whatever the width; built for AVX2 where the processor has it.
using Lanes = double __attribute__((vector_size(32)));

VELTRANO_CLONES void AccumulateAll(const Biquad* bands, size_t count, int points,
                                   const double* __restrict c1, const double* __restrict s1,
                                   const double* __restrict c2, const double* __restrict s2,
                                   double* __restrict prodN, double* __restrict prodD) {
  int i = 0;
  for (; i + 4 <= points; i += 4) {
    Lanes C1, S1, C2, S2;
    std::memcpy(&C1, c1 + i, sizeof C1);
    std::memcpy(&S1, s1 + i, sizeof S1);
    std::memcpy(&C2, c2 + i, sizeof C2);
    std::memcpy(&S2, s2 + i, sizeof S2);
    Lanes n, d;  // multiplied into what the products hold, as the columns after these are
    std::memcpy(&n, prodN + i, sizeof n);
    std::memcpy(&d, prodD + i, sizeof d);
    for (size_t j = 0; j < count; ++j) {
      const Biquad& c = bands[j];
      const Lanes b0 = {c.b0, c.b0, c.b0, c.b0}, b1 = {c.b1, c.b1, c.b1, c.b1},
                  b2 = {c.b2, c.b2, c.b2, c.b2}, a0 = {c.a0, c.a0, c.a0, c.a0},
                  a1 = {c.a1, c.a1, c.a1, c.a1}, a2 = {c.a2, c.a2, c.a2, c.a2};
      const Lanes nRe = b0 + b1 * C1 + b2 * C2;
      const Lanes nIm = b1 * S1 + b2 * S2;
      const Lanes dRe = a0 + a1 * C1 + a2 * C2;
      const Lanes dIm = a1 * S1 + a2 * S2;
      n *= nRe * nRe + nIm * nIm;
      d *= dRe * dRe + dIm * dIm;
    }
    std::memcpy(prodN + i, &n, sizeof n);
    std::memcpy(prodD + i, &d, sizeof d);
  }
  for (; i < points; ++i) {
    for (size_t j = 0; j < count; ++j) {
      double n, d;
      PowerTerms(bands[j], c1[i], s1[i], c2[i], s2[i], n, d);
      prodN[i] *= n;
      prodD[i] *= d;
    }
  }
}

// Marks a column that the quick way does not reach; no logarithm of a normal ratio is this.
constexpr double kNotQuick = 1e300;

// The rows of toY at db + kSumToleranceDb and db - kSumToleranceDb, branch-free so that it runs
// on vectors; a column marked kNotQuick gets rows that mean nothing.
VELTRANO_CLONES void RowsAround(const double* __restrict db, int points, const GainMapping& toY,
                                int32_t* __restrict high, int32_t* __restrict low) {
  const double scale = toY.flat ? 0.0 : toY.scale;
  const double topLabel = toY.flat ? 0.0 : toY.topLabel;
  const double top = toY.top;
  const auto row = [&](double v) {
    v = v > kDbClamp ? kDbClamp : (v >= -kDbClamp ? v : -kDbClamp);
    return static_cast<int32_t>(scale * (topLabel - v) + top);
  };
  for (int i = 0; i < points; ++i) {
    high[i] = row(db[i] + kSumToleranceDb);
    low[i] = row(db[i] - kSumToleranceDb);
  }
}

// (|c0| + |c1| + |c2|)^2 bounds |c0 + c1 z^-1 + c2 z^-2|^2 on the unit circle, with room for
// the rounding of PowerTerms.
double PowerBound(double c0, double c1, double c2) {
  const double sum = std::fabs(c0) + std::fabs(c1) + std::fabs(c2);
  return std::max(1.0, sum * sum * (1 + 1e-12));
}

int Truncate(double v) {
  return static_cast<int>(v);
}
}  // namespace

void ClearUpperVectorHalves() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool hasAvx = __builtin_cpu_supports("avx");
  if (hasAvx) {
    __asm__ volatile("vzeroupper" ::
                         : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                           "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
  }
#endif
}

FrequencyAxis DefaultFrequencyAxis() {
  return MakeAxis({0, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000},
                  {1, 3, 5, 1, 3, 5, 1, 3, 5, 1, 1});
}

FrequencyAxis SubwooferFrequencyAxis() {
  return MakeAxis({0, 20, 50, 60, 80, 100, 120, 140, 160, 200, 220},
                  {1, 3, 5, 2, 3, 5, 2, 3, 5, 2, 2});
}

GainAxis DefaultGainAxis() {
  GainAxis axis;
  axis.count = 11;
  for (int i = 0; i < axis.count; ++i)
    axis.labels[i] = 10 - 2 * i;
  return axis;
}

PlotArea PlotForClient(int clientWidth, int clientHeight) {
  PlotArea plot;
  plot.left = 50;
  plot.top = 10;
  plot.right = clientWidth - 5;
  plot.bottom = clientHeight - 25;
  plot.width = plot.right - plot.left;
  plot.height = plot.bottom - plot.top;
  return plot;
}

double BandResponseDb(EqBandKind kind, double frequency, double gain, double q, double f) {
  Biquad c;
  if (!BandBiquad(kind, frequency, gain, q, c)) return 0.0;
  return ResponseAt(c, PhaseAt(f));
}

namespace {

Biquad ShapedBiquad(const ShapedFilter& filter) {
  const double w0 = kFullCircle * filter.frequency / kSampleRate;
  const double cosW0 = std::cos(w0);
  const double alpha = std::sin(w0) / (2 * filter.q);
  const double a = std::pow(10.0, filter.gain / 40);
  const double shelf = 2 * std::sqrt(a) * alpha;
  switch (filter.shape) {
    case FilterShape::LowShelf:
      return {a * ((a + 1) - (a - 1) * cosW0 + shelf), 2 * a * ((a - 1) - (a + 1) * cosW0),
              a * ((a + 1) - (a - 1) * cosW0 - shelf), (a + 1) + (a - 1) * cosW0 + shelf,
              -2 * ((a - 1) + (a + 1) * cosW0),        (a + 1) + (a - 1) * cosW0 - shelf};
    case FilterShape::HighShelf:
      return {a * ((a + 1) + (a - 1) * cosW0 + shelf), -2 * a * ((a - 1) + (a + 1) * cosW0),
              a * ((a + 1) + (a - 1) * cosW0 - shelf), (a + 1) - (a - 1) * cosW0 + shelf,
              2 * ((a - 1) - (a + 1) * cosW0),         (a + 1) - (a - 1) * cosW0 - shelf};
    case FilterShape::LowPass:
      return {(1 - cosW0) / 2, 1 - cosW0, (1 - cosW0) / 2, 1 + alpha, -2 * cosW0, 1 - alpha};
    case FilterShape::HighPass:
      return {(1 + cosW0) / 2, -(1 + cosW0), (1 + cosW0) / 2, 1 + alpha, -2 * cosW0, 1 - alpha};
    case FilterShape::BandPass:
      return {alpha, 0, -alpha, 1 + alpha, -2 * cosW0, 1 - alpha};
    case FilterShape::Notch:
      return {1, -2 * cosW0, 1, 1 + alpha, -2 * cosW0, 1 - alpha};
    case FilterShape::AllPass:
      return {1 - alpha, -2 * cosW0, 1 + alpha, 1 + alpha, -2 * cosW0, 1 - alpha};
    case FilterShape::Peaking:
      break;
  }
  Biquad c{};
  BandBiquad(EqBandKind::Peaking, filter.frequency, filter.gain, filter.q, c);
  return c;
}

}  // namespace

double ShapedResponseDb(const ShapedFilter& filter, double f) {
  return ResponseAt(ShapedBiquad(filter), PhaseAt(f));
}

double ShelfQOfSlope(double gainDb, double slope) {
  const double a = std::pow(10.0, gainDb / 40);
  // Past the slope of a bump-free shelf the root can turn negative: the steepest shelf then.
  const double inverse = (a + 1 / a) * (1 / slope - 1) + 2;
  return inverse > 0 ? 1 / std::sqrt(inverse) : std::numbers::sqrt2 / 2;
}

std::vector<double> ShapedSumDb(std::span<const ShapedFilter> filters, std::span<const double> hz) {
  std::vector<double> sum(hz.size(), 0.0);
  for (const ShapedFilter& f : filters) {
    const Biquad c = ShapedBiquad(f);
    for (size_t i = 0; i < hz.size(); ++i)
      sum[i] += ResponseAt(c, PhaseAt(hz[i]));
  }
  return sum;
}

double XToFrequency(int x, const PlotArea& plot, const FrequencyAxis& axis) {
  const int n = axis.count;
  if (n < 2 || plot.width <= 0) return n > 0 ? axis.labels[0] : 0.0;
  x = std::clamp(x, plot.left, plot.right);
  const int seg = ((x - plot.left) * (n - 1)) / plot.width;
  if (seg >= n - 1) return axis.labels[n - 1];
  const int segStart = (plot.width * seg) / (n - 1);
  const int lo = axis.labels[seg];
  const int hi = axis.labels[seg + 1];
  return (x - segStart - plot.left) * (static_cast<double>((hi - lo) * (n - 1)) / plot.width) + lo;
}

double FrequencyToX(double hz, const PlotArea& plot, const FrequencyAxis& axis) {
  const int n = axis.count;
  for (int i = 0; i + 1 < n; ++i) {
    const int lo = axis.labels[i];
    const int hi = axis.labels[i + 1];
    if (lo <= hz && hz < hi) {
      const double segw = static_cast<double>(plot.width) / (n - 1);
      return segw / (hi - lo) * (hz - lo) + segw * i + plot.left;
    }
  }
  return plot.right;
}

double YToGain(int y, const PlotArea& plot, const GainAxis& axis) {
  if (axis.count < 1) return 0.0;
  const int top = axis.labels[0];
  const int bottom = axis.labels[axis.count - 1];
  if (plot.height <= 0) return top;
  return top - static_cast<double>(top - bottom) / plot.height * (y - plot.top);
}

double GainToY(double db, const PlotArea& plot, const GainAxis& axis) {
  return GainMapping(plot, axis)(db);
}

double StepMultiple(double k, double step) {
  // Steps of 1 / n (0.1, 0.05, 1): dividing by the whole n rounds once, from the exact quotient.
  const double perUnit = std::round(1 / step);
  if (perUnit >= 1 && std::fabs(1 / step - perUnit) < 1e-9 * perUnit) return k / perUnit;
  return k * step;
}

double SnapToStep(double value, double step) {
  const double sign = value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
  return SnapWith(value, step, kNudge * sign);
}

double SnapQToStep(double value, double step) {
  return SnapWith(value, step, kNudge);
}

CurveColumns SampleColumns(const PlotArea& plot, const FrequencyAxis& axis) {
  CurveColumns columns;
  columns.plot = plot;
  const size_t count = static_cast<size_t>(std::max(0, (plot.width + 1) / 2));
  columns.cosW.resize(count);
  columns.sinW.resize(count);
  columns.cos2W.resize(count);
  columns.sin2W.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const Phase p = PhaseAt(XToFrequency(plot.left + 2 * static_cast<int>(i), plot, axis));
    columns.cosW[i] = p.c1;
    columns.sinW[i] = p.s1;
    columns.cos2W[i] = p.c2;
    columns.sin2W[i] = p.s2;
  }
  return columns;
}

int ComputeCurves(std::span<const EqBand> bands, int selected, const CurveColumns& columns,
                  const GainAxis& gainAxis, std::span<int32_t> sumCurve,
                  std::span<int32_t> selectedCurve) {
  ClearUpperVectorHalves();
  const int points = static_cast<int>(std::min(columns.cosW.size(), sumCurve.size()));
  const int bandCount = static_cast<int>(bands.size());
  const int selectedRows = selected >= 0 && selected < bandCount
                               ? std::min<int>(points, static_cast<int>(selectedCurve.size()))
                               : 0;
  const GainMapping toY(columns.plot, gainAxis);

  // Coefficients depend only on the band: once per band, bypassed bands left out.
  std::vector<Biquad> active;
  active.reserve(bands.size());
  int selectedSlot = -1;
  double boundN = 1.0;
  double boundD = 1.0;
  for (int j = 0; j < bandCount; ++j) {
    const EqBand& b = bands[j];
    Biquad c;
    if (!BandBiquad(b.kind, b.frequency, b.gain, b.q, c)) continue;
    if (j == selected) selectedSlot = static_cast<int>(active.size());
    active.push_back(c);
    boundN *= PowerBound(c.b0, c.b1, c.b2);
    boundD *= PowerBound(c.a0, c.a1, c.a2);
  }

  const double* c1 = columns.cosW.data();
  const double* s1 = columns.sinW.data();
  const double* c2 = columns.cos2W.data();
  const double* s2 = columns.sin2W.data();
  std::vector<double> prodN(points, 1.0);
  std::vector<double> prodD(points, 1.0);
  // The sum of the bands in dB is taken as one logarithm of the product of their power ratios.
  // No factor exceeds its bound, so a product that ends above twice the smallest normal double
  // times the product of the bounds never passed through the subnormal range on its way and is
  // accurate to a few ulps; bounds beyond 2^1000 could overflow and leave the quick way off.
  AccumulateAll(active.data(), active.size(), points, c1, s1, c2, s2, prodN.data(), prodD.data());
  const bool quickSum = boundN < 0x1p1000 && boundD < 0x1p1000;
  const double floorN = 2 * DBL_MIN * boundN;
  const double floorD = 2 * DBL_MIN * boundD;

  // The quick way: the decibels of a power ratio from one logarithm, and its row when the
  // rounding of that cannot move it across a pixel boundary (the rows at the decibels plus and
  // minus the tolerance agree); elsewhere the row is worked out the way BandResponseDb does.
  // Column by column in passes, so that all but the logarithms run on vectors.
  std::vector<double> sumDb(points);
  for (int i = 0; i < points; ++i) {
    const double r = prodN[i] / prodD[i];
    const bool quick =
        quickSum && prodN[i] >= floorN && prodD[i] >= floorD && r >= DBL_MIN && r <= DBL_MAX;
    sumDb[i] = quick ? kDbPerNeper * std::log(r) : kNotQuick;
  }
  std::vector<int32_t> high(points), low(points);
  RowsAround(sumDb.data(), points, toY, high.data(), low.data());
  for (int i = 0; i < points; ++i) {
    if (sumDb[i] != kNotQuick && high[i] == low[i]) {
      sumCurve[i] = high[i];
      continue;
    }
    const Phase p{c1[i], s1[i], c2[i], s2[i]};
    double sum = 0.0;
    for (const Biquad& c : active)
      sum += ResponseAt(c, p);
    sumCurve[i] = Truncate(toY(sum));
  }

  if (selectedRows <= 0) return points;
  if (selectedSlot < 0) {
    std::fill(selectedCurve.begin(), selectedCurve.begin() + selectedRows, Truncate(toY(0.0)));
    return points;
  }
  std::vector<double> selN(selectedRows, 1.0), selD(selectedRows, 1.0);
  AccumulateAll(&active[selectedSlot], 1, selectedRows, c1, s1, c2, s2, selN.data(), selD.data());
  std::vector<double> selDb(selectedRows);
  for (int i = 0; i < selectedRows; ++i) {
    const double r = selN[i] / selD[i];
    selDb[i] = r >= DBL_MIN && r <= DBL_MAX ? kDbPerNeper * std::log(r) : kNotQuick;
  }
  RowsAround(selDb.data(), selectedRows, toY, high.data(), low.data());
  for (int i = 0; i < selectedRows; ++i) {
    selectedCurve[i] = selDb[i] != kNotQuick && high[i] == low[i]
                           ? high[i]
                           : Truncate(toY(RatioToDb(selN[i] / selD[i])));
  }
  return points;
}

int ComputeCurves(std::span<const EqBand> bands, int selected, const PlotArea& plot,
                  const FrequencyAxis& axis, const GainAxis& gainAxis, std::span<int32_t> sumCurve,
                  std::span<int32_t> selectedCurve) {
  return ComputeCurves(bands, selected, SampleColumns(plot, axis), gainAxis, sumCurve,
                       selectedCurve);
}

FrequencySamples SampleFrequencies(std::span<const double> hz) {
  FrequencySamples samples;
  for (double f : hz) {
    const Phase p = PhaseAt(f);
    samples.cosW.push_back(p.c1);
    samples.sinW.push_back(p.s1);
    samples.cos2W.push_back(p.c2);
    samples.sin2W.push_back(p.s2);
  }
  return samples;
}

void BandResponsesDb(const EqBand& band, const FrequencySamples& samples, std::span<double> out) {
  const size_t points = std::min(out.size(), samples.cosW.size());
  Biquad c;
  if (!BandBiquad(band.kind, band.frequency, band.gain, band.q, c)) {
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(points), 0.0);
    return;
  }
  for (size_t i = 0; i < points; ++i) {
    out[i] = ResponseAt(c, {samples.cosW[i], samples.sinW[i], samples.cos2W[i], samples.sin2W[i]});
  }
}

std::vector<double> BandsSumDb(std::span<const EqBand> bands, const FrequencySamples& samples) {
  std::vector<double> sum(samples.cosW.size(), 0.0), one(samples.cosW.size());
  for (const EqBand& b : bands) {
    BandResponsesDb(b, samples, one);
    for (size_t i = 0; i < sum.size(); ++i)
      sum[i] += one[i];
  }
  return sum;
}

void PeakingSumDb(std::span<const EqBand> bands, const FrequencySamples& samples,
                  std::span<double> out) {
  const size_t points = std::min(out.size(), samples.cosW.size());
  std::vector<double> prodN(points, 1.0), prodD(points, 1.0);
  std::vector<Biquad> peaks(bands.size());
  for (size_t j = 0; j < bands.size(); ++j)
    BandBiquad(EqBandKind::Peaking, bands[j].frequency, bands[j].gain, bands[j].q, peaks[j]);
  AccumulateAll(peaks.data(), peaks.size(), static_cast<int>(points), samples.cosW.data(),
                samples.sinW.data(), samples.cos2W.data(), samples.sin2W.data(), prodN.data(),
                prodD.data());
  for (size_t i = 0; i < points; ++i)
    out[i] = kDbPerNeper * std::log(prodN[i] / prodD[i]);
}

void PeakingSumGradient(std::span<const EqBand> bands, const FrequencySamples& samples,
                        std::span<const double> weight, std::span<double> grad) {
  const size_t points = std::min(weight.size(), samples.cosW.size());
  const double* c1 = samples.cosW.data();
  const double* s1 = samples.sinW.data();
  const double* c2 = samples.cos2W.data();
  const double* s2 = samples.sin2W.data();
  for (size_t b = 0; b < bands.size() && 3 * b + 2 < grad.size(); ++b) {
    // b0 = 1 + alpha A, b1 = -2 cos w0, b2 = 1 - alpha A; the same with alpha / A below.
    const double w0 = kFullCircle * bands[b].frequency / kSampleRate;
    const double sinW0 = std::sin(w0);
    const double cosW0 = std::cos(w0);
    const double q = bands[b].q;
    const double alpha = sinW0 / (2 * q);
    const double a = std::sqrt(std::pow(10.0, bands[b].gain / 20));
    // Derivatives of alpha A, alpha / A and cos w0 with respect to log2 f, gain and log2 Q.
    const double alphaU = cosW0 * w0 * std::numbers::ln2 / (2 * q);
    const double cosU = -sinW0 * w0 * std::numbers::ln2;
    const double gainScale = std::numbers::ln10 / 40;
    const double numU = a * alphaU, denU = alphaU / a;
    const double numG = alpha * a * gainScale, denG = -alpha / a * gainScale;
    const double numV = -alpha * a * std::numbers::ln2, denV = -alpha / a * std::numbers::ln2;
    const double nb0 = 1 + alpha * a, nb2 = 1 - alpha * a;
    const double da0 = 1 + alpha / a, da2 = 1 - alpha / a;
    const double b1 = -2 * cosW0;
    double gu = 0, gg = 0, gv = 0;
    for (size_t i = 0; i < points; ++i) {
      const double nRe = nb0 + b1 * c1[i] + nb2 * c2[i];
      const double nIm = b1 * s1[i] + nb2 * s2[i];
      const double dRe = da0 + b1 * c1[i] + da2 * c2[i];
      const double dIm = b1 * s1[i] + da2 * s2[i];
      const double n = nRe * nRe + nIm * nIm;
      const double d = dRe * dRe + dIm * dIm;
      const double w = weight[i] / (n * d);  // one division for both 1 / |N|^2 and 1 / |D|^2
      // d|N|^2 / d(alpha A) and d|N|^2 / d(cos w0), over |N|^2; the same for D.
      const double xn = 2 * (nRe * (1 - c2[i]) - nIm * s2[i]) * d;
      const double yn = -4 * (nRe * c1[i] + nIm * s1[i]) * d;
      const double xd = 2 * (dRe * (1 - c2[i]) - dIm * s2[i]) * n;
      const double yd = -4 * (dRe * c1[i] + dIm * s1[i]) * n;
      gu += w * (numU * xn - denU * xd + cosU * (yn - yd));
      gg += w * (numG * xn - denG * xd);
      gv += w * (numV * xn - denV * xd);
    }
    grad[3 * b] = kDbPerNeper * gu;
    grad[3 * b + 1] = kDbPerNeper * gg;
    grad[3 * b + 2] = kDbPerNeper * gv;
  }
}

}  // namespace eqmath
