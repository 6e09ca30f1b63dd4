// veltrano-fleet: a venue of rooms, each with its processor behind a serial port or a network
// server. Shows which rooms are online and which have drifted from their tuning, backs up and
// pushes tunings with a read-back check, and keeps a history of every status run. Speaks the
// program's language by the program's rule, as veltrano-tune does; JSON and metrics never change.
#include <CLI/CLI.hpp>

#include <charconv>
#include <string>

#include "tools/fleet_commands.h"
#include "tools/tune_command.h"
#include "tools/tune_common.h"
#include "translations/language.h"

namespace fleetcli {

fleet::Inventory ReadInventory(const std::string& path) {
  fleet::InventoryResult r = fleet::LoadInventory(path);
  if (!r.inventory) throw tune::Refusal{r.error};
  return std::move(*r.inventory);
}

std::string HistoryPath(const std::string& inventory, const std::string& given) {
  if (!given.empty()) return given;
  const std::filesystem::path path(inventory);
  return (path.parent_path() / (path.stem().string() + ".history.sqlite")).string();
}

CLI::Validator Count(int low, int high) {
  return tune::Rule(
      [low, high](std::string& s) -> params::Text {
        int value = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (ec != std::errc{} || end != s.data() + s.size()) {
          return params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1 不是数字"), {tune::Word(s)});
        }
        if (value < low || value > high) {
          return params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1 超出范围（%2～%3）"),
                            {tune::Word(s), params::Literal(std::to_string(low)),
                             params::Literal(std::to_string(high))});
        }
        return {};
      },
      "INT in [" + std::to_string(low) + " - " + std::to_string(high) + "]");
}

void AddParallelOption(CLI::App& c, int& parallel) {
  c.add_option("--parallel", parallel,
               tune::Help(QT_TRANSLATE_NOOP("veltrano", "同时连接的房间数（默认 16）")))
      ->check(Count(1, 256));
}

}  // namespace fleetcli

int main(int argc, char** argv) {
  using tune::Help;
  using tune::Say;
  const lang::Lookup lookup(lang::ChooseLanguage(argc, argv));
  tune::SetTranslator(
      [&lookup](std::string_view source) { return lookup(params::kTextContext, source); });

  CLI::App app{Help(QT_TRANSLATE_NOOP(
      "veltrano",
      "一个场所的所有房间：查看哪些房间在线、哪些偏离了调音数据，备份和推送调音数据并读回验证，"
      "记录每次检查的结果。"))};
  app.name("veltrano-fleet");
  app.require_subcommand(1);
  app.set_version_flag("--version", "veltrano-fleet " VELTRANO_VERSION);
  std::string language;
  tune::AddLangOption(app, language);

  // In the order the help lists them.
  const tune::Command commands[] = {
      tune::Register(app, fleetcli::AddStatusCommand, fleetcli::Status),
      tune::Register(app, fleetcli::AddPullCommand, fleetcli::Pull),
      tune::Register(app, fleetcli::AddPushCommand, fleetcli::Push),
      tune::Register(app, fleetcli::AddDiffCommand, fleetcli::Diff),
      tune::Register(app, fleetcli::AddHistoryCommand, fleetcli::History),
  };

  // A refused inventory is a mistake to fix, not a room to look at: 2, as for misuse.
  return tune::RunCommandLine(app, commands, argc, argv,
                              {fleetcli::kExitMisuse, fleetcli::kExitMisuse});
}
