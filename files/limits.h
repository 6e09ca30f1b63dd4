#pragma once
// The limits of what the readers take, in one table: the checks and the numbers the messages
// give are both made from it.
#include <cstddef>
#include <string_view>

#include "params/text.h"

namespace files {

struct Range {
  double min;
  double max;
  std::string_view unit;  // "Hz", "dB"; empty for a number without one
  bool Holds(double v) const { return v >= min && v <= max; }
};

// What the response maths can compute at the device's 48 kHz and what a real filter holds;
// beyond these a value is a typing error, not a filter to fit.
inline constexpr Range kFilterFrequency{1, 23000, "Hz"};
inline constexpr Range kFilterGain{-60, 60, "dB"};
inline constexpr Range kFilterQ{0.01, 1000, ""};
// What a sound level in dB SPL (or a level relative to one, as targets give them) may be; a
// value beyond is a typing error or a broken export, not a room to fit.
inline constexpr Range kMeasurementLevel{-50, 200, "dB"};

// A filter list is a few kilobytes; a file far larger is not one.
inline constexpr size_t kFilterFileLimit = size_t{1} << 20;
// An export at REW's finest log spacing is about 50 kB; a linear one of 64k points about 2 MB
// would be too big, and that is what REW's 1/48 octave export is for.
inline constexpr size_t kResponseFileLimit = size_t{1} << 20;

// "1～23000 Hz", "0.01～1000".
params::Text RangeText(const Range& range);
// "1 MiB", "512 KiB", "100 B".
params::Text SizeText(size_t bytes);

}  // namespace files
