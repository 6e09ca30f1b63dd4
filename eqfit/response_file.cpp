#include "eqfit/response_file.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "params/filter_import.h"
#include "params/input_file.h"
#include "params/text.h"

namespace eqfit {

namespace {

// What differs between a measurement and a target.
struct Kind {
  std::string_view name;  // "测量文件", marked for translation
  size_t minimumPoints;
};

// Far beyond any sound level or level difference; it keeps the power sums of the smoothing
// well inside what a double holds.
constexpr double kLevelLimit = 1000;

constexpr Kind kMeasurement{QT_TRANSLATE_NOOP("veltrano", "测量文件"), kMinMeasurementPoints};
constexpr Kind kTarget{QT_TRANSLATE_NOOP("veltrano", "目标曲线文件"), 2};

constexpr std::string_view kBlanks = " \t\r\f\v";

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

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

// The columns of one line and whether a comma in them is a decimal comma. Tabs and semicolons
// leave commas to the decimals; with only spaces and commas, a comma is a decimal one when the
// line has no dot and every space-separated column holds one comma inside it ("20,5 75,1").
std::vector<std::string_view> Columns(std::string_view line, bool& decimalComma) {
  decimalComma = false;
  if (line.find_first_of(";\t") != std::string_view::npos) {
    decimalComma = true;
    return SplitOn(line, ";\t ");
  }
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
    if (inside) {
      decimalComma = true;
      return words;
    }
  }
  return SplitOn(line, ", ");
}

enum class NumberKind { kNumber, kNotNumber, kNotFinite };

NumberKind ParseNumber(std::string_view field, bool decimalComma, double& value) {
  std::string text(field);
  if (decimalComma) {
    for (char& c : text) {
      if (c == ',') c = '.';
    }
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ptr != end || begin == end) return NumberKind::kNotNumber;
  // Out of range is as bad as infinite: from_chars says so instead of returning inf.
  if (ec == std::errc::result_out_of_range || !std::isfinite(value)) return NumberKind::kNotFinite;
  if (ec != std::errc{}) return NumberKind::kNotNumber;
  return NumberKind::kNumber;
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

// A few characters of the user's file, shown as they are.
params::Text Word(std::string_view word) {
  return Literal(std::string(word));
}

// A filter list (REW's "Filter Settings file", Equalizer APO) has Filter lines; the filter
// import's reader tells one, even one it would refuse for a shelf.
bool IsFilterSettings(std::string_view text) {
  return params::ParseFilterSettings(text).hasFilterLines;
}

CurveRead Parse(std::string_view text, const Kind& kind) {
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")
    return Refuse(
        0, Tr(QT_TRANSLATE_NOOP("veltrano", "%1是 UTF-16 编码，请另存为 UTF-8"), {Tr(kind.name)}));
  if (text.find('\0') != std::string_view::npos)
    return Refuse(
        0, Tr(QT_TRANSLATE_NOOP("veltrano", "这不是%1（文件含有非文本内容）"), {Tr(kind.name)}));
  if (IsFilterSettings(text)) {
    return Refuse(
        0, Tr(QT_TRANSLATE_NOOP("veltrano",
                                "这是滤波器设置文件，不是%1（滤波器请用“导入滤波器...”导入）"),
              {Tr(kind.name)}));
  }
  CurveRead read;
  eqmath::Curve& curve = read.curve;
  bool sawNumbers = false;
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++number;
    if (line.empty() || line.front() == '*' || line.front() == '#') continue;
    bool decimalComma = false;
    const std::vector<std::string_view> columns = Columns(line, decimalComma);
    if (columns.empty()) continue;  // nothing but separators
    double hz = 0;
    const NumberKind first = ParseNumber(columns.front(), decimalComma, hz);
    if (first == NumberKind::kNotNumber) {
      // Column names above the numbers, as a CSV has them; text among the numbers is an error.
      if (!sawNumbers) continue;
      return Refuse(number,
                    Tr(QT_TRANSLATE_NOOP("veltrano", "不是数字（%1）"), {Word(columns.front())}));
    }
    sawNumbers = true;
    if (first == NumberKind::kNotFinite)
      return Refuse(number,
                    Tr(QT_TRANSLATE_NOOP("veltrano", "数值无效（%1）"), {Word(columns[0])}));
    if (columns.size() < 2)
      return Refuse(number, Tr(QT_TRANSLATE_NOOP("veltrano", "缺少声压级（只有一列数字）")));
    double db = 0;
    switch (ParseNumber(columns[1], decimalComma, db)) {
      case NumberKind::kNumber:
        break;
      case NumberKind::kNotNumber:
        return Refuse(
            number, Tr(QT_TRANSLATE_NOOP("veltrano", "声压级不是数字（%1）"), {Word(columns[1])}));
      case NumberKind::kNotFinite:
        return Refuse(number,
                      Tr(QT_TRANSLATE_NOOP("veltrano", "数值无效（%1）"), {Word(columns[1])}));
    }
    if (std::fabs(db) > kLevelLimit)
      return Refuse(
          number, Tr(QT_TRANSLATE_NOOP("veltrano", "声压级超出范围（%1 dB）"), {Word(columns[1])}));
    if (hz < 0) {
      return Refuse(number,
                    Tr(QT_TRANSLATE_NOOP("veltrano", "频率不能是负数（%1）"), {Word(columns[0])}));
    }
    if (hz == 0) continue;
    if (!curve.hz.empty() && hz <= curve.hz.back()) {
      return Refuse(number,
                    Tr(QT_TRANSLATE_NOOP("veltrano", "频率没有递增（%1 Hz 不大于上一行的频率）"),
                       {Word(columns[0])}));
    }
    curve.hz.push_back(hz);
    curve.db.push_back(db);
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
  const params::InputFile file = params::ReadInputFile(path, kResponseFileLimit);
  const params::Text why = Literal(std::strerror(file.systemError));
  switch (file.status) {
    case params::InputFileStatus::kOk:
      break;
    case params::InputFileStatus::kCannotOpen:
      return Refuse(0, Tr(QT_TRANSLATE_NOOP("veltrano", "无法打开文件（%1）"), {why}));
    case params::InputFileStatus::kNotRegularFile:
      return Refuse(
          0, Tr(QT_TRANSLATE_NOOP("veltrano", "不是普通文件（文件夹、管道和设备不能读取）")));
    case params::InputFileStatus::kTooLarge:
      return Refuse(
          0, Tr(QT_TRANSLATE_NOOP("veltrano", "%1太大（不超过 1 MiB；REW 请以 1/48 倍频程导出）"),
                {Tr(kind.name)}));
    case params::InputFileStatus::kReadError:
      return Refuse(0, Tr(QT_TRANSLATE_NOOP("veltrano", "读取文件失败（%1）"), {why}));
  }
  return Parse(file.bytes, kind);
}

}  // namespace

CurveRead ParseMeasurement(std::string_view text) {
  return Parse(text, kMeasurement);
}

CurveRead ParseTarget(std::string_view text) {
  return Parse(text, kTarget);
}

CurveRead ReadMeasurementFile(const std::filesystem::path& path) {
  return ReadFile(path, kMeasurement);
}

CurveRead ReadTargetFile(const std::filesystem::path& path) {
  return ReadFile(path, kTarget);
}

}  // namespace eqfit
