/*
 * Reads curve levels by interpolating over log frequency and builds log-spaced grids to read them
 * on, relying on callers for positive, rising frequencies.
 */
#include "eqmath/curve.h"

#include <algorithm>
#include <cmath>

namespace eqmath {

double LevelAt(const Curve& curve, double hz) {
  const std::vector<double>& f = curve.hz;
  if (f.empty()) return 0.0;
  if (hz <= f.front()) return curve.db.front();
  if (hz >= f.back()) return curve.db.back();
  // The end checks above leave hz strictly inside, so hi is at least 1 and lo cannot wrap.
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

std::vector<double> LogGrid(double from, double to, int pointsPerOctave) {
  const double octaves = std::log2(to / from);
  // 20 to 20000 Hz at 48 gives 478.4, so 479 steps and 480 points; the minimum of 1 avoids
  // dividing by zero when from equals to.
  const int steps = std::max(1, static_cast<int>(std::ceil(octaves * pointsPerOctave)));
  std::vector<double> grid;
  grid.reserve(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i)
    grid.push_back(from * std::exp2(octaves * i / steps));
  // Rounding in exp2 could miss the end slightly.
  grid.back() = to;
  return grid;
}

}  // namespace eqmath
