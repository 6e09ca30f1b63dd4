#include "fleet/venue.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "fleet/room_link.h"
#include "params/names.h"

namespace fleet {

namespace {

using params::Literal;
using params::Tr;

double ValueOf(const devlink::FullStateBlock& block, const params::NamedParameter& p) {
  const devlink::BlockField* field = devlink::FindBlockField(p.number, p.sub);
  return field == nullptr ? 0.0 : devlink::ReadBlockField(block.data(), *field);
}

// One try: connect, keep what the room had, send, read back.
struct Attempt {
  std::optional<devlink::FullStateBlock> before;
  bool verified = false;
  params::Text error;
};

Attempt SendAndVerify(const Room& room, const devlink::FullStateBlock& block) {
  Attempt a;
  RoomLink link(room.port);
  RoomRead read = link.Connect();
  if (!read.state) {
    a.error = std::move(read.error);
    return a;
  }
  a.before = read.state;
  read = link.Send(block);
  if (!read.state) {
    a.error = std::move(read.error);
    return a;
  }
  const std::vector<std::string> drifted = DriftedNames(block, *read.state);
  a.verified = drifted.empty();
  if (!a.verified) {
    a.error =
        Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 读回的状态与发送的不同（%2 个参数，第一个是 %3）"),
           {Literal(room.port), Literal(std::to_string(drifted.size())), Literal(drifted.front())});
  }
  return a;
}

PushResult PushRoom(const Room& room, bool rollback) {
  PushResult result;
  result.room = room.name;
  std::optional<devlink::FullStateBlock> before;
  for (int attempt = 0; attempt < 2 && !result.verified; ++attempt) {
    Attempt a = SendAndVerify(room, room.tuning);
    ++result.attempts;
    // What the room had before the first try that reached it: a failed try may have changed it.
    if (!before) before = a.before;
    result.verified = a.verified;
    result.error = std::move(a.error);
  }
  if (!result.verified && rollback && before) {
    result.rolledBack = SendAndVerify(room, *before).verified;
  }
  return result;
}

}  // namespace

std::vector<std::string> DriftedNames(const devlink::FullStateBlock& wanted,
                                      const devlink::FullStateBlock& reported) {
  std::vector<std::string> names;
  for (const params::NamedParameter& p : params::ParameterNames()) {
    if (ValueOf(wanted, p) != ValueOf(reported, p)) names.push_back(p.name);
  }
  return names;
}

void ForEachBounded(size_t count, int parallel, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  const size_t threads = std::min(count, static_cast<size_t>(std::max(parallel, 1)));
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (size_t t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (size_t i = next++; i < count; i = next++)
        work(i);
    });
  }
  for (std::thread& t : pool)
    t.join();
}

std::vector<RoomStatus> CheckRooms(const std::vector<const Room*>& rooms, int parallel) {
  std::vector<RoomStatus> results(rooms.size());
  ForEachBounded(rooms.size(), parallel, [&](size_t i) {
    const Room& room = *rooms[i];
    RoomStatus& s = results[i];
    s.room = room.name;
    RoomLink link(room.port);
    RoomRead read = link.Connect();
    s.rejectedFrames = link.RejectedFrames();
    link.Close();
    if (!read.state) {
      s.error = std::move(read.error);
      return;
    }
    s.online = true;
    s.seen = std::chrono::system_clock::now();
    s.drifted = DriftedNames(room.tuning, *read.state);
    s.state = read.state;
  });
  return results;
}

std::vector<PushResult> PushRooms(const std::vector<const Room*>& rooms,
                                  const PushOptions& options) {
  std::vector<PushResult> results(rooms.size());
  const size_t canaries = std::min(rooms.size(), static_cast<size_t>(std::max(options.canary, 0)));
  auto push = [&](size_t offset) {
    return [&, offset](size_t i) {
      results[offset + i] = PushRoom(*rooms[offset + i], options.rollback);
    };
  };
  ForEachBounded(canaries, options.parallel, push(0));
  const bool canariesVerified =
      std::all_of(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(canaries),
                  [](const PushResult& r) { return r.verified; });
  if (canariesVerified) {
    ForEachBounded(rooms.size() - canaries, options.parallel, push(canaries));
  } else {
    for (size_t i = canaries; i < rooms.size(); ++i) {
      results[i].room = rooms[i]->name;
      results[i].error = Tr(QT_TRANSLATE_NOOP("veltrano", "试点房间没有通过验证，没有发送"));
    }
  }
  return results;
}

}  // namespace fleet
