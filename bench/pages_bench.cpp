// The channel pages inside the main window: one drag step on a joint-tuned chart, and a full
// equaliser report from the device, each until the charts have been painted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "app/main_window.h"
#include "controls/eq_chart.h"
#include "devicesim/device_state.h"
#include "eqmath/eq_math.h"
#include "link/device_link.h"
#include "link/frame_decoder.h"
#include "link/full_state.h"
#include "pages/channel_page.h"
#include "params/directory.h"
#include "params/shared_flags.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/paint.h"

namespace {

using ui::SilentDialogs;

// Counts the paint events the watched widgets receive.
class PaintCounter : public QObject {
 public:
  void Watch(QWidget* widget) {
    widget->installEventFilter(this);
    counts_.push_back({widget, 0});
  }
  int Count(const QWidget* widget) const {
    for (const auto& [w, n] : counts_) {
      if (w == widget) return n;
    }
    return 0;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      for (auto& [w, n] : counts_) {
        if (w == watched) ++n;
      }
    }
    return false;
  }

 private:
  std::vector<std::pair<const QWidget*, int>> counts_;
};

// The main window as the program shows it, on a link that is not connected.
struct Program {
  devlink::DeviceLink link;
  SilentDialogs dialogs;
  std::unique_ptr<RingWnd_window> window;

  explicit Program(int page) {
    params::ResetSharedFlags();
    window = std::make_unique<RingWnd_window>(link, dialogs, /*startScan=*/false);
    window->show();
    window->PageButtons()->SetMode(1);
    window->PageButtons()->SelectPage(page);
    QApplication::processEvents();
  }
  ~Program() {
    window.reset();
    params::ResetSharedFlags();
  }
  pages::ChannelPage* Page(int number) const {
    return dynamic_cast<pages::ChannelPage*>(window->PageHost()->Page(number));
  }
};

// Paints whatever the step left dirty, as the event loop would right after it.
void PaintPending() {
  QCoreApplication::sendPostedEvents();
}

void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(to, &event);
}

// ---- one drag step ----

// Band 4 of the left chart, dragged with the mouse while joint tuning copies it to the right.
constexpr int kDragBand = 4;

struct DragSetup {
  Program program{kPageFrontLeftRight};
  pages::ChannelPage* page = nullptr;
  RingWnd_WndEQChart* left = nullptr;
  RingWnd_WndEQChart* right = nullptr;
  PaintCounter paints;
  QPoint at[2];  // the two places the step alternates between

  // False when the press does not grab the band's point.
  bool Press() {
    page = program.Page(kPageFrontLeftRight);
    if (!page || page->ChannelCount() != 2) return false;
    params::SetLinkFlag(1);
    left = page->Chart(0);
    right = page->Chart(1);
    paints.Watch(left);
    paints.Watch(right);
    const eqmath::EqBand& band = left->Band(kDragBand);
    const int px =
        static_cast<int>(eqmath::FrequencyToX(band.frequency, left->Plot(), left->Axis()));
    const int py = static_cast<int>(eqmath::GainToY(band.gain, left->Plot(), left->Gains()));
    int hit = -1;
    if (left->HitTest(px, py, &hit) != RingWnd_WndEQChart::DragMode::Point || hit != kDragBand)
      return false;
    at[0] = QPoint(px - 12, py - 30);
    at[1] = QPoint(px + 12, py + 30);
    Send(left, QEvent::MouseButtonPress, QPoint(px, py), Qt::LeftButton, Qt::LeftButton);
    PaintPending();
    return left->Dragging();
  }
  void Step(int i) {
    Send(left, QEvent::MouseMove, at[i & 1], Qt::NoButton, Qt::LeftButton);
    PaintPending();
  }
  // Both charts hold the dragged band and both were painted once more.
  bool StepWorks() {
    const int before[2] = {paints.Count(left), paints.Count(right)};
    const double gain = left->GetBandGain(kDragBand);
    Step(1);
    return left->GetBandGain(kDragBand) != gain &&
           right->GetBandGain(kDragBand) == left->GetBandGain(kDragBand) &&
           right->GetBandFrequency(kDragBand) == left->GetBandFrequency(kDragBand) &&
           paints.Count(left) == before[0] + 1 && paints.Count(right) == before[1] + 1;
  }
};

