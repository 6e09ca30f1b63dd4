#pragma once
// The venue's rooms at once: each on a link of its own, at most `parallel` at a time, so that
// a dead room costs its own time-outs and never holds up the others.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fleet/inventory.h"
#include "link/full_state.h"
#include "params/text.h"

namespace fleet {

constexpr int kDefaultParallel = 16;

// The names of the parameters (as params/names.h spells them) whose values differ between the
// two blocks, in the names' order.
std::vector<std::string> DriftedNames(const devlink::FullStateBlock& wanted,
                                      const devlink::FullStateBlock& reported);

// Calls work(i) for i = 0..count-1 on at most parallel threads; returns when all are done.
void ForEachBounded(size_t count, int parallel, const std::function<void(size_t)>& work);

// One room as a status run found it.
struct RoomStatus {
  std::string room;
  bool online = false;
  std::vector<std::string> drifted;  // against the room's tuning, when online
  params::Text error;                // why it is not online
  uint64_t rejectedFrames = 0;
  std::optional<devlink::FullStateBlock> state;  // what it reported
  std::chrono::system_clock::time_point seen{};  // when it reported it
};

// Connects to every room, takes the state it reports and compares it with its tuning; the
// results in the order of rooms.
std::vector<RoomStatus> CheckRooms(const std::vector<const Room*>& rooms, int parallel);

struct PushOptions {
  int canary = 1;
  int parallel = kDefaultParallel;
  bool rollback = false;
};

struct PushResult {
  std::string room;
  bool verified = false;    // the state read back is the room's tuning
  int attempts = 0;         // 0: not sent, as the canaries did not verify
  params::Text error;       // the last fault, when not verified
  bool rolledBack = false;  // the state from before the push is back and verified
};

// Sends each room its tuning and reads the state back: the first `canary` rooms, then, only
// when every one of them verified, the others. A room that fails is tried once more, and with
// rollback then given the state it reported just before the push.
std::vector<PushResult> PushRooms(const std::vector<const Room*>& rooms,
                                  const PushOptions& options);

}  // namespace fleet
