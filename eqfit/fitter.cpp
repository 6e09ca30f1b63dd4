#include "eqfit/fitter.h"

#include <nlopt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "eqfit/smoothing.h"
#include "params/codecs.h"

namespace eqfit {

namespace {

using eqmath::EqBandKind;

constexpr int kValuesPerBand = 3;  // log2 frequency, gain, log2 Q
// Central-difference step of every value; far below any value's grid step, far above rounding.
constexpr double kStep = 1e-4;
// Where the corners cut more than this, the measurement says nothing the bands should fix.
constexpr double kCornerCutDb = -3;
constexpr size_t kMinFitPoints = 10;
// A band that takes away less than this much mean-square error is left flat.
constexpr double kMinBenefit = 1e-4;
constexpr int kMaxEvaluations = 400;
constexpr int kRelocations = 3;
constexpr double kStartQScales[] = {1.0, 0.5, 2.0};

EqBand Peaking(double frequency, double gain, double q) {
  return {eqmath::EqBandKind::Peaking, frequency, gain, q};
}

// Bounds of the optimiser's values for one band, log2 where the value is a ratio.
struct Bounds {
  double lower[kValuesPerBand];
  double upper[kValuesPerBand];
};

// The ranges a fitted band may use: the band's own, with the gain capped at the boost limit.
BandRanges FitRanges(const FitSettings& s) {
  BandRanges r = s.ranges;
  r.gainMax = std::min(r.gainMax, s.maxBoost);
  return r;
}

Bounds BoundsOf(const FitSettings& s) {
  const BandRanges r = FitRanges(s);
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

// The error on the grid with the bands of x added to base, and its gradient.
class Objective {
 public:
  Objective(const eqmath::FrequencySamples& samples, const std::vector<double>& base)
      : samples_(samples),
        base_(base),
        residual_(base.size()),
        plus_(base.size()),
        minus_(base.size()) {}

  double operator()(const std::vector<double>& x, std::vector<double>& grad) {
    const size_t bands = x.size() / kValuesPerBand;
    residual_ = base_;
    for (size_t b = 0; b < bands; ++b) {
      eqmath::BandResponsesDb(BandFromValues(&x[b * kValuesPerBand]), samples_, plus_);
      for (size_t i = 0; i < residual_.size(); ++i)
        residual_[i] += plus_[i];
    }
    if (!grad.empty()) {
      const double scale = 2.0 / static_cast<double>(residual_.size());
      for (size_t b = 0; b < bands; ++b) {
        for (int k = 0; k < kValuesPerBand; ++k) {
          double v[kValuesPerBand];
          std::copy_n(&x[b * kValuesPerBand], kValuesPerBand, v);
          v[k] += kStep;
          eqmath::BandResponsesDb(BandFromValues(v), samples_, plus_);
          v[k] -= 2 * kStep;
          eqmath::BandResponsesDb(BandFromValues(v), samples_, minus_);
          double g = 0;
          for (size_t i = 0; i < residual_.size(); ++i)
            g += residual_[i] * (plus_[i] - minus_[i]);
          grad[b * kValuesPerBand + static_cast<size_t>(k)] = scale * g / (2 * kStep);
        }
      }
    }
    return MeanSquare(residual_);
  }

  static double Call(const std::vector<double>& x, std::vector<double>& grad, void* self) {
    return (*static_cast<Objective*>(self))(x, grad);
  }

 private:
  const eqmath::FrequencySamples& samples_;
  const std::vector<double>& base_;
  std::vector<double> residual_, plus_, minus_;
};

std::vector<EqBand> RefineAgainst(const FitProblem& problem, const std::vector<double>& base,
                                  std::span<const EqBand> start) {
  if (start.empty()) return {};
  const size_t n = start.size() * kValuesPerBand;
  const Bounds bounds = BoundsOf(problem.Settings());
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
  Objective objective(problem.Samples(), base);
  nlopt::opt opt(nlopt::LD_LBFGS, static_cast<unsigned>(n));
  opt.set_lower_bounds(lower);
  opt.set_upper_bounds(upper);
  opt.set_min_objective(&Objective::Call, &objective);
  opt.set_ftol_rel(1e-7);
  opt.set_maxeval(kMaxEvaluations);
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
  const BandRanges r = FitRanges(s);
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
    if (start.gain != 0) band = RefineAgainst(problem, residual, std::span(&start, 1)).front();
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

// The band whose removal raises the error least, taken out and placed again where the error
// is largest, then all refined together.
std::vector<EqBand> Relocate(const FitProblem& problem, std::vector<EqBand> bands) {
  std::vector<double> residual = ResidualOf(problem, bands);
  size_t weakest = 0;
  double leastLoss = INFINITY;
  for (size_t b = 0; b < bands.size(); ++b) {
    std::vector<double> without = residual;
    AddBand(problem, bands[b], without, -1);
    const double loss = MeanSquare(without);
    if (loss < leastLoss) {
      leastLoss = loss;
      weakest = b;
    }
  }
  AddBand(problem, bands[weakest], residual, -1);
  bands[weakest] = Place(problem, residual, 1.0);
  return problem.Refine(bands);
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
  const double mean = settings.alignLevel
                          ? std::accumulate(difference.begin(), difference.end(), 0.0) /
                                static_cast<double>(difference.size())
                          : 0.0;
  offset_ = -mean;
  for (double d : difference)
    deviation_.push_back(d - mean);
  samples_ = eqmath::SampleFrequencies(grid_);
}

double FitProblem::Rms(std::span<const EqBand> bands) const {
  return std::sqrt(MeanSquare(ResidualOf(*this, bands)));
}

std::vector<EqBand> FitProblem::Refine(std::span<const EqBand> start) const {
  return RefineAgainst(*this, deviation_, start);
}

std::vector<EqBand> FitProblem::Snap(std::span<const EqBand> bands) const {
  const BandRanges ranges = FitRanges(settings_);
  std::vector<EqBand> snapped;
  for (const EqBand& b : bands)
    snapped.push_back(SnapToDevice(b, ranges));
  std::vector<double> residual = ResidualOf(*this, snapped);
  double score = MeanSquare(residual);
  std::vector<double> old(residual.size()), moved(residual.size()), trial(residual.size());
  // One step of each value either way, kept while it helps; a frequency step is 1/48 octave.
  for (int pass = 0; pass < 50; ++pass) {
    bool improved = false;
    for (EqBand& b : snapped) {
      eqmath::BandResponsesDb(b, samples_, old);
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
          eqmath::BandResponsesDb(c, samples_, moved);
          for (size_t i = 0; i < residual.size(); ++i)
            trial[i] = residual[i] - old[i] + moved[i];
          const double s = MeanSquare(trial);
          if (s < score - 1e-12) {
            score = s;
            residual.swap(trial);
            old.swap(moved);
            b = c;
            improved = true;
          }
        }
      }
    }
    if (!improved) break;
  }
  return snapped;
}

FitResult FitBands(const FitProblem& problem, int bandCount) {
  FitResult result;
  result.rmsBefore = problem.Rms({});
  Candidate best;
  for (double qScale : kStartQScales) {
    Candidate c = Score(problem, problem.Refine(GreedyStart(problem, bandCount, qScale)));
    if (c.rms < best.rms) best = std::move(c);
  }
  for (int i = 0; i < kRelocations && bandCount > 0; ++i) {
    Candidate c = Score(problem, Relocate(problem, best.continuous));
    if (!(c.rms < best.rms)) break;
    best = std::move(c);
  }
  result.bands = best.snapped;
  std::sort(result.bands.begin(), result.bands.end(),
            [](const EqBand& a, const EqBand& b) { return a.frequency < b.frequency; });
  result.rmsAfter = bandCount > 0 ? best.rms : result.rmsBefore;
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
