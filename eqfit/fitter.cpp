#include "eqfit/fitter.h"

#include <nlopt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

#include "eqfit/smoothing.h"
#include "params/codecs.h"

namespace eqfit {

namespace {

using eqmath::EqBandKind;

constexpr int kValuesPerBand = 3;  // log2 frequency, gain, log2 Q
// Where the corners cut more than this, the measurement says nothing the bands should fix.
constexpr double kCornerCutDb = -3;
constexpr size_t kMinFitPoints = 10;
// A band that takes away less than this much mean-square error is left flat.
constexpr double kMinBenefit = 1e-4;
constexpr int kMaxEvaluations = 400;
// Penalty weights while searching: a summed boost 0.1 dB over the limit on every point costs
// as much as 0.3 dB of error, a pair of bands 1/48 octave too close as much as 0.4 dB.
constexpr double kBoostPenalty = 10;
constexpr double kSpacingPenalty = 400;
// The boost limit is checked at this many points per octave, and kept with this much to spare
// for the peaks between them (a band of Q 8 drops less than 0.005 dB within 1/384 octave).
constexpr int kLimitPointsPerOctave = 192;
constexpr double kLimitMarginDb = 0.01;
constexpr double kStartQScales[] = {1.0, 0.5, 2.0};
// Scattered starts searched briefly, how many of them are searched to the end with the greedy
// starts, and how many of all those, best first by their error before snapping, are snapped.
constexpr int kScatteredStarts = 32;
constexpr int kBriefEvaluations = 60;
constexpr size_t kPromising = 8;
constexpr size_t kSnapped = 6;
// Moves of the best one band at a time: to where the error is largest (the kRelocatedRanks
// weakest bands, kRelocations tries at most), then kHops times to a scattered place.
constexpr int kRelocations = 30;
constexpr size_t kRelocatedRanks = 3;
constexpr int kHops = 70;

EqBand Peaking(double frequency, double gain, double q) {
  return {eqmath::EqBandKind::Peaking, frequency, gain, q};
}

// Bounds of the optimiser's values for one band, log2 where the value is a ratio.
struct Bounds {
  double lower[kValuesPerBand];
  double upper[kValuesPerBand];
};

Bounds BoundsOf(const BandRanges& r) {
  return {{std::log2(r.frequencyMin), r.gainMin, std::log2(r.qMin)},
          {std::log2(r.frequencyMax), r.gainMax, std::log2(r.qMax)}};
}

EqBand BandFromValues(const double* x) {
  return Peaking(std::exp2(x[0]), x[1], std::exp2(x[2]));
}

void ValuesFromBand(const EqBand& b, double* x) {
  x[0] = std::log2(b.frequency);
  x[1] = b.gain;
  x[2] = std::log2(b.q);
}

double MeanSquare(const std::vector<double>& r) {
  double sum = 0;
  for (double v : r)
    sum += v * v;
  return sum / static_cast<double>(r.size());
}

// What a search minimises: the mean square error on the grid with the bands of x added to
// the fixed ones, plus penalties where the bands together boost past the limit or two lie too
// close. The bands' power ratios are multiplied, so a point costs one logarithm however many
// bands there are, and the gradient is analytic.
class Objective {
 public:
  Objective(const FitProblem& problem, std::span<const EqBand> fixed)
      : problem_(problem),
        fixedSum_(problem.Grid().size(), 0.0),
        sum_(problem.Grid().size()),
        weight_(problem.Grid().size()) {
    eqmath::PeakingSumDb(fixed, problem.Samples(), fixedSum_);
    if (fixed.empty()) std::fill(fixedSum_.begin(), fixedSum_.end(), 0.0);
    for (const EqBand& b : fixed) {
      if (b.gain != 0) fixedLogHz_.push_back(std::log2(b.frequency));
    }
  }

