// Auto-EQ fit time: the two channel sizes (six bands on movie pages, eight on singing pages) on
// made-up rooms of the demo's model; how a fit grows with the measurement's points and the
// bands; and one evaluation of the fit's error and gradient, analytic against central
// differences of the band responses (how the fit worked it out before).
#include <benchmark/benchmark.h>

#include <cmath>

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
