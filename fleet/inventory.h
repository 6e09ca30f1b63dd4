#pragma once
// The venue's inventory: a YAML file listing every room, its port and the tuning it should
// have. Paths in it are relative to the inventory's folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/full_state.h"
#include "params/text.h"

namespace fleet {

struct Room {
  std::string name;
  std::string port;                  // as the link takes it: COMn, a device file, an address
  std::filesystem::path tuningPath;  // made absolute against the inventory's folder
  devlink::FullStateBlock tuning{};  // the file's block, read and checked on loading
  std::vector<std::string> tags;
  int line = 0;  // where the room starts in the inventory, from 1
};

struct Inventory {
  std::filesystem::path path;
  std::vector<Room> rooms;
};

struct InventoryResult {
  std::optional<Inventory> inventory;
  params::Text error;  // "FILE:LINE: why" when the inventory is refused
};

// Reads and checks the whole inventory: a mistake anywhere (an unknown key, a missing or
// invalid tuning file, a room named twice, a port the link cannot take) refuses all of it.
InventoryResult LoadInventory(const std::filesystem::path& path);

// The rooms carrying tag, every room for an empty tag, in inventory order.
std::vector<const Room*> RoomsTagged(const Inventory& inventory, std::string_view tag);
// The room of that name, nullptr when there is none.
const Room* FindRoom(const Inventory& inventory, std::string_view name);

// Whether name can be a file's name in a folder as it is: no separator, no control character,
// nothing that would hide the file or read as an option, never "." or "..".
bool IsSafeFileName(std::string_view name);

}  // namespace fleet