  double operator()(const std::vector<double>& x, std::vector<double>& grad) {
    const size_t count = x.size() / kValuesPerBand;
    bands_.resize(count);
    for (size_t b = 0; b < count; ++b)
      bands_[b] = BandFromValues(&x[b * kValuesPerBand]);
    eqmath::PeakingSumDb(bands_, problem_.Samples(), sum_);
    const FitSettings& s = problem_.Settings();
    const std::vector<double>& deviation = problem_.Deviation();
    const double limit = std::max(0.0, s.maxBoost);
    const double n = static_cast<double>(sum_.size());
    double value = 0;
    for (size_t i = 0; i < sum_.size(); ++i) {
      const double total = fixedSum_[i] + sum_[i];
      const double r = deviation[i] + total;
      const double over = std::max(0.0, total - limit);
      value += r * r + kBoostPenalty * over * over;
      weight_[i] = 2 * (r + kBoostPenalty * over) / n;
    }
    value /= n;
    if (!grad.empty()) eqmath::PeakingSumGradient(bands_, problem_.Samples(), weight_, grad);
    // Spacing of each searched band from the others and from the fixed ones, on log2 Hz.
    const double spacing = s.minSpacingOctaves;
    auto apart = [&](size_t i, double other, bool both, size_t j) {
      const double d = x[i * kValuesPerBand] - other;
      const double gap = std::fabs(d);
      if (gap >= spacing) return;
      const double short_ = spacing - gap;
      value += kSpacingPenalty * short_ * short_;
      if (grad.empty()) return;
      const double g = -2 * kSpacingPenalty * short_ * (d >= 0 ? 1.0 : -1.0);
      grad[i * kValuesPerBand] += g;
      if (both) grad[j * kValuesPerBand] -= g;
    };
    for (size_t i = 0; i < count; ++i) {
      for (size_t j = i + 1; j < count; ++j)
        apart(i, x[j * kValuesPerBand], true, j);
      for (double f : fixedLogHz_)
        apart(i, f, false, 0);
    }
    return value;
  }

  static double Call(const std::vector<double>& x, std::vector<double>& grad, void* self) {
    return (*static_cast<Objective*>(self))(x, grad);
  }

