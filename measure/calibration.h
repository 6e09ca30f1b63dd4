#pragma once
// A measurement microphone's calibration: its deviation over frequency, taken off every
// measurement made with it, and its sensitivity, which turns dBFS into dB SPL.
//
// The files are as REW and the makers of USB measurement microphones write them: comment lines
// (starting with * or #, or quoted), an optional first line such as
// "Sens Factor =-1.5dB, SERNO: 7000001", then frequency and dB (and phase, ignored) per line,
// in any of the encodings params::DecodeText knows.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "eqmath/curve.h"
#include "params/text.h"

namespace measure {

struct Calibration {
  eqmath::Curve deviation;            // dB the microphone reads too high
  std::optional<double> sensitivity;  // dBFS at 94 dB SPL
  std::optional<double> sensFactor;   // the file's "Sens Factor", kept for the record
  std::string description;            // the file's first line, for the measurement's header
};

struct CalibrationRead {
  Calibration calibration;
  std::optional<params::Text> error;  // set: refused, with the line where it can tell
  bool Ok() const { return !error; }
};

CalibrationRead ParseCalibration(std::string_view bytes);
// The same on a regular file of at most 1 MiB, read without blocking.
CalibrationRead ReadCalibrationFile(const std::filesystem::path& path);

}  // namespace measure
