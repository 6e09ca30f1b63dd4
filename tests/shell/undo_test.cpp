// Undo and redo on the real pages and bars: each row is one user edit made with the mouse or
// the keyboard; undo must show and send the value from before it, redo the one after.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "controls/band_editor.h"
#include "controls/eq_chart.h"
#include "controls/selectors.h"
#include "controls/slider.h"
#include "controls/step_arrows.h"
#include "controls/value_edits.h"
#include "link/command_frames.h"
#include "pages/channel_page.h"
#include "pages/function_page.h"
#include "params/edit_history.h"
#include "params/shared_flags.h"
#include "shell/control_bar.h"
#include "shell/edit_undo.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "tests/pages/page_fixture.h"
#include "tests/support/recording_sink.h"
#include "ui/colours.h"

namespace {

using testsupport::Bytes;

Bytes B(const devlink::CommandFrame& f) {
  return Bytes(f.begin(), f.end());
}

class UndoTest : public ::testing::Test {
 public:
  void SetUp() override {
    params::ResetSharedFlags();
    top_.resize(1000, 700);
    host_ = new RingWnd_WndTabs(&top_, paced_.pacer, CreatePage, &history_);
    host_->move(0, 130);
    bar_ = new RingWnd_WindCtrl(&top_, paced_.pacer);
    bar_->SetEditRecorder(&history_);
    buttons_ = new RingWnd_WindTabBtn(&top_, host_, bar_, paced_.pacer, [] { return false; });
    buttons_->move(0, 60);
    buttons_->SetEditRecorder(&history_);
    undo_ = std::make_unique<EditUndo>(history_, host_, bar_, buttons_);
    top_.show();
    Restart();
  }
  void TearDown() override {
    undo_.reset();
    params::ResetSharedFlags();
  }
  // What the main window does after a report of the whole device state.
  void Restart() {
    history_.Restart([this](int number, int sub) {
      if (bar_->Slider(number) || number == 17) return bar_->GetParameter(number, sub);
      if (number == 30) return buttons_->GetMuteBits();
      return host_->QueryParameter(number, sub);
    });
  }
  pages::ChannelPage& Page(int n) { return dynamic_cast<pages::ChannelPage&>(*host_->Page(n)); }
  // Every frame sent since the last call, with the pacer's pauses run out.
  std::vector<Bytes> Sent() {
    paced_.scheduler.Advance(2000);
    std::vector<Bytes> out = paced_.sink.frames;
    paced_.sink.Clear();
    return out;
  }

  static void DragSlider(RingWnd_WndHSlider* slider, int columns) {
    const int x =
        static_cast<int>(8 + (slider->GetValue() - slider->GetMin()) * (slider->width() - 58) /
                                 (slider->GetMax() - slider->GetMin()));
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, {x, y});
    for (int step = 1; step <= columns; ++step)
      pagetest::PageHarness::Move(slider, {x + step, y});
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, {x + columns, y});
  }
  static void EnterGain(RingWnd_WndPEQ* editor, const char* text) {
    RingEditGain* edit = editor->GainControl()->Edit();
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
  }
  static void DragPoint(RingWnd_WndEQChart* chart, int band, QPoint by) {
    const QPoint from = pagetest::PageHarness::PointOf(chart, band);
    pagetest::PageHarness::Press(chart, from);
    pagetest::PageHarness::Move(chart, from + by / 2);
    pagetest::PageHarness::Move(chart, from + by);
    pagetest::PageHarness::Release(chart, from + by);
  }

  testsupport::PacedSink paced_;
  params::EditHistory history_;
  ui::Window top_;
  RingWnd_WndTabs* host_ = nullptr;
  RingWnd_WindCtrl* bar_ = nullptr;
  RingWnd_WindTabBtn* buttons_ = nullptr;
  std::unique_ptr<EditUndo> undo_;
};

