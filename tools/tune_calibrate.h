#pragma once
// veltrano-tune calibrate: the room calibrated through the device, every speaker measured,
// its level, delays and equaliser set, measured again and kept only where it helped.
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "measure/measurement.h"

namespace tune {

struct CalibrateOptions {
  std::string port, playback, capture, calibration, target, output;
  int loopbackOutput = 0, loopbackInput = 0;
  std::vector<std::string> speakers;
  std::vector<std::string> set;
  int seats = 1;
  double level = measure::kDefaultLevelDbfs;
  double length = measure::SweepSpec{}.seconds;
  bool json = false;
};
CLI::App* AddCalibrateCommand(CLI::App& app, CalibrateOptions& o);
int RunCalibrate(const CalibrateOptions& o);

}  // namespace tune
