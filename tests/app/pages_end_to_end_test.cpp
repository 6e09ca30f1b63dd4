// The device pages against the simulated device on a pty: edits by mouse reach the device as
// the log shows, device reports show on the pages, and tuning files carry every page value.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "app/main_window.h"
#include "controls/eq_chart.h"
#include "controls/selectors.h"
#include "controls/slider.h"
#include "devicesim/simulator.h"
#include "eqmath/eq_math.h"
#include "link/device_link.h"
#include "link/full_state.h"
#include "pages/channel_page.h"
#include "pages/function_page.h"
#include "params/directory.h"
#include "params/shared_flags.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "tests/app/simulated_device.h"
#include "tests/support/page_owners.h"
#include "tests/support/pty_port.h"
#include "tests/support/test_dialogs.h"
#include "ui/menu_bar.h"

namespace {

using namespace std::chrono_literals;

using testsupport::PumpUntil;

// Entries of the block that a page shows and reads back (the equaliser groups 115.. and 117..
// have no page).
bool PageOwns(const devlink::BlockField& field) {
  const std::set<int> pages =
      testsupport::PagesShowing(*params::FindParameter(field.number), field.sub);
  return !pages.empty() && testsupport::ReadsBack(*pages.begin(), field.number);
}

// A different value the entry can hold.
double Changed(const devlink::BlockField& field, double v) {
  const params::ParamInfo* info = params::FindParameter(field.number);
  switch (field.encoding) {
    case params::Encoding::kQ:
      return v + 0.5;
    case params::Encoding::kFrequency:
    case params::Encoding::kGain:
      return v + 1;
    default:
      return v + 1 > info->maximum ? info->minimum : v + 1;
  }
}

// Mouse drags as a user makes them: the moves carry the held button.
void Drag(QWidget* w, QPoint from, QPoint to) {
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

QPoint PointOf(const RingWnd_WndEQChart* chart, int band) {
  const eqmath::EqBand& b = chart->Band(band);
  return {static_cast<int>(eqmath::FrequencyToX(b.frequency, chart->Plot(), chart->Axis())),
          static_cast<int>(eqmath::GainToY(b.gain, chart->Plot(), chart->Gains()))};
}

// Where a slider's thumb is drawn for its value.
QPoint ThumbOf(const RingWnd_WndHSlider* slider) {
  const double span = slider->GetMax() - slider->GetMin();
  return {
      8 + static_cast<int>((slider->GetValue() - slider->GetMin()) * (slider->width() - 58) / span),
      10};
}

bool IsCommand(const devicesim::ReceivedFrame& f, uint8_t code, int sub = -1) {
  return f.kind == devicesim::FrameKind::kCommand && f.bytes[2] == code &&
         (sub < 0 || f.bytes[3] == sub);
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class PagesEndToEnd : public testsupport::SimulatedDeviceTest {
 protected:
  void SetUp() override {
    SimulatedDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    // The device's whole state has arrived once every page entry shows it.
    ASSERT_TRUE(PumpUntil([this] { return PageEntriesDiffering(sim_->StateBlock()).empty(); }))
        << PageEntriesDiffering(sim_->StateBlock()).size() << " page entries differ";
  }

  // Page entries where the window and the block disagree, as "number/sub".
  std::vector<std::string> PageEntriesDiffering(const devlink::FullStateBlock& block) {
    std::vector<std::string> out;
    for (const devlink::BlockField& f : devlink::FullStateLayout()) {
      if (!PageOwns(f)) continue;
      const double expected = devlink::ReadBlockField(block.data(), f);
      const double shown = window_->GetParameter(f.number, f.sub);
      if (std::fabs(shown - expected) > 1e-9)
        out.push_back(std::to_string(f.number) + "/" + std::to_string(f.sub));
      // Each page that shows a shared level or delay shows it too.
      for (int n : testsupport::PagesShowing(*params::FindParameter(f.number), f.sub)) {
        const double onPage = window_->PageHost()->Page(n)->GetParameter(f.number, f.sub);
        if (std::fabs(onPage - expected) > 1e-9) {
          out.push_back("page " + std::to_string(n) + " " + std::to_string(f.number) + "/" +
                        std::to_string(f.sub));
        }
      }
    }
    return out;
  }
  pages::ChannelPage* Page(int n) {
    return static_cast<pages::ChannelPage*>(window_->PageHost()->Page(n));
  }
};

TEST_F(PagesEndToEnd, DeviceReportShowsOnThePagesAndTheirCurves) {
  // Values arrived in SetUp; the charts were refreshed after the equaliser table.
  RingWnd_WndEQChart* chart = Page(0)->Chart(0);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(chart->GetBandFrequency(k + 1), sim_->GetParameter(116, k)) << k;
  }
  eqmath::EqBand bands[RingWnd_WndEQChart::kMaxBands];
  for (int b = 0; b < chart->BandCount(); ++b)
    bands[b] = chart->Band(b);
  std::vector<int32_t> sum(static_cast<size_t>(chart->PointCount()));
  std::vector<int32_t> selected(sum.size());
  eqmath::ComputeCurves({bands, static_cast<size_t>(chart->BandCount())}, chart->SelectedBand(),
                        chart->Plot(), chart->Axis(), chart->Gains(), sum, selected);
  EXPECT_EQ(std::vector<int32_t>(chart->SumCurve().begin(), chart->SumCurve().end()), sum)
      << "the curve shows the reported bands";
}

TEST_F(PagesEndToEnd, DraggedPointOnJointFrontPageSendsTheDraggedChannelSpaced) {
  Choose(cmd::kJointTuning);
  ASSERT_TRUE(PumpUntil([this] { return sim_->GetParameter(140, 0) == 1.0; }));
  QTest::mouseClick(window_->PageButtons()->PageButton(2), Qt::LeftButton);
  RingWnd_WndEQChart* chart = Page(2)->Chart(0);
  const QPoint from = PointOf(chart, 3);
  Drag(chart, from, from + QPoint(25, -30));
  const double hertz = chart->GetBandFrequency(3);
  const double gain = chart->GetBandGain(3);
  ASSERT_GT(gain, 0);

  const auto isCode = [](uint8_t code) {
    return [code](const devicesim::ReceivedFrame& f) { return IsCommand(f, code, 2); };
  };
  // The paced gain leaves from the UI thread's timer: keep the event loop running.
  ASSERT_TRUE(PumpUntil([&] {
    const auto all = sim_->Frames();
    return std::any_of(all.begin(), all.end(), isCode(117));
  }));
  const auto frames = sim_->Frames();
  const auto gainFrame = std::find_if(frames.begin(), frames.end(), isCode(117));
  const auto freqFrame = std::find_if(frames.begin(), frames.end(), isCode(108));
  ASSERT_NE(freqFrame, frames.end());
  EXPECT_GE(gainFrame->ms - freqFrame->ms, 200) << "the gain left too soon after the frequency";
  for (const auto& f : frames) {
    if (f.kind != devicesim::FrameKind::kCommand) continue;
    EXPECT_NE(f.bytes[2], 109) << "the partner's frequency was sent";
    EXPECT_NE(f.bytes[2], 118) << "the partner's gain was sent";
  }
  EXPECT_EQ(sim_->GetParameter(109, 2), hertz);
  EXPECT_DOUBLE_EQ(sim_->GetParameter(118, 2), gain);
  // The right channel shows the edit.
  EXPECT_EQ(window_->GetParameter(110, 2), hertz);
  EXPECT_DOUBLE_EQ(window_->GetParameter(119, 2), gain);
}

TEST_F(PagesEndToEnd, MoviePagesByMouseReachTheDevice) {
  QTest::mouseClick(window_->PageButtons()->ModeButton(false), Qt::LeftButton);
  // The device confirms the mode; only then are the movie pages shown.
  ASSERT_TRUE(PumpUntil([this] { return window_->PageButtons()->CurrentMode() == 0; }));
  EXPECT_EQ(static_cast<int>(sim_->GetParameter(23, 0)) & 1, 0);

  // Function page: a button of a group sends its value.
  QTest::mouseClick(window_->PageButtons()->PageButton(kPageFunction), Qt::LeftButton);
  auto* function = static_cast<RingWnd_WndFunctn*>(window_->PageHost()->Page(kPageFunction));
  QTest::mouseClick(function->GroupOf(32)->Button(2), Qt::LeftButton);
  QTest::mouseClick(function->GroupOf(33)->Button(1), Qt::LeftButton);

  // Front: a band point, on the left channel's six-band chart.
  QTest::mouseClick(window_->PageButtons()->PageButton(kPageMovieFrontLeftRight), Qt::LeftButton);
  RingWnd_WndEQChart* front = Page(kPageMovieFrontLeftRight)->Chart(0);
  const QPoint point = PointOf(front, 3);
  Drag(front, point, point + QPoint(20, -30));

  // Centre: the delay, shared with the singing centre page.
  QTest::mouseClick(window_->PageButtons()->PageButton(kPageMovieCentre), Qt::LeftButton);
  RingWnd_WndHSlider* delay = Page(kPageMovieCentre)->SliderOf(15, 0);
  Drag(delay, ThumbOf(delay), ThumbOf(delay) + QPoint(-30, 0));

  // Surround: the right channel's low-pass point.
  QTest::mouseClick(window_->PageButtons()->PageButton(kPageMovieSurround), Qt::LeftButton);
  RingWnd_WndEQChart* surround = Page(kPageMovieSurround)->Chart(1);
  const QPoint corner = PointOf(surround, 7);
  Drag(surround, corner, corner + QPoint(-60, 0));

  // Subwoofer: the low-pass slider, in hertz.
  QTest::mouseClick(window_->PageButtons()->PageButton(kPageMovieSubwoofer), Qt::LeftButton);
  RingWnd_WndHSlider* lowPass = Page(kPageMovieSubwoofer)->SliderOf(137, 5);
  Drag(lowPass, ThumbOf(lowPass), ThumbOf(lowPass) + QPoint(-40, 0));

  const double hertz = front->GetBandFrequency(3);
  const double gain = front->GetBandGain(3);
  // Everything after the released point waits behind its paced gain; the subwoofer goes last.
  ASSERT_TRUE(PumpUntil([&] { return sim_->GetParameter(137, 5) == lowPass->GetValue(); }));
  const auto frames = sim_->Frames();
  const auto first = [&](uint8_t code, int sub) {
    return std::find_if(frames.begin(), frames.end(),
                        [&](const auto& f) { return IsCommand(f, code, sub); });
  };
  ASSERT_NE(first(31, 3), frames.end()) << "DSP3";
  ASSERT_NE(first(32, 2), frames.end()) << "big speakers";
  ASSERT_NE(first(90, 2), frames.end()) << "front band frequency";
  ASSERT_NE(first(96, 2), frames.end()) << "front band gain";
  EXPECT_GE(first(96, 2)->ms - first(90, 2)->ms, 200);
  ASSERT_NE(first(14, -1), frames.end()) << "centre delay";
  ASSERT_NE(first(136, 4), frames.end()) << "right surround low-pass";
  ASSERT_NE(first(136, 5), frames.end()) << "subwoofer low-pass";
  for (const auto& f : frames) {
    EXPECT_FALSE(IsCommand(f, 91) || IsCommand(f, 97)) << "the unlinked right channel was sent";
  }

  // What the device now holds is what the pages show, on both pages of a shared value.
  EXPECT_EQ(sim_->GetParameter(32, 0), 3);
  EXPECT_EQ(sim_->GetParameter(33, 0), 2);
  EXPECT_EQ(sim_->GetParameter(91, 2), hertz);
  EXPECT_DOUBLE_EQ(sim_->GetParameter(97, 2), gain);
  EXPECT_LT(delay->GetValue(), 10);
  EXPECT_EQ(sim_->GetParameter(15, 0), delay->GetValue());
  EXPECT_EQ(Page(kPageCentre)->GetParameter(15, 0), delay->GetValue());
  const double surroundLowPass = Page(kPageMovieSurround)->LowPass(1)->GetValue();
  EXPECT_LT(surroundLowPass, 20);
  EXPECT_EQ(sim_->GetParameter(137, 4), surroundLowPass);
  EXPECT_LT(lowPass->GetValue(), 200);
  EXPECT_EQ(sim_->GetParameter(137, 5), lowPass->GetValue());
  EXPECT_EQ(Page(kPageMovieSubwoofer)->Chart(0)->GetBandFrequency(7), lowPass->GetValue());
}

TEST_F(PagesEndToEnd, SavedFileHoldsTheDeviceValuesAndLoadingShowsThemAgain) {
  const std::filesystem::path file = std::filesystem::path(dir_.path()) / "device.slv";
  dialogs_.savePath = QString::fromStdString(file.string());
  Choose(cmd::kSaveToComputer);
  const std::vector<uint8_t> saved = ReadFile(file);
  ASSERT_EQ(saved.size(), devlink::kFullStateSize);
  devlink::FullStateBlock block{};
  std::copy(saved.begin(), saved.end(), block.begin());
  EXPECT_TRUE(PageEntriesDiffering(block).empty()) << "the file lost what the device reported";

  // Change every page entry, then load the file back.
  int changed = 0;
  int owned = 0;
  for (const devlink::BlockField& f : devlink::FullStateLayout()) {
    if (!PageOwns(f)) continue;
    ++owned;
    const double v = window_->GetParameter(f.number, f.sub);
    window_->SetParameter(f.number, f.sub, Changed(f, v));
    changed += window_->GetParameter(f.number, f.sub) != v;
  }
  EXPECT_EQ(changed, owned);
  dialogs_.openPath = dialogs_.savePath;
  Choose(cmd::kLoadFromComputer);
  EXPECT_EQ(PageEntriesDiffering(block), std::vector<std::string>{});
  EXPECT_EQ(Page(4)->Chart(1)->GetBandGain(5), sim_->GetParameter(122, 4));
  ASSERT_TRUE(sim_->WaitForFrame(
      [](const devicesim::ReceivedFrame& f) { return f.kind == devicesim::FrameKind::kFullState; },
      5s));
}

}  // namespace

namespace {

TEST_F(PagesEndToEnd, UndoAndRedoOfASliderDragReachTheDevice) {
  QTest::mouseClick(window_->PageButtons()->PageButton(kPageCentre), Qt::LeftButton);
  RingWnd_WndHSlider* delay = Page(kPageCentre)->SliderOf(15, 0);
  const double before = sim_->GetParameter(15, 0);
  const QPoint thumb = ThumbOf(delay);
  Drag(delay, thumb, thumb + QPoint(before > 10 ? -25 : 25, 0));
  const double after = delay->GetValue();
  ASSERT_NE(after, before);
  ASSERT_TRUE(PumpUntil([&] { return sim_->GetParameter(15, 0) == after; }));

  window_->UndoEdit();
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("撤销: 中置延时"));
  ASSERT_TRUE(PumpUntil([&] { return sim_->GetParameter(15, 0) == before; }));
  EXPECT_EQ(delay->GetValue(), before);
  EXPECT_EQ(Page(kPageMovieCentre)->SliderOf(15, 0)->GetValue(), before);

  window_->RedoEdit();
  ASSERT_TRUE(PumpUntil([&] { return sim_->GetParameter(15, 0) == after; }));
  EXPECT_EQ(Page(kPageMovieCentre)->SliderOf(15, 0)->GetValue(), after);
}

}  // namespace
