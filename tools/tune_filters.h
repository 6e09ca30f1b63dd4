#pragma once
// veltrano-tune's equaliser commands: import a filter file into a channel, export a channel's
// bands as one, and fit a channel to a room measurement.
#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "eqfit/fitter.h"

namespace tune {

struct ImportOptions {
  std::string filters, channel, file, output;
};
CLI::App* AddImportCommand(CLI::App& app, ImportOptions& o);
int Import(const ImportOptions& o);

struct ExportOptions {
  std::string file, channel, format = "apo", output;
};
CLI::App* AddExportCommand(CLI::App& app, ExportOptions& o);
int Export(const ExportOptions& o);

struct AutoEqOptions {
  std::string measurement, target, channel, file, output;
  double maxBoost = eqfit::FitSettings{}.maxBoost;
  std::optional<double> from, to;  // the channel's pass band where not given
  std::string measuredWith = "flat";
  bool json = false;
};
CLI::App* AddAutoEqCommand(CLI::App& app, AutoEqOptions& o);
int AutoEq(const AutoEqOptions& o);

// A CLI11 check that a number lies in [low, high], with the tool's own wording.
CLI::Validator Between(double low, double high);

}  // namespace tune
