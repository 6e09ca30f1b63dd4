#pragma once
// The reference the fitter is measured against: many bounded least-squares fits from random
// starts, each snapped to the device, far slower than the fitter itself.
#include <cmath>
#include <random>
#include <vector>

#include "eqfit/fitter.h"

namespace testrooms {

// The best snapped result of many least-squares fits from random starts.
inline double MultiStartReference(const eqfit::FitProblem& problem, int bandCount, int starts) {
  const eqfit::FitSettings& s = problem.Settings();
  std::mt19937 engine(12345);
  std::uniform_real_distribution<double> logHz(std::log2(s.from), std::log2(s.to));
  std::uniform_real_distribution<double> gain(s.ranges.gainMin, s.maxBoost);
  std::uniform_real_distribution<double> logQ(std::log2(s.ranges.qMin), std::log2(s.ranges.qMax));
  double best = INFINITY;
  for (int i = 0; i < starts; ++i) {
    std::vector<eqfit::EqBand> start;
    for (int b = 0; b < bandCount; ++b)
      start.push_back(eqfit::EqBand{eqmath::EqBandKind::Peaking, std::exp2(logHz(engine)),
                                    gain(engine), std::exp2(logQ(engine))});
    best = std::min(best, problem.Rms(problem.Snap(problem.Refine(start))));
  }
  return best;
}

}  // namespace testrooms
