// Curve sampling against the plain per-column, per-band evaluation, and one full chart paint.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <vector>

#include "controls/eq_chart.h"
#include "eqmath/eq_math.h"
#include "ui/paint.h"

namespace {

using eqmath::EqBand;
using K = eqmath::EqBandKind;

// Ten bands as a tuned output page holds them: corners and eight peaking bands, none bypassed.
const std::vector<EqBand> kBands = {{K::HighPass, 40, 0, 0.7},   {K::Peaking, 60, 3, 1},
                                    {K::Peaking, 150, -4, 2},    {K::Peaking, 400, 5, 0.5},
                                    {K::Peaking, 900, -6, 1.5},  {K::Peaking, 1860, 2.4, 3},
                                    {K::Peaking, 3780, -8, 1},   {K::Peaking, 6000, 7, 4},
                                    {K::Peaking, 9000, -3, 0.8}, {K::LowPass20k, 16000, 0, 0.7}};
constexpr int kSelected = 4;
const eqmath::PlotArea kPlot = eqmath::PlotForClient(985, 240);  // 930 x 205

// The reference: every formula evaluated afresh for every column and band.
int DirectCurves(std::vector<int32_t>& sum, std::vector<int32_t>& sel) {
  const eqmath::FrequencyAxis axis = eqmath::DefaultFrequencyAxis();
  const eqmath::GainAxis gains = eqmath::DefaultGainAxis();
  int i = 0;
  for (; 2 * i < kPlot.width; ++i) {
    const double f = eqmath::XToFrequency(kPlot.left + 2 * i, kPlot, axis);
    double total = 0;
    for (int j = 0; j < static_cast<int>(kBands.size()); ++j) {
      const EqBand& b = kBands[j];
      const double r = eqmath::BandResponseDb(b.kind, b.frequency, b.gain, b.q, f);
      if (j == kSelected) sel[i] = static_cast<int32_t>(eqmath::GainToY(r, kPlot, gains));
      total += r;
    }
    sum[i] = static_cast<int32_t>(eqmath::GainToY(total, kPlot, gains));
  }
  return i;
}

void BM_CurvesDirect(benchmark::State& state) {
  std::vector<int32_t> sum(kPlot.width), sel(kPlot.width);
  for (auto _ : state) {
    benchmark::DoNotOptimize(DirectCurves(sum, sel));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CurvesDirect);

// As the chart runs it on every accepted drag step: its columns are sampled once per size.
void BM_ComputeCurves(benchmark::State& state) {
  const eqmath::CurveColumns columns = eqmath::SampleColumns(kPlot, eqmath::DefaultFrequencyAxis());
  const eqmath::GainAxis gains = eqmath::DefaultGainAxis();
  std::vector<int32_t> sum(kPlot.width), sel(kPlot.width);
  for (auto _ : state) {
    benchmark::DoNotOptimize(eqmath::ComputeCurves(kBands, kSelected, columns, gains, sum, sel));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputeCurves);

// The same with the columns sampled inside the call.
void BM_ComputeCurvesWithColumns(benchmark::State& state) {
  const eqmath::FrequencyAxis axis = eqmath::DefaultFrequencyAxis();
  const eqmath::GainAxis gains = eqmath::DefaultGainAxis();
  std::vector<int32_t> sum(kPlot.width), sel(kPlot.width);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        eqmath::ComputeCurves(kBands, kSelected, kPlot, axis, gains, sum, sel));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComputeCurvesWithColumns);

void SetUpChart(RingWnd_WndEQChart& chart) {
  chart.SetIdentity(0, static_cast<int>(kBands.size()));
  for (int j = 0; j < static_cast<int>(kBands.size()); ++j) {
    const EqBand& b = kBands[j];
    chart.SetBand(j, b.kind, b.frequency, b.gain, b.q);
  }
  chart.SetBandGain(kSelected, kBands[kSelected].gain);
  chart.Refresh();
}

void BM_ChartPaint(benchmark::State& state) {
  RingWnd_WndEQChart chart(nullptr, QRect(0, 0, 985, 240));
  SetUpChart(chart);
  for (auto _ : state) {
    QImage image = chart.RenderImage();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ChartPaint);

// The paint the window does: a shown chart repainted through its backing store, flush included.
// Argument: the chart's size in multiples of 985 x 240 (2: the pixels of the 985 x 240 chart
// at a device pixel ratio of 2, which QT_SCALE_FACTOR=2 paints with argument 1).
void BM_ChartRepaint(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  RingWnd_WndEQChart chart(nullptr, QRect(0, 0, 985 * k, 240 * k));
  SetUpChart(chart);
  chart.show();
  QApplication::processEvents();
  for (auto _ : state)
    chart.repaint();
  const QSize device = ui::DeviceSize(chart.size(), chart.devicePixelRatioF());
  state.counters["device_pixels"] = static_cast<double>(device.width()) * device.height();
}
BENCHMARK(BM_ChartRepaint)->ArgName("size")->Arg(1)->Arg(2);

// A room measurement under the bands (its curve and the predicted one), as "导入测量..." shows it:
// the paint, and a drag step's recompute, which the predicted curve follows.
eqmath::Curve Room() {
  eqmath::Curve room;
  for (double hz = 20; hz <= 20000; hz *= 1.02) {
    room.hz.push_back(hz);
    room.db.push_back(4 * std::sin(std::log2(hz) * 3) - (hz < 45 ? 12 : 0));
  }
  return room;
}

void BM_ChartPaintWithMeasurement(benchmark::State& state) {
  RingWnd_WndEQChart chart(nullptr, QRect(0, 0, 985, 240));
  SetUpChart(chart);
  chart.SetMeasurement(Room());
  for (auto _ : state) {
    QImage image = chart.RenderImage();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ChartPaintWithMeasurement);

void BM_ChartRecomputeWithMeasurement(benchmark::State& state) {
  RingWnd_WndEQChart chart(nullptr, QRect(0, 0, 985, 240));
  SetUpChart(chart);
  if (state.range(0) != 0) chart.SetMeasurement(Room());
  double gain = 0;
  for (auto _ : state) {
    gain = gain > 5 ? -5 : gain + 0.1;
    chart.SetBandGain(kSelected, gain);
    chart.Refresh();
  }
}
BENCHMARK(BM_ChartRecomputeWithMeasurement)->ArgName("measurement")->Arg(0)->Arg(1);

// The sampled rows must be those of the direct evaluation, or the comparison means nothing.
bool SameRows() {
  std::vector<int32_t> sum(kPlot.width), sel(kPlot.width), directSum(kPlot.width),
      directSel(kPlot.width);
  const int points = eqmath::ComputeCurves(kBands, kSelected, kPlot, eqmath::DefaultFrequencyAxis(),
                                           eqmath::DefaultGainAxis(), sum, sel);
  return points == DirectCurves(directSum, directSel) && sum == directSum && sel == directSel;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::InstallFontSubstitutions();
  // ComputeCurves clears the upper vector halves that Qt's start-up leaves in use; running it
  // here first also keeps the direct version from being timed in that slowed state.
  if (!SameRows()) {
    std::fprintf(stderr, "ComputeCurves rows differ from the direct evaluation\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
