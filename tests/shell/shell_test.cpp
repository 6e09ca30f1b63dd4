#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "controls/slider.h"
#include "params/shared_flags.h"
#include "shell/control_bar.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "tests/support/recording_sink.h"
#include "ui/colours.h"
#include "ui/messages.h"

namespace {

using testsupport::Bytes;
using testsupport::CommandFrame;
using testsupport::Concat;

// A page that records what the host asks of it and answers queries from a table.
class RecordingPage : public DevicePage {
 public:
  RecordingPage(int number, QWidget* parent, std::vector<std::string>* log)
      : DevicePage(parent), number_(number), log_(log) {}
  void SetParameter(int number, int sub, double value) override {
    log_->push_back("set" + std::to_string(number_) + ":" + std::to_string(number) + "/" +
                    std::to_string(sub) + "=" + std::to_string(static_cast<int>(value)));
  }
  double GetParameter(int number, int) override {
    if (number == 9 && number_ == 5) return 0.0;  // an owner holding 0
    if (number == 9 && number_ == 10) return 4.0;
    return 0.0;
  }
  void RefreshCharts() override { log_->push_back("refresh" + std::to_string(number_)); }
  void ApplyLinkFlag() override { log_->push_back("link" + std::to_string(number_)); }

 private:
  int number_;
  std::vector<std::string>* log_;
};

TEST(PageHost, BroadcastQueryAndRefreshOrder) {
  std::vector<std::string> log;
  testsupport::PacedSink paced;
  RingWnd_WndTabs host(nullptr, paced.pacer, [&log](int n, QWidget* parent, const PageContext&) {
    return new RecordingPage(n, parent, &log);
  });
  EXPECT_EQ(host.CurrentPage(), 0);
  EXPECT_TRUE(host.Page(0)->isVisibleTo(&host));
  EXPECT_FALSE(host.Page(3)->isVisibleTo(&host));
  host.ShowPage(3);
  EXPECT_EQ(host.CurrentPage(), 3);
  EXPECT_TRUE(host.Page(3)->isVisibleTo(&host));
  EXPECT_FALSE(host.Page(0)->isVisibleTo(&host));

  host.BroadcastParameter(118, 2, 5.0);
  ASSERT_EQ(log.size(), static_cast<size_t>(kPageCount));
  for (int n = 0; n < kPageCount; ++n)
    EXPECT_EQ(log[n], "set" + std::to_string(n) + ":118/2=5");

  EXPECT_EQ(host.QueryParameter(9, 0), 4.0);
  EXPECT_EQ(host.QueryParameter(115, 3), 0.0);

  log.clear();
  host.RefreshCharts();
  // Every page is asked; a page without charts or a channel pair does nothing.
  std::vector<std::string> expected;
  for (const char* what : {"refresh", "link"}) {
    for (int n = 0; n < kPageCount; ++n)
      expected.push_back(what + std::to_string(n));
  }
  EXPECT_EQ(log, expected);

  // A value one page sent is shown on every other page, and on that page only once.
  log.clear();
  host.ShowOnTwins(host.Page(3), 15, 0, 7.0);
  ASSERT_EQ(log.size(), static_cast<size_t>(kPageCount) - 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "set3:15/0=7"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "set8:15/0=7"), 1);
  EXPECT_TRUE(paced.sink.frames.empty());
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    params::ResetSharedFlags();
    host_ = new RingWnd_WndTabs(&top_, paced_.pacer);
    bar_ = new RingWnd_WindCtrl(&top_, paced_.pacer);
    buttons_ =
        new RingWnd_WindTabBtn(&top_, host_, bar_, paced_.pacer, [this] { return isOnline_; });
  }
  void TearDown() override { params::ResetSharedFlags(); }

  void SliderReports(int number, double v) {
    ui::Window::SendMessage(bar_, ui::kMsgSliderValue, static_cast<uintptr_t>(number),
                            reinterpret_cast<intptr_t>(&v));
  }

  // What reached the device since the last call.
  Bytes Sent() {
    Bytes out = paced_.sink.All();
    paced_.sink.Clear();
    return out;
  }

  testsupport::PacedSink paced_;
  ui::Window top_;
  RingWnd_WndTabs* host_ = nullptr;
  RingWnd_WindCtrl* bar_ = nullptr;
  RingWnd_WindTabBtn* buttons_ = nullptr;
  bool isOnline_ = false;
};

