// veltrano-fleet diff: what differs between rooms' devices and their tuning files, value by
// value, as veltrano-tune diff shows two files.
#include <nlohmann/json.hpp>

#include <iostream>

#include "params/names.h"
#include "tools/fleet_commands.h"
#include "tools/tune_common.h"

namespace fleetcli {

namespace {

using params::Tr;
using tune::Help;
using tune::Say;
using tune::Word;

std::vector<std::string> RoomNames(const fleet::Inventory& inventory) {
  std::vector<std::string> names;
  for (const fleet::Room& r : inventory.rooms)
    names.push_back(r.name);
  return names;
}

// Returns a reference into the inventory, which must outlive it. An unknown name throws a Refusal,
// with the nearest room names added when there are any.
const fleet::Room& NamedRoom(const fleet::Inventory& inventory, const std::string& name) {
  if (const fleet::Room* room = fleet::FindRoom(inventory, name)) return *room;
  const std::vector<std::string> near = tune::Nearest(name, RoomNames(inventory));
  if (near.empty()) {
    throw tune::Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "清单中没有房间 %1"), {Word(name)})};
  }
  throw tune::Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "清单中没有房间 %1，是不是 %2？"),
                         {Word(name), tune::JoinNames(near)})};
}

}  // namespace

// The parser keeps references to o's fields and fills them when it parses, so o must live until
// then.
CLI::App* AddDiffCommand(CLI::App& app, DiffOptions& o) {
  CLI::App* c = app.add_subcommand(
      "diff", Help(QT_TRANSLATE_NOOP(
                  "veltrano", "列出房间设备上与调音数据不同的参数；有不同或离线时退出状态为 1")));
  c->add_option("INVENTORY", o.inventory, Help(QT_TRANSLATE_NOOP("veltrano", "场所的清单（YAML）")))
      ->required();
  c->add_option("ROOM", o.rooms, Help(QT_TRANSLATE_NOOP("veltrano", "房间名，可以有多个")))
      ->required();
  c->add_flag("--json", o.json, Help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出每个房间的结果")));
  AddParallelOption(*c, o.parallel);
  return c;
}

int Diff(const DiffOptions& o) {
  const fleet::Inventory inventory = ReadInventory(o.inventory);
  // Points into inventory.rooms, so inventory must stay alive and unchanged until the loop below
  // is done.
  std::vector<const fleet::Room*> rooms;
  // Resolves all names before CheckRooms runs, so one unknown name stops the command before any
  // room is checked.
  for (const std::string& name : o.rooms)
    rooms.push_back(&NamedRoom(inventory, name));
  const std::vector<fleet::RoomStatus> results = fleet::CheckRooms(rooms, o.parallel);
  bool same = true;
  nlohmann::json out = nlohmann::json::array();
  // The index pairs each result with its room: rooms[i]->tuning is read below, so results must
  // keep the order of rooms.
  for (size_t i = 0; i < results.size(); ++i) {
    const fleet::RoomStatus& r = results[i];
    // Once false it stays false, so one offline or drifted room decides the exit status.
    same = same && r.online && r.drifted.empty();
    nlohmann::json row = {{"room", r.room}, {"online", r.online}};
    if (!r.online) {
      if (o.json) {
        row["error"] = params::Render(r.error);
        out.push_back(std::move(row));
      } else {
        std::cerr << "veltrano-fleet: " << r.room << ": " << Say(r.error) << '\n';
      }
      // Leaves before r.state is dereferenced below.
      continue;
    }
    nlohmann::json parameters = nlohmann::json::array();
    for (const std::string& name : r.drifted) {
      // Dereferenced unchecked, so each name in drifted must be one FindParameterName knows.
      const params::NamedParameter& p = *params::FindParameterName(name);
      const double wanted = tune::Value(rooms[i]->tuning, p);
      const double reported = tune::Value(*r.state, p);
      if (o.json) {
        nlohmann::json d = tune::Describe(p);
        d["tuning"] = tune::Rounded(p, wanted);
        d["device"] = tune::Rounded(p, reported);
        parameters.push_back(std::move(d));
      } else {
        // Tab-separated: room, parameter, value in the tuning file, value on the device, then
        // tune::Row's text.
        std::cout << r.room << '\t' << name << '\t' << tune::Format(p, wanted) << '\t'
                  << tune::Format(p, reported) << '\t' << tune::Row(p) << '\n';
      }
    }
    row["parameters"] = std::move(parameters);
    // An online room without differences still gets a JSON row, with an empty parameters list; the
    // text form prints nothing for it.
    out.push_back(std::move(row));
  }
  // Printed once after the loop, so the output is a single JSON array with the offline rooms in
  // it.
  if (o.json) std::cout << out.dump(2) << '\n';
  return same ? 0 : kExitRooms;
}

}  // namespace fleetcli
