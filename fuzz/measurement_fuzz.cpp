// The measurement, target and microphone calibration readers on arbitrary text: a refused input
// gives an empty curve, an accepted one has enough points, rising positive frequencies and
// finite levels (and a finite sensitivity factor), and the fit problem built on it stays finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "eqfit/fitter.h"
#include "files/calibration_file.h"
#include "files/response_file.h"

namespace {

void Check(const files::CurveRead& r, size_t minimumPoints) {
  const files::ResponseCurve& c = r.curve;
  if (c.hz.size() != c.db.size()) std::abort();
  if (!r.Ok()) {
    if (!c.Empty() || r.error->message.Empty()) std::abort();
    return;
  }
  if (c.hz.size() < minimumPoints) std::abort();
  for (size_t i = 0; i < c.hz.size(); ++i) {
    if (!(c.hz[i] > 0) || !std::isfinite(c.hz[i]) || !std::isfinite(c.db[i])) std::abort();
    if (i > 0 && !(c.hz[i] > c.hz[i - 1])) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const files::CurveRead measurement = files::ParseMeasurement(text);
  Check(measurement, files::kMinMeasurementPoints);
  const files::CurveRead target = files::ParseTarget(text);
  Check(target, 2);
  const files::CalibrationRead calibration = files::ParseCalibration(text);
  Check({calibration.calibration.deviation, calibration.error}, 2);
  if (calibration.calibration.sensFactor && !std::isfinite(*calibration.calibration.sensFactor))
    std::abort();
  if (!measurement.Ok()) return 0;
  const eqfit::FitProblem problem({measurement.curve.hz, measurement.curve.db},
                                  {target.curve.hz, target.curve.db}, {}, eqfit::FitSettings{});
  if (!problem.Error().Empty()) return 0;
  // Levels far apart can overflow the power sums; what comes out must still be a number or the
  // problem refused.
  for (double d : problem.Deviation()) {
    if (std::isnan(d)) std::abort();
  }
  return 0;
}
