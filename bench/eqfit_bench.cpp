// Auto-EQ fit time: the two channel sizes (six bands on movie pages, eight on singing pages) on
// made-up rooms of the demo's model; how a fit grows with the measurement's points and the
// bands; one evaluation of the fit's error and gradient, analytic against central
// differences of the band responses (how the fit worked it out before); and the filter
// import on the files that cost it most: a fit no search settles on.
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

// The demo's room read at `points` frequencies from 20 Hz to 20 kHz, with a ripple that changes
// from point to point as a fine measurement's does.
eqmath::Curve RoomWithPoints(size_t points) {
  const eqmath::Curve room = eqfit::MeasureRoom(eqfit::RandomRoom(2));
  eqmath::Curve c;
  for (size_t i = 0; i < points; ++i) {
    const double hz =
        20 * std::pow(1000.0, static_cast<double>(i) / static_cast<double>(points - 1));
    c.hz.push_back(hz);
    c.db.push_back(eqmath::LevelAt(room, hz) + 0.5 * std::sin(0.7 * static_cast<double>(i)));
  }
  return c;
}

// From the measurement as read to the snapped bands, for 10^2 .. 10^6 points and 1 .. 8 bands.
void BM_FitGrowth(benchmark::State& state) {
  const eqmath::Curve room = RoomWithPoints(static_cast<size_t>(state.range(0)));
  const int bands = static_cast<int>(state.range(1));
  for (auto _ : state) {
    const eqfit::FitProblem problem(room, {}, {}, eqfit::FitSettings{});
    const eqfit::FitResult fit = eqfit::FitBands(problem, bands);
    benchmark::DoNotOptimize(fit.bands.data());
  }
}

BENCHMARK(BM_FitGrowth)
    ->ArgNames({"points", "bands"})
    ->ArgsProduct({{100, 1000, 10000, 100000, 1000000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond);

// The error on the fit grid of eight bands and its gradient with respect to each band's log2
// frequency, gain and log2 Q: state.range(0) 1 analytic in the power-ratio domain, 0 by central
// differences of each band's response in dB.
void BM_ErrorAndGradient(benchmark::State& state) {
  const bool analytic = state.range(0) == 1;
  const eqfit::FitProblem problem(eqfit::MeasureRoom(eqfit::RandomRoom(1)), {}, {},
                                  eqfit::FitSettings{});
  const std::vector<double>& base = problem.Deviation();
  const eqmath::FrequencySamples& samples = problem.Samples();
  std::vector<eqmath::EqBand> bands;
  for (int b = 0; b < 8; ++b)
    bands.push_back({eqmath::EqBandKind::Peaking, 50.0 * std::exp2(b), b % 2 ? 2.0 : -3.0, 2});
  const size_t n = base.size();
  std::vector<double> sum(n), r(n), weight(n), plus(n), minus(n), grad(3 * bands.size());
  for (auto _ : state) {
    if (analytic) {
      eqmath::PeakingSumDb(bands, samples, sum);
      for (size_t i = 0; i < n; ++i) {
        r[i] = base[i] + sum[i];
        weight[i] = 2 * r[i] / static_cast<double>(n);
      }
      eqmath::PeakingSumGradient(bands, samples, weight, grad);
    } else {
      r = base;
      for (const eqmath::EqBand& b : bands) {
        eqmath::BandResponsesDb(b, samples, plus);
        for (size_t i = 0; i < n; ++i)
          r[i] += plus[i];
      }
      const double h = 1e-4;
      for (size_t b = 0; b < bands.size(); ++b) {
        for (int k = 0; k < 3; ++k) {
          eqmath::EqBand up = bands[b], down = bands[b];
          if (k == 0) up.frequency *= std::exp2(h), down.frequency *= std::exp2(-h);
          if (k == 1) up.gain += h, down.gain -= h;
          if (k == 2) up.q *= std::exp2(h), down.q *= std::exp2(-h);
          eqmath::BandResponsesDb(up, samples, plus);
          eqmath::BandResponsesDb(down, samples, minus);
          double g = 0;
          for (size_t i = 0; i < n; ++i)
            g += r[i] * (plus[i] - minus[i]);
          grad[3 * b + static_cast<size_t>(k)] = 2 * g / (2 * h * static_cast<double>(n));
        }
      }
    }
    benchmark::DoNotOptimize(grad.data());
  }
}

BENCHMARK(BM_ErrorAndGradient)->ArgName("analytic")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