void BM_DragStep(benchmark::State& state) {
  DragSetup setup;
  if (!setup.Press() || !setup.StepWorks()) {
    state.SkipWithError("the drag step does not reach and paint both charts");
    return;
  }
  const int before = setup.paints.Count(setup.left) + setup.paints.Count(setup.right);
  int i = 0;
  for (auto _ : state)
    setup.Step(i++);
  const int painted = setup.paints.Count(setup.left) + setup.paints.Count(setup.right) - before;
  state.counters["chart_paints"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
  Send(setup.left, QEvent::MouseButtonRelease, setup.at[i & 1], Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// ---- a full equaliser report ----

// Every band and filter of a device state set from one of two patterns that differ in every
// value, so each report changes every band the table carries.
devicesim::DeviceState TunedState(int variant) {
  devicesim::DeviceState state;
  const auto tune = [&](const params::EqGroup& eq, int group) {
    for (int k = 0; k < eq.bands; ++k) {
      const double hertz = state.Value(eq.frequency, k);
      const double gain = ((group + k) % 7 - 3) * 1.5;
      const double q = 1.0 + 0.5 * (k % 3);
      state.SetParameter(eq.frequency, k, variant == 0 ? hertz : std::round(hertz * 1.1));
      state.SetParameter(eq.gain, k, variant == 0 ? gain : -gain - 1.0);
      state.SetParameter(eq.q, k, variant == 0 ? q : q + 0.7);
    }
  };
  for (int g = 0; g < 6; ++g)
    tune(params::MovieEqGroup(g), g);
  for (int g = 0; g < 9; ++g)
    tune(params::SingEqGroup(g), g);
  if (variant == 1) {
    // High-pass up, low-pass down (kHz, the subwoofer's in Hz), on every filter channel.
    using namespace params::num;
    for (int c = params::kFrontLeft; c <= params::kSubwoofer; ++c) {
      for (int number : {kMovieHighPass, kSingHighPass})
        state.SetParameter(number, c, state.Value(number, c) + 10);
      for (int number : {kMovieLowPass, kSingLowPass})
        state.SetParameter(number, c, state.Value(number, c) - (c == params::kSubwoofer ? 20 : 2));
    }
  }
  return state;
}

// The type-3 frame of a state, exactly as the device sends it among its state frames.
std::vector<uint8_t> TableFrame(const devicesim::DeviceState& state) {
  std::vector<uint8_t> frame = devicesim::DeviceFrame(
      3,
      std::span(state.Block().data() + devlink::kFullStateTableOffset, devlink::kTablePayloadSize));
  const std::vector<uint8_t> all = state.StateFrames();
  if (std::search(all.begin(), all.end(), frame.begin(), frame.end()) == all.end()) return {};
  return frame;
}

struct ReportSetup {
  // The front page is shown: the window paints its charts, the other pages' are painted by hand.
  Program program{kPageFrontLeftRight};
  struct PageChart {
    int page;
    RingWnd_WndEQChart* chart;
  };
  std::vector<PageChart> charts;
  std::vector<uint8_t> frames[2];
  PaintCounter paints;
  bool turnPage = false;

  bool Build() {
    for (int n = 0; n < kPageCount; ++n) {
      const pages::ChannelPage* page = program.Page(n);
      for (int c = 0; page && c < page->ChannelCount(); ++c) {
        charts.push_back({n, page->Chart(c)});
        paints.Watch(page->Chart(c));
      }
    }
    for (int v = 0; v < 2; ++v) {
      frames[v] = TableFrame(TunedState(v));
      if (frames[v].size() != devlink::kTablePayloadSize + 5) return false;
    }
    return !charts.empty();
  }
  // Decoded and applied as the window does with a report of the receive worker, then painted.
  int Apply(int variant) {
    const std::optional<devlink::DecodedFrame> decoded =
        devlink::DecodeDeviceFrame(frames[variant & 1]);
    if (!decoded) return 0;
    RingWnd_window& window = *program.window;
    for (const devlink::ParameterValue& v : decoded->values)
      window.SetParameter(v.number, v.sub, v.value);
    if (decoded->refresh) ui::Window::SendMessage(&window, ui::kMsgRefreshCharts);
    PaintPending();
    const int bits = static_cast<int>(decoded->values.size());
    if (!turnPage) return bits;
    // Then the user turns to another page, which the window paints as it shows it: the charts
    // of a hidden page are painted only then.
    program.window->PageButtons()->SelectPage(variant & 1 ? kPageFrontLeftRight : kPageCentre);
    PaintPending();
    return bits;
  }
  // Every chart the table feeds draws a new curve after each report, and every shown one was
  // painted once more.
  bool ReportsWork() {
    Apply(0);
    std::vector<std::vector<int32_t>> curves;
    std::vector<int> painted;
    for (const PageChart& c : charts) {
      curves.emplace_back(c.chart->SumCurve().begin(), c.chart->SumCurve().end());
      painted.push_back(paints.Count(c.chart));
    }
    Apply(1);
    for (size_t i = 0; i < charts.size(); ++i) {
      const RingWnd_WndEQChart* chart = charts[i].chart;
      const bool changed = !std::ranges::equal(curves[i], chart->SumCurve());
      // The effect page's tone bands are single values of another frame.
      if (changed != (charts[i].page != kPageEffect)) return false;
      if (chart->isVisible() && paints.Count(chart) != painted[i] + 1) return false;
    }
    return true;
  }
};

// Argument 0: a report as the window takes it, painting the shown page's charts; 1: the same,
// then another page shown (the front and the centre page by turns) and painted.
void BM_EqReport(benchmark::State& state) {
  ReportSetup setup;
  if (!setup.Build() || !setup.ReportsWork()) {
    state.SkipWithError("a report does not change and paint every chart");
    return;
  }
  setup.turnPage = state.range(0) != 0;
  const auto painted = [&] {
    int n = 0;
    for (const ReportSetup::PageChart& c : setup.charts)
      n += setup.paints.Count(c.chart);
    return n;
  };
  const int before = painted();
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(setup.Apply(i++));
  state.counters["charts_painted"] =
      benchmark::Counter(painted() - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EqReport)->ArgName("then_page")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::InstallFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
