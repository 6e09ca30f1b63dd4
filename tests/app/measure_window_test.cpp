// "测量..." in the window against a real, headless sound server (tests/support/pipewire_room.h):
// the nodes offered, the result on the chart as an imported measurement lands, 取消 and a
// refusal leaving the chart as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/main_menu.h"
#include "app/main_window.h"
#include "controls/eq_chart.h"
#include "files/response_file.h"
#include "pages/channel_page.h"
#include "params/page_registry.h"
#include "params/shared_flags.h"
#include "shell/page_host.h"
#include "tests/support/online_link.h"
#include "tests/support/pipewire_suite.h"
#include "tests/support/test_dialogs.h"
#include "ui/menu_bar.h"

namespace {

using testsupport::PipeWireRoom;

// Drives the measuring command through a real main window, with scripted dialogs in place of a
// user and a sound server supplying the nodes. Opening the dialog records what it offered in
// dialogs_.measureOffered, and dialogs_.measureChoice holds the answer; until that is set, the
// dialog counts as cancelled. Each measuring test therefore triggers the command twice: once to
// collect the offer, then again with a choice built from it. Results are read from the front
// page's first chart, the status text, the saved file and the recorded dialog calls.
class MeasureWindowTest : public testsupport::PipeWireSuite {
 protected:
  void SetUp() override {
    PipeWireSuite::SetUp();
    // The flags outlive a single window, so they are reset before the window is built and again
    // after it is gone; otherwise one test's settings would leak into the next.
    params::ResetSharedFlags();
    ASSERT_TRUE(online_.Ok());
    window_ = std::make_unique<RingWnd_window>(online_.Link(), dialogs_, /*startScan=*/false);
    window_->PageHost()->ShowPage(kPageFrontLeftRight);
  }
  void TearDown() override {
    // The window was built on online_ and dialogs_, so it goes first, and the flags are reset only
    // when no window is left.
    window_.reset();
    params::ResetSharedFlags();
  }
  // The tests check results right after this call, so they rely on the whole command, dialog and
  // measurement included, finishing before trigger() returns.
  void Choose(unsigned id) { window_->Menu()->Action(id)->trigger(); }
  pages::ChannelPage& Front() {
    return dynamic_cast<pages::ChannelPage&>(*window_->PageHost()->Page(kPageFrontLeftRight));
  }
  // The room's speakers and microphones among what the dialog offered.
  ui::MeasureChoice RoomChoice() const {
    // Needs one earlier opening of the dialog, because playback and capture are positions in the
    // lists it offered. indexOf gives -1 for a name that is not listed, so check both for >= 0
    // before relying on them.
    ui::MeasureChoice c;
    c.playback = static_cast<int>(dialogs_.measureOffered.playback.indexOf(
        QStringLiteral("Test room speakers (%1)").arg(QLatin1String(PipeWireRoom::kSpeakers))));
    c.capture = static_cast<int>(dialogs_.measureOffered.capture.indexOf(
        QStringLiteral("Test room microphones (%1)")
            .arg(QLatin1String(PipeWireRoom::kMicrophones))));
    c.loopbackOutput = c.loopbackInput = 2;
    c.level = -12;
    c.channel = dialogs_.measureOffered.channel;
    return c;
  }

