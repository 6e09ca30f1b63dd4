#pragma once
// Readers of the text files that hold a level over frequency: a room measurement and a target
// curve.
//
// Lines end with LF, CRLF or a CR alone.
//
// Measurements: REW's text export (lines starting with * are comments; frequency, SPL and an
// optional phase), .frd files, and CSV with a header row. Columns are split by spaces, tabs,
// commas or semicolons; decimals are written with a dot or, where the columns are split by
// something else, a comma ("20,5;75,1"), the file's style as files/text_lexer.h decides it.
// Text is decoded as files/text_encoding.h says. Columns after the second are ignored. Points
// at 0 Hz are dropped (a linear export starts there, a log axis cannot show it).
//
// Targets: the same text, frequency and level per line, as REW's house curves and the target
// files of Debian's drc package are written; their 0 Hz points are dropped too.
//
// A file is refused with a message naming why, to be shown in the user's language: fewer points
// than the kind needs, frequencies that do not rise, no numbers, a number that is not finite, a
// level outside kMeasurementLevel (files/limits.h), a filter-settings file, a file that is not
// text, and for files on disk anything but a regular file under kResponseFileLimit.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/text.h"

namespace files {

// A level over frequency as the file gives it: hz rises strictly and is above 0.
struct ResponseCurve {
  std::vector<double> hz;
  std::vector<double> db;
  bool Empty() const { return hz.empty(); }
};

// A measurement needs this many points to say anything about a room.
constexpr size_t kMinMeasurementPoints = 10;

struct ReadError {
  int line = 0;  // 1-based; 0 when the file as a whole is at fault
  params::Text message;
  // The file is a filter list: the filter import takes it, and the refusal says where.
  bool filterList = false;
};

struct CurveRead {
  ResponseCurve curve;
  std::optional<ReadError> error;  // set: the file is refused and curve is empty
  bool Ok() const { return !error; }
};

CurveRead ParseMeasurement(std::string_view text);
// Whether a text that is no filter list would be read as a measurement.
bool ReadsAsMeasurement(std::string_view text);
CurveRead ParseTarget(std::string_view text);
// A measurement microphone's deviation (files/calibration_file.h): the same lines, at least two.
CurveRead ParseCalibrationCurve(std::string_view text);

// The same on the file at path, read without blocking and only when it is a regular file.
CurveRead ReadMeasurementFile(const std::filesystem::path& path);
CurveRead ReadTargetFile(const std::filesystem::path& path);

}  // namespace files
