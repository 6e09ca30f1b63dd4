#pragma once
// veltrano-tune measure: a room measured through the sound server, at one seat or several,
// written as REW's text export.
#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "measure/measurement.h"
#include "measure/rew_text.h"

namespace tune {

struct MeasureOptions {
  std::string playback, capture, calibration, output;
  int outputChannel = 1, inputChannel = 1;
  int loopbackOutput = 0, loopbackInput = 0;
  int timingReference = 0;
  std::optional<double> sensitivity;
  double level = measure::kDefaultLevelDbfs;
  double length = measure::SweepSpec{}.seconds;
  int seats = 1;
  bool json = false;
};
CLI::App* AddMeasureCommand(CLI::App& app, MeasureOptions& o);
int RunMeasure(const MeasureOptions& o);

// Saves a measurement as REW's text export, as the program saves files; throws a Refusal.
void WriteMeasurement(const std::string& path, const measure::Response& response,
                      const measure::RewHeader& header);

}  // namespace tune