  testsupport::OnlineLink online_;
  testsupport::TestDialogs dialogs_;
  std::unique_ptr<RingWnd_window> window_;
};

TEST_F(MeasureWindowTest, TheResultLandsOnTheChannelsChart) {
  Choose(cmd::kMeasureRoom);  // the user cancels the dialog: nothing happens
  EXPECT_FALSE(Front().Chart(0)->HasMeasurement());
  ASSERT_GE(dialogs_.measureOffered.playback.size(), 1);
  EXPECT_EQ(dialogs_.measureOffered.maxLevel, -3);
  EXPECT_EQ(dialogs_.measureOffered.level, -12);
  // The offered channel is an index into EqChannels(), and follows from the front page that SetUp
  // showed.
  EXPECT_EQ(params::EqChannels()[static_cast<size_t>(dialogs_.measureOffered.channel)].name,
            "front-left");

  dialogs_.measureChoice = RoomChoice();
  ASSERT_GE(dialogs_.measureChoice->playback, 0);
  ASSERT_GE(dialogs_.measureChoice->capture, 0);
  const std::filesystem::path saved = folder_ / "front-left.txt";
  dialogs_.measureChoice->saveTo = QString::fromStdString(saved.string());
  Choose(cmd::kMeasureRoom);
  // Also saved, as REW's text export that the program reads back.
  const files::CurveRead read = files::ReadMeasurementFile(saved);
  ASSERT_TRUE(read.Ok());
  EXPECT_GT(read.curve.hz.size(), 400u);
  ASSERT_TRUE(Front().Chart(0)->HasMeasurement()) << window_->StatusText(0).toStdString();
  EXPECT_TRUE(window_->StatusText(0).startsWith(QStringLiteral("已测量: ")))
      << window_->StatusText(0).toStdString();
  EXPECT_TRUE(window_->StatusText(0).contains(QStringLiteral("到达时间 3.21 ms")))
      << window_->StatusText(0).toStdString();
  ASSERT_FALSE(dialogs_.progress.empty());
  EXPECT_GT(dialogs_.progress.back(), 0.9);
}

// While the dialog is open its meter shows the capture channel's level.
TEST_F(MeasureWindowTest, TheDialogsMeterShowsTheInputLevel) {
  QStringList shown;
  dialogs_.watchMeter = [&shown](const ui::MeasureRequest& request) {
    ASSERT_TRUE(request.meter);
    const int capture = static_cast<int>(
        request.capture.indexOf(QStringLiteral("Test room microphones (%1)")
                                    .arg(QLatin1String(PipeWireRoom::kMicrophones))));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The first readings may come before any sound has been captured, so this polls every 20 ms
    // until the dash gives way to a number, for at most 5 seconds.
    do {
      shown << request.meter(capture, 1, std::nullopt);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (shown.last() == QStringLiteral("输入电平: —") &&
             std::chrono::steady_clock::now() < end);
    shown << request.meter(capture, 1, -30.0) << request.meter(capture, 9, std::nullopt);
  };
  Choose(cmd::kMeasureRoom);
  ASSERT_GE(shown.size(), 2);
  ASSERT_GE(shown.size(), 3);
  // The last three entries are the final polled reading, the one with a sensitivity and the one
  // for channel 9. Had the polling timed out, this entry would still be the dash.
  EXPECT_EQ(shown[shown.size() - 3], QStringLiteral("输入电平: -99.9 dBFS"));  // silence
  // With a sensitivity of -30 dBFS at 94 dB SPL, the same silence as sound pressure.
  EXPECT_EQ(shown[shown.size() - 2], QStringLiteral("输入电平: -99.9 dBFS（24.1 dB SPL）"));
  EXPECT_TRUE(shown.last().contains(QStringLiteral("没有第 9 声道"))) << shown.last().toStdString();
}

TEST_F(MeasureWindowTest, CancelledOrRefusedLeavesTheChartAsItWas) {
  Choose(cmd::kMeasureRoom);
  dialogs_.measureChoice = RoomChoice();
  // Here the dialog is accepted and the work itself is cancelled, unlike the first call, where no
  // choice was set.
  dialogs_.cancelWork = true;
  Choose(cmd::kMeasureRoom);
  EXPECT_FALSE(Front().Chart(0)->HasMeasurement());
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("测量已取消"));

  // Recorded where nothing arrives: refused with its reason.
  dialogs_.cancelWork = false;
  // The choice from the cancelled run is still in place, so only the fields that differ are
  // changed.
  dialogs_.measureChoice->inputChannel = 3;
  dialogs_.measureChoice->loopbackOutput = dialogs_.measureChoice->loopbackInput = 0;
  Choose(cmd::kMeasureRoom);
  EXPECT_FALSE(Front().Chart(0)->HasMeasurement());
  EXPECT_TRUE(dialogs_.asked.last().contains(QStringLiteral("几乎听不到扫频")))
      << dialogs_.asked.last().toStdString();
}

}  // namespace
