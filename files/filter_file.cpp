#include "files/filter_file.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <variant>

#include "files/input_file.h"
#include "files/limits.h"
#include "files/response_file.h"
#include "files/text_encoding.h"
#include "files/text_lexer.h"

namespace files {

namespace {

using params::Format;
using params::Literal;
using params::Text;
using params::Tr;

// A warning lists this many lines and counts the rest: a file of thousands of shelves must
// not fill the dialog.
constexpr size_t kListedLines = 20;

// Equalizer APO commands that change the sound; the others (Device:, Eval:, If: ...) and
// REW's "Equaliser:", "Notes:" and "Dated:" lines say nothing about it.
constexpr std::string_view kSoundCommands[] = {
    "GraphicEQ", "Include", "Delay", "Copy", "Convolution", "VSTPlugin", "LoudnessCorrection"};

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string Join(const std::vector<std::string_view>& tokens, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < tokens.size(); ++i) {
    if (!s.empty()) s += ' ';
    s += tokens[i];
  }
  return s;
}

// "Filter", optional digits, then a colon: the rest of the line is the filter. REW's title
// "Filter Settings file" has no colon, so it is not taken for one.
std::optional<std::string_view> FilterBody(std::string_view line) {
  constexpr std::string_view kHead = "Filter";
  if (line.substr(0, kHead.size()) != kHead) return std::nullopt;
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  for (char c : line.substr(kHead.size(), colon - kHead.size())) {
    if (!IsBlank(c) && !IsDigit(c)) return std::nullopt;
  }
  return line.substr(colon + 1);
}

// The command of an Equalizer APO line, "Preamp" of "Preamp: -6 dB"; empty for other lines.
std::string_view CommandOf(std::string_view line, std::string_view* rest) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view name = line.substr(0, colon);
  if (!std::all_of(name.begin(), name.end(), IsLetter)) return {};
  *rest = Trim(line.substr(colon + 1));
  return name;
}

// A row of REW's formatted table: its number, "True" or "False", then the control, the type
// and the values, separated by spaces or by commas.
struct TableRow {
  std::vector<std::string_view> fields;
  bool commaSeparated = false;
};

std::optional<TableRow> TableRowOf(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsDigit(line[i]))
    ++i;
  if (i == 0) return std::nullopt;
  TableRow row;
  const std::string_view after = Trim(line.substr(i));
  row.commaSeparated = !after.empty() && after.front() == ',';
  if (row.commaSeparated) {
    size_t start = 0;
    while (start <= line.size()) {
      size_t end = line.find(',', start);
      if (end == std::string_view::npos) end = line.size();
      row.fields.push_back(Trim(line.substr(start, end - start)));
      start = end + 1;
    }
    while (!row.fields.empty() && row.fields.back().empty())
      row.fields.pop_back();
  } else {
    row.fields = Tokens(line);
  }
  if (row.fields.size() < 4 || (row.fields[1] != "True" && row.fields[1] != "False"))
    return std::nullopt;
  return row;
}

// The values whose decimals tell the file's style: REW writes every value in its locale's.
DecimalStyle StyleOf(const std::vector<std::string_view>& lines) {
  std::vector<std::string_view> values;
  for (std::string_view raw : lines) {
    const std::string_view line = Trim(raw);
    if (line.substr(0, 9) == "Room EQ V") values.push_back(line);
    if (const auto body = FilterBody(line)) values.push_back(*body);
    if (const auto row = TableRowOf(line); row && !row->commaSeparated)
      values.insert(values.end(), row->fields.begin(), row->fields.end());
  }
  return DecimalStyleOf(values);
}

// What follows a value besides its unit: "Hz" (REW once wrote "100H z"), "dB" or nothing.
std::string_view ExtraAfter(std::string_view rest, std::string_view unit) {
  rest = Trim(rest);
  size_t matched = 0;
  size_t i = 0;
  while (i < rest.size() && matched < unit.size()) {
    if (rest[i] == ' ') {
      ++i;
    } else if (rest[i] == unit[matched]) {
      ++i;
      ++matched;
    } else {
      break;
    }
  }
  if (matched == unit.size()) return Trim(rest.substr(i));
  return rest;
}

// Why a filter line is not read: reason is short, for a list ("频率不是数字"); message stands
// alone ("无法识别的滤波器行（频率不是数字）").
struct Unreadable {
  Text reason;
  Text message;
};

