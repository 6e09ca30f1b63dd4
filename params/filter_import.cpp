/*
 * Reads filter-settings text line by line, checks and snaps each peaking filter, and lays the
 * result over the bands of one equaliser channel. PlanFilterImportFile loads the bytes and passes
 * them to PlanFilterImport, which calls ParseFilterSettings; that finds the filter lines with
 * FilterBody and gives each to ParseFilterLine. The first error ends the work and is handed back
 * up without any filters, so a plan holds either settings or an error. Nothing is sent from here:
 * the caller receives the settings in sending order.
 */
#include "params/filter_import.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "params/input_file.h"

namespace params {

namespace {

// The refusal messages in ParseFilterLine spell these limits out as text, so a change here has to
// be made there and in the translations too.
constexpr double kFrequencyMin = 20;
constexpr double kFrequencyMax = 20000;
constexpr double kGainLimit = 10;
constexpr double kQMin = 0.3;
constexpr double kQMax = 8;
constexpr double kQStep = 0.05;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back()))
    s.remove_suffix(1);
  return s;
}

// The tokens are views into s and live only as long as the text behind it.
std::vector<std::string_view> Tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSpace(s[i]))
      ++i;
    const size_t start = i;
    while (i < s.size() && !IsSpace(s[i]))
      ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::optional<double> Number(std::string_view token) {
  double value = 0;
  const char* end = token.data() + token.size();
  const auto [ptr, ec] = std::from_chars(token.data(), end, value);
  // The whole token must be a number, so "63Hz" and "1,5" are refused. from_chars also accepts
  // "inf" and "nan", which the last test turns away.
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "Filter", optional digits, then a colon: the rest of the line is the filter. REW's title
// "Filter Settings file" has no colon, so it is not taken for one.
std::optional<std::string_view> FilterBody(std::string_view line) {
  constexpr std::string_view kHead = "Filter";
  if (line.substr(0, kHead.size()) != kHead) return std::nullopt;
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // Only digits and blanks may stand before the colon, and their value is not used: filters count
  // in file order, whatever their numbers say.
  for (char c : line.substr(kHead.size(), colon - kHead.size())) {
    if (!IsSpace(c) && (c < '0' || c > '9')) return std::nullopt;
  }
  return line.substr(colon + 1);
}

// Puts the line number in front of what, and copies the line so that the error can outlive the
// file's text.
FilterImportError Refuse(int line, std::string_view text, Text what) {
  return {line, std::string(text),
          Tr(QT_TRANSLATE_NOOP("veltrano", "第%1行: %2"),
             {Literal(std::to_string(line)), std::move(what)})};
}

Text Word(std::string_view word) {
  return Literal(std::string(word));
}

// NaN passes no comparison, so every range check asks for a finite value first.
bool Within(double value, double low, double high) {
  // The 1e-9 margin accepts a value at a limit even when the multiplication in Snap lands a
  // rounding error beyond it.
  return std::isfinite(value) && value >= low - 1e-9 && value <= high + 1e-9;
}

// Rounded to the nearest multiple of step; the tiny offset keeps 0.15 from becoming 0.1.
double Snap(double value, double step) {
  // The offset takes the sign of the value, so cuts round like boosts: 0.15 gives 0.2 and -0.15
  // gives -0.2 at step 0.1.
  const double n = std::round(value / step + (value >= 0 ? 1e-9 : -1e-9));
  return n * step;
}

// Outcome of one filter line: a filter, an error, or neither when the line is valid but is to be
// skipped.
struct LineResult {
  std::optional<ImportedFilter> filter;
  std::optional<FilterImportError> error;
};

LineResult ParseFilterLine(int number, std::string_view line, std::string_view body) {
  const std::vector<std::string_view> t = Tokens(body);
  auto refuse = [&](Text what) { return LineResult{std::nullopt, Refuse(number, line, what)}; };
  auto bad = [&](Text why) {
    return refuse(Tr(QT_TRANSLATE_NOOP("veltrano", "无法识别的滤波器行（%1）"), {std::move(why)}));
  };
  if (t.empty()) return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "缺少 ON 或 OFF")));
  // Tested before the type, so a switched-off filter of an unsupported type does not refuse the
  // file.
  if (t[0] == "OFF") return {};
  if (t[0] != "ON") return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "缺少 ON 或 OFF")));
  if (t.size() < 2) return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "缺少滤波器类型")));
  const std::string_view type = t[1];
  if (type == "None") return {};
  if (type != "PK" && type != "PEQ") {
    return refuse(
        Tr(QT_TRANSLATE_NOOP("veltrano", "不支持的滤波器类型 %1（只能导入峰值滤波器 PK）"),
           {Word(type)}));
  }
  // The parameters may come in any order, and a repeated one replaces the earlier value. The texts
  // are kept so that a range message quotes what the file says, not the rounded number.
  std::optional<double> fc, gain, q;
  std::string_view fcText, gainText, qText;
  bool bandwidth = false;  // q worked out from a bandwidth in octaves
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string_view key = t[i];
    const bool hasNext = i + 1 < t.size();
    if (key == "Fc" && hasNext) {
      fcText = t[++i];
      fc = Number(fcText);
      if (!fc) return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "频率不是数字")));
      // The unit may be missing, but no other is converted: in "Fc 1 kHz" the "kHz" is read as the
      // next key and refused as unknown.
      if (i + 1 < t.size() && t[i + 1] == "Hz") ++i;
    } else if (key == "Gain" && hasNext) {
      gainText = t[++i];
      gain = Number(gainText);
      if (!gain) return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "增益不是数字")));
      if (i + 1 < t.size() && t[i + 1] == "dB") ++i;
    } else if (key == "Q" && hasNext) {
      qText = t[++i];
      q = Number(qText);
      // A Q after a bandwidth wins, and the range message must then speak of Q.
      bandwidth = false;
      if (!q) return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "Q值不是数字")));
    } else if (key == "BW" && i + 2 < t.size() && t[i + 1] == "Oct") {
      qText = t[i + 2];
      const std::optional<double> octaves = Number(qText);
      i += 2;
      if (!octaves || *octaves <= 0) return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "带宽不是正数")));
      // Huge and tiny bandwidths give inf / inf and x / 0 here; the range check refuses both.
      const double ratio = std::exp2(*octaves);
      // One octave gives a ratio of 2 and Q = 1.414, which is snapped to 1.40 below.
      q = std::sqrt(ratio) / (ratio - 1);
      bandwidth = true;
    } else {
      return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "不认识的参数 %1"), {Word(key)}));
    }
  }
  if (!fc) return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "缺少频率 Fc")));
  if (!gain) return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "缺少增益 Gain")));
  if (!q) return bad(Tr(QT_TRANSLATE_NOOP("veltrano", "缺少 Q值")));

  // Rounding comes before the range check: 19.6 Hz becomes 20 and is accepted, 19.4 Hz becomes 19
  // and is refused.
  const double f = std::round(*fc);
  if (!Within(f, kFrequencyMin, kFrequencyMax)) {
    return refuse(
        Tr(QT_TRANSLATE_NOOP("veltrano", "频率 %1 Hz 超出范围（20～20000 Hz）"), {Word(fcText)}));
  }
  const double g = Snap(*gain, 0.1);
  if (!Within(g, -kGainLimit, kGainLimit)) {
    return refuse(
        Tr(QT_TRANSLATE_NOOP("veltrano", "增益 %1 dB 超出范围（-10～10 dB）"), {Word(gainText)}));
  }
  // 0.28 snaps to 0.30 and passes; 0.27 snaps to 0.25 and is refused.
  const double snappedQ = Snap(*q, kQStep);
  if (!Within(snappedQ, kQMin, kQMax)) {
    return refuse(
        bandwidth ? Tr(QT_TRANSLATE_NOOP("veltrano", "带宽 %1 倍频程超出范围（Q值 0.3～8）"),
                       {Word(qText)})
                  : Tr(QT_TRANSLATE_NOOP("veltrano", "Q值 %1 超出范围（0.3～8）"), {Word(qText)}));
  }
  return {ImportedFilter{number, std::string(line), f, g, snappedQ}, std::nullopt};
}

}  // namespace

