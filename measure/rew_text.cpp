#include "measure/rew_text.h"

#include <cstdio>

namespace measure {

std::string WriteRewText(const Response& response, const RewHeader& header) {
  std::string out;
  for (const std::string& line : header.lines)
    out += "* " + line + "\n";
  out += "*\n* Freq(Hz), SPL(dB), Phase(degrees)\n";
  char text[96];
  for (size_t i = 0; i < response.hz.size(); ++i) {
    std::snprintf(text, sizeof text, "%.6f, %.3f, %.4f\n", response.hz[i], response.db[i],
                  i < response.phase.size() ? response.phase[i] : 0.0);
    out += text;
  }
  return out;
}

}  // namespace measure