Unreadable Garbled(Text why) {
  return {why, Tr(QT_TRANSLATE_NOOP("veltrano", "无法识别的滤波器行（%1）"), {why})};
}

Unreadable Garbled(const char* why) {
  return Garbled(Tr(why));
}

// A piece of the file, as a message may show it.
Text Word(std::string_view word) {
  return Literal(Shown(word));
}

// what: "频率 25000 Hz"; limits: "1～23000 Hz".
Unreadable BeyondLimits(const Text& what, const Text& limits) {
  return {Tr(QT_TRANSLATE_NOOP("veltrano", "%1 超出可用范围 %2"), {what, limits}),
          Tr(QT_TRANSLATE_NOOP("veltrano", "%1 超出可用范围（%2）"), {what, limits})};
}

// A value read as the filter needs it, or why not.
struct Value {
  std::optional<double> number;
  std::string text;  // as the file writes it, for messages
  std::optional<Unreadable> error;
};

Value ReadValue(std::string_view text, std::string_view unit, const char* notNumber,
                DecimalStyle style) {
  const Number d = ReadNumber(text, style);
  if (d.kind != NumberKind::kNumber) return {std::nullopt, {}, Garbled(notNumber)};
  const std::string_view extra = ExtraAfter(d.rest, unit);
  if (!extra.empty()) {
    const std::vector<std::string_view> words = Tokens(extra);
    return {std::nullopt,
            {},
            Garbled(Tr(QT_TRANSLATE_NOOP("veltrano", "不认识的参数 %1"), {Word(words.front())}))};
  }
  return {d.value, std::string(d.text), std::nullopt};
}

// How a filter type reads: its shape, whether it has a gain, and what stands in for a Q the
// file does not give.
struct TypeRule {
  eqmath::FilterShape shape;
  bool gain = false;
  bool needsQ = false;
  double slope = 0;     // shelves: the cookbook's S
  double defaultQ = 0;  // the others
};

constexpr double kButterworthQ = 0.70710678118654752;
// Equalizer APO's and REW's shelf when the file names no slope.
constexpr double kDefaultShelfSlope = 0.9;

// type as TypeOf joins it: "PK", "LS 12dB", "LSC 6 dB", "HP Q".
std::optional<TypeRule> RuleOf(std::string_view type) {
  using eqmath::FilterShape;
  const size_t space = type.find(' ');
  const std::string_view base = type.substr(0, space);
  const std::string_view suffix = space == std::string_view::npos ? "" : type.substr(space + 1);
  const auto is = [&](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), base) != names.end();
  };
  if (is({"LS", "LSC", "HS", "HSC"})) {
    TypeRule rule{is({"LS", "LSC"}) ? FilterShape::LowShelf : FilterShape::HighShelf, true};
    rule.slope = kDefaultShelfSlope;
    if (!suffix.empty()) {
      const Number slope = ReadNumber(suffix, DecimalStyle::kPoint);
      if (slope.kind != NumberKind::kNumber || !(slope.value > 0) || slope.value > 12 ||
          Trim(slope.rest) != "dB") {
        return std::nullopt;
      }
      rule.slope = slope.value / 12;
    }
    return rule;
  }
  if (!suffix.empty() && suffix != "Q") return std::nullopt;
  if (is({"PK", "PEQ", "Modal"}) && suffix.empty())
    return TypeRule{FilterShape::Peaking, true, true};
  if (is({"LP", "LPQ"})) return TypeRule{FilterShape::LowPass, false, false, 0, kButterworthQ};
  if (is({"HP", "HPQ"})) return TypeRule{FilterShape::HighPass, false, false, 0, kButterworthQ};
  if (base == "BP" && suffix.empty()) return TypeRule{FilterShape::BandPass, false, true};
  if (base == "AP" && suffix.empty())
    return TypeRule{FilterShape::AllPass, false, false, 0, kButterworthQ};
  return std::nullopt;
}

