// How long Disconnect takes ("断开", "退出" and closing the window all end in it): on an idle
// link, and while the transmit worker waits in a write to a device whose output is stopped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <thread>

#include "link/device_link.h"

namespace {

class StartedTrace : public devlink::LinkTrace {
 public:
  void OnChunkStarting(std::span<const uint8_t>) override { started_ = true; }
  bool Started() const { return started_; }

 private:
  std::atomic<bool> started_{false};
};

void Disconnect(benchmark::State& state, bool outputStopped) {
  std::string dir = (std::filesystem::temp_directory_path() / "veltrano-bench.XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("mkdtemp");
    return;
  }
  ::setenv("VELTRANO_PORT_DIR", dir.c_str(), 1);
  struct termios raw {};
  ::cfmakeraw(&raw);
  char name[256] = {};
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
    state.SkipWithError("openpty");
    return;
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  std::filesystem::create_symlink(name, dir + "/COM1");
  if (outputStopped) ::tcflow(slave, TCOOFF);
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
    while (::read(master, drain, sizeof drain) > 0) {
    }
  }
  ::close(master);
  ::close(slave);
  std::filesystem::remove_all(dir);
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

}  // namespace

BENCHMARK_MAIN();
