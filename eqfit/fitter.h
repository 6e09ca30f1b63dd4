#pragma once
// Fits a channel's peaking bands to a room measurement.
//
// The measurement is taken with the channel's bands flat; its corners (high- and low-pass) are
// part of what is measured against, as they stay as they are. The measurement is smoothed by
// 1/6 octave in power, read on a log grid over the fit range, and moved in level so that its
// mean difference to the target is 0. Grid points where the corners cut by more than 3 dB are
// left out: the user chose that roll-off and boosting against it only wastes headroom.
//
// The bands minimise the RMS difference to the target and are scored after snapping to what
// the device holds (whole hertz, 0.1 dB, Q codes of 0.05).
//
// Optimiser: NLopt's L-BFGS, a local gradient method with bounds, on log frequency, gain and
// log Q. The error is a smooth sum of squares, and each band's gradient comes from central
// differences of that band alone, which costs six band evaluations instead of a whole
// evaluation per value. It starts from bands placed one by one where they take away most of the
// remaining error (at the largest deviations, within the boost limit), and restarts a few times
// deterministically: from starts with wider and narrower bands, and by moving the band that
// helps least to where the error is largest. The best of these after snapping wins.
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
  double maxBoost = 3;  // dB; boosting into a room's nulls wastes headroom
  double smoothingOctaves = 1.0 / 6;
  int pointsPerOctave = 24;
  BandRanges ranges;
  // A room measurement is moved in level to meet the target. Another equaliser's response is
  // met as it is: its level is part of what the bands must do.
  bool alignLevel = true;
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

  // RMS error in dB on the grid with these peaking bands.
  double Rms(std::span<const EqBand> bands) const;
  // A local least-squares fit from start, each value kept within its range.
  std::vector<EqBand> Refine(std::span<const EqBand> start) const;
  // The nearest values the device holds, then improved one grid step at a time while that
  // lowers the error.
  std::vector<EqBand> Snap(std::span<const EqBand> bands) const;

 private:
  FitSettings settings_;
  eqmath::Curve smoothed_;
  double offset_ = 0;
  std::vector<double> grid_;
  std::vector<double> deviation_;
  eqmath::FrequencySamples samples_;
  params::Text error_;
};

struct FitResult {
  std::vector<EqBand> bands;  // in the device's values, sorted by frequency
  double rmsBefore = 0;       // dB, bands flat
  double rmsAfter = 0;        // dB, with bands
};

// Fits bandCount peaking bands; the problem must have no error.
FitResult FitBands(const FitProblem& problem, int bandCount);

// A value of the device's grid: whole hertz, 0.1 dB and the Q codes, each within ranges.
EqBand SnapToDevice(const EqBand& band, const BandRanges& ranges);
// True when the band's nearest values on the device's grid lie within ranges, so that
// SnapToDevice only rounds it.
bool FitsDevice(const EqBand& band, const BandRanges& ranges);

// The measurement with bands applied: the level each point would have.
eqmath::Curve Predict(const eqmath::Curve& measurement, std::span<const EqBand> bands);

}  // namespace eqfit