 private:
  const FitProblem& problem_;
  std::vector<double> fixedSum_, sum_, weight_;
  std::vector<double> fixedLogHz_;
  std::vector<EqBand> bands_;
};

std::vector<EqBand> RefineAgainst(const FitProblem& problem, std::span<const EqBand> fixed,
                                  std::span<const EqBand> start,
                                  int maxEvaluations = kMaxEvaluations) {
  if (start.empty()) return {};
  const size_t n = start.size() * kValuesPerBand;
  const Bounds bounds = BoundsOf(problem.FitRanges());
  std::vector<double> x(n), lower(n), upper(n);
  for (size_t b = 0; b < start.size(); ++b) {
    ValuesFromBand(start[b], &x[b * kValuesPerBand]);
    for (int k = 0; k < kValuesPerBand; ++k) {
      const size_t i = b * kValuesPerBand + static_cast<size_t>(k);
      lower[i] = bounds.lower[k];
      upper[i] = bounds.upper[k];
      x[i] = std::clamp(x[i], lower[i], upper[i]);
    }
  }
  Objective objective(problem, fixed);
  nlopt::opt opt(nlopt::LD_LBFGS, static_cast<unsigned>(n));
  opt.set_lower_bounds(lower);
  opt.set_upper_bounds(upper);
  opt.set_min_objective(&Objective::Call, &objective);
  opt.set_ftol_rel(1e-7);
  opt.set_maxeval(maxEvaluations);
  const auto deadline = problem.Settings().deadline;
  if (deadline != std::chrono::steady_clock::time_point::max()) {
    const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
    // NLopt takes a time of 0 or less as no limit.
    opt.set_maxtime(std::max(left.count(), 1e-6));
  }
  double value = 0;
  try {
    opt.optimize(x, value);
  } catch (const std::exception&) {
    // NLopt reports a stop on rounding as an exception; x holds the best point it found.
  }
  std::vector<EqBand> bands;
  for (size_t b = 0; b < start.size(); ++b)
    bands.push_back(BandFromValues(&x[b * kValuesPerBand]));
  return bands;
}

// residual + the response of band, in place.
void AddBand(const FitProblem& problem, const EqBand& band, std::vector<double>& residual,
             int sign = 1) {
  std::vector<double> r(residual.size());
  eqmath::BandResponsesDb(band, problem.Samples(), r);
  for (size_t i = 0; i < r.size(); ++i)
    residual[i] += sign * r[i];
}

// Q of a peaking band whose width between its half-gain points is `octaves`.
double QOfWidth(double octaves) {
  const double ratio = std::exp2(octaves);
  return std::sqrt(ratio) / (ratio - 1);
}

// A band where it takes away most of the error in residual, within the gain limits, as wide
// as the deviation is at half its height (times qScale on Q).
EqBand Place(const FitProblem& problem, const std::vector<double>& residual, double qScale) {
  const FitSettings& s = problem.Settings();
  const BandRanges& r = problem.FitRanges();
  const std::vector<double>& grid = problem.Grid();
  size_t best = 0;
  double bestBenefit = -1;
  for (size_t i = 0; i < residual.size(); ++i) {
    const double g = std::clamp(-residual[i], r.gainMin, r.gainMax);
    const double after = residual[i] + g;
    const double benefit = residual[i] * residual[i] - after * after;
    if (benefit > bestBenefit) {
      bestBenefit = benefit;
      best = i;
    }
  }
  const double hz = std::clamp(grid[best], r.frequencyMin, r.frequencyMax);
  if (bestBenefit < kMinBenefit) return Peaking(hz, 0.0, 1.0);
  const double peak = residual[best];
  size_t lo = best;
  size_t hi = best;
  while (lo > 0 && residual[lo - 1] * peak > peak * peak / 2)
    --lo;
  while (hi + 1 < residual.size() && residual[hi + 1] * peak > peak * peak / 2)
    ++hi;
  const double octaves = std::log2(grid[hi] / grid[lo]) + 1.0 / s.pointsPerOctave;
  const double q = std::clamp(QOfWidth(octaves) * qScale, r.qMin, r.qMax);
  return Peaking(hz, std::clamp(-peak, r.gainMin, r.gainMax), q);
}

// Bands placed one at a time, each fitted alone against what the earlier ones left.
std::vector<EqBand> GreedyStart(const FitProblem& problem, int bandCount, double qScale) {
  std::vector<double> residual = problem.Deviation();
  std::vector<EqBand> bands;
  for (int k = 0; k < bandCount; ++k) {
    const EqBand start = Place(problem, residual, qScale);
    EqBand band = start;
    if (start.gain != 0) band = problem.Refine(std::span(&start, 1), bands).front();
    AddBand(problem, band, residual);
    bands.push_back(band);
  }
  return bands;
}

std::vector<double> ResidualOf(const FitProblem& problem, std::span<const EqBand> bands) {
  std::vector<double> residual = problem.Deviation();
  for (const EqBand& b : bands)
    AddBand(problem, b, residual);
  return residual;
}

// The band whose removal raises the error rank-th least, taken out and placed again where the
// error is largest (with qScale on its width), then all refined together.
std::vector<EqBand> Relocate(const FitProblem& problem, std::vector<EqBand> bands, size_t rank,
                             double qScale) {
  std::vector<double> residual = ResidualOf(problem, bands);
  std::vector<std::pair<double, size_t>> losses;
  for (size_t b = 0; b < bands.size(); ++b) {
    std::vector<double> without = residual;
    AddBand(problem, bands[b], without, -1);
    losses.emplace_back(MeanSquare(without), b);
  }
  std::stable_sort(losses.begin(), losses.end());
  const size_t moved = losses[std::min(rank, losses.size() - 1)].second;
  AddBand(problem, bands[moved], residual, -1);
  bands[moved] = Place(problem, residual, qScale);
  return problem.Refine(bands);
}

// The value a search minimises, penalties included.
double SearchValue(const FitProblem& problem, std::span<const EqBand> bands) {
  std::vector<double> x(bands.size() * kValuesPerBand), none;
  for (size_t b = 0; b < bands.size(); ++b)
    ValuesFromBand(bands[b], &x[b * kValuesPerBand]);
  Objective objective(problem, {});
  return objective(x, none);
}

// Bands spread over the fit range at random places with random widths; every other one with
// the gain that would take away the error where it stands, the rest with a random gain.
std::vector<EqBand> ScatteredStart(const FitProblem& problem, int bandCount,
                                   std::minstd_rand& engine) {
  // minstd_rand's sequence is fixed by the standard, unlike the distributions'.
  auto uniform = [&] {
    return static_cast<double>(engine() - std::minstd_rand::min()) /
           static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min());
  };
  const BandRanges& r = problem.FitRanges();
  const std::vector<double>& grid = problem.Grid();
  const std::vector<double>& deviation = problem.Deviation();
  std::vector<EqBand> bands;
  for (int b = 0; b < bandCount; ++b) {
    const double logHz = std::log2(r.frequencyMin) +
                         uniform() * (std::log2(r.frequencyMax) - std::log2(r.frequencyMin));
    const double hz = std::exp2(logHz);
    const auto at = std::lower_bound(grid.begin(), grid.end(), hz) - grid.begin();
    const size_t i = std::min(static_cast<size_t>(at), grid.size() - 1);
    const double q =
        std::exp2(std::log2(r.qMin) + uniform() * (std::log2(r.qMax) - std::log2(r.qMin)));
    const double g = b % 2 ? r.gainMin + uniform() * (r.gainMax - r.gainMin)
                           : std::clamp(-deviation[i], r.gainMin, r.gainMax);
    bands.push_back(Peaking(hz, g, q));
  }
  return bands;
}

struct Candidate {
  std::vector<EqBand> continuous;
  std::vector<EqBand> snapped;
  double rms = INFINITY;
};

Candidate Score(const FitProblem& problem, std::vector<EqBand> continuous) {
  Candidate c;
  c.snapped = problem.Snap(continuous);
  c.rms = problem.Rms(c.snapped);
  c.continuous = std::move(continuous);
  return c;
}

int GainCode(double db) {
  return static_cast<int>(std::lround(db * 10));
}

double GainOfCode(int code) {
  return params::DecodeGain(static_cast<uint8_t>(static_cast<int8_t>(code)));
}

int QCode(double q) {
  return static_cast<int>(std::lround((q * 100 - 30) / 5));
}

double QOfCode(int code) {
  return params::DecodeQ(static_cast<uint8_t>(code));
}

// The codes that a range allows: the lowest at or above low, the highest at or below high.
template <typename ToCode, typename FromCode>
void CodeRange(double low, double high, ToCode toCode, FromCode fromCode, int& first, int& last) {
  first = toCode(low);
  if (fromCode(first) < low - 1e-9) ++first;
  last = toCode(high);
  if (fromCode(last) > high + 1e-9) --last;
}

// Dips narrower than `octaves` lifted to the level of their rims: a morphological closing
// (the largest value within half the width either side, then the smallest of those), which
// leaves peaks and broad dips as they are.
void LiftNarrowDips(const std::vector<double>& hz, double octaves, std::vector<double>& db) {
  const size_t n = db.size();
  const double half = std::exp2(octaves / 2);
  auto window = [&](const std::vector<double>& in, bool largest) {
    std::vector<double> out(n);
    size_t lo = 0;
    size_t hi = 0;
    for (size_t i = 0; i < n; ++i) {
      while (hz[lo] < hz[i] / half)
        ++lo;
      hi = std::max(hi, i);
      while (hi + 1 < n && hz[hi + 1] <= hz[i] * half)
        ++hi;
      const auto first = in.begin() + static_cast<std::ptrdiff_t>(lo);
      const auto last = in.begin() + static_cast<std::ptrdiff_t>(hi) + 1;
      out[i] = largest ? *std::max_element(first, last) : *std::min_element(first, last);
    }
    return out;
  };
  const std::vector<double> closed = window(window(db, true), false);
  for (size_t i = 0; i < n; ++i)
    db[i] = std::max(db[i], closed[i]);
}

// Whether candidate, in place of bands[index], keeps its distance from every other band that
// boosts or cuts.
bool SpacedFrom(const FitSettings& s, std::span<const EqBand> bands, size_t index,
                const EqBand& candidate) {
  if (candidate.gain == 0) return true;
  for (size_t j = 0; j < bands.size(); ++j) {
    if (j == index || bands[j].gain == 0) continue;
    if (std::fabs(std::log2(candidate.frequency / bands[j].frequency)) <
        s.minSpacingOctaves - 1e-12)
      return false;
  }
  return true;
}

// Snapped bands made safe on the device's grid: bands that boost or cut moved apart to the
// spacing (the weakest made flat where the range cannot hold them all), then, while the sum
// boosts past the limit anywhere, the band that adds most there lowered by one gain step.
void MakeSafe(const FitProblem& problem, std::vector<EqBand>& bands) {
  const FitSettings& s = problem.Settings();
  const BandRanges& r = problem.FitRanges();
  const double ratio = std::exp2(s.minSpacingOctaves);
  for (;;) {
    std::vector<EqBand*> active;
    for (EqBand& b : bands) {
      if (b.gain != 0) active.push_back(&b);
    }
    std::sort(active.begin(), active.end(),
              [](const EqBand* a, const EqBand* b) { return a->frequency < b->frequency; });
    for (size_t k = 1; k < active.size(); ++k)
      active[k]->frequency =
          std::max(active[k]->frequency, std::ceil(active[k - 1]->frequency * ratio - 1e-9));
    for (size_t k = active.size(); k-- > 0;) {
      const double top = k + 1 < active.size() ? std::floor(active[k + 1]->frequency / ratio + 1e-9)
                                               : std::floor(r.frequencyMax + 1e-9);
      active[k]->frequency = std::min(active[k]->frequency, top);
    }
    if (active.empty() || active.front()->frequency >= std::ceil(r.frequencyMin - 1e-9)) break;
    // Too many for the range: the one that does least goes flat.
    EqBand* weakest = *std::min_element(active.begin(), active.end(), [](auto* a, auto* b) {
      return std::fabs(a->gain) < std::fabs(b->gain);
    });
    weakest->gain = 0;
    for (EqBand& b : bands)
      b.frequency = std::clamp(b.frequency, std::ceil(r.frequencyMin - 1e-9),
                               std::floor(r.frequencyMax + 1e-9));
  }
  const double limit = std::max(0.0, s.maxBoost) - kLimitMarginDb;
  const eqmath::FrequencySamples& samples = problem.LimitSamples();
  std::vector<std::vector<double>> each(bands.size(), std::vector<double>(samples.cosW.size()));
  for (size_t b = 0; b < bands.size(); ++b)
    eqmath::BandResponsesDb(bands[b], samples, each[b]);
  for (;;) {
    size_t worst = 0;
    double most = -INFINITY;
    for (size_t i = 0; i < samples.cosW.size(); ++i) {
      double sum = 0;
      for (const std::vector<double>& e : each)
        sum += e[i];
      if (sum > most) {
        most = sum;
        worst = i;
      }
    }
    if (!(most > limit)) break;
    size_t top = 0;
    for (size_t b = 1; b < bands.size(); ++b) {
      if (each[b][worst] > each[top][worst]) top = b;
    }
    if (!(bands[top].gain > 0)) break;  // nothing boosts: the sum is at most 0 dB
    bands[top].gain = std::max(0.0, GainOfCode(GainCode(bands[top].gain) - 1));
    eqmath::BandResponsesDb(bands[top], samples, each[top]);
  }
}

}  // namespace

