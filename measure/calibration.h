#pragma once
// A measurement microphone's calibration as the measurement takes it off: its deviation over
// frequency (files/calibration_file.h reads it from the microphone's file) and its sensitivity,
// which turns dBFS into dB SPL.
#include <optional>
#include <string>

#include "eqmath/curve.h"
#include "files/calibration_file.h"

namespace measure {

struct Calibration {
  eqmath::Curve deviation;            // dB the microphone reads too high
  std::optional<double> sensitivity;  // dBFS at 94 dB SPL
  std::optional<double> sensFactor;   // the file's "Sens Factor", kept for the record
  std::string description;            // the file's first line, for the measurement's header

  static Calibration Of(const files::CalibrationFile& file) {
    return {
        {file.deviation.hz, file.deviation.db}, std::nullopt, file.sensFactor, file.description};
  }
};

}  // namespace measure
