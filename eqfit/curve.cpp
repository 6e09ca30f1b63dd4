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

namespace {

// A sum of powers as a reference level and the sum relative to it. Adding two never subtracts,
// so the window after a very loud point does not lose its quiet ones to rounding, as running
// sums would.
struct PowerSum {
  double referenceDb = 0;
  double sum = 0;  // 0: nothing added yet
};

PowerSum Add(PowerSum a, PowerSum b) {
  if (a.sum == 0) return b;
  if (b.sum == 0) return a;
  if (a.referenceDb < b.referenceDb) std::swap(a, b);
  return {a.referenceDb, a.sum + b.sum * std::pow(10.0, (b.referenceDb - a.referenceDb) / 10)};
}

}  // namespace

Curve SmoothPower(const Curve& curve, double octaves) {
  const size_t n = curve.hz.size();
  Curve out;
  out.hz = curve.hz;
  out.db.resize(n);
  // A segment tree over the points: any window is the sum of at most 2 log2(n) nodes.
  std::vector<PowerSum> tree(2 * n);
  for (size_t i = 0; i < n; ++i)
    tree[n + i] = {curve.db[i], 1.0};
  for (size_t i = n; i-- > 1;)
    tree[i] = Add(tree[2 * i], tree[2 * i + 1]);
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
    PowerSum window;
    for (size_t l = lo + n, r = hi + 1 + n; l < r; l /= 2, r /= 2) {
      if (l & 1) window = Add(window, tree[l++]);
      if (r & 1) window = Add(window, tree[--r]);
    }
    out.db[i] = window.referenceDb + 10 * std::log10(window.sum / static_cast<double>(hi + 1 - lo));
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
