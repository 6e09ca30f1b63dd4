/*
 * Rounds equaliser values toward zero to multiples of a step; both public functions share one
 * helper and differ only in the sign of the nudge.
 */
#include "controls/eq_math.h"

#include <cmath>

namespace controls {

namespace {
constexpr double kNudge = 0.00001;

double SnapWith(double value, double step, double nudge) {
  if (std::fabs(step) < kNudge) return value;
  // The nudge rescues quotients that land just below a whole number: 0.3 / 0.1 computes as
  // 2.999..., which alone would truncate to 2.
  const double k = std::trunc((value + nudge) / step);
  return k != 0.0 ? k * step : value;
}
}  // namespace

double SnapToStep(double value, double step) {
  const double sign = value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
  return SnapWith(value, step, kNudge * sign);
}

double SnapQToStep(double value, double step) { return SnapWith(value, step, kNudge); }

}  // namespace controls