// The filter when its values are ones a response can be computed for. bandwidthText: the
// octaves the file gave instead of Q.
std::variant<FileFilter, Unreadable> Checked(const TypeRule& rule, const Value& fc,
                                             const Value& gain, const Value& q,
                                             std::string_view bandwidthText) {
  if (!kFilterFrequency.Holds(*fc.number))
    return BeyondLimits(Tr(QT_TRANSLATE_NOOP("veltrano", "频率 %1 Hz"), {Word(fc.text)}),
                        RangeText(kFilterFrequency));
  if (!kFilterGain.Holds(*gain.number))
    return BeyondLimits(Tr(QT_TRANSLATE_NOOP("veltrano", "增益 %1 dB"), {Word(gain.text)}),
                        RangeText(kFilterGain));
  if (!kFilterQ.Holds(*q.number)) {
    if (bandwidthText.empty())
      return BeyondLimits(Tr(QT_TRANSLATE_NOOP("veltrano", "Q值 %1"), {Word(q.text)}),
                          RangeText(kFilterQ));
    // Chinese writes no space after 倍频程.
    const Text limits = Tr(QT_TRANSLATE_NOOP("veltrano", "Q值 %1"), {RangeText(kFilterQ)});
    return Unreadable{Tr(QT_TRANSLATE_NOOP("veltrano", "带宽 %1 倍频程超出可用范围 %2"),
                         {Word(bandwidthText), limits}),
                      Tr(QT_TRANSLATE_NOOP("veltrano", "带宽 %1 倍频程超出可用范围（%2）"),
                         {Word(bandwidthText), limits})};
  }
  return FileFilter{0, {}, *fc.number, *gain.number, *q.number, rule.shape, {}};
}

// The gain and Q a filter has where the file gives none; an error when it needs them.
std::optional<Unreadable> Complete(const TypeRule& rule, Value& gain, Value& q) {
  if (!rule.gain) {
    gain = Value{0.0, "0", std::nullopt};
  } else if (!gain.number) {
    return Garbled(QT_TRANSLATE_NOOP("veltrano", "缺少增益 Gain"));
  }
  if (q.number) return std::nullopt;
  if (rule.needsQ) return Garbled(QT_TRANSLATE_NOOP("veltrano", "缺少 Q值"));
  const double value =
      rule.slope > 0 ? eqmath::ShelfQOfSlope(*gain.number, rule.slope) : rule.defaultQ;
  q = Value{value, std::to_string(value), std::nullopt};
  return std::nullopt;
}

bool IsParameter(std::string_view word) {
  return word == "Fc" || word == "Gain" || word == "Q" || word == "BW" || word == "T60";
}

// The type of a filter line and the index of its first parameter. REW writes "LS 12dB" and
// "HP Q", Equalizer APO "LSC 12 dB": the slope or the Q is part of the name.
std::string TypeOf(const std::vector<std::string_view>& t, size_t* first) {
  size_t i = 2;
  if (i < t.size() && t[i] == "Q" && i + 1 < t.size() && IsParameter(t[i + 1])) {
    ++i;
  } else if (i < t.size() && t[i].size() > 2 && t[i].substr(t[i].size() - 2) == "dB" &&
             IsDigit(t[i].front())) {
    ++i;
  } else if (i + 1 < t.size() && IsDigit(t[i].front()) && t[i + 1] == "dB") {
    i += 2;
  }
  *first = i;
  return Join(t, 1, i);
}

// The values of a filter from its parameters, t[first..].
std::variant<FileFilter, Unreadable> ReadParameters(const TypeRule& rule,
                                                    const std::vector<std::string_view>& t,
                                                    size_t first, DecimalStyle style) {
  Value fc, gain, q;
  bool bandwidth = false;
  std::string_view bandwidthText;
  size_t i = first;
  while (i < t.size()) {
    const std::string_view key = t[i];
    if (!IsParameter(key))
      return Garbled(Tr(QT_TRANSLATE_NOOP("veltrano", "不认识的参数 %1"), {Word(key)}));
    size_t end = i + 1;
    while (end < t.size() && !IsParameter(t[end]))
      ++end;
    const std::string value = Join(t, i + 1, end);
    i = end;
    if (key == "Fc") {
      fc = ReadValue(value, "Hz", QT_TRANSLATE_NOOP("veltrano", "频率不是数字"), style);
      if (fc.error) return *fc.error;
    } else if (key == "Gain") {
      gain = ReadValue(value, "dB", QT_TRANSLATE_NOOP("veltrano", "增益不是数字"), style);
      if (gain.error) return *gain.error;
    } else if (key == "Q") {
      q = ReadValue(value, "", QT_TRANSLATE_NOOP("veltrano", "Q值不是数字"), style);
      if (q.error) return *q.error;
      bandwidth = false;
    } else if (key == "BW") {
      constexpr std::string_view kOctaves = "Oct ";
      if (std::string_view(value).substr(0, kOctaves.size()) != kOctaves)
        return Garbled(Tr(QT_TRANSLATE_NOOP("veltrano", "不认识的参数 %1"), {Word("BW")}));
      const Value octaves = ReadValue(value.substr(kOctaves.size()), "",
                                      QT_TRANSLATE_NOOP("veltrano", "带宽不是正数"), style);
      if (octaves.error || !(*octaves.number > 0))
        return Garbled(QT_TRANSLATE_NOOP("veltrano", "带宽不是正数"));
      // Huge and tiny bandwidths give inf / inf and x / 0 here; the limits refuse both.
      const double ratio = std::exp2(*octaves.number);
      q = Value{std::sqrt(ratio) / (ratio - 1), {}, std::nullopt};
      bandwidth = true;
      bandwidthText = std::string_view(t[end - 1]);
    }
    // T60 (REW's modal filters) says how the filter was found, not what it does.
  }
  if (!fc.number) return Garbled(QT_TRANSLATE_NOOP("veltrano", "缺少频率 Fc"));
  if (const auto missing = Complete(rule, gain, q)) return *missing;
  return Checked(rule, fc, gain, q, bandwidth ? bandwidthText : std::string_view());
}

