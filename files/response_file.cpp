#include "files/response_file.h"

#include <vector>

#include "files/filter_file.h"
#include "files/input_file.h"
#include "files/limits.h"
#include "files/text_encoding.h"
#include "files/text_lexer.h"

namespace files {

namespace {

// What differs between a measurement and a target.
struct Kind {
  std::string_view name;  // "测量文件", marked for translation
  size_t minimumPoints;
};

constexpr Kind kMeasurement{QT_TRANSLATE_NOOP("veltrano", "测量文件"), kMinMeasurementPoints};
constexpr Kind kTarget{QT_TRANSLATE_NOOP("veltrano", "目标曲线文件"), 2};
constexpr Kind kCalibration{QT_TRANSLATE_NOOP("veltrano", "话筒校准文件"), 2};

std::vector<std::string_view> SplitOn(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find_first_of(separators, start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view field = Trim(line.substr(start, end - start));
    if (!field.empty()) fields.push_back(field);
    start = end + 1;
  }
  return fields;
}

// The columns of one line. Tabs and semicolons leave commas to the decimals; with only spaces
// and commas, a comma is a decimal one when the line has no dot and every space-separated
// column holds one comma inside it ("20,5 75,1"), else a separator ("20.5, 75.1", "20,75").
std::vector<std::string_view> Columns(std::string_view line) {
  if (line.find_first_of(";\t") != std::string_view::npos) return SplitOn(line, ";\t ");
  if (line.find(',') == std::string_view::npos) return SplitOn(line, " ");
  if (line.find('.') == std::string_view::npos) {
    const std::vector<std::string_view> words = SplitOn(line, " ");
    bool inside = words.size() >= 2;
    for (std::string_view w : words) {
      const size_t comma = w.find(',');
      if (comma == std::string_view::npos) continue;
      if (comma == 0 || comma + 1 == w.size() || w.find(',', comma + 1) != std::string_view::npos)
        inside = false;
    }
    if (inside) return words;
  }
  return SplitOn(line, ", ");
}

// A whole field as a number in the file's style; anything after it makes it none.
Number FieldNumber(std::string_view field, DecimalStyle style) {
  Number n = ReadNumber(field, style);
  if (!n.rest.empty()) n.kind = NumberKind::kNotNumber;
  return n;
}

using params::Literal;
using params::Tr;

CurveRead Refuse(int line, params::Text message) {
  CurveRead r;
  if (line > 0) {
    message = Tr(QT_TRANSLATE_NOOP("veltrano", "第%1行: %2"),
                 {Literal(std::to_string(line)), std::move(message)});
  }
  r.error = ReadError{line, std::move(message)};
  return r;
}

// A few characters of the user's file, as a message may show them.
params::Text Word(std::string_view word) {
  return Literal(Shown(word));
}

// A filter list (REW's "Filter Settings file", Equalizer APO) has Filter lines; the filter
// file's reader tells one, even one it would refuse for a shelf.
bool IsFilterSettings(std::string_view text) {
  return ParseFilterSettings(text).hasFilterLines;
}

// A data line: not empty, not a comment.
bool IsData(std::string_view line) {
  return !line.empty() && line.front() != '*' && line.front() != '#';
}

CurveRead ParseColumns(const std::string& text, const Kind& kind);

CurveRead Parse(std::string_view bytes, const Kind& kind) {
  const std::string text = DecodeText(bytes);
  if (text.find('\0') != std::string::npos)
    return Refuse(
        0, Tr(QT_TRANSLATE_NOOP("veltrano", "这不是%1（文件含有非文本内容）"), {Tr(kind.name)}));
  if (IsFilterSettings(text)) {
    CurveRead refused =
        Refuse(0, Tr(QT_TRANSLATE_NOOP("veltrano", "这是滤波器设置文件，不是%1"), {Tr(kind.name)}));
    refused.error->filterList = true;
    return refused;
  }
  return ParseColumns(text, kind);
}

CurveRead ParseColumns(const std::string& text, const Kind& kind) {
  const std::vector<std::string_view> lines = Lines(text);
  std::vector<std::vector<std::string_view>> rows(lines.size());
  std::vector<std::string_view> fields;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (!IsData(line)) continue;
    rows[i] = Columns(line);
    fields.insert(fields.end(), rows[i].begin(), rows[i].end());
  }
  const DecimalStyle style = DecimalStyleOf(fields);
  CurveRead read;
  ResponseCurve& curve = read.curve;
  bool sawNumbers = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::vector<std::string_view>& columns = rows[i];
    if (columns.empty()) continue;  // a comment, or nothing but separators
    const Number hz = FieldNumber(columns.front(), style);
    if (hz.kind == NumberKind::kNotNumber) {
      // Column names above the numbers, as a CSV has them; text among the numbers is an error.
      if (!sawNumbers) continue;
      return Refuse(number,
                    Tr(QT_TRANSLATE_NOOP("veltrano", "不是数字（%1）"), {Word(columns.front())}));
    }
    sawNumbers = true;
    if (hz.kind == NumberKind::kNotFinite)
      return Refuse(number,
                    Tr(QT_TRANSLATE_NOOP("veltrano", "数值无效（%1）"), {Word(columns[0])}));
    if (columns.size() < 2)
      return Refuse(number, Tr(QT_TRANSLATE_NOOP("veltrano", "缺少声压级（只有一列数字）")));
    const Number db = FieldNumber(columns[1], style);
    switch (db.kind) {
      case NumberKind::kNumber:
        break;
      case NumberKind::kNotNumber:
        return Refuse(
            number, Tr(QT_TRANSLATE_NOOP("veltrano", "声压级不是数字（%1）"), {Word(columns[1])}));
      case NumberKind::kNotFinite:
        return Refuse(number,
                      Tr(QT_TRANSLATE_NOOP("veltrano", "数值无效（%1）"), {Word(columns[1])}));
    }
    if (!kMeasurementLevel.Holds(db.value)) {
      return Refuse(number,
                    Tr(QT_TRANSLATE_NOOP("veltrano", "%1 超出可用范围（%2）"),
                       {Tr(QT_TRANSLATE_NOOP("veltrano", "声压级 %1 dB"), {Word(columns[1])}),
                        RangeText(kMeasurementLevel)}));
    }
    if (hz.value < 0) {
      return Refuse(number,
                    Tr(QT_TRANSLATE_NOOP("veltrano", "频率不能是负数（%1）"), {Word(columns[0])}));
    }
    if (hz.value == 0) continue;
    if (!curve.hz.empty() && hz.value <= curve.hz.back()) {
      return Refuse(number,
                    Tr(QT_TRANSLATE_NOOP("veltrano", "频率没有递增（%1 Hz 不大于上一行的频率）"),
                       {Word(columns[0])}));
    }
    curve.hz.push_back(hz.value);
    curve.db.push_back(db.value);
  }
  if (!sawNumbers) {
    return Refuse(
        0, Tr(QT_TRANSLATE_NOOP("veltrano", "%1中没有数字（不是频率响应数据）"), {Tr(kind.name)}));
  }
  if (curve.hz.size() < kind.minimumPoints) {
    return Refuse(0, Tr(QT_TRANSLATE_NOOP("veltrano", "%1中的数据点少于%2个"),
                        {Tr(kind.name), Literal(std::to_string(kind.minimumPoints))}));
  }
  return read;
}