// One user edit: how it is made, what shows it, what undo and redo must send for a shown state.
struct EditCase {
  const char* name;
  int page;
  bool link = false;  // joint tuning on
  std::function<void(UndoTest&)> act;
  std::function<std::vector<double>(UndoTest&)> shown;
  // The frames that bring the device to the state shown.
  std::function<std::vector<Bytes>(const std::vector<double>&)> frames;
  const char* label;
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class UndoCases : public UndoTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(UndoCases, UndoShowsAndSendsTheValueBeforeRedoTheOneAfter) {
  const EditCase& c = GetParam();
  params::SetLinkFlag(c.link ? 1 : 0);
  host_->ShowPage(c.page);
  const std::vector<double> before = c.shown(*this);
  c.act(*this);
  const std::vector<double> after = c.shown(*this);
  ASSERT_NE(before, after) << "the edit changed nothing";
  EXPECT_EQ(Sent().back(), c.frames(after).back());
  ASSERT_EQ(history_.UndoCount(), 1u) << "one user action, one step";

  EXPECT_EQ(undo_->Undo(), QStringLiteral("撤销: ") + QString::fromUtf8(c.label));
  EXPECT_EQ(c.shown(*this), before);
  EXPECT_EQ(Sent(), c.frames(before));

  EXPECT_EQ(undo_->Redo(), QStringLiteral("重做: ") + QString::fromUtf8(c.label));
  EXPECT_EQ(c.shown(*this), after);
  EXPECT_EQ(Sent(), c.frames(after));
  // Neither recorded a step of its own.
  EXPECT_EQ(history_.UndoCount(), 1u);
  EXPECT_EQ(history_.RedoCount(), 0u);
}

// Front page, singing mode: channel 0 is F 109, G 118, Q 127; channel 1 F 110, G 119, Q 128.
const EditCase kCases[] = {
    {.name = "ChartRelease",
     .page = kPageFrontLeftRight,
     .act =
         [](UndoTest& t) {
           UndoTest::DragPoint(dynamic_cast<pages::ChannelPage&>(*t.host_->Page(2)).Chart(0), 3,
                               {40, -30});
         },
     .shown =
         [](UndoTest& t) {
           auto& p = dynamic_cast<pages::ChannelPage&>(*t.host_->Page(2));
           return std::vector<double>{p.Editor(0, 2)->GetFrequency(), p.Editor(0, 2)->GetGain(),
                                      p.Chart(0)->GetBandFrequency(3), p.Chart(0)->GetBandGain(3)};
         },
     .frames =
         [](const std::vector<double>& v) {
           return std::vector<Bytes>{B(devlink::FrequencyFrame(108, 2, v[0])),
                                     B(devlink::GainFrame(117, 2, v[1]))};
         },
     .label = "左声道 频段3 频率与增益"},
    {.name = "EnteredGain",
     .page = kPageFrontLeftRight,
     .act =
         [](UndoTest& t) {
           UndoTest::EnterGain(dynamic_cast<pages::ChannelPage&>(*t.host_->Page(2)).Editor(1, 4),
                               "-4.5");
         },
     .shown =
         [](UndoTest& t) {
           auto& p = dynamic_cast<pages::ChannelPage&>(*t.host_->Page(2));
           return std::vector<double>{p.Editor(1, 4)->GetGain(), p.Chart(1)->GetBandGain(5)};
         },
     .frames =
         [](const std::vector<double>& v) {
           return std::vector<Bytes>{B(devlink::GainFrame(118, 4, v[0]))};
         },
     .label = "右声道 频段5 增益"},
    {.name = "SliderDragShownOnTheMoviePage",
     .page = kPageCentre,
     .act =
         [](UndoTest& t) {
           UndoTest::DragSlider(
               dynamic_cast<pages::ChannelPage&>(*t.host_->Page(3)).SliderOf(15, 0), 30);
         },
     .shown =
         [](UndoTest& t) {
           return std::vector<double>{
               dynamic_cast<pages::ChannelPage&>(*t.host_->Page(3)).SliderOf(15, 0)->GetValue(),
               dynamic_cast<pages::ChannelPage&>(*t.host_->Page(8)).SliderOf(15, 0)->GetValue()};
         },
     .frames =
         [](const std::vector<double>& v) {
           return std::vector<Bytes>{B(devlink::ValueFrame(14, v[0]))};
         },
     .label = "中置延时"},
    {.name = "SelectorStep",
     .page = kPageMicrophone,
     .act =
         [](UndoTest& t) {
           QTest::mouseClick(
               dynamic_cast<pages::ChannelPage&>(*t.host_->Page(0)).SelectorOf(20)->UpArrow(),
               Qt::LeftButton);
         },
     .shown =
         [](UndoTest& t) {
           return std::vector<double>{
               dynamic_cast<pages::ChannelPage&>(*t.host_->Page(0)).SelectorOf(20)->GetValue()};
         },
     .frames =
         [](const std::vector<double>& v) {
           return std::vector<Bytes>{B(devlink::ValueFrame(19, v[0]))};
         },
     .label = "话筒反馈模式"},
    {.name = "JointTunedGainShownOnThePartner",
     .page = kPageFrontLeftRight,
     .link = true,
     .act =
         [](UndoTest& t) {
           UndoTest::EnterGain(dynamic_cast<pages::ChannelPage&>(*t.host_->Page(2)).Editor(0, 0),
                               "6");
         },
     .shown =
         [](UndoTest& t) {
           auto& p = dynamic_cast<pages::ChannelPage&>(*t.host_->Page(2));
           return std::vector<double>{p.Editor(0, 0)->GetGain(), p.Editor(1, 0)->GetGain(),
                                      p.Chart(1)->GetBandGain(1)};
         },
     .frames =  // Only the edited channel is sent: the device copies it to the partner itself.
     [](const std::vector<double>& v) {
       return std::vector<Bytes>{B(devlink::GainFrame(117, 0, v[0]))};
     },
     .label = "左声道 频段1 增益"},
    {.name = "MuteClick",
     .page = kPageFrontLeftRight,
     .act = [](UndoTest& t) { QTest::mouseClick(t.buttons_->MuteButton(2), Qt::LeftButton); },
     .shown =
         [](UndoTest& t) {
           return std::vector<double>{
               t.buttons_->GetMuteBits(),
               t.buttons_->MuteButton(2)->FaceColour() == ui::kNormalColour ? 1.0 : 0.0};
         },
     .frames =
         [](const std::vector<double>& v) {
           return std::vector<Bytes>{B(devlink::ValueFrame(29, v[0]))};
         },
     .label = "前中静音"},
    // Microphone: F 116, G 125, Q 134.
    {.name = "QStepClick",
     .page = kPageMicrophone,
     .act =
         [](UndoTest& t) {
           QTest::mouseClick(dynamic_cast<pages::ChannelPage&>(*t.host_->Page(0))
                                 .Editor(0, 3)
                                 ->QControl()
                                 ->UpArrow(),
                             Qt::LeftButton);
         },
     .shown =
         [](UndoTest& t) {
           auto& p = dynamic_cast<pages::ChannelPage&>(*t.host_->Page(0));
           return std::vector<double>{p.Editor(0, 3)->GetQ(), p.Chart(0)->GetBandQ(4)};
         },
     .frames =
         [](const std::vector<double>& v) {
           return std::vector<Bytes>{B(devlink::QFrame(133, 3, v[0]))};
         },
     .label = "话筒 频段4 Q值"},
    {.name = "FunctionPageButton",
     .page = kPageFunction,
     .act =
         [](UndoTest& t) {
           auto* page = dynamic_cast<RingWnd_WndFunctn*>(t.host_->Page(kPageFunction));
           QTest::mouseClick(page->GroupOf(34)->Button(2), Qt::LeftButton);
         },
     .shown =
         [](UndoTest& t) {
           return std::vector<double>{dynamic_cast<RingWnd_WndFunctn*>(t.host_->Page(kPageFunction))
                                          ->GroupOf(34)
                                          ->GetValue()};
         },
     .frames =
         [](const std::vector<double>& v) {
           return std::vector<Bytes>{B(devlink::ValueFrame(33, v[0]))};
         },
     .label = "动态压缩"},
    {.name = "LevelSliderDrag",
     .page = kPageFrontLeftRight,
     .act = [](UndoTest& t) { UndoTest::DragSlider(t.bar_->Slider(1), 20); },
     .shown = [](UndoTest& t) { return std::vector<double>{t.bar_->Slider(1)->GetValue()}; },
     .frames =
         [](const std::vector<double>& v) {
           return std::vector<Bytes>{B(devlink::ValueFrame(0, v[0]))};
         },
     .label = "音乐音量"},
};

INSTANTIATE_TEST_SUITE_P(Edits, UndoCases, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(UndoTest, ABandPointGoesBackFrequencyFirstAndGainAfterThePause) {
  host_->ShowPage(kPageFrontLeftRight);
  DragPoint(Page(2).Chart(0), 5, {-30, 25});
  Sent();
  undo_->Undo();
  paced_.scheduler.Advance(2000);
  const std::vector<Bytes> frames = paced_.sink.frames;
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0][2], 108);  // frequency of front left
  EXPECT_EQ(frames[1][2], 117);  // then its gain
  EXPECT_GE(paced_.sink.times[1] - paced_.sink.times[0], devlink::SendPacer::kReleasePauseMs);
}