FilterList ParseFilterSettings(std::string_view text) {
  FilterList list;
  // Notepad starts a UTF-8 file with a byte-order mark, which would hide a first filter line.
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  // UTF-16 is recognised here by its byte-order mark, to give advice on saving. Without the mark,
  // the NUL bytes of its ASCII characters lead to the refusal in the loop.
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
    list.error = FilterImportError{
        0,
        {},
        Tr(QT_TRANSLATE_NOOP("veltrano",
                             "这不是滤波器设置文件（文件是 UTF-16 编码，请另存为 UTF-8）"))};
    return list;
  }
  int number = 0;
  bool sawFilterLine = false;
  size_t pos = 0;
  // With <=, a text ending in a line feed gets one more pass over an empty line, which is ignored;
  // pos then passes the size and the loop ends.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    pos = end + 1;
    ++number;
    // A NUL byte never occurs in a text export; a binary file is refused as a whole.
    if (raw.find('\0') != std::string_view::npos) {
      // Filters already read from earlier lines are dropped as well, because a set error promises
      // an empty list.
      list.filters.clear();
      list.error = FilterImportError{
          0, {}, Tr(QT_TRANSLATE_NOOP("veltrano", "这不是滤波器设置文件（文件含有非文本内容）"))};
      return list;
    }
    const std::string_view line = Trim(raw);
    const std::optional<std::string_view> body = FilterBody(line);
    if (!body) continue;
    // Set for skipped filters too: a file with nothing but OFF lines is valid and gives an empty
    // list, which PlanFilterImport turns into a flat channel.
    sawFilterLine = true;
    // Gets raw rather than the trimmed line, so that the error text shows the line with its
    // indentation.
    LineResult r = ParseFilterLine(number, raw, *body);
    if (r.error) {
      list.filters.clear();
      list.error = std::move(r.error);
      return list;
    }
    if (r.filter) list.filters.push_back(*r.filter);
  }
  if (!sawFilterLine) {
    list.error = FilterImportError{
        0, {}, Tr(QT_TRANSLATE_NOOP("veltrano", "这不是滤波器设置文件（没有 Filter 行）"))};
  }
  return list;
}

