#pragma once
// veltrano-fleet's commands over a venue's inventory: status, pull, push, diff and history.
// Each adds its subcommand to the parser and runs it; they share how the inventory is read.
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "fleet/inventory.h"
#include "fleet/venue.h"

namespace fleetcli {

// Exit status: 0 every room as it should be, 1 a room offline, drifted or failed, 2 misuse or
// an inventory that is refused.
constexpr int kExitRooms = 1;
constexpr int kExitMisuse = 2;

// The inventory, or a refusal (tune::Refusal) naming the file and line.
fleet::Inventory ReadInventory(const std::string& path);
// The history file: the one given, else INVENTORY.history.sqlite beside the inventory.
std::string HistoryPath(const std::string& inventory, const std::string& given);
// A whole number in [low, high], refused in the tool's words.
CLI::Validator Count(int low, int high);
// Adds --parallel N to a command.
void AddParallelOption(CLI::App& c, int& parallel);

struct StatusOptions {
  std::string inventory, prometheus, tag, history;
  int parallel = fleet::kDefaultParallel;
  bool json = false;
};
CLI::App* AddStatusCommand(CLI::App& app, StatusOptions& o);
int Status(const StatusOptions& o);

struct PullOptions {
  std::string inventory, output;
  int parallel = fleet::kDefaultParallel;
};
CLI::App* AddPullCommand(CLI::App& app, PullOptions& o);
int Pull(const PullOptions& o);

struct PushOptions {
  std::string inventory;
  fleet::PushOptions push;
  bool json = false;
};
CLI::App* AddPushCommand(CLI::App& app, PushOptions& o);
int Push(const PushOptions& o);

struct DiffOptions {
  std::string inventory;
  std::vector<std::string> rooms;
  int parallel = fleet::kDefaultParallel;
  bool json = false;
};
CLI::App* AddDiffCommand(CLI::App& app, DiffOptions& o);
int Diff(const DiffOptions& o);

struct HistoryOptions {
  std::string inventory, room, history;
  bool json = false;
};
CLI::App* AddHistoryCommand(CLI::App& app, HistoryOptions& o);
int History(const HistoryOptions& o);

}  // namespace fleetcli