TEST_F(ShellTest, StartsInSingingModeWithEveryChannelOn) {
  EXPECT_EQ(buttons_->CurrentMode(), 1);
  EXPECT_EQ(buttons_->CurrentPage(), 0);
  EXPECT_EQ(host_->CurrentPage(), 0);
  EXPECT_EQ(buttons_->PageButton(0)->FaceColour(), ui::kSelectedColour);
  EXPECT_EQ(buttons_->ModeButton(true)->FaceColour(), ui::kSelectedColour);
  EXPECT_EQ(buttons_->ModeButton(false)->FaceColour(), ui::kNormalColour);
  for (int p = 0; p < kPageCount; ++p)
    EXPECT_EQ(buttons_->PageButton(p)->isEnabled(), p < kPageFunction) << p;
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(buttons_->MuteButton(k)->FaceColour(), ui::kSelectedColour);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ShellTest, ModeClicks) {
  // Offline the screen switches at once; the frame still goes to the queue.
  QTest::mouseClick(buttons_->ModeButton(false), Qt::LeftButton);
  EXPECT_EQ(buttons_->CurrentMode(), 0);
  EXPECT_EQ(host_->CurrentPage(), kPageFunction);
  EXPECT_EQ(buttons_->ModeButton(false)->FaceColour(), ui::kSelectedColour);
  for (int p = 0; p < kPageCount; ++p)
    EXPECT_EQ(buttons_->PageButton(p)->isEnabled(), p >= kPageFunction) << p;
  EXPECT_EQ(Sent(), CommandFrame(22, 0));

  // Online the device decides: the screen stays until it reports the mode.
  isOnline_ = true;
  QTest::mouseClick(buttons_->ModeButton(true), Qt::LeftButton);
  EXPECT_EQ(Sent(), CommandFrame(22, 1));
  EXPECT_EQ(buttons_->CurrentMode(), 0);
  EXPECT_EQ(host_->CurrentPage(), kPageFunction);
  buttons_->SetMode(1);
  EXPECT_EQ(host_->CurrentPage(), 0);

  // The active mode's button sends the unchanged flags again and re-shows the source.
  params::SetSourceByte(3);
  QTest::mouseClick(buttons_->ModeButton(true), Qt::LeftButton);
  EXPECT_EQ(Sent(), CommandFrame(22, 1));
  EXPECT_EQ(bar_->SourceList()->currentIndex(), 2);
}

TEST_F(ShellTest, PageButtonsShowTheirPage) {
  QTest::mouseClick(buttons_->PageButton(4), Qt::LeftButton);
  EXPECT_EQ(host_->CurrentPage(), 4);
  EXPECT_EQ(buttons_->PageButton(4)->FaceColour(), ui::kSelectedColour);
  EXPECT_EQ(buttons_->PageButton(0)->FaceColour(), ui::kNormalColour);
  // Movie pages are disabled in singing mode and give no clicks.
  QTest::mouseClick(buttons_->PageButton(8), Qt::LeftButton);
  EXPECT_EQ(host_->CurrentPage(), 4);
}

TEST_F(ShellTest, MuteToggles) {
  QTest::mouseClick(buttons_->MuteButton(3), Qt::LeftButton);
  EXPECT_EQ(buttons_->GetMuteBits(), 0x80);
  EXPECT_EQ(Sent(), CommandFrame(29, 0x80));
  EXPECT_EQ(buttons_->MuteButton(3)->FaceColour(), ui::kNormalColour);
  QTest::mouseClick(buttons_->MuteButton(4), Qt::LeftButton);
  EXPECT_EQ(Sent(), CommandFrame(29, 0x88));

  buttons_->SetMuteBits(65);
  for (int k = 0; k < 8; ++k) {
    const bool muted = k == 0 || k == 7;
    EXPECT_EQ(buttons_->MuteButton(k)->FaceColour(),
              muted ? ui::kNormalColour : ui::kSelectedColour)
        << k;
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ShellTest, LimitSlidersOnlyEverLowerTheirLevel) {
  struct Case {
    int level;
    int limit;
    double levelValue;
    double limitValue;
    Bytes frames;
    double levelAfter;
  } cases[] = {
      {1, 24, 50, 40, Concat({CommandFrame(0, 40), CommandFrame(23, 40)}), 40},
      {10, 25, 30, 20, Concat({CommandFrame(9, 20), CommandFrame(24, 20)}), 20},
      {172, 173, 10, 30, CommandFrame(172, 30), 10},
  };
  for (const Case& c : cases) {
    bar_->SetParameter(c.level, 0, c.levelValue);
    SliderReports(c.limit, c.limitValue);
    EXPECT_EQ(Sent(), c.frames) << c.limit;
    EXPECT_EQ(bar_->GetParameter(c.level, 0), c.levelAfter) << c.level;
    EXPECT_EQ(bar_->Slider(c.level)->GetMax(), static_cast<int>(c.limitValue)) << c.level;
  }
  // A level drag sends its own code.
  SliderReports(1, 12);
  EXPECT_EQ(Sent(), CommandFrame(0, 12));
  SliderReports(0, 12);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ShellTest, ReportedLimitMovesOnlyTheMaximum) {
  bar_->SetParameter(1, 0, 30);
  bar_->SetParameter(24, 0, 20);
  EXPECT_EQ(bar_->GetParameter(1, 0), 30);
  EXPECT_EQ(bar_->GetParameter(24, 0), 20);
  EXPECT_EQ(bar_->Slider(1)->GetMax(), 20);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ShellTest, SourceList) {
  struct Case {
    double value;
    int entry;
  } cases[] = {{3, 2}, {6, 0}, {0, 1}, {5, 6}, {9, -1}, {3.7, 2}};
  for (const Case& c : cases) {
    bar_->SetParameter(17, 0, c.value);
    EXPECT_EQ(bar_->SourceList()->currentIndex(), c.entry) << c.value;
  }
  bar_->SetParameter(17, 0, 1);
  // A pick sends the entry's device value but SourceByte keeps the reported one.
  bar_->SourceList()->activated(0);
  EXPECT_EQ(Sent(), CommandFrame(16, 6));
  EXPECT_EQ(bar_->GetParameter(17, 0), 1);
  bar_->SetParameter(23, 0, 1);
  EXPECT_EQ(bar_->SourceList()->currentIndex(), 3);
  bar_->SetParameter(36, 0, 2);
  EXPECT_EQ(bar_->GetParameter(36, 0), 2);
  EXPECT_EQ(bar_->GetParameter(2, 0), 0);
}

}  // namespace
