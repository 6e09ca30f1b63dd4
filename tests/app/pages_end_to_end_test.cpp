// The singing pages against the simulated device on a pty: edits by mouse reach the device as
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

#include "app/main_window.h"
#include "controls/eq_chart.h"
#include "controls/eq_math.h"
#include "devicesim/simulator.h"
#include "link/device_link.h"
#include "link/full_state.h"
#include "pages/channel_page.h"
#include "params/directory.h"
#include "params/shared_flags.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "tests/support/pty_port.h"
#include "tests/support/test_dialogs.h"
#include "ui/menu_bar.h"

namespace {

using namespace std::chrono_literals;

bool PumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

// Entries of the block that a singing page shows (the equaliser groups 115.. and 117.. have
// no page).
bool SingingPageOwns(const devlink::BlockField& field) {
  const params::ParamInfo* info = params::FindParameter(field.number);
  switch (info->owner) {
    case params::Owner::kMicPage:
    case params::Owner::kEffectPage:
    case params::Owner::kFrontPages:
    case params::Owner::kCentrePages:
    case params::Owner::kSurroundPages:
    case params::Owner::kSubwooferPages:
      return true;
    case params::Owner::kSingingPages:
      return field.number >= 138 ||
             ((field.number - 109) % 9 != 6 && (field.number - 109) % 9 != 8);
    default:
      return false;
  }
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class PagesEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    params::ResetSharedFlags();
    devicesim::SimulatorOptions options;
    options.portDir = dir_.path();
    options.com = 1;
    sim_ = std::make_unique<devicesim::Simulator>(options);
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    window_ = std::make_unique<RingWnd_window>(link_, dialogs_);
    window_->show();
    ASSERT_TRUE(PumpUntil([this] { return window_->IsOnline(); }))
        << window_->StatusText(0).toStdString();
    // The device's whole state has arrived once every page entry shows it.
    ASSERT_TRUE(PumpUntil([this] { return PageEntriesDiffering(sim_->StateBlock()).empty(); }))
        << PageEntriesDiffering(sim_->StateBlock()).size() << " page entries differ";
  }
  void TearDown() override {
    window_.reset();
    sim_.reset();
    params::ResetSharedFlags();
  }

  // Page entries where the window and the block disagree, as "number/sub".
  std::vector<std::string> PageEntriesDiffering(const devlink::FullStateBlock& block) {
    std::vector<std::string> out;
    for (const devlink::BlockField& f : devlink::FullStateLayout()) {
      if (!SingingPageOwns(f)) continue;
      const double shown = window_->GetParameter(f.number, f.sub);
      if (std::fabs(shown - devlink::ReadBlockField(block.data(), f)) > 1e-9)
        out.push_back(std::to_string(f.number) + "/" + std::to_string(f.sub));
    }
    return out;
  }
  pages::ChannelPage* Page(int n) {
    return static_cast<pages::ChannelPage*>(window_->PageHost()->Page(n));
  }
  void Choose(unsigned id) { window_->Menu()->Action(id)->trigger(); }

  devlink::testing::PortDir dir_;
  std::unique_ptr<devicesim::Simulator> sim_;
  devlink::DeviceLink link_;
  testsupport::TestDialogs dialogs_;
  std::unique_ptr<RingWnd_window> window_;
};

TEST_F(PagesEndToEnd, DeviceReportShowsOnThePagesAndTheirCurves) {
  // Values arrived in SetUp; the charts were refreshed after the equaliser table.
  RingWnd_WndEQChart* chart = Page(0)->Chart(0);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(chart->GetBandFrequency(k + 1), sim_->GetParameter(116, k)) << k;
  }
  controls::EqBand bands[RingWnd_WndEQChart::kMaxBands];
  for (int b = 0; b < chart->BandCount(); ++b)
    bands[b] = chart->Band(b);
  std::vector<int32_t> sum(static_cast<size_t>(chart->PointCount()));
  std::vector<int32_t> selected(sum.size());
  controls::ComputeCurves({bands, static_cast<size_t>(chart->BandCount())}, chart->SelectedBand(),
                          chart->Plot(), chart->Axis(), chart->Gains(), sum, selected);
  EXPECT_EQ(std::vector<int32_t>(chart->SumCurve().begin(), chart->SumCurve().end()), sum)
      << "the curve shows the reported bands";
}

TEST_F(PagesEndToEnd, DraggedPointOnJointFrontPageSendsTheDraggedChannelSpaced) {
  Choose(cmd::kJointTuning);
  ASSERT_TRUE(PumpUntil([this] { return sim_->GetParameter(140, 0) == 1.0; }));
  QTest::mouseClick(window_->PageButtons()->PageButton(2), Qt::LeftButton);
  RingWnd_WndEQChart* chart = Page(2)->Chart(0);
  const controls::EqBand& band = chart->Band(3);
  const QPoint from(
      static_cast<int>(controls::FrequencyToX(band.frequency, chart->Plot(), chart->Axis())),
      static_cast<int>(controls::GainToY(band.gain, chart->Plot(), chart->Gains())));
  const QPoint to = from + QPoint(25, -30);
  QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), chart->mapToGlobal(QPointF(to)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(chart, &move);
  QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, to);
  const double hertz = chart->GetBandFrequency(3);
  const double gain = chart->GetBandGain(3);
  ASSERT_GT(gain, 0);

  const auto isCode = [](uint8_t code) {
    return [code](const devicesim::ReceivedFrame& f) {
      return f.kind == devicesim::FrameKind::kCommand && f.bytes[2] == code && f.bytes[3] == 2;
    };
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
    if (!SingingPageOwns(f)) continue;
    ++owned;
    const double v = window_->GetParameter(f.number, f.sub);
    window_->SetParameter(f.number, f.sub, f.encoding == params::Encoding::kQ ? v + 0.5 : v + 1);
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
