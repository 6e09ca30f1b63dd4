#pragma once
// veltrano-tune's commands on tuning files and on the device, one file each: show, diff, set,
// names, channels and send. Each has an Add…Command and a Run (tools/tune_command.h).
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace tune {

struct ShowOptions {
  std::string file;
  bool json = false;
};
CLI::App* AddShowCommand(CLI::App& app, ShowOptions& o);
int Show(const ShowOptions& o);

// As diff(1): 1 when the files differ.
struct DiffOptions {
  std::string a, b;
  bool json = false;
};
CLI::App* AddDiffCommand(CLI::App& app, DiffOptions& o);
int Diff(const DiffOptions& o);

struct SetOptions {
  std::string file;
  std::vector<std::string> assignments;
  std::string output;
};
CLI::App* AddSetCommand(CLI::App& app, SetOptions& o);
int Set(const SetOptions& o);

struct NamesOptions {
  bool json = false;
};
CLI::App* AddNamesCommand(CLI::App& app, NamesOptions& o);
int Names(const NamesOptions& o);

struct ChannelsOptions {};
CLI::App* AddChannelsCommand(CLI::App& app, ChannelsOptions& o);
int Channels(const ChannelsOptions& o);

struct SendOptions {
  std::string file;
  std::vector<std::string> ports;
  bool json = false;
};
CLI::App* AddSendCommand(CLI::App& app, SendOptions& o);
int Send(const SendOptions& o);

}  // namespace tune
