/*
 * Turns a YAML file into a checked list of rooms, or into one error text. The checks throw a
 * Mistake where they find it, and LoadInventory catches it, as it does yaml-cpp's exceptions, and
 * adds the path and line. The first mistake thus ends the loading, and no partial inventory gets
 * out. Tuning files are read along the way, so each room already carries its block. RoomsTagged
 * and FindRoom return pointers into the inventory's vector, which must stay alive and unchanged
 * while they are used.
 */
#include "fleet/inventory.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

#include "link/port_names.h"
#include "link/tuning_file.h"
#include "params/names.h"

namespace fleet {

namespace {

namespace fs = std::filesystem;
using params::Literal;
using params::Text;
using params::Tr;

constexpr std::array<std::string_view, 1> kTopKeys{"rooms"};
// The keys ReadRoom understands. A new one has to be added here as well, or CheckKeys refuses the
// file that uses it.
constexpr std::array<std::string_view, 4> kRoomKeys{"name", "port", "tuning", "tags"};

// A mistake at one place of the inventory.
struct Mistake {
  int line;
  Text why;
};

// yaml-cpp counts lines from 0 and the messages count from 1.
int LineOf(const YAML::Node& node) {
  return node.Mark().line + 1;
}

Text KeyList(std::span<const std::string_view> keys) {
  std::string all;
  for (std::string_view k : keys)
    all += (all.empty() ? "" : ", ") + std::string(k);
  return Literal(all);
}

// Every key of map is one of keys; throws the first that is not.
void CheckKeys(const YAML::Node& map, std::span<const std::string_view> keys) {
  for (const auto& entry : map) {
    // A key that is itself a list or a map has an empty scalar, which matches no allowed key, so
    // it is refused too.
    const std::string key = entry.first.Scalar();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      throw Mistake{LineOf(entry.first),
                    Tr(QT_TRANSLATE_NOOP("veltrano", "未知的键 %1（可用的键: %2）"),
                       {Literal(key), KeyList(keys)})};
    }
  }
}

// A missing key has no line of its own, so the mistake points at the room; an empty or nested
// value is reported at its own line.
std::string Scalar(const YAML::Node& room, const char* key) {
  const YAML::Node value = room[key];
  if (!value) {
    throw Mistake{LineOf(room), Tr(QT_TRANSLATE_NOOP("veltrano", "房间缺少 %1"), {Literal(key)})};
  }
  if (!value.IsScalar() || value.Scalar().empty()) {
    throw Mistake{LineOf(value),
                  Tr(QT_TRANSLATE_NOOP("veltrano", "%1 应为一个非空的值"), {Literal(key)})};
  }
  return value.Scalar();
}

// A valid file with a value no control can hold would be refused by the device link on every
// push; it is refused here, before any room is touched.
std::optional<Text> ValueProblem(const std::string& shown, const devlink::FullStateBlock& block) {
  const auto bad = devlink::FindValueOutOfRange(block.data());
  if (!bad) return std::nullopt;
  const params::NamedParameter* p = params::FindParameterName(bad->number, bad->sub);
  std::ostringstream value;
  value << bad->value;
  // A parameter without a name is shown by its numbers, such as "12/3".
  const std::string name =
      p ? p->name : std::to_string(bad->number) + "/" + std::to_string(bad->sub);
  return Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 文件中的数值超出范围: %2 (%3)"),
            {Literal(shown), Literal(name), Literal(value.str())});
}

Room ReadRoom(const YAML::Node& node, const fs::path& folder) {
  if (!node.IsMap()) {
    throw Mistake{LineOf(node), Tr(QT_TRANSLATE_NOOP("veltrano", "每个房间应为 键: 值 的映射"))};
  }
  // Done before the values are read, so that a misspelt "prot" is reported as an unknown key and
  // not as a missing port.
  CheckKeys(node, kRoomKeys);
  Room room;
  room.line = LineOf(node);
  room.name = Scalar(node, "name");
  room.port = Scalar(node, "port");
  if (!devlink::IsUsablePortName(room.port)) {
    throw Mistake{LineOf(node["port"]),
                  Tr(QT_TRANSLATE_NOOP("veltrano",
                                       "%1 不是可用的端口（COMn、设备文件、socket://主机:端口 或 "
                                       "rfc2217://主机:端口）"),
                     {Literal(room.port)})};
  }
  const std::string tuning = Scalar(node, "tuning");
  // folder is absolute, so the path does not depend on the working directory later on: "a/hall" in
  // an inventory under /venue becomes /venue/a/hall. Messages keep the spelling of the inventory.
  room.tuningPath = fs::path(tuning).is_absolute() ? fs::path(tuning) : folder / tuning;
  const devlink::TuningFileResult read = devlink::ReadTuningFile(room.tuningPath, room.tuning);
  if (!read.Ok()) throw Mistake{LineOf(node["tuning"]), devlink::DescribeFileFailure(tuning, read)};
  if (std::optional<Text> why = ValueProblem(tuning, room.tuning))
    throw Mistake{LineOf(node["tuning"]), std::move(*why)};
  // The key is optional, but once written it needs a list: "tags: []" passes, while "tags:" with
  // nothing after it is a null node and is refused.
  if (const YAML::Node tags = node["tags"]) {
    if (!tags.IsSequence()) {
      throw Mistake{LineOf(tags), Tr(QT_TRANSLATE_NOOP("veltrano", "tags 应为列表"))};
    }
    for (const YAML::Node& tag : tags) {
      if (!tag.IsScalar()) {
        throw Mistake{LineOf(tag), Tr(QT_TRANSLATE_NOOP("veltrano", "tags 应为列表"))};
      }
      room.tags.push_back(tag.Scalar());
    }
  }
  return room;
}