FitProblem::FitProblem(const eqmath::Curve& measurement, const eqmath::Curve& target,
                       std::span<const EqBand> corners, const FitSettings& settings)
    : settings_(settings) {
  if (!(settings.from > 0 && settings.from < settings.to)) {
    error_ = params::Tr(QT_TRANSLATE_NOOP("veltrano", "拟合范围无效"));
    return;
  }
  if (measurement.hz.size() < 2) {
    error_ = params::Tr(QT_TRANSLATE_NOOP("veltrano", "测量数据太少"));
    return;
  }
  smoothed_ = SmoothPower(measurement, settings.smoothingOctaves);
  const double from = std::max(settings.from, measurement.hz.front());
  const double to = std::min(settings.to, measurement.hz.back());
  auto few = [&] {
    auto hertz = [](double hz) {
      char text[32];
      std::snprintf(text, sizeof text, "%.0f", hz);
      return params::Literal(text);
    };
    error_ = params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1～%2 Hz 之间的测量数据点太少，无法拟合"),
                        {hertz(settings.from), hertz(settings.to)});
  };
  if (!(from < to)) {
    few();
    return;
  }
  const std::vector<double> grid = eqmath::LogGrid(from, to, settings.pointsPerOctave);
  const eqmath::FrequencySamples all = eqmath::SampleFrequencies(grid);
  std::vector<double> cornerDb(grid.size(), 0.0), one(grid.size());
  for (const EqBand& c : corners) {
    eqmath::BandResponsesDb(c, all, one);
    for (size_t i = 0; i < grid.size(); ++i)
      cornerDb[i] += one[i];
  }
  std::vector<double> difference;
  for (size_t i = 0; i < grid.size(); ++i) {
    if (!(cornerDb[i] >= kCornerCutDb)) continue;
    grid_.push_back(grid[i]);
    difference.push_back(eqmath::LevelAt(smoothed_, grid[i]) + cornerDb[i] -
                         eqmath::LevelAt(target, grid[i]));
  }
  if (grid_.size() < kMinFitPoints) {
    grid_.clear();
    few();
    return;
  }
  if (settings.broadDipOctaves > 0) LiftNarrowDips(grid_, settings.broadDipOctaves, difference);
  const double mean = settings.alignLevel
                          ? std::accumulate(difference.begin(), difference.end(), 0.0) /
                                static_cast<double>(difference.size())
                          : 0.0;
  offset_ = -mean;
  for (double d : difference)
    deviation_.push_back(d - mean);
  samples_ = eqmath::SampleFrequencies(grid_);
  limitSamples_ = eqmath::SampleFrequencies(eqmath::LogGrid(from, to, kLimitPointsPerOctave));
  fitRanges_ = settings.ranges;
  fitRanges_.gainMax = std::min(fitRanges_.gainMax, std::max(0.0, settings.maxBoost));
  if (std::max(fitRanges_.frequencyMin, from) < std::min(fitRanges_.frequencyMax, to)) {
    fitRanges_.frequencyMin = std::max(fitRanges_.frequencyMin, from);
    fitRanges_.frequencyMax = std::min(fitRanges_.frequencyMax, to);
  }
}

