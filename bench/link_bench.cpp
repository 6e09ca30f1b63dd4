// How long Disconnect takes ("断开", "退出" and closing the window all end in it): on an idle
// link, and while the transmit worker waits in a write to a device whose output is stopped.
// And how long an edit takes from the send call to the device's port: on the local pty, and
// across loopback through ser2net in front of the same pty, on a raw TCP port and with RFC 2217.
#include <benchmark/benchmark.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "link/device_link.h"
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
enum class Wire { kLocalPty, kRawSocket, kRfc2217 };

void EditToWire(benchmark::State& state, Wire wire) {
  devlink::testing::PortDir dir;
  devlink::testing::PtyPort pty;
  if (!pty.ok()) {
    state.SkipWithError("openpty");
    return;
  }
  pty.LinkAs(dir, 1);
  std::unique_ptr<testsupport::Ser2net> server;
  std::string port = "COM1";
  if (wire != Wire::kLocalPty) {
    server =
        std::make_unique<testsupport::Ser2net>(pty.slavePath(), wire == Wire::kRfc2217, dir.path());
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
  EditToWire(state, Wire::kLocalPty);
}
BENCHMARK(BM_EditToWireLocalPty)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

// A raw TCP port (socket://): the same ser2net without the telnet side.
void BM_EditToWireRawSocket(benchmark::State& state) {
  EditToWire(state, Wire::kRawSocket);
}
BENCHMARK(BM_EditToWireRawSocket)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_EditToWireRfc2217(benchmark::State& state) {
  EditToWire(state, Wire::kRfc2217);
}
BENCHMARK(BM_EditToWireRfc2217)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
