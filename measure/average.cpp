/*
 * Averages curves as power on the first curve's frequency grid, where the others are read by
 * level.
 */
#include "measure/average.h"

#include <cmath>

namespace measure {

eqmath::Curve PowerAverage(const std::vector<eqmath::Curve>& curves) {
  if (curves.empty()) return {};
  eqmath::Curve out;
  out.hz = curves.front().hz;
  out.db.reserve(out.hz.size());
  for (size_t i = 0; i < out.hz.size(); ++i) {
    double power = std::pow(10.0, curves.front().db[i] / 10);
    for (size_t k = 1; k < curves.size(); ++k)
      power += std::pow(10.0, eqmath::LevelAt(curves[k], out.hz[i]) / 10);
    // 0 dB and -20 dB give 10 log10(1.01 / 2), about -2.97 dB.
    out.db.push_back(10 * std::log10(power / static_cast<double>(curves.size())));
  }
  return out;
}

}  // namespace measure