double FitProblem::Rms(std::span<const EqBand> bands) const {
  return std::sqrt(MeanSquare(ResidualOf(*this, bands)));
}

std::vector<EqBand> FitProblem::Refine(std::span<const EqBand> start) const {
  return RefineAgainst(*this, {}, start);
}

std::vector<EqBand> FitProblem::Refine(std::span<const EqBand> start,
                                       std::span<const EqBand> fixed) const {
  return RefineAgainst(*this, fixed, start);
}

bool FitProblem::Safe(std::span<const EqBand> bands) const {
  const double spacing = settings_.minSpacingOctaves - 1e-12;
  for (size_t i = 0; i < bands.size(); ++i) {
    for (size_t j = i + 1; j < bands.size(); ++j) {
      if (bands[i].gain == 0 || bands[j].gain == 0) continue;
      if (std::fabs(std::log2(bands[i].frequency / bands[j].frequency)) < spacing) return false;
    }
  }
  const std::vector<double> sum = eqmath::BandsSumDb(bands, limitSamples_);
  return std::all_of(sum.begin(), sum.end(),
                     [&](double db) { return db <= std::max(0.0, settings_.maxBoost) + 1e-9; });
}

std::vector<EqBand> FitProblem::Snap(std::span<const EqBand> bands) const {
  const BandRanges& ranges = fitRanges_;
  std::vector<EqBand> snapped;
  for (const EqBand& b : bands)
    snapped.push_back(SnapToDevice(b, ranges));
  MakeSafe(*this, snapped);
  std::vector<double> residual = ResidualOf(*this, snapped);
  double score = MeanSquare(residual);
  // The summed response where the limit is checked, kept up to date with every step taken.
  const double limit = std::max(0.0, settings_.maxBoost) - kLimitMarginDb;
  std::vector<double> limitSum = eqmath::BandsSumDb(snapped, limitSamples_);
  const size_t limitPoints = limitSum.size();
  std::vector<double> old(residual.size()), moved(residual.size()), trial(residual.size());
  std::vector<double> limitOld(limitPoints), limitMoved(limitPoints);
  // One step of each value either way, kept while it helps and stays safe; a frequency step is
  // 1/48 octave.
  for (int pass = 0; pass < 50; ++pass) {
    bool improved = false;
    for (size_t index = 0; index < snapped.size(); ++index) {
      EqBand& b = snapped[index];
      eqmath::BandResponsesDb(b, samples_, old);
      bool limitOldValid = false;
      for (int k = 0; k < kValuesPerBand; ++k) {
        for (int dir : {-1, 1}) {
          EqBand c = b;
          if (k == 0) {
            const double step = std::max(1.0, std::round(c.frequency * (std::exp2(1.0 / 48) - 1)));
            c.frequency += dir * step;
          } else if (k == 1) {
            c.gain = GainOfCode(GainCode(c.gain) + dir);
          } else {
            c.q = QOfCode(QCode(c.q) + dir);
          }
          c = SnapToDevice(c, ranges);
          if (c.frequency == b.frequency && c.gain == b.gain && c.q == b.q) continue;
          if (!SpacedFrom(settings_, snapped, index, c)) continue;
          eqmath::BandResponsesDb(c, samples_, moved);
          for (size_t i = 0; i < residual.size(); ++i)
            trial[i] = residual[i] - old[i] + moved[i];
          const double trialScore = MeanSquare(trial);
          if (!(trialScore < score - 1e-12)) continue;
          if (!limitOldValid) {
            eqmath::BandResponsesDb(b, limitSamples_, limitOld);
            limitOldValid = true;
          }
          eqmath::BandResponsesDb(c, limitSamples_, limitMoved);
          bool within = true;
          for (size_t i = 0; i < limitPoints && within; ++i)
            within = limitSum[i] - limitOld[i] + limitMoved[i] <= limit;
          if (!within) continue;
          for (size_t i = 0; i < limitPoints; ++i)
            limitSum[i] += limitMoved[i] - limitOld[i];
          limitOld.swap(limitMoved);
          score = trialScore;
          residual.swap(trial);
          old.swap(moved);
          b = c;
          improved = true;
        }
      }
    }
    if (!improved) break;
  }
  return snapped;
}

