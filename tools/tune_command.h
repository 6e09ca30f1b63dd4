#pragma once
// How veltrano-tune's commands plug into the option parser. Each command's file has an
// Add…Command that declares the command and its options, and a Run that does the work with
// them; main registers the pair with one line, so a new command is a new file.
#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "params/text.h"
#include "translations/command_line.h"

namespace tune {

struct Command {
  CLI::App* parser;  // true once the command is on the command line
  std::function<int()> run;
};

template <class Options>
Command Register(CLI::App& app, CLI::App* (*add)(CLI::App&, Options&), int (*run)(const Options&)) {
  auto options = std::make_shared<Options>();
  return {add(app, *options), [options, run] { return run(*options); }};
}

using cli::MisuseMessage;
using cli::Rule;

// --json: JSON instead of tab-separated rows.
void AddJsonFlag(CLI::App& command, bool& json);

// FILE, the tuning file to start from, and --channel, as the commands that change one channel
// take them; -o/--output, the new tuning file they write.
void AddStartAndChannel(CLI::App& command, std::string& file, std::string& channel);
void AddOutput(CLI::App& command, std::string& output);

}  // namespace tune
