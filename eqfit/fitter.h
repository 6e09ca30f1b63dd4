#pragma once
// Fits a channel's peaking bands to a room measurement.
//
// The measurement is taken with the channel's bands flat; its corners (high- and low-pass) are
// part of what is measured against, as they stay as they are. The measurement is smoothed by
// 1/6 octave in power, read on a log grid over the fit range, and moved in level so that its
// mean difference to the target is 0. Grid points where the corners cut by more than 3 dB are
// left out: the user chose that roll-off and boosting against it only wastes headroom.
//
// Safe by construction, because a null is a property of one seat and boosting it costs
// headroom and can hurt a driver: the bands' summed response stays at or below the boost limit
// everywhere in the fit range (not only each band's gain); no two bands that boost or cut lie
// closer than 1/12 octave, so they cannot stack on one frequency; and dips of the smoothed
// measurement narrower than 1/3 octave are not filled (the fit meets them at the level of
// their rims, so it cuts around them instead of boosting into them).
//
// The bands minimise the RMS difference to the target and are scored after snapping to what
// the device holds (whole hertz, 0.1 dB, Q codes of 0.05), with both limits kept on that grid.
//
// Optimiser: NLopt's L-BFGS, a local gradient method with bounds, on log frequency, gain and
// log Q. The error is a smooth sum of squares in dB, worked out from the bands' power ratios
// with one logarithm per point and an analytic gradient; the limits enter it as penalties while
// it searches, and are enforced exactly on the device's grid. It starts from bands placed one by
// one where they take away most of the remaining error, from deterministic scattered starts,
// and by moving the band that helps least to where the error is largest. The best of these
// after snapping wins.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "eqmath/curve.h"
#include "eqmath/eq_math.h"
#include "params/text.h"

namespace eqfit {

using eqmath::EqBand;

// What a peaking band may hold.
struct BandRanges {
  double frequencyMin = 20;
  double frequencyMax = 20000;
  double gainMin = -10;
  double gainMax = 10;
  double qMin = 0.3;
  double qMax = 8;
};

struct FitSettings {
  double from = 40;  // Hz, the fit range
  double to = 16000;
  // dB: the most the bands together may add anywhere in the fit range.
  double maxBoost = 3;
  // No two bands that boost or cut closer than this.
  double minSpacingOctaves = 1.0 / 12;
  // Dips of the smoothed measurement narrower than this are not filled; 0 fills every dip
  // (right for another equaliser's response, where a narrow boost is meant).
  double broadDipOctaves = 1.0 / 3;
  double smoothingOctaves = 1.0 / 6;
  int pointsPerOctave = 24;
  BandRanges ranges;
  // A room measurement is moved in level to meet the target. Another equaliser's response is
  // met as it is: its level is part of what the bands must do.
  bool alignLevel = true;
  // Past this, every local search ends at once and the fit gives the best it has found: a
  // caller that must answer in time bounds the fit's worst case.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// The measurement on the fit grid, level aligned to the target.
class FitProblem {
 public:
  // corners: the channel's bands that the fit leaves as they are.
  FitProblem(const eqmath::Curve& measurement, const eqmath::Curve& target,
             std::span<const EqBand> corners, const FitSettings& settings);

  // Empty when the problem can be fitted; otherwise why not, to be shown in the user's
  // language.
  const params::Text& Error() const { return error_; }

  const FitSettings& Settings() const { return settings_; }
  const eqmath::Curve& Smoothed() const { return smoothed_; }
  // dB added to the smoothed measurement to align it with the target.
  double LevelOffset() const { return offset_; }
  // The fit grid and the error on it with every peaking band flat.
  const std::vector<double>& Grid() const { return grid_; }
  const std::vector<double>& Deviation() const { return deviation_; }
  const eqmath::FrequencySamples& Samples() const { return samples_; }
  // Where the boost limit is checked: the whole fit range, finely.
  const eqmath::FrequencySamples& LimitSamples() const { return limitSamples_; }
  // The ranges a fitted band may use: the channel's, within the fit range and the boost limit.
  const BandRanges& FitRanges() const { return fitRanges_; }
  // Whether bands keep both limits: the summed boost and the spacing.
  bool Safe(std::span<const EqBand> bands) const;

  // RMS error in dB on the grid with these peaking bands.
  double Rms(std::span<const EqBand> bands) const;
  // A local least-squares fit from start, each value kept within its range.
  std::vector<EqBand> Refine(std::span<const EqBand> start) const;
  // A local fit of start with the fixed bands in place as they are.
  std::vector<EqBand> Refine(std::span<const EqBand> start, std::span<const EqBand> fixed) const;
  // The nearest values the device holds, moved and lowered until they are safe, then improved
  // one grid step at a time while that lowers the error and keeps them safe.
  std::vector<EqBand> Snap(std::span<const EqBand> bands) const;

 private:
  FitSettings settings_;
  eqmath::Curve smoothed_;
  double offset_ = 0;
  std::vector<double> grid_;
  std::vector<double> deviation_;
  eqmath::FrequencySamples samples_;
  eqmath::FrequencySamples limitSamples_;
  BandRanges fitRanges_;
  params::Text error_;
};

struct FitResult {
  std::vector<EqBand> bands;  // in the device's values, sorted by frequency
  double rmsBefore = 0;       // dB, bands flat
  double rmsAfter = 0;        // dB, with bands
};

// What a fit run off the window's thread reports and obeys: how far it is (0 to 1), and a flag
// that stops it early (its result is then of no use).
struct FitControl {
  std::function<void(double)> progress;
  const std::atomic<bool>* cancel = nullptr;
  // How long a filter file's landing may search (see filter_landing.h); unset, its own budget.
  // A check of what the search finds sets a long one, so that the answer does not depend on
  // how busy the machine is.
  std::optional<std::chrono::milliseconds> budget;
  bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};

// Fits bandCount peaking bands; the problem must have no error.
FitResult FitBands(const FitProblem& problem, int bandCount, const FitControl& control = {});

// A value of the device's grid: whole hertz, 0.1 dB and the Q codes, each within ranges.
EqBand SnapToDevice(const EqBand& band, const BandRanges& ranges);
// True when the band's nearest values on the device's grid lie within ranges, so that
// SnapToDevice only rounds it.
bool FitsDevice(const EqBand& band, const BandRanges& ranges);

// The measurement with bands applied: the level each point would have.
eqmath::Curve Predict(const eqmath::Curve& measurement, std::span<const EqBand> bands);

}  // namespace eqfit