CurveRead ReadFile(const std::filesystem::path& path, const Kind& kind) {
  const InputFile file = ReadInputFile(path, kResponseFileLimit);
  if (file.result.status == FileStatus::kTooLarge) {
    return Refuse(0,
                  Tr(QT_TRANSLATE_NOOP("veltrano", "%1太大（不超过 %2；REW 请以 1/48 倍频程导出）"),
                     {Tr(kind.name), SizeText(kResponseFileLimit)}));
  }
  if (!file.Ok()) return Refuse(0, FileFailureReason(file.result));
  return Parse(file.bytes, kind);
}

}  // namespace

CurveRead ParseMeasurement(std::string_view text) {
  return Parse(text, kMeasurement);
}

bool ReadsAsMeasurement(std::string_view text) {
  return ParseColumns(DecodeText(text), kMeasurement).Ok();
}

CurveRead ParseTarget(std::string_view text) {
  return Parse(text, kTarget);
}

CurveRead ParseCalibrationCurve(std::string_view text) {
  return Parse(text, kCalibration);
}

CurveRead ReadMeasurementFile(const std::filesystem::path& path) {
  return ReadFile(path, kMeasurement);
}

CurveRead ReadTargetFile(const std::filesystem::path& path) {
  return ReadFile(path, kTarget);
}

}  // namespace files