TEST_F(UndoTest, ADragBackToWhereItStartedRecordsNothing) {
  RingWnd_WndHSlider* slider = Page(3).SliderOf(15, 0);
  const int x = static_cast<int>(8 + slider->GetValue() * (slider->width() - 58) / 20);
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, {x, 10});
  pagetest::PageHarness::Move(slider, {x + 20, 10});
  pagetest::PageHarness::Move(slider, {x, 10});
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, {x, 10});
  EXPECT_FALSE(Sent().empty());
  EXPECT_FALSE(history_.CanUndo());
  EXPECT_EQ(undo_->Undo(), QStringLiteral("没有可以撤销的操作"));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(UndoTest, ALimitDragThatLoweredItsLevelRaisesTheLimitFirstOnUndo) {
  bar_->SetParameter(1, 0, 50);
  Restart();
  DragSlider(bar_->Slider(24), -60);
  const double limit = bar_->Slider(24)->GetValue();
  ASSERT_LT(limit, 50);
  EXPECT_DOUBLE_EQ(bar_->Slider(1)->GetValue(), limit);
  Sent();
  EXPECT_EQ(undo_->Undo(), QStringLiteral("撤销: 音乐音量上限"));
  EXPECT_EQ(Sent(),
            (std::vector<Bytes>{B(devlink::ValueFrame(23, 63)), B(devlink::ValueFrame(0, 50))}));
  EXPECT_DOUBLE_EQ(bar_->Slider(1)->GetValue(), 50);
  EXPECT_EQ(bar_->Slider(1)->GetMax(), 63);
}

