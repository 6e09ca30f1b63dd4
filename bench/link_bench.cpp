// How long Disconnect takes ("断开", "退出" and closing the window all end in it): on an idle
// link, and while the transmit worker waits in a write to a device whose output is stopped.
// And how long an edit takes from the send call to the device's port: on the local pty, and
// across loopback RFC 2217 through ser2net in front of the same pty. And a peer that floods
// the link: how long until the link is lost, how long Disconnect takes in the flood, and how
// much memory the program holds through a minute of it.
#include <benchmark/benchmark.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include <algorithm>
#include <fstream>

#include "link/device_link.h"
#include "link/network_port.h"
#include "tests/support/hostile_server.h"
#include "tests/support/pty_port.h"
#include "tests/support/ser2net.h"

namespace {

class StartedTrace : public devlink::LinkTrace {
 public:
  void OnChunkStarting(std::span<const uint8_t>) override { started_ = true; }
  bool Started() const { return started_; }

 private:
  std::atomic<bool> started_{false};
};

void Disconnect(benchmark::State& state, bool outputStopped) {
  devlink::testing::PortDir dir;
  devlink::testing::PtyPort pty;
  if (!pty.ok()) {
    state.SkipWithError("openpty");
    return;
  }
  pty.LinkAs(dir, 1);
  if (outputStopped) ::tcflow(pty.slave(), TCOOFF);
  for (auto _ : state) {
    StartedTrace trace;
    devlink::DeviceLink link;
    link.SetTrace(&trace);
    if (link.OpenLink(1) != 0 || link.StartTransmitWorker() != 0) {
      state.SkipWithError("link");
      break;
    }
    // The start frame's write is under way (or done, with output running).
    while (!trace.Started())
      std::this_thread::yield();
    const auto begin = std::chrono::steady_clock::now();
    link.Disconnect();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    char drain[256];
    while (::read(pty.master(), drain, sizeof drain) > 0) {
    }
  }
}

void BM_DisconnectIdle(benchmark::State& state) {
  Disconnect(state, false);
}
BENCHMARK(BM_DisconnectIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DisconnectWhileOutputStopped(benchmark::State& state) {
  Disconnect(state, true);
}
BENCHMARK(BM_DisconnectWhileOutputStopped)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// One gain frame from SendGain until its 7 bytes can be read at the device's end of the pty,
// the link idle before each (outside the timing, past the pause after a write).
void EditToWire(benchmark::State& state, bool acrossTheNetwork) {
  devlink::testing::PortDir dir;
  devlink::testing::PtyPort pty;
  if (!pty.ok()) {
    state.SkipWithError("openpty");
    return;
  }
  pty.LinkAs(dir, 1);
  std::unique_ptr<testsupport::Ser2net> server;
  std::string port = "COM1";
  if (acrossTheNetwork) {
    server = std::make_unique<testsupport::Ser2net>(pty.slavePath(), true, dir.path());
    std::string error;
    if (!server->Start(&error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    port = server->Address();
  }
  const auto arrived = [&](size_t count) { return pty.Read(count, 5000).size() == count; };
  devlink::DeviceLink link;
  if (link.OpenLink(port) != 0 || link.StartTransmitWorker() != 0 ||
      !arrived(devlink::kStartFrame.size())) {
    state.SkipWithError("link");
  }
  double gain = -5.0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    const auto begin = std::chrono::steady_clock::now();
    link.SendGain(117, 3, gain);
    if (!arrived(7)) {
      state.SkipWithError("the frame did not arrive");
      break;
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    gain = gain < 5.0 ? gain + 0.5 : -5.0;
  }
  link.Disconnect();
}

void BM_EditToWireLocalPty(benchmark::State& state) {
  EditToWire(state, false);
}
BENCHMARK(BM_EditToWireLocalPty)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_EditToWireRfc2217(benchmark::State& state) {
  EditToWire(state, true);
}
BENCHMARK(BM_EditToWireRfc2217)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

// Found and lost, as the window hears of them.
class FloodOwner : public devlink::LinkOwner {
 public:
  void ReportStatus(uint64_t, int, devlink::LinkStatus status, devlink::PortResult) override {
    if (status != devlink::kStatusTrying) done_ = status;
  }
  void ReportFrame(uint64_t, std::vector<devlink::ParameterValue>, bool) override {}
  void ReportLinkLost(uint64_t, devlink::LinkLoss) override { lost_ = true; }
  bool Found() {
    return WaitUntil([&] { return done_ >= 0; }) && done_ == devlink::kStatusFound;
  }
  bool Lost() {
    return WaitUntil([&] { return lost_.load(); });
  }

 private:
  template <typename Done>
  static bool WaitUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::atomic<int> done_{-1};
  std::atomic<bool> lost_{false};
};

using Kind = testsupport::HostileServer::Kind;

// Online at a flooding server: the scan found it and both workers run.
bool Online(devlink::DeviceLink& link, FloodOwner& owner, testsupport::HostileServer& server) {
  return link.StartScanWorker(&owner, server.Address()) == 0 && owner.Found() &&
         link.StartReceiveWorker(&owner) == 0 && link.StartTransmitWorker() == 0;
}

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Each iteration online at a new flooding server; timed is what happens between the returns
// of begin and end, which are false when it did not happen.
template <typename Begin, typename End>
void TimeInFlood(benchmark::State& state, Kind kind, bool rfc2217, Begin begin, End end) {
  for (auto _ : state) {
    testsupport::HostileServer server(kind, rfc2217);
    FloodOwner owner;
    devlink::DeviceLink link;
    if (!Online(link, owner, server) || !begin(link, owner)) {
      state.SkipWithError("online");
      break;
    }
    const auto from = std::chrono::steady_clock::now();
    const bool ended = end(link, owner);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
    link.Disconnect();
    if (!ended) {
      state.SkipWithError("never lost");
      break;
    }
  }
}

// From online to the loss.
void FloodUntilLost(benchmark::State& state, Kind kind, bool rfc2217) {
  TimeInFlood(
      state, kind, rfc2217, [](devlink::DeviceLink&, FloodOwner&) { return true; },
      [](devlink::DeviceLink&, FloodOwner& owner) { return owner.Lost(); });
}

// Disconnect a quarter of a second into the flood, before the loss.
void DisconnectInFlood(benchmark::State& state, Kind kind, bool rfc2217) {
  TimeInFlood(
      state, kind, rfc2217,
      [](devlink::DeviceLink&, FloodOwner&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return true;
      },
      [](devlink::DeviceLink& link, FloodOwner&) { return link.Disconnect() == 0; });
}

// A minute of flood: found, lost, found again at once (the window's retries wait 2 s); the
// largest resident size sampled meanwhile.
void FloodMemory(benchmark::State& state, Kind kind, bool rfc2217) {
  const auto seconds = std::chrono::seconds(state.range(0));
  for (auto _ : state) {
    size_t peak = ResidentBytes();
    uint64_t flooded = 0;
    uint64_t dropped = 0;
    int losses = 0;
    const auto end = std::chrono::steady_clock::now() + seconds;
    while (std::chrono::steady_clock::now() < end) {
      testsupport::HostileServer server(kind, rfc2217);
      FloodOwner owner;
      devlink::NetworkPort port;
      devlink::DeviceLink link(port);
      if (!Online(link, owner, server)) {
        state.SkipWithError("online");
        return;
      }
      std::atomic<bool> lost{false};
      std::thread sampler([&] {
        while (!lost) {
          peak = std::max(peak, ResidentBytes());
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
      lost = owner.Lost();
      if (!lost) state.SkipWithError("never lost");
      lost = true;
      sampler.join();
      losses += 1;
      link.Disconnect();
      flooded += server.Sent();
      dropped += port.DroppedBytes();
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["flooded_MB"] = static_cast<double>(flooded) / (1024.0 * 1024.0);
    state.counters["dropped_MB"] = static_cast<double>(dropped) / (1024.0 * 1024.0);
    state.counters["losses"] = losses;
  }
}

struct Flood {
  const char* name;
  Kind kind;
  bool rfc2217;
};
constexpr Flood kFloods[] = {
    {"DataRaw", Kind::kDataFlood, false},
    {"DataTelnet", Kind::kDataFlood, true},
    {"Negotiation", Kind::kIacFlood, true},
};

const bool kFloodsRegistered = [] {
  for (const Flood& f : kFloods) {
    const std::string name = std::string("/") + f.name;
    benchmark::RegisterBenchmark(("FloodUntilLost" + name).c_str(), FloodUntilLost, f.kind,
                                 f.rfc2217)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    // A negotiation loop is lost before a quarter of a second.
    if (f.kind == Kind::kDataFlood) {
      benchmark::RegisterBenchmark(("DisconnectInFlood" + name).c_str(), DisconnectInFlood, f.kind,
                                   f.rfc2217)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(10);
    }
    benchmark::RegisterBenchmark(("FloodMemory" + name).c_str(), FloodMemory, f.kind, f.rfc2217)
        ->Arg(60)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
