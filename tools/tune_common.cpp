/*
 * The layer between the commands and the tuning block: a command reads a block with ReadBlock,
 * looks up names, reads and changes values, and saves with WriteBlock. Input that cannot be used
 * is thrown as a Refusal, so callers need no error paths of their own. The one shared state is the
 * translator, through which Say and Help pass, so it has to be set before help texts are built.
 */
#include "tools/tune_common.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

#include "link/tuning_diff.h"

namespace tune {

namespace {

using params::Literal;
using params::NamedParameter;
using params::Tr;

// A local static is built on first use, so a Say that comes before SetTranslator finds an empty
// translator rather than an unconstructed one.
params::Translator& Words() {
  static params::Translator words;
  return words;
}

}  // namespace

void SetTranslator(params::Translator words) {
  Words() = std::move(words);
}

const params::Translator& Translator() {
  return Words();
}

std::string Say(const params::Text& text) {
  return params::Render(text, Words());
}

std::string Help(const char* source) {
  return Say(Tr(source));
}

params::Text Word(std::string_view text) {
  return Literal(std::string(text));
}

namespace {

std::vector<std::string> ChannelNames() {
  std::vector<std::string> names;
  for (const params::EqChannel& c : params::EqChannels())
    names.emplace_back(c.name);
  return names;
}

// "，是不是 a？" after an unknown name; empty when no name is near.
params::Text Suggestion(std::string_view typed, const std::vector<std::string>& candidates) {
  const std::vector<std::string> near = Nearest(typed, candidates);
  // An empty literal instead of a special case lets FindChannel put the result straight into its
  // message.
  return near.empty() ? Literal("")
                      : Tr(QT_TRANSLATE_NOOP("veltrano", "，是不是 %1？"), {JoinNames(near)});
}

}  // namespace

devlink::FullStateBlock ReadBlock(const std::string& path) {
  devlink::FullStateBlock block{};
  const devlink::TuningFileResult r = devlink::ReadTuningFile(path, block);
  if (!r.Ok()) throw Refusal{devlink::DescribeFileFailure(path, r)};
  // A file can be read without error and still hold a value outside its parameter's range, so this
  // is a second check after reading. An address without a name is shown as number/sub, for example
  // 12/3.
  if (const auto bad = devlink::FindValueOutOfRange(block.data())) {
    const NamedParameter* p = params::FindParameterName(bad->number, bad->sub);
    std::ostringstream value;
    value << bad->value;
    const std::string name =
        p ? p->name : std::to_string(bad->number) + "/" + std::to_string(bad->sub);
    throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 文件中的数值超出范围: %2 (%3)"),
                     {Word(path), Word(name), Word(value.str())})};
  }
  return block;
}

void WriteBlock(const std::string& path, devlink::FullStateBlock& block) {
  // Sealing changes the caller's block, hence the non-const reference, and has to follow the last
  // SetValue so that it covers the final values.
  devlink::SealFullStateBlock(block.data());
  const files::FileResult r = devlink::WriteTuningFile(path, block);
  if (!r.Ok()) throw Refusal{files::DescribeFileFailure(path, r)};
}

double Value(const devlink::FullStateBlock& block, const NamedParameter& p) {
  return devlink::BlockValue(block, p);
}

void SetValue(devlink::FullStateBlock& block, const NamedParameter& p, double value) {
  devlink::SetBlockValue(block, p, value);
}

params::ValueReader ValuesOf(const devlink::FullStateBlock& block) {
  // Captures the block by reference: the reader must not outlive it, and it sees values set after
  // it was made. An address without a name reads as 0.
  return [&block](int number, int sub) {
    const NamedParameter* p = params::FindParameterName(number, sub);
    return p ? Value(block, *p) : 0.0;
  };
}

std::string Format(const NamedParameter& p, double value) {
  return devlink::FormatValue(p, value);
}

nlohmann::json Rounded(const NamedParameter& p, double value) {
  const int decimals = devlink::DecimalsOf(p);
  // An integer type makes the JSON read 3 rather than 3.0.
  if (decimals == 0) return static_cast<int64_t>(std::llround(value));
  // With two decimals the scale is 100: 1.23456 becomes 123.456, rounds to 123 and gives 1.23.
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

nlohmann::json Describe(const NamedParameter& p) {
  return {{"name", p.name},
          {"number", p.number},
          {"sub", p.sub},
          {"label", p.label},
          {"mode", p.mode},
          {"page", p.page},
          {"channel", p.channel},
          {"band", p.band},
          {"unit", params::UnitText(p.unit)},
          {"minimum", Rounded(p, p.minimum)},
          {"maximum", Rounded(p, p.maximum)},
          {"step", p.step}};
}

std::string Row(const NamedParameter& p) {
  // An empty word gives an empty column and the tabs are still written, so the columns stay in
  // place.
  auto shown = [](std::string_view source) { return source.empty() ? "" : Say(Tr(source)); };
  std::string s;
  s += params::UnitText(p.unit);
  s += '\t';
  s += shown(p.mode);
  s += '\t';
  s += shown(p.page);
  s += '\t';
  s += shown(p.channel);
  s += '\t';
  // A band of 0 or less leaves its column blank.
  if (p.band > 0) s += std::to_string(p.band);
  s += '\t';
  s += Say(p.labelText);
  return s;
}

void PrintSettings(const std::vector<params::BandSetting>& settings) {
  for (const params::BandSetting& s : settings) {
    // A setting without an old value is listed with 0 as the old one.
    std::cout << s.parameter->name << '\t' << Format(*s.parameter, s.oldValue.value_or(0)) << '\t'
              << Format(*s.parameter, s.newValue) << '\t' << params::UnitText(s.parameter->unit)
              << '\n';
  }
}

// Returns a reference to the looked-up entry and so cannot report "not found" by its result; it
// throws instead. The list of candidates is built just for that case.
const NamedParameter& FindName(std::string_view name) {
  if (const NamedParameter* p = params::FindParameterName(name)) return *p;
  std::vector<std::string> names;
  for (const NamedParameter& p : params::ParameterNames())
    names.push_back(p.name);
  const params::Text near = Suggestion(name, names);
  throw Refusal{near.source.empty()
                    ? Tr(QT_TRANSLATE_NOOP("veltrano",
                                           "未知的参数名 %1（veltrano-tune names 列出所有参数名）"),
                         {Word(name)})
                    : Tr(QT_TRANSLATE_NOOP("veltrano", "未知的参数名 %1%2"), {Word(name), near})};
}

const params::EqChannel& FindChannel(std::string_view name) {
  if (const params::EqChannel* c = params::FindEqChannel(name)) return *c;
  const std::vector<std::string> names = ChannelNames();
  throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "未知的声道 %1%2\n可用的声道: %3"),
                   {Word(name), Suggestion(name, names), JoinNames(names)})};
}

void PrintWarning(const params::Text& warning) {
  std::string text = Say(warning);
  // The replacement is three characters long, and the search resumes after it; starting again at
  // the same place would find the new line break forever. "a\nb" becomes "a\n  b".
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 3))
    text.replace(at, 1, "\n  ");
  std::cerr << Say(Tr(QT_TRANSLATE_NOOP("veltrano", "veltrano-tune: 警告: %1"), {Literal(text)}))
            << '\n';
}

}  // namespace tune