FitResult FitBands(const FitProblem& problem, int bandCount, const FitControl& control) {
  FitResult result;
  result.rmsBefore = problem.Rms({});
  if (bandCount <= 0) {
    result.rmsAfter = result.rmsBefore;
    return result;
  }
  std::vector<std::pair<double, std::vector<EqBand>>> fits;
  // Every local search counts as one step of the progress.
  const double steps =
      kScatteredStarts + kPromising + std::size(kStartQScales) + kRelocations + kHops;
  int done = 0;
  auto step = [&] {
    if (control.progress) control.progress(std::min(1.0, ++done / steps));
    return !control.Cancelled();
  };
  auto refine = [&](const std::vector<EqBand>& start, int evaluations) {
    step();
    std::vector<EqBand> bands = RefineAgainst(problem, {}, start, evaluations);
    const double value = SearchValue(problem, bands);
    fits.emplace_back(value, std::move(bands));
  };
  auto byValue = [](const auto& a, const auto& b) { return a.first < b.first; };
  // Scattered starts searched briefly; the most promising of them searched to the end along
  // with the greedy starts.
  std::minstd_rand engine(20261218);  // the same starts for the same input
  for (int i = 0; i < kScatteredStarts && !control.Cancelled(); ++i)
    refine(ScatteredStart(problem, bandCount, engine), kBriefEvaluations);
  std::stable_sort(fits.begin(), fits.end(), byValue);
  if (fits.size() > kPromising) fits.resize(kPromising);
  std::vector<std::vector<EqBand>> starts;
  for (auto& f : fits)
    starts.push_back(std::move(f.second));
  fits.clear();
  for (double qScale : kStartQScales)
    starts.push_back(GreedyStart(problem, bandCount, qScale));
  for (const std::vector<EqBand>& start : starts) {
    if (control.Cancelled()) break;
    refine(start, kMaxEvaluations);
  }
  std::stable_sort(fits.begin(), fits.end(), byValue);
  if (control.Cancelled() || fits.empty()) {
    result.rmsAfter = result.rmsBefore;
    return result;
  }
  Candidate best;
  for (size_t i = 0; i < fits.size() && i < kSnapped; ++i) {
    Candidate c = Score(problem, std::move(fits[i].second));
    if (c.rms < best.rms) best = std::move(c);
  }
  double bestValue = SearchValue(problem, best.continuous);
  // Then the best moved one band at a time, the weakest first, while that helps; and once that
  // stops helping, one band at a time to a scattered place.
  int moves = 0;
  for (bool improved = true; improved && moves < kRelocations && !control.Cancelled();) {
    improved = false;
    for (size_t rank = 0; rank < kRelocatedRanks && !improved && moves < kRelocations; ++rank) {
      for (double qScale : {1.0, 0.5}) {
        ++moves;
        if (!step()) break;
        std::vector<EqBand> moved = Relocate(problem, best.continuous, rank, qScale);
        // Snapping costs more than the search; only a better search result is worth it.
        const double value = SearchValue(problem, moved);
        if (!(value < bestValue)) continue;
        Candidate c = Score(problem, std::move(moved));
        if (c.rms < best.rms) {
          best = std::move(c);
          bestValue = value;
          improved = true;
          break;
        }
      }
    }
  }
  for (int i = 0; i < kHops && step(); ++i) {
    std::vector<EqBand> start = best.continuous;
    const std::vector<EqBand> scattered = ScatteredStart(problem, 1, engine);
    start[engine() % start.size()] = scattered.front();
    std::vector<EqBand> refined = problem.Refine(start);
    // Snapping costs more than the search; only a better search result is worth it.
    const double value = SearchValue(problem, refined);
    if (!(value < bestValue)) continue;
    Candidate c = Score(problem, std::move(refined));
    if (c.rms < best.rms) {
      best = std::move(c);
      bestValue = value;
    }
  }
  result.bands = best.snapped;
  std::sort(result.bands.begin(), result.bands.end(),
            [](const EqBand& a, const EqBand& b) { return a.frequency < b.frequency; });
  result.rmsAfter = best.rms;
  return result;
}

