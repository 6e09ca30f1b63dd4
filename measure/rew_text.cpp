#include "measure/rew_text.h"

#include <cstdio>

namespace measure {

std::string WriteRewText(const Response& response, const RewHeader& header) {
  std::string out;
  for (const std::string& line : header.lines)
    out += "* " + line + "\n";
  // An average has no phase; REW writes such a file with two columns.
  const bool phase = response.phase.size() == response.hz.size();
  out += phase ? "*\n* Freq(Hz), SPL(dB), Phase(degrees)\n" : "*\n* Freq(Hz), SPL(dB)\n";
  char text[96];
  for (size_t i = 0; i < response.hz.size(); ++i) {
    if (phase) {
      std::snprintf(text, sizeof text, "%.6f, %.3f, %.4f\n", response.hz[i], response.db[i],
                    response.phase[i]);
    } else {
      std::snprintf(text, sizeof text, "%.6f, %.3f\n", response.hz[i], response.db[i]);
    }
    out += text;
  }
  return out;
}

}  // namespace measure
