/*
 * Turns a calibration file's bytes into a curve and two optional facts from its header. The curve
 * is parsed first and alone decides whether the content is refused; the header pass after it can
 * only add a description and a factor, so a file with neither still reads. Reading from disk puts
 * a size limit in front and reports its failures through the same error field.
 */
#include "files/calibration_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "files/input_file.h"
#include "files/limits.h"
#include "files/text_encoding.h"
#include "files/text_lexer.h"

namespace files {

namespace {

using params::Tr;

std::string_view Unquoted(std::string_view line) {
  line = Trim(line);
  while (!line.empty() && line.front() == '"')
    line.remove_prefix(1);
  while (!line.empty() && line.back() == '"')
    line.remove_suffix(1);
  return Trim(line);
}

// "Sens Factor =-1.378dB" anywhere on a line, in any case; miniDSP also writes "=.27710dB".
std::optional<double> SensFactor(std::string_view line) {
  std::string lower(line);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const size_t at = lower.find("sens factor");
  if (at == std::string::npos) return std::nullopt;
  // Searching from the words onwards skips an '=' earlier on the line. Lowercasing byte by byte
  // keeps the length, so this index also fits line.
  const size_t eq = lower.find('=', at);
  if (eq == std::string::npos) return std::nullopt;
  // A decimal comma is ruled out because a comma here ends the value, as in "=-1.5dB, SERNO:
  // 7000001".
  const Number n = ReadNumber(Trim(line.substr(eq + 1)), DecimalStyle::kPoint);
  if (n.kind != NumberKind::kNumber) return std::nullopt;
  return n.value;
}

}  // namespace

CalibrationRead ParseCalibration(std::string_view bytes) {
  CalibrationRead read;
  CurveRead curve = ParseCalibrationCurve(bytes);
  if (!curve.Ok()) {
    read.error = std::move(curve.error);
    return read;
  }
  read.calibration.deviation = std::move(curve.curve);
  // The header: the lines before the first number.
  const std::string text = DecodeText(bytes);
  for (std::string_view line : Lines(text)) {
    line = Unquoted(line);
    if (line.empty()) continue;
    if (IsDigit(line.front())) break;
    if (read.calibration.description.empty()) read.calibration.description = Shown(line);
    // Not an else: a file that opens with its factor line gets that line as description too. The
    // first line that yields a number wins.
    if (!read.calibration.sensFactor) read.calibration.sensFactor = SensFactor(line);
  }
  return read;
}

CalibrationRead ReadCalibrationFile(const std::filesystem::path& path) {
  const InputFile file = ReadInputFile(path, kResponseFileLimit);
  if (file.Ok()) return ParseCalibration(file.bytes);
  CalibrationRead read;
  read.error = ReadError{0, file.result.status == FileStatus::kTooLarge
                                ? Tr(QT_TRANSLATE_NOOP("veltrano", "话筒校准文件太大（不超过 %1）"),
                                     {SizeText(kResponseFileLimit)})
                                : FileFailureReason(file.result)};
  return read;
}

}  // namespace files
