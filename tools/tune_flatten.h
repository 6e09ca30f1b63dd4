#pragma once
// veltrano-tune flatten: a channel's peaking bands set to 0 dB in a copy of a tuning file.
#include <CLI/CLI.hpp>

#include <string>

namespace tune {

struct FlattenOptions {
  std::string file, channel, output;
};
CLI::App* AddFlattenCommand(CLI::App& app, FlattenOptions& o);
int Flatten(const FlattenOptions& o);

}  // namespace tune
