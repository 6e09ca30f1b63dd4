// Auto-EQ fit time for the two channel sizes: six bands (movie pages), eight (singing pages),
// from the measured curve to the snapped bands, on made-up rooms of the demo's model. And the
// filter import on the files that cost it most: a fit no search settles on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "eqfit/filter_landing.h"
#include "eqfit/fitter.h"
#include "eqfit/room_model.h"
#include "files/limits.h"
#include "params/names.h"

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

// count peaking filters at random frequencies with gains up to ±60 dB and Q from qLow to
// qHigh, as many as fit into the file size limit when count is 0.
std::string HostileFilters(uint32_t seed, int count, double qLow, double qHigh) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> octaves(0, std::log2(1000.0));
  std::uniform_real_distribution<double> gain(-60, 60);
  std::uniform_real_distribution<double> q(qLow, qHigh);
  std::string text;
  for (int i = 1; count == 0 || i <= count; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "Filter %d: ON PK Fc %.0f Hz Gain %.1f dB Q %.2f\n", i,
                  20 * std::exp2(octaves(engine)), gain(engine), q(engine));
    if (count == 0 && text.size() + std::string(line).size() > files::kFilterFileLimit) break;
    text += line;
  }
  return text;
}

// The whole plan as the tool and the window make it, on the eight-band front left channel.
void BM_FilterImportWorst(benchmark::State& state) {
  const auto seed = static_cast<uint32_t>(state.range(0));
  const bool full = state.range(1) != 0;
  const std::string file =
      full ? HostileFilters(seed, 0, 0.01, 1000) : HostileFilters(seed, 100, 50, 1000);
  const params::EqChannel& channel = params::EqChannels().front();
  double rms = 0;
  for (auto _ : state) {
    const eqfit::FilterImportPlan plan = eqfit::PlanFilterImport(file, channel);
    rms = plan.rms;
    benchmark::DoNotOptimize(plan.settings.data());
  }
  state.counters["rms_dB"] = rms;
}

BENCHMARK(BM_FilterImportWorst)
    ->ArgNames({"seed", "full"})
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