TEST_F(UndoTest, AReportOfTheWholeStateStartsANewHistory) {
  QTest::mouseClick(buttons_->MuteButton(0), Qt::LeftButton);
  ASSERT_TRUE(history_.CanUndo());
  buttons_->SetMuteBits(0x40);
  Restart();
  EXPECT_FALSE(history_.CanUndo());
  // What the device reported is where the next edit starts from.
  QTest::mouseClick(buttons_->MuteButton(0), Qt::LeftButton);
  Sent();
  undo_->Undo();
  EXPECT_EQ(Sent(), std::vector<Bytes>{B(devlink::ValueFrame(29, 0x40))});
}

TEST_F(UndoTest, KeepsMoreThanTwoHundredSteps) {
  constexpr int kClicks = 250;
  for (int i = 0; i < kClicks; ++i)
    QTest::mouseClick(buttons_->MuteButton(i % 8), Qt::LeftButton);
  Sent();
  int undone = 0;
  while (history_.CanUndo()) {
    undo_->Undo();
    ++undone;
  }
  EXPECT_EQ(undone, kClicks);
  EXPECT_EQ(buttons_->GetMuteBits(), 0.0);
  const std::vector<Bytes> sent = Sent();
  ASSERT_EQ(sent.size(), static_cast<size_t>(kClicks));
  EXPECT_EQ(sent.back(), B(devlink::ValueFrame(29, 0)));
}

}  // namespace
