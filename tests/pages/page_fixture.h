#pragma once
// One device page on a recording sink and a hand-moved clock, with the messages its controls
// send, so tests read exactly what would reach the device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "controls/band_editor.h"
#include "controls/eq_chart.h"
#include "controls/selectors.h"
#include "controls/slider.h"
#include "pages/channel_page.h"
#include "pages/function_page.h"
#include "params/shared_flags.h"
#include "tests/support/recording_sink.h"
#include "ui/colour_button.h"
#include "ui/messages.h"

namespace pagetest {

using eqmath::BandTriple;
using testsupport::Bytes;
using testsupport::CommandFrame;

struct TwinEcho {
  int number;
  int sub;
  double value;
  bool operator==(const TwinEcho&) const = default;
};

class PageHarness {
 public:
  explicit PageHarness(int pageNumber, bool link = false) {
    params::ResetSharedFlags();
    params::SetLinkFlag(link ? 1 : 0);
    top_.resize(1230, 530);
    const PageContext context{paced_.pacer,
                              [this](const DevicePage*, int number, int sub, double value) {
                                twins.push_back({number, sub, value});
                              },
                              nullptr, pageNumber};
    page_ = CreatePage(pageNumber, &top_, context);
    page_->resize(1230, 530);
    top_.show();
  }
  ~PageHarness() { params::ResetSharedFlags(); }

  DevicePage& Device() { return *page_; }
  // Only for the channel pages.
  pages::ChannelPage& Page() { return dynamic_cast<pages::ChannelPage&>(*page_); }
  RingWnd_WndFunctn& Function() { return dynamic_cast<RingWnd_WndFunctn&>(*page_); }
  testsupport::RecordingSink& Sink() { return paced_.sink; }
  testsupport::ManualScheduler& Clock() { return paced_.scheduler; }
  // The frames sent since the last call.
  std::vector<Bytes> Sent() {
    std::vector<Bytes> out = paced_.sink.frames;
    paced_.sink.Clear();
    return out;
  }

  // The controls' own messages.
  void Slider(int param, int sub, double value) {
    ui::Window::SendMessage(page_, ui::kMsgSliderValue,
                            ui::PackId(static_cast<unsigned>(sub), static_cast<unsigned>(param)),
                            ui::PointerArg(&value));
  }
  void Selector(int param, int value) {
    ui::Window::SendMessage(page_, ui::kMsgSelectorValue, static_cast<uintptr_t>(param), value);
  }
  void Editor(unsigned msg, int band, BandTriple t) {
    ui::Window::SendMessage(page_, msg, static_cast<uintptr_t>(band), ui::PointerArg(&t));
  }
  // A click selects its button, then reports.
  void Group(int param, int value) {
    if (RingWnd_WndBtnGroup* group = Function().GroupOf(param)) group->SetValue(value);
    ui::Window::SendMessage(page_, ui::kMsgButtonGroupValue,
                            ui::PackId(0, static_cast<unsigned>(param)), value);
  }
  // The user picks a noise channel entry; a disabled list cannot be picked from.
  void NoiseEntry(int entry) {
    QComboBox* list = Function().NoiseChannels();
    if (!list->isEnabled()) return;
    list->setCurrentIndex(entry);
    Q_EMIT list->activated(entry);
  }
  void Chart(unsigned msg, int chart, int band, BandTriple t) {
    ui::Window::SendMessage(page_, msg,
                            ui::PackId(static_cast<unsigned>(chart), static_cast<unsigned>(band)),
                            ui::PointerArg(&t));
  }

  // Mouse on a chart: moves carry the held button, as a real drag does.
  static void Press(QWidget* w, QPoint at) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
  }
  static void Release(QWidget* w, QPoint at) {
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
  }
  static void Move(QWidget* w, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  }
  // Where chart band b's point is drawn.
  static QPoint PointOf(const RingWnd_WndEQChart* chart, int band) {
    const eqmath::EqBand& b = chart->Band(band);
    return {static_cast<int>(eqmath::FrequencyToX(b.frequency, chart->Plot(), chart->Axis())),
            static_cast<int>(eqmath::GainToY(b.gain, chart->Plot(), chart->Gains()))};
  }

  std::vector<TwinEcho> twins;

 private:
  testsupport::PacedSink paced_;
  ui::Window top_;
  DevicePage* page_ = nullptr;
};

}  // namespace pagetest
