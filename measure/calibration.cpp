/*
 * Turns a microphone's calibration file into a deviation curve, with the sensitivity factor and
 * description from its header. ReadCalibrationFile loads the bytes under a size limit and gives
 * each failure its own message; on success it hands them to ParseCalibration, which decodes the
 * text and leaves the numbers to eqfit. A second pass over the lines then picks out the header
 * details, but only once the curve has parsed, so a failure carries an error and no partial
 * calibration.
 */
#include "measure/calibration.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "eqfit/response_file.h"
#include "params/input_file.h"
#include "params/text_encoding.h"

namespace measure {

namespace {

using params::Literal;
using params::Tr;

// The quote counts as a blank, so a quoted header line loses its quotes. Dropping \r lets the
// caller split CRLF text on \n alone.
std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\f\v\"";
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// "Sens Factor =-1.378dB" anywhere on a line, in any case.
std::optional<double> SensFactor(std::string_view line) {
  // Lowering byte by byte keeps the length, so an index found in the copy also holds in line.
  std::string lower(line);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const size_t at = lower.find("sens factor");
  if (at == std::string::npos) return std::nullopt;
  const size_t eq = lower.find('=', at);
  if (eq == std::string::npos) return std::nullopt;
  // from_chars reads ".27710" as strtod does, and stops at "dB".
  std::string_view number = Trim(line.substr(eq + 1));
  // from_chars accepts a minus sign but no leading plus.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars also reads "inf" and "nan", which the last test turns away.
  if (ec != std::errc{} || end == number.data() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

CalibrationRead ParseCalibration(std::string_view bytes) {
  const std::string text = params::DecodeText(bytes);
  CalibrationRead read;
  const eqfit::CurveRead curve = eqfit::ParseCalibration(text);
  if (!curve.Ok()) {
    read.error = curve.error->message;
    return read;
  }
  read.calibration.deviation = curve.curve;
  const std::string_view all = text;
  for (size_t pos = 0; pos < all.size();) {
    size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = Trim(all.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty()) continue;
    // The lines are views into text, a local, so the description has to be a copy.
    if (read.calibration.description.empty() && !std::isdigit(static_cast<unsigned char>(line[0])))
      read.calibration.description = std::string(line);
    if (!read.calibration.sensFactor) read.calibration.sensFactor = SensFactor(line);
    // Tested last, so that the first line of numbers is still searched for a factor.
    if (std::isdigit(static_cast<unsigned char>(line[0]))) break;  // the numbers have begun
  }
  return read;
}

CalibrationRead ReadCalibrationFile(const std::filesystem::path& path) {
  const params::InputFile file = params::ReadInputFile(path, eqfit::kResponseFileLimit);
  CalibrationRead read;
  const params::Text why = Literal(std::strerror(file.systemError));
  switch (file.status) {
    case params::InputFileStatus::kOk:
      return ParseCalibration(file.bytes);
    case params::InputFileStatus::kCannotOpen:
      read.error = Tr(QT_TRANSLATE_NOOP("veltrano", "无法打开文件（%1）"), {why});
      break;
    case params::InputFileStatus::kNotRegularFile:
      read.error = Tr(QT_TRANSLATE_NOOP("veltrano", "不是普通文件（文件夹、管道和设备不能读取）"));
      break;
    case params::InputFileStatus::kTooLarge:
      read.error = Tr(QT_TRANSLATE_NOOP("veltrano", "话筒校准文件太大（不超过 1 MiB）"));
      break;
    case params::InputFileStatus::kReadError:
      read.error = Tr(QT_TRANSLATE_NOOP("veltrano", "读取文件失败（%1）"), {why});
      break;
  }
  return read;
}

}  // namespace measure
