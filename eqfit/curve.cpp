#include "eqfit/curve.h"

#include <algorithm>
#include <cmath>

namespace eqfit {

double LevelAt(const Curve& curve, double hz) {
  const std::vector<double>& f = curve.hz;
  if (f.empty()) return 0.0;
  if (hz <= f.front()) return curve.db.front();
  if (hz >= f.back()) return curve.db.back();
  const size_t hi = static_cast<size_t>(std::upper_bound(f.begin(), f.end(), hz) - f.begin());
  const size_t lo = hi - 1;
  const double t = std::log(hz / f[lo]) / std::log(f[hi] / f[lo]);
  return curve.db[lo] + t * (curve.db[hi] - curve.db[lo]);
}

std::vector<double> LevelsAt(const Curve& curve, const std::vector<double>& grid) {
  std::vector<double> levels;
  levels.reserve(grid.size());
  for (double hz : grid)
    levels.push_back(LevelAt(curve, hz));
  return levels;
}

Curve SmoothPower(const Curve& curve, double octaves) {
  const size_t n = curve.hz.size();
  Curve out;
  out.hz = curve.hz;
  out.db.resize(n);
  // Running sums of power relative to the loudest point, so that 120 dB SPL does not overflow
  // and a quiet stretch keeps its precision.
  const double top = n ? *std::max_element(curve.db.begin(), curve.db.end()) : 0.0;
  std::vector<double> sum(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i)
    sum[i + 1] = sum[i] + std::pow(10.0, (curve.db[i] - top) / 10);
  const double half = std::exp2(octaves / 2);
  size_t lo = 0;
  size_t hi = 0;
  for (size_t i = 0; i < n; ++i) {
    const double f = curve.hz[i];
    while (curve.hz[lo] < f / half)
      ++lo;
    hi = std::max(hi, i);
    while (hi + 1 < n && curve.hz[hi + 1] <= f * half)
      ++hi;
    const double mean = (sum[hi + 1] - sum[lo]) / static_cast<double>(hi + 1 - lo);
    out.db[i] = top + 10 * std::log10(mean);
  }
  return out;
}

std::vector<double> LogGrid(double from, double to, int pointsPerOctave) {
  const double octaves = std::log2(to / from);
  const int steps = std::max(1, static_cast<int>(std::ceil(octaves * pointsPerOctave)));
  std::vector<double> grid;
  grid.reserve(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i)
    grid.push_back(from * std::exp2(octaves * i / steps));
  grid.back() = to;
  return grid;
}

}  // namespace eqfit
