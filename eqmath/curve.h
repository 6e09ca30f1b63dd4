#pragma once
// A level over frequency, as the fitter and the chart share it: reading a level between points
// and the log-spaced grid the fit is scored on.
#include <vector>

namespace eqmath {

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

// Frequencies from `from` to `to` (both kept), evenly spaced on a log axis, pointsPerOctave to
// an octave or a little more so that both ends fall on the grid.
std::vector<double> LogGrid(double from, double to, int pointsPerOctave);

}  // namespace eqmath
