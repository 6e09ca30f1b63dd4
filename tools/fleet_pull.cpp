// veltrano-fleet pull: every room's state as a tuning file, ROOM.slv, a backup before a change.
#include <filesystem>
#include <iostream>

#include "link/tuning_file.h"
#include "tools/fleet_commands.h"
#include "tools/tune_common.h"

namespace fleetcli {

namespace {

using params::Literal;
using params::Tr;
using tune::Help;
using tune::Say;
using tune::Word;

}  // namespace

CLI::App* AddPullCommand(CLI::App& app, PullOptions& o) {
  CLI::App* c = app.add_subcommand(
      "pull",
      Help(QT_TRANSLATE_NOOP("veltrano", "把每个房间设备的状态保存为调音数据文件 房间名.slv")));
  c->add_option("INVENTORY", o.inventory, Help(QT_TRANSLATE_NOOP("veltrano", "场所的清单（YAML）")))
      ->required();
  c->add_option("-o,--output", o.output, Help(QT_TRANSLATE_NOOP("veltrano", "保存文件的文件夹")))
      ->required();
  AddParallelOption(*c, o.parallel);
  return c;
}

// The inventory, the room names and the output folder are all settled before any device is
// contacted, so a refusal costs no connection. After that, one room's failure does not stop the
// others from being saved.
int Pull(const PullOptions& o) {
  const fleet::Inventory inventory = ReadInventory(o.inventory);
  // The room's name becomes the file's: one that could land elsewhere refuses the whole pull.
  for (const fleet::Room& r : inventory.rooms) {
    if (fleet::IsSafeFileName(r.name)) continue;
    throw tune::Refusal{params::Format(
        "%1:%2: %3",
        {Word(o.inventory), Literal(std::to_string(r.line)),
         Tr(QT_TRANSLATE_NOOP("veltrano", "房间名 %1 不能用作文件名"), {Word(r.name)})})};
  }
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing, and a folder that
  // already exists is no error, so pulling into the same folder again passes.
  std::filesystem::create_directories(o.output, ec);
  if (ec) {
    throw tune::Refusal{params::Format(
        "%1: %2", {Word(o.output), Tr(QT_TRANSLATE_NOOP("veltrano", "无法创建文件夹（%1）"),
                                      {Word(ec.message())})})};
  }
  const std::vector<const fleet::Room*> rooms = fleet::RoomsTagged(inventory, "");
  const std::vector<fleet::RoomStatus> results = fleet::CheckRooms(rooms, o.parallel);
  bool all = true;
  for (const fleet::RoomStatus& r : results) {
    // What counts is whether a state was read. Drift is not looked at, so a drifted room is saved
    // as it stands.
    if (!r.state) {
      all = false;
      std::cerr << "veltrano-fleet: " << r.room << ": " << Say(r.error) << '\n';
      continue;
    }
    // Room hall with output backup gives backup/hall.slv. Joining with an absolute name would drop
    // the folder altogether, so this line relies on the name check above.
    const std::string path = (std::filesystem::path(o.output) / (r.room + ".slv")).string();
    const files::FileResult saved = devlink::WriteTuningFile(path, *r.state);
    if (!saved.Ok()) {
      all = false;
      // Failures go to standard error, which leaves one line per saved file on standard output.
      std::cerr << "veltrano-fleet: " << Say(files::DescribeFileFailure(path, saved)) << '\n';
      continue;
    }
    std::cout << r.room << '\t' << path << '\n';
  }
  return all ? 0 : kExitRooms;
}

}  // namespace fleetcli
