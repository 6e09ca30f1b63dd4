#include "tools/tune_filters.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "eqfit/channel_bands.h"
#include "eqfit/filter_import.h"
#include "eqfit/response_file.h"
#include "params/filter_export.h"
#include "tools/tune_common.h"

namespace tune {

namespace {

using params::NamedParameter;

eqfit::Curve ReadCurve(const std::string& path, bool target) {
  const eqfit::CurveRead r =
      target ? eqfit::ReadTargetFile(path) : eqfit::ReadMeasurementFile(path);
  if (!r.Ok()) throw Refusal{path + ": " + r.error->message};
  return r.curve;
}

double RoundedDb(double db) {
  return std::round(db * 100) / 100;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

CLI::Validator Between(double low, double high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc{} || ptr != text.data() + text.size()) return text + " 不是数字";
        if (value < low || value > high)
          return text + " 超出范围（" + Number(low) + "～" + Number(high) + "）";
        return {};
      },
      "NUMBER in [" + Number(low) + " - " + Number(high) + "]");
}

CLI::App* AddImportCommand(CLI::App& app, ImportOptions& o) {
  CLI::App* c = app.add_subcommand(
      "import", "Set one channel's equaliser bands from a filter file and write a new file");
  c->add_option("FILTERS", o.filters, "REW, Equalizer APO or AutoEq filter list (.txt)")
      ->required();
  c->add_option("FILE", o.file, "Tuning file to start from")->required();
  c->add_option("--channel", o.channel, "Equaliser channel, e.g. front-left, movie.centre")
      ->required();
  c->add_option("-o,--output", o.output, "New tuning file")->required();
  return c;
}

int Import(const ImportOptions& o) {
  const params::EqChannel& channel = FindChannel(o.channel);
  devlink::FullStateBlock block = ReadBlock(o.file);
  const eqfit::FilterImportPlan plan =
      eqfit::PlanFilterImportFile(o.filters, channel, ValuesOf(block));
  if (plan.error) {
    std::string message = o.filters + ": " + plan.error->message;
    if (!plan.error->text.empty()) message += "\n  " + plan.error->text;
    throw Refusal{message};
  }
  for (const params::BandSetting& s : plan.settings)
    SetValue(block, *s.parameter, s.newValue);
  WriteBlock(o.output, block);
  for (const std::string& w : plan.warnings)
    PrintWarning(w);
  PrintSettings(plan.settings);
  return 0;
}

CLI::App* AddExportCommand(CLI::App& app, ExportOptions& o) {
  CLI::App* c = app.add_subcommand(
      "export", "Write one channel's equaliser bands as a filter file that REW and APO read");
  c->add_option("FILE", o.file, "Tuning file")->required();
  c->add_option("--channel", o.channel, "Equaliser channel, e.g. front-left, movie.centre")
      ->required();
  c->add_option("--format", o.format,
                "apo (Equalizer APO filter lines) or rew (REW filter settings)")
      ->check(CLI::Validator(
          [](std::string& s) {
            return s == "apo" || s == "rew" ? std::string() : s + " 只能是 apo 或 rew";
          },
          "apo|rew"))
      ->capture_default_str();
  c->add_option("-o,--output", o.output, "Filter file to write; standard output without it");
  return c;
}

int Export(const ExportOptions& o) {
  const params::EqChannel& channel = FindChannel(o.channel);
  const devlink::FullStateBlock block = ReadBlock(o.file);
  const std::string text = params::WriteFilterSettings(
      channel, ValuesOf(block),
      o.format == "rew" ? params::FilterFileFormat::kRew : params::FilterFileFormat::kEqualizerApo);
  if (o.output.empty()) {
    std::cout << text;
    return 0;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const devlink::TuningFileResult r = devlink::SaveFile(o.output, {bytes, text.size()});
  if (!r.Ok()) throw Refusal{FileError(o.output, r)};
  return 0;
}

CLI::App* AddAutoEqCommand(CLI::App& app, AutoEqOptions& o) {
  CLI::App* c = app.add_subcommand(
      "autoeq", "Fit one channel's peaking bands to a room measurement and write a new file");
  c->add_option("MEASUREMENT", o.measurement, "REW text export, .frd or CSV of the room")
      ->required();
  c->add_option("FILE", o.file, "Tuning file to start from")->required();
  c->add_option("--channel", o.channel, "Equaliser channel, e.g. front-left, movie.centre")
      ->required();
  c->add_option("--target", o.target, "Target curve (frequency and dB per line); flat without");
  c->add_option("--max-boost", o.maxBoost, "Highest gain a band may get, in dB")
      ->check(Between(0.0, 10.0))
      ->capture_default_str();
  c->add_option("--from", o.from, "Low end of the fit range, in Hz")
      ->check(Between(20.0, 20000.0))
      ->capture_default_str();
  c->add_option("--to", o.to, "High end of the fit range, in Hz")
      ->check(Between(20.0, 20000.0))
      ->capture_default_str();
  c->add_option("-o,--output", o.output, "New tuning file")->required();
  c->add_flag("--json", o.json, "Write the bands and the errors as JSON");
  return c;
}

int AutoEq(const AutoEqOptions& o) {
  if (!(o.from < o.to)) {
    std::cerr << "veltrano-tune autoeq: --from 必须小于 --to\n";
    return kExitMisuse;
  }
  const params::EqChannel& channel = FindChannel(o.channel);
  const eqfit::Curve measurement = ReadCurve(o.measurement, false);
  const eqfit::Curve target = o.target.empty() ? eqfit::Curve{} : ReadCurve(o.target, true);
  devlink::FullStateBlock block = ReadBlock(o.file);
  eqfit::FitSettings settings;
  settings.from = o.from;
  settings.to = o.to;
  settings.maxBoost = o.maxBoost;
  const eqfit::ChannelFit fitted =
      eqfit::FitChannel(channel, measurement, target, settings, ValuesOf(block));
  if (!fitted.error.empty()) throw Refusal{o.measurement + ": " + fitted.error};
  const eqfit::FitResult& fit = fitted.fit;
  const std::vector<params::BandSetting>& plan = fitted.settings;
  for (const params::BandSetting& s : plan)
    SetValue(block, *s.parameter, s.newValue);
  WriteBlock(o.output, block);

  if (o.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const params::BandSetting& s : plan) {
      const NamedParameter& p = *s.parameter;
      if (list.size() < static_cast<size_t>(p.band)) list.push_back({{"band", p.band}});
      const std::string field = p.unit == params::Unit::kHz   ? "frequency"
                                : p.unit == params::Unit::kDb ? "gain"
                                                              : "q";
      list.back()[field] = Rounded(p, s.newValue);
      list.back()["old"][field] = Rounded(p, s.oldValue.value_or(0));
    }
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
  char rms[128];
  std::snprintf(rms, sizeof rms, "均方根误差: %.2f dB（频段平直）→ %.2f dB\n", fit.rmsBefore,
                fit.rmsAfter);
  std::cout << rms;
  return 0;
}

}  // namespace tune
