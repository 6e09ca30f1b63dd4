#pragma once
// A measurement as REW writes its text export: comment lines starting with '*' that say how it
// was measured, then "frequency, SPL, phase" per line. REW, the window's "导入测量..." and
// veltrano-tune autoeq read it back.
#include <string>
#include <vector>

#include "measure/measurement.h"
#include "measure/response.h"

namespace measure {

struct RewHeader {
  std::vector<std::string> lines;  // each written after "* "
};

// How it was measured, as the header says it: the program, the nodes and channels, the sweep,
// the timing reference, the calibration (read from calibrationFile), the unit and the figures.
RewHeader DescribeMeasurement(const MeasureOptions& options, const Measurement& result,
                              const std::string& program, const std::string& calibrationFile);

// Without a phase for every point (an average), two columns.
std::string WriteRewText(const Response& response, const RewHeader& header);

}  // namespace measure
