// Building command frames, and queuing them on a link whose transmit worker runs on a pty.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "link/command_frames.h"
#include "link/device_link.h"
#include "link/frame_trace.h"
#include "tests/support/temp_folder.h"

namespace {

void BM_BuildValueFrame(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(devlink::ValueFrame(139, value++));
  }
}
BENCHMARK(BM_BuildValueFrame);

void BM_BuildFrequencyFrame(benchmark::State& state) {
  double hertz = 20.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(devlink::WordValueFrame(90, 2, hertz));
    hertz = hertz < 20000.0 ? hertz + 1.0 : 20.0;
  }
}
BENCHMARK(BM_BuildFrequencyFrame);

// A link that is online on a pty nobody answers on, with its port directory.
class OnlineLink {
 public:
  OnlineLink() {
    struct termios raw {};
    ::cfmakeraw(&raw);
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
    std::filesystem::create_symlink(name, dir_ + "/COM1");
    ::setenv("VELTRANO_PORT_DIR", dir_.c_str(), 1);
    ok_ = Reopen();
  }
  ~OnlineLink() {
    link_.Disconnect();
    ::close(master_);
    ::close(slave_);
  }

  // Empties the ring: a fresh open clears it.
  bool Reopen() {
    link_.Disconnect();
    return link_.OpenLink(1) == 0 && link_.StartTransmitWorker() == 0;
  }

  bool ok() const { return ok_; }
  devlink::DeviceLink& link() { return link_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  const testsupport::TempFolder folder_{"veltrano-bench"};
  const std::string dir_ = folder_.path().string();
  bool ok_ = false;
  devlink::DeviceLink link_;
};

// One gain frame per iteration, as a dragged fader sends them; the ring is emptied (outside
// the timing) before it fills.
void BM_SendGain(benchmark::State& state) {
  OnlineLink online;
  if (!online.ok()) {
    state.SkipWithError("no pty");
    return;
  }
  constexpr int kFramesPerRing = 500;
  int queued = 0;
  double decibels = -12.0;
  for (auto _ : state) {
    if (online.link().SendGain(96, 3, decibels) != 0) state.SkipWithError("refused");
    decibels = decibels < 12.0 ? decibels + 0.1 : -12.0;
    if (++queued == kFramesPerRing) {
      state.PauseTiming();
      online.Reopen();
      queued = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendGain);

}  // namespace

// What the frame monitor costs the transmit worker while it is open: a 100-byte chunk of
// command frames cut back into frames, each decoded, and handed on.
void BM_TraceChunk(benchmark::State& state) {
  std::vector<uint8_t> line;
  // 100 frames: the chunks of 100 bytes run round it as one endless stream of whole frames.
  for (int i = 0; i < 100; ++i) {
    const devlink::CommandFrame f = devlink::WordValueFrame(90, i % 6, 100 + i);
    line.insert(line.end(), f.begin(), f.end());
  }
  size_t rows = 0;
  devlink::FrameTracer tracer([&rows](std::vector<devlink::TraceRow> got) { rows += got.size(); });
  size_t at = 0;
  for (auto _ : state) {
    tracer.OnChunkStarting(std::span(line).subspan(at, devlink::DeviceLink::kChunkSize));
    at = (at + devlink::DeviceLink::kChunkSize) % line.size();
  }
  benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_TraceChunk);

BENCHMARK_MAIN();