EqBand SnapToDevice(const EqBand& band, const BandRanges& ranges) {
  EqBand out = band;
  out.frequency = std::clamp(std::round(band.frequency), std::ceil(ranges.frequencyMin - 1e-9),
                             std::floor(ranges.frequencyMax + 1e-9));
  int first = 0, last = 0;
  CodeRange(ranges.gainMin, ranges.gainMax, GainCode, GainOfCode, first, last);
  out.gain = GainOfCode(std::clamp(GainCode(band.gain), first, last));
  CodeRange(ranges.qMin, ranges.qMax, QCode, QOfCode, first, last);
  out.q = QOfCode(std::clamp(QCode(band.q), first, last));
  return out;
}

bool FitsDevice(const EqBand& band, const BandRanges& ranges) {
  // Codes are compared as wide integers: a gain of 1e6 dB must not wrap into range.
  auto within = [](double code, int first, int last) {
    return std::isfinite(code) && code >= first && code <= last;
  };
  const double hz = std::round(band.frequency);
  if (!(hz >= ranges.frequencyMin - 1e-9 && hz <= ranges.frequencyMax + 1e-9)) return false;
  int first = 0, last = 0;
  CodeRange(ranges.gainMin, ranges.gainMax, GainCode, GainOfCode, first, last);
  if (!within(std::round(band.gain * 10), first, last)) return false;
  CodeRange(ranges.qMin, ranges.qMax, QCode, QOfCode, first, last);
  return within(std::round((band.q * 100 - 30) / 5), first, last);
}

eqmath::Curve Predict(const eqmath::Curve& measurement, std::span<const EqBand> bands) {
  eqmath::Curve out = measurement;
  const eqmath::FrequencySamples samples = eqmath::SampleFrequencies(measurement.hz);
  std::vector<double> r(measurement.hz.size());
  for (const EqBand& b : bands) {
    eqmath::BandResponsesDb(b, samples, r);
    for (size_t i = 0; i < r.size(); ++i)
      out.db[i] += r[i];
  }
  return out;
}

}  // namespace eqfit
