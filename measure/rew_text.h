#pragma once
// A measurement as REW writes its text export: comment lines starting with '*' that say how it
// was measured, then "frequency, SPL, phase" per line. REW, the window's "导入测量..." and
// veltrano-tune autoeq read it back.
#include <string>
#include <vector>

#include "measure/response.h"

namespace measure {

struct RewHeader {
  std::vector<std::string> lines;  // each written after "* "
};

// Without a phase for every point (an average), two columns.
std::string WriteRewText(const Response& response, const RewHeader& header);

}  // namespace measure