Text Where(const fs::path& path, int line, const Text& why) {
  return params::Format("%1:%2: %3", {Literal(path.string()), Literal(std::to_string(line)), why});
}

}  // namespace

InventoryResult LoadInventory(const fs::path& path) {
  InventoryResult result;
  YAML::Node top;
  try {
    // BadFile derives from YAML::Exception, so its handler has to come first; otherwise a file
    // that cannot be opened would be reported as a format error.
    top = YAML::LoadFile(path.string());
  } catch (const YAML::BadFile&) {
    // Saved at once, because building the message may change errno. If it is 0, the message falls
    // back to ENOENT.
    const int e = errno;
    result.error = params::Format(
        "%1: %2", {Literal(path.string()), Tr(QT_TRANSLATE_NOOP("veltrano", "无法读取清单（%1）"),
                                              {Literal(std::strerror(e != 0 ? e : ENOENT))})});
    return result;
  } catch (const YAML::Exception& e) {
    result.error = Where(path, e.mark.line + 1,
                         Tr(QT_TRANSLATE_NOOP("veltrano", "YAML 格式错误: %1"), {Literal(e.msg)}));
    return result;
  }
  // Made absolute before the parent is taken, since the parent of a bare "rooms.yaml" would be an
  // empty path.
  const fs::path folder = fs::absolute(path).parent_path();
  Inventory inventory;
  inventory.path = path;
  try {
    // IsMap is asked first because yaml-cpp throws when a scalar is subscripted.
    if (!top.IsMap() || !top["rooms"]) {
      throw Mistake{top ? LineOf(top) : 1,
                    Tr(QT_TRANSLATE_NOOP("veltrano", "清单应以 rooms: 开始，列出每个房间"))};
    }
    CheckKeys(top, kTopKeys);
    const YAML::Node rooms = top["rooms"];
    if (!rooms.IsSequence() || rooms.size() == 0) {
      throw Mistake{LineOf(rooms), Tr(QT_TRANSLATE_NOOP("veltrano", "rooms 应为房间的列表"))};
    }
    std::map<std::string, int> seen;
    for (const YAML::Node& node : rooms) {
      Room room = ReadRoom(node, folder);
      // emplace leaves an earlier entry alone, so on a duplicate at->second is the line of the
      // first room with that name. Names are compared exactly, and "Hall" and "hall" are two
      // rooms.
      if (const auto [at, added] = seen.emplace(room.name, room.line); !added) {
        throw Mistake{LineOf(node["name"]),
                      Tr(QT_TRANSLATE_NOOP("veltrano", "房间名 %1 重复（第 %2 行已有）"),
                         {Literal(room.name), Literal(std::to_string(at->second))})};
      }
      inventory.rooms.push_back(std::move(room));
    }
  } catch (const Mistake& m) {
    result.error = Where(path, m.line, m.why);
    return result;
  } catch (const YAML::Exception& e) {
    result.error = Where(path, e.mark.line + 1,
                         Tr(QT_TRANSLATE_NOOP("veltrano", "YAML 格式错误: %1"), {Literal(e.msg)}));
    return result;
  }
  // Set only after every room has passed, so a result with an inventory has no error text.
  result.inventory = std::move(inventory);
  return result;
}

std::vector<const Room*> RoomsTagged(const Inventory& inventory, std::string_view tag) {
  std::vector<const Room*> rooms;
  for (const Room& r : inventory.rooms) {
    if (tag.empty() || std::find(r.tags.begin(), r.tags.end(), tag) != r.tags.end())
      rooms.push_back(&r);
  }
  return rooms;
}

const Room* FindRoom(const Inventory& inventory, std::string_view name) {
  // LoadInventory refuses duplicate names, so in an inventory it returned the first match is the
  // sole one.
  for (const Room& r : inventory.rooms) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

bool IsSafeFileName(std::string_view name) {
  // The limit counts bytes: a name in Chinese characters of three bytes each may have 66 of them
  // (198 bytes), but not 67.
  if (name.empty() || name.size() > 200 || name.front() == '.' || name.front() == '-') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
  });
}

}  // namespace fleet
