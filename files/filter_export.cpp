/*
 * Sorts a copy of the bands by frequency and prints one line for each under a header that depends
 * on the format. Numbers run from 1 in sorted order, so they need not match the caller's.
 */
#include "files/filter_export.h"

#include <algorithm>
#include <cstdio>

namespace files {

std::string WriteFilterSettings(std::vector<FilterBand> bands, std::string_view title,
                                std::string_view name, FilterFileFormat format) {
  // Stable, so bands at the same frequency keep the caller's order.
  std::stable_sort(bands.begin(), bands.end(), [](const FilterBand& a, const FilterBand& b) {
    return a.frequency < b.frequency;
  });
  std::string out;
  if (format == FilterFileFormat::kRew) {
    out = "Filter Settings file\n\nNotes:Veltrano " + std::string(title) +
          "\n\nEqualiser: Generic\n" + std::string(name) + "\n";
  } else {
    out = "# Veltrano " + std::string(title) + "\n";
  }
  char line[128];
  int number = 0;
  for (const FilterBand& b : bands) {
    ++number;
    // The values are on the device's grid: whole hertz, 0.1 dB, Q in steps of 0.05.
    if (format == FilterFileFormat::kRew) {
      std::snprintf(line, sizeof line,
                    "Filter %2d: ON  PK       Fc %7.0f Hz  Gain %6.2f dB  Q %6.3f\n", number,
                    b.frequency, b.gain == 0 ? 0.0 : b.gain, b.q);
    } else {
      // Negative zero equals 0, so the test prints it as "0.0", not "-0.0". Q needs two decimals
      // here: 4.05 would lose its last step with one.
      std::snprintf(line, sizeof line, "Filter %d: ON PK Fc %.0f Hz Gain %.1f dB Q %.2f\n", number,
                    b.frequency, b.gain == 0 ? 0.0 : b.gain, b.q);
    }
    out += line;
  }
  return out;
}

}  // namespace files