// A row of the formatted table: number, enabled, control, type, frequency, gain, Q, ...; a
// shelf or a pass filter may leave its Q (and a pass filter its gain) empty.
std::variant<FileFilter, Unreadable> ReadTableFilter(const TypeRule& rule, const TableRow& row,
                                                     DecimalStyle style) {
  const size_t needed = rule.needsQ ? 7 : rule.gain ? 6 : 5;
  if (row.fields.size() < needed) return Garbled(QT_TRANSLATE_NOOP("veltrano", "缺少数值"));
  // Commas that separate the columns are no decimal marks.
  const DecimalStyle rowStyle = row.commaSeparated ? DecimalStyle::kPoint : style;
  const Value fc =
      ReadValue(row.fields[4], "", QT_TRANSLATE_NOOP("veltrano", "频率不是数字"), rowStyle);
  if (fc.error) return *fc.error;
  Value gain, q;
  if (rule.gain) {
    gain = ReadValue(row.fields[5], "", QT_TRANSLATE_NOOP("veltrano", "增益不是数字"), rowStyle);
    if (gain.error) return *gain.error;
  }
  if (row.fields.size() > 6 && !row.fields[6].empty()) {
    q = ReadValue(row.fields[6], "", QT_TRANSLATE_NOOP("veltrano", "Q值不是数字"), rowStyle);
    if (q.error) return *q.error;
  }
  if (const auto missing = Complete(rule, gain, q)) return *missing;
  return Checked(rule, fc, gain, q, {});
}

// A line of the file the warnings name.
struct Named {
  int line;
  std::string text;
  Text reason = {};  // why it is not read, when it is not
};

Text Listed(Text head, const std::vector<Named>& items) {
  Text list = Format("%1:", {std::move(head)});
  for (size_t i = 0; i < items.size() && i < kListedLines; ++i) {
    const Text line = Literal(std::to_string(items[i].line));
    Text item = items[i].reason.Empty()
                    ? Tr(QT_TRANSLATE_NOOP("veltrano", "第%1行: %2"), {line, Word(items[i].text)})
                    : Tr(QT_TRANSLATE_NOOP("veltrano", "第%1行: %2（%3）"),
                         {line, Word(items[i].text), items[i].reason});
    list = Format("%1\n%2", {std::move(list), std::move(item)});
  }
  if (items.size() > kListedLines) {
    list = Format("%1\n%2",
                  {std::move(list), Tr(QT_TRANSLATE_NOOP("veltrano", "……还有 %1 行"),
                                       {Literal(std::to_string(items.size() - kListedLines))})});
  }
  return list;
}

// Everything a file holds, line by line, before it is judged.
struct Reading {
  DecimalStyle style = DecimalStyle::kPoint;
  std::vector<FileFilter> filters;
  std::vector<Named> leftOut;      // other filter types and the commands that change the sound
  std::vector<std::string> kinds;  // their names, each once, in file order
  std::vector<Named> preamps;
  std::vector<Named> otherChannels;  // filters after a Channel line for another channel
  std::string firstChannel;
  bool inOtherChannel = false;
  std::vector<Named> unreadable;  // with their reasons
  std::optional<FilterFileError> firstUnreadable;
  bool hasFilterLines = false;
  bool biquads = false;