FilterImportPlan PlanFilterImport(std::string_view text, const EqChannel& channel,
                                  const ValueReader& current) {
  FilterImportPlan plan;
  FilterList list = ParseFilterSettings(text);
  if (list.error) {
    plan.error = std::move(list.error);
    return plan;
  }
  const int bands = channel.group.bands;
  if (static_cast<int>(list.filters.size()) > bands) {
    // The first filter that no longer fits is the one reported: with 6 bands, the seventh. OFF and
    // None lines are not in the list and take up no band.
    const ImportedFilter& extra = list.filters[static_cast<size_t>(bands)];
    plan.error = Refuse(extra.line, extra.text,
                        Tr(QT_TRANSLATE_NOOP("veltrano", "滤波器太多（%1只有%2个频段）"),
                           {Tr(channel.channel), Literal(std::to_string(bands))}));
    return plan;
  }
  auto add = [&](int number, int sub, double value) {
    const NamedParameter* p = FindParameterName(number, sub);
    // An address without a name is left out of the plan, so settings can be shorter than the bands
    // suggest.
    if (!p) return;
    std::optional<double> old;
    // Calling an empty std::function would throw; without a reader the old value stays unset.
    if (current) old = current(number, sub);
    plan.settings.push_back({p, old, value});
  };
  for (int band = 0; band < bands; ++band) {
    if (band < static_cast<int>(list.filters.size())) {
      const ImportedFilter& f = list.filters[static_cast<size_t>(band)];
      add(channel.group.frequency, band, f.frequency);
      add(channel.group.gain, band, f.gain);
      add(channel.group.q, band, f.q);
    } else {
      // Four filters on a 6-band channel give four times three settings and two gains, 14 if every
      // address has a name.
      add(channel.group.gain, band, 0.0);
    }
  }
  return plan;
}

FilterImportPlan PlanFilterImportFile(const std::filesystem::path& path, const EqChannel& channel,
                                      const ValueReader& current) {
  const InputFile file = ReadInputFile(path, kFilterFileLimit);
  auto refuse = [](Text message) {
    FilterImportPlan plan;
    plan.error = FilterImportError{0, {}, std::move(message)};
    return plan;
  };
  const Text why = Literal(std::strerror(file.systemError));
  switch (file.status) {
    case InputFileStatus::kOk:
      break;
    case InputFileStatus::kCannotOpen:
      return refuse(Tr(QT_TRANSLATE_NOOP("veltrano", "无法打开文件（%1）"), {why}));
    case InputFileStatus::kNotRegularFile:
      return refuse(
          Tr(QT_TRANSLATE_NOOP("veltrano", "不是普通文件（文件夹、管道和设备不能导入）")));
    case InputFileStatus::kTooLarge:
      // The 1 MiB is part of the message text and has to follow kFilterFileLimit.
      return refuse(Tr(QT_TRANSLATE_NOOP("veltrano", "文件太大（滤波器设置文件不超过 1 MiB）")));
    case InputFileStatus::kReadError:
      return refuse(Tr(QT_TRANSLATE_NOOP("veltrano", "读取文件失败（%1）"), {why}));
  }
  return PlanFilterImport(file.bytes, channel, current);
}

}  // namespace params
