// veltrano-fleet history: a room's status runs, oldest first, to see when it went offline or
// drifted.
#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>

#include "fleet/history.h"
#include "tools/fleet_commands.h"
#include "tools/tune_common.h"

namespace fleetcli {

namespace {

using params::Literal;
using params::Tr;
using tune::Help;
using tune::Say;
using tune::Word;

// ISO 8601 in UTC, as a log or a script reads it the same everywhere.
std::string Iso(std::chrono::system_clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm utc{};
  // gmtime_r fills the caller's own struct with UTC fields, which is what makes the literal Z in
  // the format below true; local time here would shift every printed time. A result looks like
  // 2030-01-02T03:04:05Z, 20 characters, so 32 bytes leave room for the terminator.
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

CLI::App* AddHistoryCommand(CLI::App& app, HistoryOptions& o) {
  CLI::App* c = app.add_subcommand(
      "history", Help(QT_TRANSLATE_NOOP("veltrano", "列出一个房间每次检查的结果，从最早的开始")));
  c->add_option("INVENTORY", o.inventory, Help(QT_TRANSLATE_NOOP("veltrano", "场所的清单（YAML）")))
      ->required();
  c->add_option("ROOM", o.room, Help(QT_TRANSLATE_NOOP("veltrano", "房间名")))->required();
  c->add_option("--history", o.history,
                Help(QT_TRANSLATE_NOOP("veltrano",
                                       "记录检查结果的 SQLite 文件（默认为清单旁边的 "
                                       "清单名.history.sqlite）")));
  c->add_flag("--json", o.json, Help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出每次检查的结果")));
  return c;
}

int History(const HistoryOptions& o) {
  const std::string path = HistoryPath(o.inventory, o.history);
  // Tested before Open so that a venue with no history yet gets its own plain message. The
  // inventory itself is never read here; its path serves to derive the default history path.
  if (!std::filesystem::exists(path)) {
    throw tune::Refusal{params::Format(
        "%1: %2", {Word(path), Tr(QT_TRANSLATE_NOOP("veltrano", "还没有检查记录"))})};
  }
  std::string why;
  const std::optional<fleet::History> history = fleet::History::Open(path, &why);
  if (!history) throw tune::Refusal{params::Format("%1: %2", {Word(path), Word(why)})};
  const std::vector<fleet::HistoryRow> rows = history->RowsOf(o.room);
  // No rows can mean a misspelt name as well as a room that was never recorded, since the name is
  // not compared with the inventory.
  if (rows.empty()) {
    throw tune::Refusal{
        Tr(QT_TRANSLATE_NOOP("veltrano", "没有房间 %1 的检查记录"), {Word(o.room)})};
  }
  nlohmann::json out = nlohmann::json::array();
  for (const fleet::HistoryRow& r : rows) {
    if (o.json) {
      // An online row still carries the error key, as null, so every element has the same keys.
      // Here drifted is a count, whereas the status command's JSON lists the names.
      out.push_back({{"time", Iso(r.time)},
                     {"online", r.online},
                     {"drifted", r.drifted},
                     {"rejectedFrames", r.rejectedFrames},
                     {"error", r.online ? nlohmann::json() : nlohmann::json(r.fault)}});
      continue;
    }
    std::cout << Iso(r.time) << '\t';
    if (!r.online) {
      // The fault is printed as it was stored, without passing through Say, while the label before
      // it is translated.
      std::cout << Say(Tr(QT_TRANSLATE_NOOP("veltrano", "离线"))) << '\t' << r.fault << '\n';
      continue;
    }
    std::cout << Say(Tr(QT_TRANSLATE_NOOP("veltrano", "在线"))) << '\t'
              << Say(Tr(QT_TRANSLATE_NOOP("veltrano", "%1 个参数偏离调音数据，拒收 %2 帧"),
                        {Literal(std::to_string(r.drifted)),
                         Literal(std::to_string(r.rejectedFrames))}))
              << '\n';
  }
  if (o.json) std::cout << out.dump(2) << '\n';
  // Past offline or drifted runs do not affect the exit status; a refusal leaves by exception
  // instead.
  return 0;
}

}  // namespace fleetcli