  void Kind(std::string_view name) {
    if (std::find(kinds.begin(), kinds.end(), name) == kinds.end()) kinds.emplace_back(name);
  }
  void LeaveOut(int line, const std::string& text, std::string_view kind) {
    leftOut.push_back({line, text});
    Kind(kind);
  }
  void Unread(int line, const std::string& text, const Unreadable& why) {
    unreadable.push_back({line, text, why.reason});
    if (!firstUnreadable) {
      firstUnreadable = FilterFileError{line, text,
                                        Tr(QT_TRANSLATE_NOOP("veltrano", "第%1行: %2"),
                                           {Literal(std::to_string(line)), why.message})};
    }
  }
  // A filter the file means for this channel, or for another one.
  bool ForOtherChannel(int line, const std::string& text) {
    if (inOtherChannel) otherChannels.push_back({line, text});
    return inOtherChannel;
  }
  void Take(int line, const std::string& text, std::string_view type,
            std::variant<FileFilter, Unreadable> read) {
    if (auto* f = std::get_if<FileFilter>(&read)) {
      f->line = line;
      f->text = text;
      f->typeName = std::string(type);
      filters.push_back(std::move(*f));
    } else {
      Unread(line, text, std::get<Unreadable>(read));
    }
  }
};

void ReadFilterLine(Reading& r, int line, const std::string& text, std::string_view body) {
  r.hasFilterLines = true;
  const std::vector<std::string_view> t = Tokens(body);
  if (t.empty() || (t[0] != "ON" && t[0] != "OFF")) {
    r.Unread(line, text, Garbled(QT_TRANSLATE_NOOP("veltrano", "缺少 ON 或 OFF")));
    return;
  }
  if (t[0] == "OFF") return;
  if (t.size() < 2) {
    r.Unread(line, text, Garbled(QT_TRANSLATE_NOOP("veltrano", "缺少滤波器类型")));
    return;
  }
  size_t first = 0;
  const std::string type = TypeOf(t, &first);
  if (type == "None" || r.ForOtherChannel(line, text)) return;
  const std::optional<TypeRule> rule = RuleOf(type);
  if (!rule) {
    r.LeaveOut(line, text, t[1]);
    return;
  }
  r.Take(line, text, type, ReadParameters(*rule, t, first, r.style));
}

void ReadTableRow(Reading& r, int line, const std::string& text, const TableRow& row) {
  r.hasFilterLines = true;
  const std::string_view type = row.fields[3];
  if (row.fields[1] == "False" || type == "None" || r.ForOtherChannel(line, text)) return;
  const std::optional<TypeRule> rule = RuleOf(type);
  if (!rule) {
    r.LeaveOut(line, text, type);
    return;
  }
  r.Take(line, text, type, ReadTableFilter(*rule, row, r.style));
}

void ReadCommand(Reading& r, int line, const std::string& text, std::string_view command,
                 std::string_view rest) {
  if (command == "Preamp") {
    r.preamps.push_back({line, text});
    r.Kind("Preamp");
  } else if (command == "Channel") {
    // Filters before any Channel line and after "Channel: all" are for every channel.
    if (rest == "all" || rest == "ALL") {
      r.inOtherChannel = false;
    } else if (r.firstChannel.empty()) {
      r.firstChannel = std::string(rest);
    } else {
      r.inOtherChannel = rest != r.firstChannel;
    }
  } else if (std::find(std::begin(kSoundCommands), std::end(kSoundCommands), command) !=
             std::end(kSoundCommands)) {
    r.LeaveOut(line, text, command);
  }
}

// minidsp's and REW's coefficient exports: "biquad1," then "b0=0.99...,".
bool IsBiquadLine(std::string_view line) {
  constexpr std::string_view kHead = "biquad";
  if (line.substr(0, kHead.size()) != kHead) return false;
  line.remove_prefix(kHead.size());
  if (!line.empty() && line.back() == ',') line.remove_suffix(1);
  return !line.empty() && std::all_of(line.begin(), line.end(), IsDigit);
}

FilterList Refused(int line, std::string text, Text message) {
  FilterList list;
  list.error = FilterFileError{line, std::move(text), std::move(message)};
  return list;
}

