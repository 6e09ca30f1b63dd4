// veltrano-fleet: a venue of rooms, each with its processor behind a serial port or a network
// server. Shows which rooms are online and which have drifted from their tuning, backs up and
// pushes tunings with a read-back check, and keeps a history of every status run. Speaks the
// program's language by the program's rule, as veltrano-tune does; JSON and metrics never change.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "tools/fleet_commands.h"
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

void AddParallelOption(CLI::App& c, int& parallel) {
  c.add_option("--parallel", parallel,
               tune::Help(QT_TRANSLATE_NOOP("veltrano", "同时连接的房间数（默认 16）")))
      ->check(CLI::Range(1, 256));
}

}  // namespace fleetcli

int main(int argc, char** argv) {
  using params::Tr;
  const lang::Lookup lookup(lang::ChooseLanguage(argc, argv));
  tune::SetTranslator(
      [&lookup](std::string_view source) { return lookup(params::kTextContext, source); });

  CLI::App app{tune::Help(QT_TRANSLATE_NOOP(
      "veltrano",
      "一个场所的所有房间：查看哪些房间在线、哪些偏离了调音数据，备份和推送调音数据并读回验证，"
      "记录每次检查的结果。"))};
  app.name("veltrano-fleet");
  app.require_subcommand(1);
  app.set_version_flag("--version", "veltrano-fleet 1.2");
  std::string language;
  app.add_option("--lang", language,
                 tune::Help(QT_TRANSLATE_NOOP("veltrano",
                                              "信息的语言: zh (中文) 或 en (英文)；"
                                              "默认按照系统的语言设置")))
      ->check(CLI::IsMember({"zh", "en"}));
  app.fallthrough();

  fleetcli::StatusOptions status;
  CLI::App* statusCommand = fleetcli::AddStatusCommand(app, status);
  fleetcli::PullOptions pull;
  CLI::App* pullCommand = fleetcli::AddPullCommand(app, pull);
  fleetcli::PushOptions push;
  CLI::App* pushCommand = fleetcli::AddPushCommand(app, push);
  fleetcli::DiffOptions diff;
  CLI::App* diffCommand = fleetcli::AddDiffCommand(app, diff);
  fleetcli::HistoryOptions history;
  CLI::App* historyCommand = fleetcli::AddHistoryCommand(app, history);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << tune::Say(Tr(QT_TRANSLATE_NOOP("veltrano", "%1: %2\n运行 %1 --help 查看用法"),
                              {tune::Word("veltrano-fleet"),
                               Tr(QT_TRANSLATE_NOOP("veltrano", "命令行有误（%1）"),
                                  {tune::Word(e.what())})}))
              << '\n';
    return fleetcli::kExitMisuse;
  }

  try {
    if (*statusCommand) return fleetcli::Status(status);
    if (*pullCommand) return fleetcli::Pull(pull);
    if (*pushCommand) return fleetcli::Push(push);
    if (*diffCommand) return fleetcli::Diff(diff);
    if (*historyCommand) return fleetcli::History(history);
  } catch (const tune::Refusal& r) {
    std::cerr << "veltrano-fleet: " << tune::Say(r.message) << '\n';
    return fleetcli::kExitMisuse;
  }
  return fleetcli::kExitMisuse;
}
