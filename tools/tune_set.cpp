/*
 * Makes a changed copy of a tuning data file from NAME=VALUE arguments. AddSetCommand binds the
 * command line to a SetOptions, which Set later reads: it loads the block, applies the assignments
 * in memory one after the other, writes the result and prints what differs. ParseNumber and
 * CheckValue stand before each change, and a bad assignment throws a Refusal, which leaves Set
 * before the output is written.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "tools/tune_command.h"
#include "tools/tune_commands.h"
#include "tools/tune_common.h"

namespace tune {

namespace {

using params::Literal;
using params::NamedParameter;
using params::Tr;

std::optional<double> ParseNumber(std::string_view text) {
  // from_chars accepts no leading plus: "+3" is read as 3, while a lone "+" is kept and fails.
  if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The number must fill the whole text, so "3dB" is refused, as are "inf" and "nan".
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Checks a value against what the parameter's control accepts; throws a refusal.
void CheckValue(const NamedParameter& p, std::string_view text, double value) {
  const std::string unit(params::UnitText(p.unit));
  const params::Text unitSuffix = Literal(unit.empty() ? "" : " " + unit);
  if (value < p.minimum - 1e-9 || value > p.maximum + 1e-9) {
    throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "%1 的值 %2 超出范围（%3～%4%5）"),
                     {Word(p.name), Word(text), Literal(Format(p, p.minimum)),
                      Literal(Format(p, p.maximum)), unitSuffix})};
  }
  // Steps count from zero, not from the minimum: with a step of 0.5, 1.5 is 3 steps and passes,
  // 1.3 is 2.6 and is refused.
  const double steps = value / p.step;
  if (std::fabs(steps - std::round(steps)) > 1e-6) {
    throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "%1 的值 %2 不是 %3%4 的整数倍"),
                     {Word(p.name), Word(text), Literal(Format(p, p.step)), unitSuffix})};
  }
}

}  // namespace

CLI::App* AddSetCommand(CLI::App& app, SetOptions& o) {
  CLI::App* c = app.add_subcommand(
      "set", Help(QT_TRANSLATE_NOOP("veltrano", "写出 FILE 的副本，其中修改了一些数值")));
  c->add_option("FILE", o.file, Help(QT_TRANSLATE_NOOP("veltrano", "作为起点的调音数据文件")))
      ->required();
  c->add_option("NAME=VALUE", o.assignments,
                Help(QT_TRANSLATE_NOOP("veltrano", "参数名和以其单位表示的新数值")))
      ->required()
      ->check(Rule(
          [](std::string& s) {
            const size_t eq = s.find('=');
            return eq == std::string::npos || eq == 0
                       ? Tr(QT_TRANSLATE_NOOP("veltrano", "%1 应写成 名称=数值"), {Word(s)})
                       : params::Text{};
          },
          "NAME=VALUE"));
  c->add_option("-o,--output", o.output, Help(QT_TRANSLATE_NOOP("veltrano", "新的调音数据文件")))
      ->required();
  return c;
}

// Lists what changed: name, old value, new value, unit.
int Set(const SetOptions& o) {
  devlink::FullStateBlock block = ReadBlock(o.file);
  const devlink::FullStateBlock before = block;
  std::vector<const NamedParameter*> set;
  // Every assignment is checked before anything is written.
  for (const std::string& a : o.assignments) {
    // The check in AddSetCommand lets no text without '=' through; a second '=' would stay in the
    // value.
    const size_t eq = a.find('=');
    const std::string text = a.substr(eq + 1);
    const NamedParameter& p = FindName(a.substr(0, eq));
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
      throw Refusal{
          Tr(QT_TRANSLATE_NOOP("veltrano", "%1 的值 %2 不是数字"), {Word(p.name), Word(text)})};
    }
    CheckValue(p, text, *value);
    // Takes off the small error CheckValue tolerates.
    SetValue(block, p, std::round(*value / p.step) * p.step);
    // A name given twice is listed once, with its last value.
    if (std::find(set.begin(), set.end(), &p) == set.end()) set.push_back(&p);
  }
  WriteBlock(o.output, block);
  std::vector<params::BandSetting> changed;
  for (const NamedParameter* p : set) {
    const double old = Value(before, *p);
    const double now = Value(block, *p);
    if (old != now) changed.push_back({p, old, now});
  }
  PrintSettings(changed);
  return 0;
}

}  // namespace tune
