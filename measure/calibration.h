#pragma once
// A measurement microphone's calibration: its deviation over frequency, taken off every
// measurement made with it, and its sensitivity, which turns dBFS into dB SPL.
#include <optional>
#include <string>

#include "eqmath/curve.h"

namespace measure {

struct Calibration {
  eqmath::Curve deviation;            // dB the microphone reads too high
  std::optional<double> sensitivity;  // dBFS at 94 dB SPL
  std::string description;            // the file's own first line, for the header
};

}  // namespace measure
