#pragma once
// A level over frequency, and the curve operations the fitter and the chart share: reading a
// level between points, power smoothing, and the log-spaced grid the fit is scored on.
#include <vector>

namespace eqfit {

// hz rises strictly and is above 0; db has one level per frequency.
struct Curve {
  std::vector<double> hz;
  std::vector<double> db;
  bool Empty() const { return hz.empty(); }
};

// Linear in dB between neighbouring points on a log-frequency axis and held at the end values
// beyond them, as REW joins house-curve points; 0 dB everywhere for an empty curve.
double LevelAt(const Curve& curve, double hz);

// Levels of the curve at every frequency of grid (each above 0).
std::vector<double> LevelsAt(const Curve& curve, const std::vector<double>& grid);

// Power smoothing: each point becomes the mean power of the points within octaves / 2 of it
// on either side, so a narrow null does not pull the level down as a mean of decibels would.
Curve SmoothPower(const Curve& curve, double octaves = 1.0 / 6);

// Frequencies from `from` to `to` (both kept), evenly spaced on a log axis, pointsPerOctave to
// an octave or a little more so that both ends fall on the grid.
std::vector<double> LogGrid(double from, double to, int pointsPerOctave);

}  // namespace eqfit
