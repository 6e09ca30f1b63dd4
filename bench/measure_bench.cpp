// The measurement's own cost: the analysis of a 3 s sweep at 48 kHz (deconvolution of the
// microphone and the loopback, arrival, magnitude and phase), and a whole measurement through
// a headless PipeWire (tests/support/pipewire_room.h) from the command's start to its file.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "measure/measurement.h"
#include "measure/sweep.h"
#include "tests/support/pipewire_room.h"

namespace {

// lead zeros, the sweep through a delay and a reflection at -12 dBFS, the tail.
std::vector<float> Capture(const std::vector<double>& sweep, size_t delay) {
  const double gain = std::pow(10.0, -12.0 / 20);
  const size_t lead = 2400, tail = 26400;
  std::vector<float> y(lead + sweep.size() + tail, 0.0f);
  for (size_t i = 0; i < sweep.size(); ++i) {
    y[lead + delay + i] += static_cast<float>(0.5 * gain * sweep[i]);
    if (lead + delay + 400 + i < y.size())
      y[lead + delay + 400 + i] += static_cast<float>(0.2 * gain * sweep[i]);
  }
  return y;
}

void BM_AnalyseThreeSecondSweep(benchmark::State& state) {
  measure::SweepSpec spec;  // 10 Hz to 24 kHz, 3 s, 48 kHz
  const std::vector<double> sweep = measure::ExponentialSweep(spec);
  const std::vector<float> mic = Capture(sweep, 1024 + 154), loop = Capture(sweep, 1024);
  double arrival = 0;
  for (auto _ : state) {
    const measure::Measurement m = measure::Analyse({&mic, &loop, 2400, {}}, sweep, spec, -12);
    arrival = m.arrivalMs.value_or(-1);
    benchmark::DoNotOptimize(m.response.db.data());
  }
  state.counters["arrival_ms"] = arrival;
}
BENCHMARK(BM_AnalyseThreeSecondSweep)->Unit(benchmark::kMillisecond);

// veltrano-tune measure with a loopback and the default 3 s sweep, as a user runs it.
void BM_WholeMeasurement(benchmark::State& state) {
  char pattern[] = "/tmp/veltrano-bench-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  testsupport::PipeWireRoom room(folder);
  std::string error;
  if (!room.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string out = (folder / "room.txt").string();
  const std::string command = std::string(VELTRANO_TUNE_PROGRAM) + " measure --playback " +
                              testsupport::PipeWireRoom::kSpeakers + " --capture " +
                              testsupport::PipeWireRoom::kMicrophones +
                              " --loopback-output 2 --loopback-input 2 -o " + out + " >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("veltrano-tune measure failed");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WholeMeasurement)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
