// veltrano-fleet status: every room's state against its tuning, the run kept in the history,
// and the metrics for node-exporter.
#include <nlohmann/json.hpp>

#include <iostream>

#include "files/atomic_save.h"
#include "fleet/history.h"
#include "fleet/metrics.h"
#include "tools/fleet_commands.h"
#include "tools/tune_common.h"

namespace fleetcli {

namespace {

using params::Literal;
using params::Tr;
using tune::Help;
using tune::Say;
using tune::Word;

// Puts the separator before each name once the text is no longer empty, so a and b give "a, b",
// one name stands alone and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& n : names)
    all += (all.empty() ? "" : ", ") + n;
  return all;
}

// The metrics of this run, with the totals the history holds when there is one.
std::vector<fleet::RoomMetrics> MetricsOf(const std::vector<fleet::RoomStatus>& rooms,
                                          const fleet::History* history) {
  std::vector<fleet::RoomMetrics> metrics;
  for (const fleet::RoomStatus& r : rooms) {
    // Starts from this run's own figures, with lastSeen unset. These stand when history is null,
    // so rejectedFrames is then this run's count and an offline room has no last-seen time.
    fleet::RoomMetrics m{r.room, r.online, r.drifted.size(), r.rejectedFrames, std::nullopt};
    if (r.online) m.lastSeen = r.seen;
    if (history != nullptr) {
      const fleet::RoomRecord record = history->RecordOf(r.room);
      // The stored total replaces this run's count and is not added to it. Status calls this after
      // Record has succeeded, so the run is already stored when the total is read.
      m.rejectedFrames = record.rejectedFrames;
      // A sighting in this run wins; the stored one fills in for a room that is offline now.
      if (!m.lastSeen) m.lastSeen = record.lastSeen;
    }
    metrics.push_back(std::move(m));
  }
  return metrics;
}

}  // namespace

CLI::App* AddStatusCommand(CLI::App& app, StatusOptions& o) {
  CLI::App* c = app.add_subcommand(
      "status", Help(QT_TRANSLATE_NOOP("veltrano",
                                       "连接每个房间，读取设备报告的状态并与房间的调音数据比较；"
                                       "全部在线且一致时退出状态为 0")));
  c->add_option("INVENTORY", o.inventory, Help(QT_TRANSLATE_NOOP("veltrano", "场所的清单（YAML）")))
      ->required();
  c->add_flag("--json", o.json, Help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出每个房间的结果")));
  c->add_option("--prometheus", o.prometheus,
                Help(QT_TRANSLATE_NOOP("veltrano",
                                       "把指标写入此文件（Prometheus 文本格式，供 node-exporter "
                                       "的 textfile 收集器读取）")));
  c->add_option("--tag", o.tag, Help(QT_TRANSLATE_NOOP("veltrano", "只检查带有此标签的房间")));
  c->add_option("--history", o.history,
                Help(QT_TRANSLATE_NOOP("veltrano",
                                       "记录检查结果的 SQLite 文件（默认为清单旁边的 "
                                       "清单名.history.sqlite）")));
  AddParallelOption(*c, o.parallel);
  return c;
}

// Checks the rooms, records the run, prints it and then writes the metrics. The order matters: the
// metrics take their totals from the history, and results are already printed if the metrics file
// cannot be written.
int Status(const StatusOptions& o) {
  const fleet::Inventory inventory = ReadInventory(o.inventory);
  const std::vector<const fleet::Room*> rooms = fleet::RoomsTagged(inventory, o.tag);
  // A mistyped tag would otherwise report an empty venue as healthy, run after run.
  if (rooms.empty()) {
    throw tune::Refusal{params::Format(
        "%1: %2", {Word(o.inventory),
                   Tr(QT_TRANSLATE_NOOP("veltrano", "没有带标签 %1 的房间"), {Word(o.tag)})})};
  }
  // Taken once, before the rooms are contacted, so the whole run is recorded under a single time
  // however long the connections take.
  const auto now = std::chrono::system_clock::now();
  const std::vector<fleet::RoomStatus> results = fleet::CheckRooms(rooms, o.parallel);

  std::string why;
  std::optional<fleet::History> history =
      fleet::History::Open(HistoryPath(o.inventory, o.history), &why);
  // A failed Record also drops the history, so both failures share the one warning below and
  // MetricsOf gets a null pointer, falling back to this run's figures. Either call leaves its
  // reason in why.
  if (history && !history->Record(now, results, &why)) history.reset();
  // A lost record is a warning only: the results are still printed and the exit status still
  // depends on the rooms.
  if (!history) {
    std::cerr << Say(Tr(QT_TRANSLATE_NOOP("veltrano", "veltrano-fleet: 警告: %1"),
                        {Tr(QT_TRANSLATE_NOOP("veltrano", "无法记录检查结果: %1"), {Word(why)})}))
              << '\n';
  }

  bool allWell = true;
  nlohmann::json out = nlohmann::json::array();
  for (const fleet::RoomStatus& r : results) {
    // One failing room is enough: with three rooms online and one of them drifted in two
    // parameters, allWell ends false and the command returns kExitRooms.
    allWell = allWell && r.online && r.drifted.empty();
    if (o.json) {
      out.push_back(
          {{"room", r.room},
           {"online", r.online},
           {"drifted", r.drifted},
           {"error", r.online ? nlohmann::json() : nlohmann::json(params::Render(r.error))}});
      continue;
    }
    const params::Text word = r.online ? Tr(QT_TRANSLATE_NOOP("veltrano", "在线"))
                                       : Tr(QT_TRANSLATE_NOOP("veltrano", "离线"));
    // The error is the starting value and survives only for an offline room; both online cases
    // replace it.
    params::Text detail = r.error;
    if (r.online && r.drifted.empty()) {
      detail = Tr(QT_TRANSLATE_NOOP("veltrano", "与调音数据一致"));
    } else if (r.online) {
      detail = Tr(QT_TRANSLATE_NOOP("veltrano", "%1 个参数偏离调音数据: %2"),
                  {Literal(std::to_string(r.drifted.size())), Literal(Joined(r.drifted))});
    }
    std::cout << r.room << '\t' << Say(word) << '\t' << Say(detail) << '\n';
  }
  if (o.json) std::cout << out.dump(2) << '\n';

  if (!o.prometheus.empty()) {
    const std::string text =
        fleet::PrometheusText(MetricsOf(results, history ? &*history : nullptr));
    const files::FileResult saved = files::SaveAtomically(
        o.prometheus, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    // A failed write throws, so it takes the place of the rooms' exit status, even when a room is
    // offline.
    if (!saved.Ok()) throw tune::Refusal{files::DescribeFileFailure(o.prometheus, saved)};
  }
  return allWell ? 0 : kExitRooms;
}

}  // namespace fleetcli
