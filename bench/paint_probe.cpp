// Drags a band point in the real main window and times what the UI thread does for it: every
// chart paint, every repaint of the window (the widgets' paints and the platform's flush) and
// the UI thread's CPU time per repaint. Not a test: run it on a display, for example
//   xvfb-run -s "-screen 0 1280x1024x24" build/bin/paint_probe [moves] [scenario]
// The mouse goes through the window system's input queue (QTest on the window), one move every
// 8 ms as a 125 Hz mouse sends them. What that leaves out: a real mouse's move first comes from
// the X server through the platform's event reader before it reaches that queue, which takes
// the UI thread some 0.2 to 0.5 ms more per repaint; the figures here are without it.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "controls/eq_chart.h"
#include "eqmath/eq_math.h"
#include "link/device_link.h"
#include "pages/channel_page.h"
#include "params/shared_flags.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "ui/dialogs.h"
#include "ui/paint.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Samples {
  std::vector<double> ms;
  void Add(double v) { ms.push_back(v); }
  double Mean() const {
    double sum = 0;
    for (double v : ms)
      sum += v;
    return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
  }
  double Median() const {
    if (ms.empty()) return 0;
    std::vector<double> s = ms;
    std::nth_element(s.begin(), s.begin() + static_cast<long>(s.size() / 2), s.end());
    return s[s.size() / 2];
  }
};

// Times paint events and window repaints as they are delivered.
class ProbeApp : public QApplication {
 public:
  using QApplication::QApplication;

  bool recording = false;
  std::map<int, Samples> chartPaints;  // by chart width
  Samples repaints;                    // one window repaint: paints and flush
  Samples paintsPerRepaint;            // the part of it spent in paint events
  Samples flushes;                     // the rest: backing store, flush to the display

  bool notify(QObject* receiver, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool repaint = type == QEvent::UpdateRequest && receiver->isWidgetType() &&
                         static_cast<QWidget*>(receiver)->isWindow();
    if (!recording || (type != QEvent::Paint && !repaint)) {
      return QApplication::notify(receiver, event);
    }
    const double paintedBefore = painted_;
    const Clock::time_point start = Clock::now();
    const bool result = QApplication::notify(receiver, event);
    const double ms = Ms(Clock::now() - start);
    if (repaint) {
      const double paints = painted_ - paintedBefore;
      repaints.Add(ms);
      paintsPerRepaint.Add(paints);
      flushes.Add(ms - paints);
    } else {
      painted_ += ms;
      if (auto* chart = dynamic_cast<RingWnd_WndEQChart*>(receiver))
        chartPaints[chart->width()].Add(ms);
    }
    return result;
  }

 private:
  double painted_ = 0;
};

struct Scenario {
  const char* name;
  int page;
  int chart;
  int band;
  bool joint;
};

constexpr Scenario kScenarios[] = {
    {"front page, joint tuning (two 480 px charts)", kPageFrontLeftRight, 0, 4, true},
    {"centre page (one 985 px chart)", kPageCentre, 0, 4, false},
};

void Run(ProbeApp& app, const Scenario& s, int moves) {
  params::ResetSharedFlags();
  devlink::DeviceLink link;
  ui::SilentDialogs dialogs;
  auto window = std::make_unique<RingWnd_window>(link, dialogs, /*startScan=*/false);
  window->show();
  window->PageButtons()->SetMode(1);
  window->PageButtons()->SelectPage(s.page);
  if (!QTest::qWaitForWindowExposed(window.get())) {
    std::fprintf(stderr, "the window was not shown\n");
    std::exit(1);
  }
  auto* page = dynamic_cast<pages::ChannelPage*>(window->PageHost()->Page(s.page));
  if (page == nullptr) std::exit(1);
  params::SetLinkFlag(s.joint ? 1 : 0);
  RingWnd_WndEQChart* chart = page->Chart(s.chart);
  const eqmath::EqBand& band = chart->Band(s.band);
  const QPoint point(
      static_cast<int>(eqmath::FrequencyToX(band.frequency, chart->Plot(), chart->Axis())),
      static_cast<int>(eqmath::GainToY(band.gain, chart->Plot(), chart->Gains())));
  QWindow* handle = window->windowHandle();
  const auto at = [&](QPoint p) { return chart->mapTo(window.get(), p); };
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at(point));
  if (!chart->Dragging()) {
    std::fprintf(stderr, "the press did not grab band %d\n", s.band + 1);
    std::exit(1);
  }
  const QPoint places[2] = {at(point + QPoint(-12, -30)), at(point + QPoint(12, 30))};

  // The first moves warm up caches and fonts; the rest are recorded.
  const int warmUp = 50;
  int step = 0;
  double cpuStart = 0;
  QTimer timer;
  timer.setInterval(8);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (step == warmUp) {
      app.recording = true;
      cpuStart = ThreadCpuMs();
    }
    if (step == warmUp + moves) {
      app.processEvents();
      app.recording = false;
      timer.stop();
      app.exit(0);
      return;
    }
    QTest::mouseMove(handle, places[step & 1]);
    ++step;
  });
  timer.start();
  app.exec();
  const double cpu = ThreadCpuMs() - cpuStart;
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, places[step & 1]);

  std::printf("%s, %d moves, platform %s\n", s.name, moves,
              qPrintable(QGuiApplication::platformName()));
  for (const auto& [width, samples] : app.chartPaints) {
    std::printf("  chart paint, %d px: mean %.3f ms, median %.3f ms (%zu paints)\n", width,
                samples.Mean(), samples.Median(), samples.ms.size());
  }
  const size_t repaints = app.repaints.ms.size();
  std::printf(
      "  window repaint: mean %.3f ms (%zu repaints), of it paint events %.3f ms, "
      "backing store and flush %.3f ms\n",
      app.repaints.Mean(), repaints, app.paintsPerRepaint.Mean(), app.flushes.Mean());
  std::printf("  UI thread CPU per repaint: %.3f ms\n",
              repaints ? cpu / static_cast<double>(repaints) : 0.0);
  app.chartPaints.clear();
  app.repaints = {};
  app.paintsPerRepaint = {};
  app.flushes = {};
  window.reset();
  params::ResetSharedFlags();
}

}  // namespace

int main(int argc, char** argv) {
  ProbeApp app(argc, argv);
  ui::InstallFontSubstitutions();
  const int moves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  // A scenario number (1, 2) runs that one alone, as a profiler wants it.
  const int only = argc > 2 ? std::atoi(argv[2]) : 0;
  int number = 0;
  for (const Scenario& s : kScenarios) {
    if (++number == only || only == 0) Run(app, s, moves);
  }
  return 0;
}
