#pragma once
// A measurement microphone's calibration file, as REW and the makers of USB measurement
// microphones write them: comment lines (starting with * or #, or quoted), an optional first
// line such as "Sens Factor =-1.5dB, SERNO: 7000001", then frequency and dB (and phase, ignored)
// per line. The lines are read as files/response_file.h reads a measurement's, in any encoding
// files/text_encoding.h knows; at least two points.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/response_file.h"

namespace files {

struct CalibrationFile {
  ResponseCurve deviation;           // dB the microphone reads too high
  std::optional<double> sensFactor;  // the "Sens Factor" line's, as the file gives it
  std::string description;           // the file's first line that is not a number
};

struct CalibrationRead {
  CalibrationFile calibration;
  std::optional<ReadError> error;  // set: refused, calibration is empty
  bool Ok() const { return !error; }
};

CalibrationRead ParseCalibration(std::string_view bytes);
// The same on a regular file of at most kResponseFileLimit, read without blocking.
CalibrationRead ReadCalibrationFile(const std::filesystem::path& path);

}  // namespace files
