// Auto-EQ fit time for the two channel sizes: six bands (movie pages), eight (singing pages),
// from the measured curve to the snapped bands, on made-up rooms of the demo's model.
#include <benchmark/benchmark.h>

#include "eqfit/fitter.h"
#include "eqfit/room_model.h"

namespace {

void BM_FitChannel(benchmark::State& state) {
  const int bands = static_cast<int>(state.range(0));
  const auto seed = static_cast<uint32_t>(state.range(1));
  const eqmath::Curve room = eqfit::MeasureRoom(eqfit::RandomRoom(seed));
  double rms = 0;
  for (auto _ : state) {
    const eqfit::FitProblem problem(room, {}, {}, eqfit::FitSettings{});
    const eqfit::FitResult fit = eqfit::FitBands(problem, bands);
    rms = fit.rmsAfter;
    benchmark::DoNotOptimize(fit.bands.data());
  }
  state.counters["rms_dB"] = rms;
}

BENCHMARK(BM_FitChannel)
    ->ArgNames({"bands", "room"})
    ->ArgsProduct({{6, 8}, {1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
