/*
 * Moves equaliser bands between tuning files and the outside world: import takes them from a
 * filter file, export writes them to one, and autoeq fits them to a measurement. Import and autoeq
 * share one course: look up the channel, read the starting block, have eqfit plan the settings,
 * apply them to the block in memory, save it and then report. Each refusal comes before the save
 * or from the save itself.
 */
#include "tools/tune_filters.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "eqfit/channel_bands.h"
#include "eqfit/channel_filters.h"
#include "eqfit/filter_landing.h"
#include "files/atomic_save.h"
#include "files/file_result.h"
#include "files/response_file.h"
#include "tools/tune_command.h"
#include "tools/tune_common.h"

namespace tune {

namespace {

using params::Literal;
using params::NamedParameter;
using params::Tr;

// The flag picks the reader, as targets and measurements are read by different functions.
eqmath::Curve ReadCurve(const std::string& path, bool target) {
  const files::CurveRead r =
      target ? files::ReadTargetFile(path) : files::ReadMeasurementFile(path);
  if (!r.Ok()) {
    params::Text why = r.error->message;
    // A filter list given where a curve belongs gets a hint to use import; Import has the reverse
    // hint for a measurement.
    if (r.error->filterList)
      why = Tr(QT_TRANSLATE_NOOP("veltrano", "%1（滤波器请用 veltrano-tune import 导入）"), {why});
    throw Refusal{files::DescribeFileFailure(path, why)};
  }
  return {r.curve.hz, r.curve.db};
}

double RoundedDb(double db) {
  return std::round(db * 100) / 100;
}

// %g keeps limits short in messages: 20000 gives "20000" and 0.5 gives "0.5". Its six significant
// digits fit well within the buffer.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

CLI::Validator Between(double low, double high) {
  // The limits are captured by value because the validator is used long after this call has
  // returned.
  return Rule(
      [low, high](std::string& text) -> params::Text {
        double value = 0;
        // from_chars takes no notice of the locale, so the decimal sign is a point in any
        // language. It stops at the first character it cannot use, so the end pointer is compared
        // too: "3dB" parses as 3 but is refused for the rest.
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc{} || ptr != text.data() + text.size())
          return Tr(QT_TRANSLATE_NOOP("veltrano", "%1 不是数字"), {Word(text)});
        // Both limits belong to the range: for 1 to 16, the value 16 passes and 17 is refused.
        if (value < low || value > high) {
          return Tr(QT_TRANSLATE_NOOP("veltrano", "%1 超出范围（%2～%3）"),
                    {Word(text), Literal(Number(low)), Literal(Number(high))});
        }
        // An empty text tells Rule that the value is accepted.
        return {};
      },
      "NUMBER in [" + Number(low) + " - " + Number(high) + "]");
}

CLI::App* AddImportCommand(CLI::App& app, ImportOptions& o) {
  CLI::App* c = app.add_subcommand(
      "import",
      Help(QT_TRANSLATE_NOOP("veltrano", "用滤波器文件设置一个声道的均衡频段，并写出新文件")));
  // Positional arguments are filled in the order they are declared, so FILTERS has to come before
  // the FILE that AddStartAndChannel adds.
  c->add_option(
       "FILTERS", o.filters,
       Help(QT_TRANSLATE_NOOP("veltrano", "REW、Equalizer APO 或 AutoEq 的滤波器列表 (.txt)")))
      ->required();
  AddStartAndChannel(*c, o.file, o.channel);
  AddOutput(*c, o.output);
  return c;
}

int Import(const ImportOptions& o) {
  // Looked up before any file is opened, so a mistyped channel is reported first.
  const params::EqChannel& channel = FindChannel(o.channel);
  devlink::FullStateBlock block = ReadBlock(o.file);
  // Planning reads the block's present values but changes nothing; the block is altered further
  // down, once the plan is known to have no error.
  const eqfit::FilterImportPlan plan =
      eqfit::PlanFilterImportFile(o.filters, channel, ValuesOf(block));
  if (plan.error) {
    params::Text why = plan.error->message;
    if (plan.error->measurement)
      why =
          Tr(QT_TRANSLATE_NOOP("veltrano", "%1（测量数据请用 veltrano-tune autoeq 拟合）"), {why});
    params::Text message = files::DescribeFileFailure(o.filters, why);
    // The offending text from the filter file goes on a second, indented line, when there is any.
    if (!plan.error->text.empty())
      message = params::Format("%1\n  %2", {message, Word(plan.error->text)});
    throw Refusal{message};
  }
  for (const params::BandSetting& s : plan.settings)
    SetValue(block, *s.parameter, s.newValue);
  // Saved before anything is listed, so the rows on stdout describe a file that exists. The old
  // values in them come from the plan, not from the block, which has been changed by now.
  WriteBlock(o.output, block);
  for (const params::Text& w : plan.warnings)
    PrintWarning(w);
  PrintSettings(plan.settings);
  return 0;
}

CLI::App* AddExportCommand(CLI::App& app, ExportOptions& o) {
  CLI::App* c = app.add_subcommand(
      "export", Help(QT_TRANSLATE_NOOP(
                    "veltrano", "把一个声道的均衡频段写成 REW 和 Equalizer APO 能读的滤波器文件")));
  c->add_option("FILE", o.file, Help(QT_TRANSLATE_NOOP("veltrano", "调音数据文件")))->required();
  c->add_option("--channel", o.channel,
                Help(QT_TRANSLATE_NOOP("veltrano", "均衡声道，例如 front-left、movie.centre")))
      ->required();
  // The check admits just these two words, which is why Export can compare with "rew" and treat
  // the rest as apo.
  c->add_option("--format", o.format,
                Help(QT_TRANSLATE_NOOP("veltrano",
                                       "apo (Equalizer APO 的滤波器行) 或 rew (REW 的滤波器设置)")))
      ->check(Rule(
          [](std::string& s) {
            return s == "apo" || s == "rew"
                       ? params::Text{}
                       : Tr(QT_TRANSLATE_NOOP("veltrano", "%1 只能是 apo 或 rew"), {Word(s)});
          },
          "apo|rew"))
      ->capture_default_str();
  c->add_option("-o,--output", o.output,
                Help(QT_TRANSLATE_NOOP("veltrano", "要写出的滤波器文件；不指定时写到标准输出")));
  return c;
}

int Export(const ExportOptions& o) {
  const params::EqChannel& channel = FindChannel(o.channel);
  const devlink::FullStateBlock block = ReadBlock(o.file);
  const std::string text = eqfit::WriteChannelFilters(
      channel, ValuesOf(block),
      o.format == "rew" ? files::FilterFileFormat::kRew : files::FilterFileFormat::kEqualizerApo);
  // Without -o the filter text goes out as it is, with nothing added, so it can be piped into a
  // file or another program.
  if (o.output.empty()) {
    std::cout << text;
    return 0;
  }
  // A view of the text's own bytes, not a copy: text has to stay alive and unchanged until the
  // save returns.
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const files::FileResult r = files::SaveAtomically(o.output, {bytes, text.size()});
  if (!r.Ok()) throw Refusal{files::DescribeFileFailure(o.output, r)};
  return 0;
}

CLI::App* AddAutoEqCommand(CLI::App& app, AutoEqOptions& o) {
  CLI::App* c = app.add_subcommand(
      "autoeq",
      Help(QT_TRANSLATE_NOOP("veltrano", "按房间测量结果拟合一个声道的峰值频段，并写出新文件")));
  c->add_option("MEASUREMENT", o.measurement,
                Help(QT_TRANSLATE_NOOP("veltrano", "房间的测量数据: REW 文本导出、.frd 或 CSV")))
      ->required();
  AddStartAndChannel(*c, o.file, o.channel);
  c->add_option(
      "--target", o.target,
      Help(QT_TRANSLATE_NOOP("veltrano", "目标曲线 (每行一个频率和 dB 值)；不指定时为平直")));
  c->add_option("--max-boost", o.maxBoost,
                Help(QT_TRANSLATE_NOOP("veltrano", "频段可以得到的最高增益，单位 dB")))
      ->check(Between(0.0, 10.0))
      ->capture_default_str();
  // --from and --to have no default to show: left out, they stay empty, and the fit is given no
  // limit of the user's on that side.
  c->add_option(
       "--from", o.from,
       Help(QT_TRANSLATE_NOOP("veltrano", "拟合范围的下限，单位 Hz；不指定时为声道高通的转折频率")))
      ->check(Between(20.0, 20000.0));
  c->add_option(
       "--to", o.to,
       Help(QT_TRANSLATE_NOOP("veltrano", "拟合范围的上限，单位 Hz；不指定时为声道低通的转折频率")))
      ->check(Between(20.0, 20000.0));
  c->add_option("--measured-with", o.measuredWith,
                Help(QT_TRANSLATE_NOOP(
                    "veltrano", "测量时声道的频段: current (当前的频段) 或 flat (频段平直)")))
      ->check(Rule(
          [](std::string& s) {
            return s == "current" || s == "flat"
                       ? params::Text{}
                       : Tr(QT_TRANSLATE_NOOP("veltrano", "%1 只能是 current 或 flat"), {Word(s)});
          },
          "current|flat"))
      ->capture_default_str();
  AddOutput(*c, o.output);
  c->add_flag("--json", o.json, Help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出频段和误差")));
  return c;
}

int AutoEq(const AutoEqOptions& o) {
  // A validator sees one option at a time, so the two limits are compared here, and only when both
  // are given. Equal limits are refused too: 200 and 200 leave no range to fit.
  if (o.from && o.to && !(*o.from < *o.to)) {
    std::cerr << "veltrano-tune autoeq: "
              << Help(QT_TRANSLATE_NOOP("veltrano", "--from 必须小于 --to")) << '\n';
    // Returned rather than thrown, because a Refusal would end with the status for refused input
    // instead of the one for misuse.
    return kExitMisuse;
  }
  const params::EqChannel& channel = FindChannel(o.channel);
  const eqmath::Curve measurement = ReadCurve(o.measurement, false);
  // No target is passed on as an empty curve.
  const eqmath::Curve target = o.target.empty() ? eqmath::Curve{} : ReadCurve(o.target, true);
  devlink::FullStateBlock block = ReadBlock(o.file);
  eqfit::ChannelFitOptions options;
  options.settings.maxBoost = o.maxBoost;
  options.from = o.from;
  options.to = o.to;
  options.measuredWith =
      o.measuredWith == "current" ? eqfit::MeasuredWith::kCurrent : eqfit::MeasuredWith::kFlat;
  // The fit reads the block through ValuesOf, so it must run before the loop below writes the new
  // values; with "current" they would otherwise be taken for the bands in force during the
  // measurement.
  const eqfit::ChannelFit fitted =
      eqfit::FitChannel(channel, measurement, target, options, ValuesOf(block));
  // A failed fit is reported against the measurement file, and no output is written.
  if (!fitted.error.Empty()) throw Refusal{files::DescribeFileFailure(o.measurement, fitted.error)};
  const eqfit::FitResult& fit = fitted.fit;
  const std::vector<params::BandSetting>& plan = fitted.settings;
  for (const params::BandSetting& s : plan)
    SetValue(block, *s.parameter, s.newValue);
  WriteBlock(o.output, block);

  if (o.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const params::BandSetting& s : plan) {
      const NamedParameter& p = *s.parameter;
      // Opens a new object when the band number exceeds the objects so far. Band 1 meets an empty
      // list and adds one; its further settings find size 1, not below 1, and go into the same
      // object; band 2 then adds the second. This needs the plan to be ordered by band, starting
      // at 1 without gaps.
      if (list.size() < static_cast<size_t>(p.band)) list.push_back({{"band", p.band}});
      // The unit tells which of a band's settings this is: Hz is the frequency, dB the gain, and
      // what remains is taken as q.
      const std::string field = p.unit == params::Unit::kHz   ? "frequency"
                                : p.unit == params::Unit::kDb ? "gain"
                                                              : "q";
      list.back()[field] = Rounded(p, s.newValue);
      // The nested "old" object comes into being at its first key. A setting without an old value
      // is written as 0.
      list.back()["old"][field] = Rounded(p, s.oldValue.value_or(0));
    }
    // The error with the bands as they stood, rms_current, and the level offset are reported here
    // but not in the text output, which gives the flat and fitted errors.
    const nlohmann::json out = {{"channel", channel.name},
                                {"label", std::string(channel.channel)},
                                {"bands", list},
                                {"rms_before", RoundedDb(fit.rmsBefore)},
                                {"rms_current", RoundedDb(fitted.rmsCurrent)},
                                {"rms_after", RoundedDb(fit.rmsAfter)},
                                {"level_offset", RoundedDb(fitted.levelOffset)}};
    std::cout << out.dump(2) << '\n';
    return 0;
  }
  PrintSettings(plan);
  // Fixed two decimals for the sentence, so 2.5 reads "2.50", where the JSON has the number 2.5.
  auto decibels = [](double db) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", db);
    return Literal(text);
  };
  std::cout << Say(Tr(QT_TRANSLATE_NOOP("veltrano", "均方根误差: %1 dB（频段平直）→ %2 dB"),
                      {decibels(fit.rmsBefore), decibels(fit.rmsAfter)}))
            << '\n';
  return 0;
}

}  // namespace tune
