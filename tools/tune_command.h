#pragma once
// How veltrano-tune's commands plug into the option parser. Each command's file has an
// Add…Command that declares the command and its options, and a Run that does the work with
// them; main registers the pair with one line, so a new command is a new file.
#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <span>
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

// --lang zh|en. The language is taken from the command line before the parser is built, so that
// the help speaks it (translations/language.h); here it is checked, and it may stand after the
// command too.
void AddLangOption(CLI::App& app, std::string& language);

// Exit statuses of a program built on these commands.
struct ExitCodes {
  int refused;  // a Refusal, told on stderr as "PROGRAM: message"
  int misuse;   // a command line the parser does not take, explained by MisuseMessage
};
// Parses the command line and runs the command on it; --help and --version as CLI11 gives them,
// in the program's words.
int RunCommandLine(CLI::App& app, std::span<const Command> commands, int argc, char** argv,
                   ExitCodes codes);

}  // namespace tune
