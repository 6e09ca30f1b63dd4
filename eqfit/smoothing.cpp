#include "eqfit/smoothing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eqfit {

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

eqmath::Curve SmoothPower(const eqmath::Curve& curve, double octaves) {
  const size_t n = curve.hz.size();
  eqmath::Curve out;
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

}  // namespace eqfit