Text JoinKinds(const std::vector<std::string>& kinds) {
  Text s;
  for (const std::string& k : kinds) {
    s = s.Empty() ? Word(k) : Tr(QT_TRANSLATE_NOOP("veltrano", "%1、%2"), {std::move(s), Word(k)});
  }
  return s;
}

FilterList Judge(Reading& r) {
  if (r.filters.empty()) {
    FilterList refused;
    if (r.firstUnreadable) {
      refused.error = std::move(r.firstUnreadable);
    } else if (r.biquads && !r.hasFilterLines) {
      refused.error =
          FilterFileError{0, {}, Tr(QT_TRANSLATE_NOOP("veltrano", "这是双二阶系数文件，无法导入"))};
    } else if (!r.kinds.empty()) {
      refused.error = FilterFileError{
          0,
          {},
          Tr(QT_TRANSLATE_NOOP("veltrano", "文件中没有可导入的滤波器，无法导入（只有 %1）"),
             {JoinKinds(r.kinds)})};
    } else if (r.hasFilterLines) {
      refused.error = FilterFileError{
          0,
          {},
          Tr(QT_TRANSLATE_NOOP("veltrano",
                               "文件中没有可导入的滤波器，无法导入（滤波器都是空的或关闭的）"))};
    } else {
      refused.error = FilterFileError{
          0, {}, Tr(QT_TRANSLATE_NOOP("veltrano", "这不是滤波器设置文件（没有 Filter 行）"))};
    }
    refused.hasFilterLines = r.hasFilterLines;
    return refused;
  }
  FilterList list;
  list.hasFilterLines = true;
  list.filters = std::move(r.filters);
  if (!r.leftOut.empty())
    list.warnings.push_back(
        Listed(Tr(QT_TRANSLATE_NOOP("veltrano", "以下内容没有导入（不支持的滤波器类型或命令）")),
               r.leftOut));
  if (!r.preamps.empty()) {
    list.warnings.push_back(Listed(
        Tr(QT_TRANSLATE_NOOP("veltrano", "Preamp 没有应用（设备没有前级增益）")), r.preamps));
  }
  if (!r.otherChannels.empty()) {
    list.warnings.push_back(Listed(
        Tr(QT_TRANSLATE_NOOP("veltrano", "只导入了 Channel: %1 的滤波器，其他声道的没有导入"),
           {Word(r.firstChannel)}),
        r.otherChannels));
  }
  if (!r.unreadable.empty()) {
    list.warnings.push_back(
        Listed(Tr(QT_TRANSLATE_NOOP("veltrano", "以下滤波器行无法识别，没有导入")), r.unreadable));
  }
  return list;
}

}  // namespace

FilterList ParseFilterSettings(std::string_view bytes) {
  const std::string text = DecodeText(bytes);
  // A NUL never occurs in a text export (UTF-16 is decoded by now); a binary file is refused
  // as a whole.
  if (text.find('\0') != std::string::npos)
    return Refused(0, {},
                   Tr(QT_TRANSLATE_NOOP("veltrano", "这不是滤波器设置文件（文件含有非文本内容）")));
  const std::vector<std::string_view> lines = Lines(text);
  Reading r;
  r.style = StyleOf(lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string_view line = Trim(lines[i]);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const std::string shown = Shown(line);
    if (const auto body = FilterBody(line)) {
      ReadFilterLine(r, number, shown, *body);
    } else if (const auto row = TableRowOf(line)) {
      ReadTableRow(r, number, shown, *row);
    } else if (IsBiquadLine(line)) {
      r.biquads = true;
    } else {
      std::string_view rest;
      const std::string_view command = CommandOf(line, &rest);
      if (!command.empty()) ReadCommand(r, number, shown, command, rest);
    }
  }
  FilterList list = Judge(r);
  if (list.error && !r.hasFilterLines && !r.biquads && ReadsAsMeasurement(text))
    list.error->measurement = true;
  return list;
}

FilterList ReadFilterSettingsFile(const std::filesystem::path& path) {
  const InputFile file = ReadInputFile(path, kFilterFileLimit);
  if (file.result.status == FileStatus::kTooLarge) {
    return Refused(0, {},
                   Tr(QT_TRANSLATE_NOOP("veltrano", "文件太大（滤波器设置文件不超过 %1）"),
                      {SizeText(kFilterFileLimit)}));
  }
  if (!file.Ok()) return Refused(0, {}, FileFailureReason(file.result));
  return ParseFilterSettings(file.bytes);
}

}  // namespace files
