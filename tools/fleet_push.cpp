// veltrano-fleet push: each room its tuning, the canaries first, every room read back.
#include <nlohmann/json.hpp>

#include <iostream>

#include "tools/fleet_commands.h"
#include "tools/tune_common.h"

namespace fleetcli {

namespace {

using params::Tr;
using tune::Help;
using tune::Say;

}  // namespace

CLI::App* AddPushCommand(CLI::App& app, PushOptions& o) {
  CLI::App* c = app.add_subcommand(
      "push", Help(QT_TRANSLATE_NOOP("veltrano",
                                     "向每个房间发送它的调音数据并读回验证；先发送试点房间，"
                                     "它们通过验证后再发送其余房间")));
  c->add_option("INVENTORY", o.inventory, Help(QT_TRANSLATE_NOOP("veltrano", "场所的清单（YAML）")))
      ->required();
  // The value lands directly in o.push, the struct handed on to PushRooms. Count wants the whole
  // text to be a number, so 3x is refused just as 10001 is.
  c->add_option("--canary", o.push.canary,
                Help(QT_TRANSLATE_NOOP("veltrano", "先发送的试点房间数，清单中的前几个（默认 1）")))
      ->check(Count(0, 10000));
  c->add_flag("--rollback", o.push.rollback,
              Help(QT_TRANSLATE_NOOP("veltrano", "失败的房间恢复为推送之前读取的状态")));
  c->add_flag("--json", o.json, Help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出每个房间的结果")));
  AddParallelOption(*c, o.push.parallel);
  return c;
}

int Push(const PushOptions& o) {
  const fleet::Inventory inventory = ReadInventory(o.inventory);
  // Nothing is printed until PushRooms has returned the results for the whole push.
  const std::vector<fleet::PushResult> results =
      fleet::PushRooms(fleet::RoomsTagged(inventory, ""), o.push);
  bool all = true;
  nlohmann::json out = nlohmann::json::array();
  for (const fleet::PushResult& r : results) {
    // Verification alone decides success: a room that failed and was then restored still makes the
    // command return kExitRooms.
    all = all && r.verified;
    if (o.json) {
      // Render is used here where the text output uses Say, because JSON keeps its wording
      // whatever language is chosen.
      nlohmann::json row = {
          {"room", r.room},
          {"verified", r.verified},
          {"error", r.verified ? nlohmann::json() : nlohmann::json(params::Render(r.error))}};
      // The key exists only when --rollback was given, so a script can tell "not asked for" (no
      // key) from "not restored" (false).
      if (o.push.rollback) row["rolledBack"] = r.rolledBack;
      out.push_back(std::move(row));
      continue;
    }
    if (r.verified) {
      std::cout << r.room << '\t' << Say(Tr(QT_TRANSLATE_NOOP("veltrano", "已发送并验证"))) << '\n';
      continue;
    }
    std::cout << r.room << '\t' << Say(Tr(QT_TRANSLATE_NOOP("veltrano", "失败"))) << '\t'
              << Say(r.error);
    // With zero attempts the line ends after the error, and neither rollback message is shown. The
    // JSON row makes no such distinction: there rolledBack appears whatever the number of
    // attempts.
    if (o.push.rollback && r.attempts > 0) {
      std::cout << '\t'
                << Say(r.rolledBack ? Tr(QT_TRANSLATE_NOOP("veltrano", "已恢复推送之前的状态"))
                                    : Tr(QT_TRANSLATE_NOOP("veltrano", "无法恢复推送之前的状态")));
    }
    std::cout << '\n';
  }
  if (o.json) std::cout << out.dump(2) << '\n';
  return all ? 0 : kExitRooms;
}

}  // namespace fleetcli
