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

// A check of an option's value in the tool's words: the refusal, or an empty Text for a good
// value. A refused value is explained by that refusal, never by the parser's own text.
CLI::Validator Rule(std::function<params::Text(std::string& value)> check, std::string description);

// --json: JSON instead of tab-separated rows.
void AddJsonFlag(CLI::App& command, bool& json);

// FILE, the tuning file to start from, and --channel, as the commands that change one channel
// take them; -o/--output, the new tuning file they write.
void AddStartAndChannel(CLI::App& command, std::string& file, std::string& channel);
void AddOutput(CLI::App& command, std::string& output);

// Why app could not take the command line, told from the kind of error and the parser's state:
// "veltrano-tune show: 缺少 FILE" and the way to the help. last is the last argument given.
params::Text MisuseMessage(const CLI::App& app, const CLI::ParseError& e, std::string_view last);

}  // namespace tune
