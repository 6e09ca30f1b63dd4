// A venue of simulated rooms behind one Debian ser2net on loopback: how long status and push
// take against the number of rooms and --parallel, and status run again and again with no
// false drift. The benchmark starts its simulators and ser2net itself.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devicesim/device_state.h"
#include "devicesim/simulator.h"
#include "fleet/venue.h"
#include "tests/support/ser2net.h"
#include "tests/support/tcp_server.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Times the fleet calls against a set of simulated rooms that is built once and shared. The first
// benchmark to run builds the rack: simulators first, then ser2net over their slave devices, then
// the room list with its addresses. Each benchmark takes pointers to a leading part of that list,
// hands them to CheckRooms or PushRooms and sums the results into counters. If the rack failed to
// build, each one skips with an error instead.
constexpr int kRooms = 50;

// The folder comes first so that it is destroyed last, after the simulators and the server that
// were given paths in it.
struct Rack {
  testsupport::TempFolder folder{"veltrano-fleet-bench"};
  fs::path dir = folder.path();
  std::vector<std::unique_ptr<devicesim::Simulator>> sims;
  std::unique_ptr<testsupport::Ser2net> server;
  std::vector<fleet::Room> rooms;  // the 50, then two dead addresses
  bool ok = false;

  // An early return leaves ok false, and what had started is still cleaned up by the destructor.
  Rack() {
    std::vector<std::string> devices;
    for (int i = 0; i < kRooms; ++i) {
      devicesim::SimulatorOptions options;
      options.portDir = dir / std::to_string(i);
      sims.push_back(std::make_unique<devicesim::Simulator>(options));
      std::string error;
      if (!sims.back()->Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return;
      }
      // The order matters: room i later takes the server's address i, so device i must be
      // simulator i.
      devices.push_back(sims.back()->SlaveName());
    }
    server = std::make_unique<testsupport::Ser2net>(devices, false, dir);
    std::string error;
    if (!server->Start(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    for (int i = 0; i < kRooms + 2; ++i) {
      fleet::Room r;
      r.name = "room-" + std::to_string(i);
      r.port = i < kRooms ? server->Address(static_cast<size_t>(i))
                          : "socket://127.0.0.1:" + std::to_string(testsupport::RefusingPort());
      r.tuning = devicesim::DeviceState::FactoryBlock();
      rooms.push_back(std::move(r));
    }
    ok = true;
  }
  ~Rack() {
    // The server goes before the simulators whose devices it was given.
    server.reset();
    sims.clear();
  }
  // The pointers stay valid because rooms is not changed after construction. count is not checked
  // and must not exceed rooms.size(), which is 52.
  std::vector<const fleet::Room*> First(size_t count) const {
    std::vector<const fleet::Room*> some;
    for (size_t i = 0; i < count; ++i)
      some.push_back(&rooms[i]);
    return some;
  }
};

Rack& TheRack() {
  // Built on the first call only, so no timed loop includes the start-up, and a failed start is
  // not retried.
  static Rack rack;
  return rack;
}

// Arguments: rooms, parallel.
void BM_Status(benchmark::State& state) {
  Rack& rack = TheRack();
  if (!rack.ok) return state.SkipWithError("no rack");
  const auto rooms = rack.First(static_cast<size_t>(state.range(0)));
  int offline = 0, drifted = 0;
  for (auto _ : state) {
    for (const fleet::RoomStatus& s : fleet::CheckRooms(rooms, static_cast<int>(state.range(1)))) {
      offline += !s.online;
      drifted += !s.drifted.empty();
    }
  }
  // Totals over all iterations: one room offline in each of the 3 iterations counts as 3.
  state.counters["offline"] = offline;
  state.counters["drifted"] = drifted;
}
// Seven runs: three room counts at parallel 16, then 50 rooms at 1, 4, 8 and 32.
BENCHMARK(BM_Status)
    ->ArgsProduct({{10, 25, 50}, {16}})
    ->ArgsProduct({{50}, {1, 4, 8, 32}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// 20 status runs in a row over the 50: a false drift would show in the counter.
void BM_StatusTwentyRuns(benchmark::State& state) {
  Rack& rack = TheRack();
  if (!rack.ok) return state.SkipWithError("no rack");
  const auto rooms = rack.First(kRooms);
  int falseDrift = 0, offline = 0;
  for (auto _ : state) {
    for (const fleet::RoomStatus& s : fleet::CheckRooms(rooms, fleet::kDefaultParallel)) {
      offline += !s.online;
      // Adds up the single differences, where BM_Status counts drifted rooms.
      falseDrift += static_cast<int>(s.drifted.size());
    }
  }
  state.counters["false_drift"] = falseDrift;
  state.counters["offline"] = offline;
}
BENCHMARK(BM_StatusTwentyRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The 50 and the two dead addresses; arguments: parallel.
void BM_Push(benchmark::State& state) {
  Rack& rack = TheRack();
  if (!rack.ok) return state.SkipWithError("no rack");
  const auto rooms = rack.First(kRooms + 2);
  fleet::PushOptions options;
  options.parallel = static_cast<int>(state.range(0));
  int verified = 0, failed = 0;
  for (auto _ : state) {
    for (const fleet::PushResult& r : fleet::PushRooms(rooms, options)) {
      verified += r.verified;
      failed += !r.verified;
    }
  }
  // Averaged per iteration: 100 verified over 2 iterations shows as 50.
  state.counters["verified"] = benchmark::Counter(verified, benchmark::Counter::kAvgIterations);
  state.counters["failed"] = benchmark::Counter(failed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Push)
    ->Arg(4)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
