/*
 * Drives the real main window through its menu, keys and controls, and checks the bytes that reach
 * the far end of a link, what the window shows and what its undo history holds. The fixture builds
 * the window on a test link with scripted dialogs: a test sets the answers, triggers a command,
 * then reads the frames sent and the questions asked. Reading frames uses them up, so they have to
 * be taken in the order they were sent before silence means anything. What is posted to the window
 * takes effect only once the event loop has run. A derived fixture adds a filter file on disk for
 * the import and export tests.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "controls/band_editor.h"
#include "controls/eq_chart.h"
#include "controls/value_edits.h"
#include "eqmath/eq_math.h"
#include "files/filter_file.h"
#include "link/command_frames.h"
#include "link/full_state.h"
#include "pages/channel_page.h"
#include "params/names.h"
#include "params/shared_flags.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "tests/support/online_link.h"
#include "tests/support/tcp_server.h"
#include "tests/support/test_dialogs.h"
#include "ui/elided_label.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"

namespace {

using testsupport::Bytes;
using testsupport::CommandFrame;
using testsupport::Concat;

// Gives each test a window of its own on a link that is already up. The window itself still counts
// as offline until SetOnlineState or a status report says otherwise, so commands can reach the
// wire while the status bar reads as not connected.
class MainWindowTest : public ::testing::Test {
 protected:
  // The flags are reset before the window is built, so that it starts from known marks. A failed
  // assertion here makes gtest skip the test body, which would otherwise use an empty window_.
  // With startScan false the window does not look for a device by itself.
  void SetUp() override {
    params::ResetSharedFlags();
    ASSERT_TRUE(online_.Ok());
    window_ = std::make_unique<RingWnd_window>(online_.Link(), dialogs_, /*startScan=*/false);
  }
  // The window goes first and the flags are reset after it, so nothing the window does while
  // closing can leave a flag set for the next test.
  void TearDown() override {
    window_.reset();
    params::ResetSharedFlags();
  }
  // Triggers the menu action as a click on the item would. The handler has run by the time this
  // returns, so a test can check dialogs and status text on the next line.
  void Choose(unsigned id) { window_->Menu()->Action(id)->trigger(); }
  ui::MenuBar* Menu() { return window_->Menu(); }
  // Handles what is posted, and what that posts in turn.
  static void Flush() {
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
  }

  testsupport::OnlineLink online_;
  testsupport::TestDialogs dialogs_;
  // Declared after the link and the dialogs it is built on. Members are destroyed in reverse
  // order, so it would go before them even without the reset in TearDown.
  std::unique_ptr<RingWnd_window> window_;
};

// Checks the window as it is built, before anything is reported to it: preset slot 0 and all four
// phase bits 0, which is why the first preset and the four 0 degree items carry the marks.
TEST_F(MainWindowTest, StartsOfflineWithItsMarks) {
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Veltrano V1.2"));
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("没有联机"));
  EXPECT_EQ(window_->StatusText(1), QStringLiteral("通讯端口:COM1"));
  EXPECT_TRUE(Menu()->IsEnabled(cmd::kConnect));
  // These items act on a connected device, so they stay disabled until the window is online.
  for (unsigned id : {cmd::kDisconnect, cmd::kLock, cmd::kUnlock, cmd::kJointTuning}) {
    EXPECT_FALSE(Menu()->IsEnabled(id)) << id;
  }
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kStorePreset1));
  for (unsigned id : {cmd::kFrontPhase0, cmd::kCentrePhase0, cmd::kRearPhase0, cmd::kSidePhase0}) {
    EXPECT_TRUE(Menu()->HasRadioMark(id)) << id;
  }
  EXPECT_FALSE(Menu()->IsChecked(cmd::kJointTuning));
  // Fixed size: the layout pins it.
  window_->show();
  const QSize size = window_->size();
  // The window is shown before this so that its layout has settled the size. The resize asks for
  // 100 pixels more each way and has to leave no trace.
  window_->resize(size + QSize(100, 100));
  EXPECT_EQ(window_->size(), size);
  EXPECT_EQ(size.width(), 1000);
}

// Runs one table of menu choices against the wire and the menu marks. The steps build on each
// other: a choice is judged by what the steps before it left, so they cannot be reordered or
// dropped singly.
TEST_F(MainWindowTest, MenuCommandsSendAndMark) {
  window_->SetOnlineState(true);
  // One menu choice, the answer given should it ask for confirmation, and the exact bytes it may
  // send. Empty frames mean that nothing may go out. The phase steps show the bits at work: rear
  // 180 sends 4, front 180 adds 1 and sends 5, the same choice again sends nothing, and front 0
  // takes the 1 away and sends 4.
  struct Step {
    unsigned id;
    bool yes;
    Bytes frames;
  } steps[] = {
      {cmd::kStorePreset1 + 2, false, CommandFrame(21, 2)},
      {cmd::kStorePreset1 + 2, false, {}},
      {cmd::kRearPhase180, false, CommandFrame(175, 4)},
      {cmd::kFrontPhase180, false, CommandFrame(175, 5)},
      {cmd::kFrontPhase180, false, {}},
      {cmd::kFrontPhase0, false, CommandFrame(175, 4)},
      {cmd::kJointTuning, false, CommandFrame(139, 1)},
      {cmd::kJointTuning, false, CommandFrame(139, 0)},
      {cmd::kReset, false, {}},
      {cmd::kReset, true, CommandFrame(25, 0)},
      {cmd::kLock, false, CommandFrame(26, 1)},
      {cmd::kUnlock, false, CommandFrame(26, 0)},
  };
  for (const Step& s : steps) {
    dialogs_.answerYes = s.yes;
    Choose(s.id);
    // A read of exactly the expected length would not notice a frame too many, but that frame
    // would then come first in the next step's read and fail there. Where nothing is expected, the
    // wire has to stay quiet.
    const Bytes got =
        s.frames.empty() ? online_.QuietCommands() : online_.NextCommands(s.frames.size());
    EXPECT_EQ(got, s.frames) << s.id;
    // The check mark comes and goes with the flag that was sent.
    if (s.id == cmd::kJointTuning) {
      EXPECT_EQ(Menu()->IsChecked(cmd::kJointTuning), params::GetLinkFlag() != 0);
    }
  }
  // The final state adds up the whole table: slot 2 from the first step, and phase bits 4 because
  // the front bit was set and cleared again. A new radio mark has to take the old one away.
  EXPECT_EQ(window_->PresetSlot(), 2);
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kStorePreset1 + 2));
  EXPECT_FALSE(Menu()->HasRadioMark(cmd::kStorePreset1));
  EXPECT_EQ(window_->MicPhaseBits(), 4);
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kRearPhase180));
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kFrontPhase0));
  EXPECT_FALSE(Menu()->IsChecked(cmd::kJointTuning));
  // The reset asks both times, once answered no and once yes. Together with the table this shows
  // that the frame depends on the answer and not merely on the question having been shown.
  EXPECT_EQ(dialogs_.asked.count(QStringLiteral("确认|是否进行复位操作? 请确认")), 2);
}

// Makes two edits of different kinds, walks back and forth through them with the keys, then
// reports a whole device state, which empties the history.
TEST_F(MainWindowTest, UndoAndRedoKeysStepThroughTheEditsUntilTheDeviceReportsItsState) {
  window_->SetOnlineState(true);
  window_->show();
  window_->activateWindow();
  // Shortcuts reach only an active window. Without this wait the keys could be lost and the steps
  // below would fail for no reason of their own.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  Choose(cmd::kRearPhase180);
  QTest::mouseClick(window_->PageButtons()->MuteButton(0), Qt::LeftButton);
  // Two frames of 7 bytes, in the order of the edits. Taking them here leaves the wire empty for
  // the steps that follow.
  EXPECT_EQ(online_.NextCommands(14), Concat({CommandFrame(175, 4), CommandFrame(29, 1)}));

  // Each key with the one frame it sends and the status text it leaves. Undo sends the value from
  // before the edit: mute bits 1 go back to 0, then phase bits 4 back to 0. Redo runs forward
  // again, phase first. At either end of the history no frame is sent and the status says that
  // nothing is left.
  struct Step {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    Bytes frame;
    const char* status;
  } const steps[] = {
      {Qt::ControlModifier, Qt::Key_Z, CommandFrame(29, 0), "撤销: 前左静音"},
      {Qt::ControlModifier, Qt::Key_Z, CommandFrame(175, 0), "撤销: 后环声道话筒相位"},
      {Qt::ControlModifier, Qt::Key_Z, {}, "没有可以撤销的操作"},
      {Qt::ControlModifier, Qt::Key_Y, CommandFrame(175, 4), "重做: 后环声道话筒相位"},
      {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, CommandFrame(29, 1), "重做: 前左静音"},
      {Qt::ControlModifier, Qt::Key_Y, {}, "没有可以重做的操作"},
  };
  for (const Step& s : steps) {
    QTest::keyClick(window_.get(), s.key, s.modifiers);
    const Bytes got = s.frame.empty() ? online_.QuietCommands() : online_.NextCommands(7);
    EXPECT_EQ(got, s.frame) << s.status;
    EXPECT_EQ(window_->StatusText(0), QString::fromUtf8(s.status));
  }
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kRearPhase180));

  // The device's whole state (after a reset, a preset, a connect): nothing before it is undone.
  window_->ReportFrame(0, {{30, 0, 0x40}}, true);
  // The report takes effect in the event loop, so the checks have to come after this call. The
  // mute bits then hold the device's 0x40 instead of the 1 that the last redo left.
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->PageButtons()->GetMuteBits(), 0x40);
  EXPECT_FALSE(window_->History().CanUndo());
  // An undo step that survived the report would send an old mute value and overwrite what the
  // device has just said, so the wire and the bits are both checked.
  QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(online_.QuietCommands().empty());
  EXPECT_EQ(window_->PageButtons()->GetMuteBits(), 0x40);
}

// A line edit has an undo of its own for typed text, bound to the same keys. Here Ctrl+Z pressed
// inside the edit has to undo the gain that was entered: it sends a frame and moves the editor and
// the chart together.
TEST_F(MainWindowTest, UndoKeysInAValueEditUndoTheEditNotTheTyping) {
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  // The cast is to a reference, so a page of another kind throws std::bad_cast and fails the test
  // at once instead of handing on a null pointer.
  auto& mic = dynamic_cast<pages::ChannelPage&>(*window_->PageHost()->Page(kPageMicrophone));
  RingEditGain* edit = mic.Editor(0, 0)->GainControl()->Edit();
  edit->setFocus();
  // Clearing and typing also give the line edit text changes it could undo by itself. If it took
  // the key, the old text would come back but no frame would be sent.
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("5"));
  QTest::keyClick(edit, Qt::Key_Return);
  const devlink::CommandFrame entered = devlink::GainFrame(124, 0, 5.0);
  EXPECT_EQ(online_.NextCommands(7), Bytes(entered.begin(), entered.end()));
  // The key goes to the edit, which still has the focus, and not to the window.
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  const devlink::CommandFrame undone = devlink::GainFrame(124, 0, 0.0);
  EXPECT_EQ(online_.NextCommands(7), Bytes(undone.begin(), undone.end()));
  EXPECT_EQ(mic.Editor(0, 0)->GetGain(), 0.0);
  // The chart counts the left filter corner as point 0, so the band that the editors call 0 is
  // point 1 here.
  EXPECT_EQ(mic.Chart(0)->GetBandGain(1), 0.0);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("撤销: 话筒 频段1 增益"));
}

// A filter-settings export as REW writes it: header, notes, peaking, OFF and None lines.
constexpr const char* kRewExport =
    "Filter Settings file\n"
    "\n"
    "Room EQ V5.20\n"
    "Dated: 18-Dec-2026 10:00:00\n"
    "\n"
    "Notes:\n"
    "\n"
    "Equaliser: Generic\n"
    "Dec 18 10:00:00 2026\n"
    "Filter  1: ON  PK       Fc    63.0 Hz  Gain  -5.0 dB  Q  4.00\n"
    "Filter  2: OFF PK       Fc   2000 Hz  Gain   3.0 dB  Q  2.00\n"
    "Filter  3: ON  PK       Fc  1000 Hz  Gain   2.5 dB  Q  1.40\n"
    "Filter  4: ON  None\n";

// Adds a filter file and a way to import it through the menu command. The file's name holds the
// process id, so test processes running side by side do not write over each other's file.
class FilterImportTest : public MainWindowTest {
 protected:
  // Writes the text to the file, sets the scripted dialog to that file and channel, and chooses
  // the import command. The dialog is always set to confirm, so when a test finds nothing sent,
  // the refusal or the cancelled preview was the cause and not a missing confirmation.
  void Import(const char* text, const char* channelName) {
    {
      // The inner block closes the stream, which flushes it. Without that the window could read an
      // empty or partial file.
      std::ofstream out(path_);
      out << text;
    }
    // The dialog names a channel by its place in EqChannels(), so the name is turned into an
    // index. A name that is not in the list ends one past the last channel, so a misspelt name
    // does not pick a channel by accident.
    int index = 0;
    for (const params::EqChannel& c : params::EqChannels()) {
      if (c.name == channelName) break;
      ++index;
    }
    dialogs_.importChoice = {QString::fromStdString(path_.string()), index};
    dialogs_.importConfirmed = true;
    Choose(cmd::kImportFilters);
  }
  static Bytes Frame(const devlink::CommandFrame& f) { return Bytes(f.begin(), f.end()); }

  std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                ("veltrano-filters-" + std::to_string(::getpid()) + ".txt");
  // Removing a file that is not there only returns false, so this also suits the tests that never
  // call Import.
  ~FilterImportTest() override { std::filesystem::remove(path_); }
};

// The preview is worked out off the window's thread; cancelled, it shows why and nothing can
// be imported.
TEST_F(FilterImportTest, ACancelledPreviewImportsNothing) {
  dialogs_.cancelWork = true;
  Import(kRewExport, "front-left");
  EXPECT_EQ(dialogs_.importRefusal, QStringLiteral("预览已取消"));
  EXPECT_TRUE(dialogs_.importShown.isEmpty());
  EXPECT_EQ(window_->History().UndoCount(), 0u);
  EXPECT_TRUE(online_.QuietCommands().empty());
  // The same import without the cancel goes through as one undo step. This shows that the file and
  // channel were fine and that the cancel alone kept the first run from changing anything.
  dialogs_.cancelWork = false;
  Import(kRewExport, "front-left");
  EXPECT_TRUE(dialogs_.importRefusal.isEmpty());
  EXPECT_EQ(window_->History().UndoCount(), 1u);
}

// Follows one import from the preview through the frames to the undo. The export has two usable
// filters: the second line is OFF and the fourth is None, so 63 Hz goes to band 1 and 1000 Hz to
// band 2, and the other six bands become flat.
TEST_F(FilterImportTest, ShowsWhatItSetsThenSendsEveryBandInOrderAsOneUndoStep) {
  auto& front = dynamic_cast<pages::ChannelPage&>(*window_->PageHost()->Page(kPageFrontLeftRight));
  // The values from before the import serve twice: as the left side of the preview lines and as
  // what the undo has to bring back.
  std::vector<eqmath::BandTriple> before;
  for (int k = 0; k < 8; ++k) {
    before.push_back({front.Editor(0, k)->GetFrequency(), front.Editor(0, k)->GetGain(),
                      front.Editor(0, k)->GetQ()});
  }
  Import(kRewExport, "front-left");
  EXPECT_TRUE(dialogs_.importRefusal.isEmpty()) << dialogs_.importRefusal.toStdString();
  EXPECT_TRUE(dialogs_.importChannels.contains(QStringLiteral("唱歌模式 左右 左声道")));
  EXPECT_TRUE(dialogs_.importChannels.contains(QStringLiteral("电影模式 超重低音")));
  // One line a band, old → new; the two filters first, six flat bands after them.
  ASSERT_EQ(dialogs_.importShown.size(), 8);
  EXPECT_EQ(dialogs_.importShown[0],
            QStringLiteral("频段1: %1 Hz %2 dB Q %3 → 63 Hz -5.0 dB Q 4.00")
                .arg(before[0].frequency, 0, 'f', 0)
                .arg(before[0].gain, 0, 'f', 1)
                .arg(before[0].q, 0, 'f', 2));
  // A band without a filter gets only its gain set to 0. Its frequency and Q appear on the right
  // side just as they were.
  EXPECT_TRUE(dialogs_.importShown[7].endsWith(QStringLiteral("→ %1 Hz 0.0 dB Q %2")
                                                   .arg(before[7].frequency, 0, 'f', 0)
                                                   .arg(before[7].q, 0, 'f', 2)));
  EXPECT_TRUE(dialogs_.importWarnings.isEmpty());

  // Front left: F 109, G 118, Q 127 (codes one less).
  Bytes expected =
      Concat({Frame(devlink::FrequencyFrame(108, 0, 63)), Frame(devlink::GainFrame(117, 0, -5)),
              Frame(devlink::QFrame(126, 0, 4)), Frame(devlink::FrequencyFrame(108, 1, 1000)),
              Frame(devlink::GainFrame(117, 1, 2.5)), Frame(devlink::QFrame(126, 1, 1.4))});
  // For the six flat bands only a gain frame is expected, as their frequency and Q do not change.
  // That makes 2 × 3 + 6 = 12 frames, or 84 bytes.
  for (int k = 2; k < 8; ++k)
    expected = Concat({expected, Frame(devlink::GainFrame(117, k, 0))});
  EXPECT_EQ(online_.NextCommands(expected.size()), expected);
  EXPECT_EQ(front.Editor(0, 0)->GetFrequency(), 63);
  EXPECT_EQ(front.Editor(0, 1)->GetGain(), 2.5);
  // Point 1 on the chart is editor band 0, since point 0 is the left filter corner. Editor and
  // chart both have to show the imported 63 Hz.
  EXPECT_EQ(front.Chart(0)->GetBandFrequency(1), 63);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("导入滤波器: 唱歌模式 左右 左声道"));
  EXPECT_EQ(window_->History().UndoCount(), 1u);

  window_->UndoEdit();
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("撤销: 导入滤波器: 唱歌模式 左右 左声道"));
  // The undo sends as many bytes as the import did. Only the length is compared here; the restored
  // values are checked in the editors below.
  EXPECT_EQ(online_.NextCommands(expected.size()).size(), expected.size());
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(front.Editor(0, k)->GetFrequency(), before[k].frequency) << k;
    EXPECT_EQ(front.Editor(0, k)->GetGain(), before[k].gain) << k;
    EXPECT_EQ(front.Editor(0, k)->GetQ(), before[k].q) << k;
  }
}

// A room measurement on the chart of the page on show, the predicted curve following the bands,
// and the bands fitted to it: sent band by band as the editors send them, undone in one step.
// The chart's point numbers are the band numbers of the status and undo texts.
TEST_F(MainWindowTest, ChartPointsAreNumberedAsTheUndoTextsNameTheBands) {
  window_->PageHost()->ShowPage(kPageFrontLeftRight);
  auto& front = dynamic_cast<pages::ChannelPage&>(*window_->PageHost()->Page(kPageFrontLeftRight));
  RingWnd_WndEQChart* chart = front.Chart(0);
  // Point 0 is the left filter corner. It carries no number because it is not a band.
  EXPECT_EQ(chart->BandNumber(0), QString());
  int named = 0;
  // Goes over the points by index but looks up names by the number drawn at the point. The corners
  // have no number and are skipped.
  for (int point = 0; point < chart->BandCount(); ++point) {
    const QString number = chart->BandNumber(point);
    if (number.isEmpty()) continue;
    ++named;
    const params::NamedParameter* gain =
        params::FindParameterName("front-left.band" + number.toStdString() + ".gain");
    ASSERT_NE(gain, nullptr) << number.toStdString();
    // The search text ends in a space, so that the number 1 would not be found inside 10.
    EXPECT_NE(gain->label.find("频段" + number.toStdString() + " "), std::string::npos)
        << gain->label;
    // Moving the point is an undo step named after the band with its number.
    chart->SelectBand(point);
    // A key press moves the selected point the way a user would, so the step enters the history by
    // the same path as a real edit. Its label has to hold the number drawn at the point.
    QTest::keyClick(chart, Qt::Key_Up);
    ASSERT_NE(window_->History().NextUndo(), nullptr);
    EXPECT_NE(window_->History().NextUndo()->label.find("频段" + number.toStdString() + " "),
              std::string::npos)
        << window_->History().NextUndo()->label;
  }
  // All points but the two corners are numbered. The count also guards against a chart that
  // returns no numbers at all, for which the loop would check nothing.
  EXPECT_EQ(named, chart->BandCount() - 2);
}

// Takes one measurement through its whole life: import, the predicted curve over it, a fit
// cancelled in two ways, a fit accepted, the undo, and clearing it. The stages share the window,
// so each one leaves the bands as the next expects them.
TEST_F(MainWindowTest, AMeasurementIsShownOnItsChartAndFittedAsOneUndoStep) {
  auto& front = dynamic_cast<pages::ChannelPage&>(*window_->PageHost()->Page(kPageFrontLeftRight));
  window_->PageHost()->ShowPage(kPageFrontLeftRight);
  dialogs_.openPath = QStringLiteral(VELTRANO_DEMO_ROOM);
  Choose(cmd::kImportMeasurement);
  const auto channels = params::EqChannels();
  // The offered item is used as an index on the next line, so a negative one has to stop the test
  // first. It is the left channel because that page is on show.
  ASSERT_GE(dialogs_.offeredItem, 0);
  EXPECT_EQ(channels[static_cast<size_t>(dialogs_.offeredItem)].name, "front-left");
  ASSERT_TRUE(front.Chart(0)->HasMeasurement());
  // The page has two charts, and the measurement belongs to the one channel it was imported for.
  EXPECT_FALSE(front.Chart(1)->HasMeasurement());
  EXPECT_EQ(front.Chart(0)->MeasurementCurve().size(),
            static_cast<size_t>(front.Chart(0)->PointCount()));
  EXPECT_TRUE(window_->StatusText(0).startsWith(QStringLiteral("已导入测量: demo-room.txt")))
      << window_->StatusText(0).toStdString();

  // A boost of band 4 lifts the predicted curve most at the band's own column.
  const std::vector<int32_t> before(front.Chart(0)->PredictedCurve().begin(),
                                    front.Chart(0)->PredictedCurve().end());
  // The gain is set on the chart itself and not through the window, so it is neither sent nor
  // recorded. The checks for an empty history and a quiet wire further down rely on that.
  front.Chart(0)->SetBandGain(4, 6.0);
  front.Chart(0)->Refresh();
  const auto after = front.Chart(0)->PredictedCurve();
  // Rows count downwards, so a curve that moves up has smaller values and before minus after is
  // the lift. The loop finds the column with the largest lift.
  size_t most = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] - after[i] > before[most] - after[most]) most = i;
  }
  EXPECT_GT(before[most] - after[most], 20) << "6 dB is about 24 rows";
  const eqmath::PlotArea& plot = front.Chart(0)->Plot();
  // The curve has one entry for every two pixels, so entry i lies at plot.left + 2 × i; entry 50,
  // for example, is 100 pixels in. The tolerance of 8 pixels is four entries to either side of the
  // band's own position.
  EXPECT_NEAR(
      plot.left + 2.0 * static_cast<double>(most),
      eqmath::FrequencyToX(front.Chart(0)->GetBandFrequency(4), plot, front.Chart(0)->Axis()), 8);
  // Takes the trial boost off again before the bands are recorded and fitted.
  front.Chart(0)->SetBandGain(4, 0.0);

  std::vector<eqmath::BandTriple> old;
  for (int k = 0; k < 8; ++k)
    old.push_back({front.Editor(0, k)->GetFrequency(), front.Editor(0, k)->GetGain(),
                   front.Editor(0, k)->GetQ()});
  // Cancelled while it runs, or at the preview: nothing changes.
  dialogs_.cancelWork = true;
  // The first run is cancelled while the fit is being worked out, the second at the preview by
  // answering no. Both have to end in the same status and leave no undo step, no frame and no
  // changed gain.
  Choose(cmd::kAutoEq);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("自动均衡已取消"));
  dialogs_.cancelWork = false;
  dialogs_.answerYes = false;
  Choose(cmd::kAutoEq);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("自动均衡已取消"));
  EXPECT_EQ(window_->History().UndoCount(), 0u);
  EXPECT_TRUE(online_.QuietCommands().empty());
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(front.Editor(0, k)->GetGain(), old[k].gain) << k;

  // The preview: the channel's chart with the new bands over the measurement, its progress
  // reported from the fit's own thread as it went.
  dialogs_.answerYes = true;
  int previewBands = 0;
  // The callback looks at the preview's chart while the dialog is up. An ASSERT inside it leaves
  // only the lambda, so the count checked after the command also shows whether the callback got as
  // far as comparing bands.
  dialogs_.autoEqChart = [&](QWidget* chart) {
    auto* c = dynamic_cast<RingWnd_WndEQChart*>(chart);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->HasMeasurement());
    EXPECT_EQ(c->BandCount(), front.Chart(0)->BandCount());
    // Each comparison adds 0 or 1, so this counts the points whose gain in the preview differs
    // from the chart on the page. The page still holds the old bands at this moment, as nothing
    // has been accepted yet.
    for (int i = 0; i < c->BandCount(); ++i)
      previewBands += c->Band(i).gain != front.Chart(0)->Band(i).gain;
  };
  Choose(cmd::kAutoEq);
  ASSERT_TRUE(dialogs_.asked.last().contains(QStringLiteral("均方根误差")))
      << dialogs_.asked.last().toStdString();
  EXPECT_GT(previewBands, 0);
  EXPECT_FALSE(dialogs_.autoEqShown.lines.isEmpty());
  ASSERT_FALSE(dialogs_.progress.empty());
  // The progress comes from another thread, yet the reports must not run backwards or go beyond
  // 1.0. Equal neighbours are allowed.
  EXPECT_TRUE(std::is_sorted(dialogs_.progress.begin(), dialogs_.progress.end()));
  EXPECT_LE(dialogs_.progress.back(), 1.0);
  // Front left: frequency 109, gain 118, Q 127 (codes one less), band by band; a value that
  // stays the same is sent as well.
  const Bytes sent = online_.NextCommands(8 * 3 * 7);
  // 8 bands of 3 values, at 7 bytes a frame, make 168 bytes. The length has to be right before the
  // loop indexes into them.
  ASSERT_EQ(sent.size(), 8u * 3 * 7);
  constexpr uint8_t kCodes[] = {108, 117, 126};
  // Byte 2 of a frame is the command code and byte 3 the band. The code repeats every three frames
  // and the band goes up after each three: frame 4 has to be code 117 for band 1.
  for (size_t f = 0; f < 24; ++f) {
    EXPECT_EQ(sent[f * 7 + 2], kCodes[f % 3]) << f;
    EXPECT_EQ(sent[f * 7 + 3], f / 3) << f;
  }
  EXPECT_EQ(window_->History().UndoCount(), 1u);
  EXPECT_TRUE(window_->StatusText(0).startsWith(QStringLiteral("自动均衡: 唱歌模式 左右 左声道")))
      << window_->StatusText(0).toStdString();

  // One undo has to bring back all 24 values, because the fit was recorded as a single step.
  window_->UndoEdit();
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(front.Editor(0, k)->GetFrequency(), old[k].frequency) << k;
    EXPECT_EQ(front.Editor(0, k)->GetGain(), old[k].gain) << k;
    EXPECT_EQ(front.Editor(0, k)->GetQ(), old[k].q) << k;
  }
  Choose(cmd::kClearMeasurement);
  EXPECT_FALSE(front.Chart(0)->HasMeasurement());
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("已清除测量"));
}

// With bands that are not flat, the import asks once whether they were on while measuring; a
// measurement taken with them on has them taken out before it is drawn.
TEST_F(MainWindowTest, AMeasurementTakenWithTheBandsOnHasThemTakenOut) {
  // Imports the same file three times: once with flat bands, then with one band cut and each of
  // the two answers. Only the answer differs between the last two, so a different curve must come
  // from taking the bands out.
  auto& front = dynamic_cast<pages::ChannelPage&>(*window_->PageHost()->Page(kPageFrontLeftRight));
  window_->PageHost()->ShowPage(kPageFrontLeftRight);
  const params::EqChannel& channel = *params::FindEqChannel("front-left");
  dialogs_.openPath = QStringLiteral(VELTRANO_DEMO_ROOM);
  Choose(cmd::kImportMeasurement);
  // A copy, because the next import replaces the curve on the chart.
  const std::vector<int32_t> flat(front.Chart(0)->MeasurementCurve().begin(),
                                  front.Chart(0)->MeasurementCurve().end());
  EXPECT_EQ(dialogs_.asked.filter(QStringLiteral("测量时这些频段")).size(), 0)
      << "no question while every band is flat";

  // One band at -6 dB is enough to make the import ask its question.
  window_->SetParameter(channel.group.gain, 3, -6.0);
  for (int answer : {0, 1}) {
    dialogs_.choice = answer;
    // The list is emptied before each import, so the count of 1 stands for this import alone.
    dialogs_.asked.clear();
    Choose(cmd::kImportMeasurement);
    ASSERT_EQ(dialogs_.asked.filter(QStringLiteral("测量时这些频段")).size(), 1);
    const std::vector<int32_t> shown(front.Chart(0)->MeasurementCurve().begin(),
                                     front.Chart(0)->MeasurementCurve().end());
    // Answer 0 draws the file as it is, so the curve equals the first one. Answer 1 removes the
    // effect of the -6 dB band, so the curve has to differ.
    if (answer == 0) {
      EXPECT_EQ(shown, flat);
    } else {
      EXPECT_NE(shown, flat) << "the band's cut is taken out of the measurement";
    }
  }
}

// "清平声道" sets the channel's gains to 0 dB as one undo step, frequencies and Q as they are.
TEST_F(MainWindowTest, FlattenSetsTheChannelsGainsToZeroAsOneUndoStep) {
  auto& front = dynamic_cast<pages::ChannelPage&>(*window_->PageHost()->Page(kPageFrontLeftRight));
  window_->PageHost()->ShowPage(kPageFrontLeftRight);
  const params::EqChannel& channel = *params::FindEqChannel("front-left");
  // One band raised and one lowered, so that the flattening has to work in both directions. The
  // other bands are left as they were.
  window_->SetParameter(channel.group.gain, 1, 4.5);
  window_->SetParameter(channel.group.gain, 6, -3.0);
  std::vector<eqmath::BandTriple> old;
  for (int k = 0; k < 8; ++k)
    old.push_back({front.Editor(0, k)->GetFrequency(), front.Editor(0, k)->GetGain(),
                   front.Editor(0, k)->GetQ()});
  // The count is taken after the two gains are set, so the comparison below sees the one step that
  // the command itself adds, whatever came before it.
  const size_t undo = window_->History().UndoCount();
  Choose(cmd::kFlattenChannel);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("清平声道: 唱歌模式 左右 左声道"));
  EXPECT_EQ(window_->History().UndoCount(), undo + 1);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(front.Editor(0, k)->GetGain(), 0.0) << k;
    EXPECT_EQ(front.Editor(0, k)->GetFrequency(), old[k].frequency) << k;
    EXPECT_EQ(front.Editor(0, k)->GetQ(), old[k].q) << k;
  }
  // Brings back 4.5 dB and -3.0 dB together. Frequency and Q were shown above to be untouched, so
  // only the gains are compared.
  window_->UndoEdit();
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(front.Editor(0, k)->GetGain(), old[k].gain) << k;
}

// Each text fails for a reason of its own and the whole message is compared, since it should tell
// the user what the file holds: the kinds of lines that cannot be used, the line and the parameter
// not understood, or that it is another kind of file.
TEST_F(FilterImportTest, ARefusedFileSaysWhatItHoldsAndChangesNothing) {
  const struct {
    const char* text;
    const char* refusal;
  } cases[] = {
      {"Filter  1: ON  NO  Fc 100 Hz\nPreamp: -3 dB\n",
       "文件中没有可导入的滤波器，无法导入（只有 NO、Preamp）"},
      {"Filter  1: ON  PK  Fc 63 Hz Gain -5.0 dB Q 4.00x\n",
       "第1行: 无法识别的滤波器行（不认识的参数 x）\nFilter  1: ON  PK  Fc 63 Hz Gain -5.0 dB Q "
       "4.00x"},
      {"just some text\n", "这不是滤波器设置文件（没有 Filter 行）"},
      // A measurement goes where the auto-EQ takes it.
      {"* REW measurement\n20 70\n40 71\n80 72\n160 73\n320 72\n640 71\n1280 70\n2560 69\n"
       "5120 68\n10240 67\n20000 66\n",
       "这不是滤波器设置文件（没有 Filter 行）（测量数据请用“导入测量...”导入）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Import(c.text, "movie.front-left");
    // The preview has to stay empty too. Import confirms the dialog, so a refusal that still let
    // values through would show up as a frame or an undo step.
    EXPECT_EQ(dialogs_.importRefusal, QString::fromUtf8(c.refusal));
    EXPECT_TRUE(dialogs_.importShown.isEmpty());
    EXPECT_TRUE(online_.QuietCommands().empty());
    EXPECT_FALSE(window_->History().CanUndo());
  }
}

// Seven peaking filters for six bands, one of them beyond a band's gain, and a low shelf: the
// bands are fitted, the dialog says so and shows the file's whole response, shelf included, and
// every band goes out as one step.
TEST_F(FilterImportTest, WhatDoesNotFitIsFittedShownAndSentAsOneStep) {
  // The page is shown before the import, because the dialog starts on the channel of the page on
  // show. That is checked further down.
  window_->PageHost()->ShowPage(kPageMovieCentre);
  std::vector<int> chartBands;
  // The same eight filters as in the text imported below, in numbers. The expected curve is worked
  // out from them, so the two lists have to be changed together.
  const std::vector<eqmath::ShapedFilter> fileFilters = {
      {eqmath::FilterShape::Peaking, 50, -14, 2}, {eqmath::FilterShape::Peaking, 120, -3, 3},
      {eqmath::FilterShape::Peaking, 400, 2, 1},  {eqmath::FilterShape::Peaking, 1000, -2, 2},
      {eqmath::FilterShape::Peaking, 2500, 3, 4}, {eqmath::FilterShape::Peaking, 5000, -4, 2},
      {eqmath::FilterShape::Peaking, 8000, 1, 1}, {eqmath::FilterShape::LowShelf, 100, 4, 0.7},
  };
  // Counts the columns that were really compared. The loop skips some, and without the count a
  // curve that was skipped throughout would pass unnoticed.
  int checkedColumns = 0;
  // Runs while the import dialog shows its two charts: one for the file and one for the channel as
  // it will be set. What it collects is checked after Import returns, as an ASSERT in here leaves
  // only the callback.
  dialogs_.importShownChart = [&](QWidget* chart) {
    ASSERT_NE(chart, nullptr);
    for (const char* name : {"file", "channel"}) {
      auto* c = chart->findChild<RingWnd_WndEQChart*>(QString::fromLatin1(name));
      ASSERT_NE(c, nullptr) << name;
      chartBands.push_back(c->BandCount());
      EXPECT_EQ(c->SelectedBand(), -1) << name;
    }
    // The file's chart draws its whole response as a curve of its own.
    auto* file = chart->findChild<RingWnd_WndEQChart*>(QStringLiteral("file"));
    ASSERT_TRUE(file->HasMeasurement());
    const std::span<const int32_t> rows = file->MeasurementCurve();
    ASSERT_FALSE(rows.empty());
    // Each 16th entry is compared. An entry covers two pixels, so the samples lie 32 pixels apart.
    for (size_t i = 0; i < rows.size(); i += 16) {
      const double hz = eqmath::XToFrequency(file->Plot().left + 2 * static_cast<int>(i),
                                             file->Plot(), file->Axis());
      if (hz < 20 || hz > 20000) continue;
      const double db = eqmath::ShapedSumDb(fileFilters, std::vector<double>{hz})[0];
      const double y = eqmath::GainToY(db, file->Plot(), file->Gains());
      // Where the response leaves the plot there is no row inside it to compare with, so such
      // columns are left out.
      if (y < file->Plot().top || y > file->Plot().bottom - 1) continue;
      // The curve holds whole rows while the expected position is a fraction, so up to 1.5 rows of
      // difference are allowed.
      EXPECT_NEAR(rows[i], y, 1.5) << hz << " Hz";
      ++checkedColumns;
    }
  };
  Import(
      "Preamp: -6 dB\n"
      "Filter 1: ON PK Fc 50 Hz Gain -14 dB Q 2\n"
      "Filter 2: ON PK Fc 120 Hz Gain -3 dB Q 3\n"
      "Filter 3: ON PK Fc 400 Hz Gain 2 dB Q 1\n"
      "Filter 4: ON PK Fc 1000 Hz Gain -2 dB Q 2\n"
      "Filter 5: ON PK Fc 2500 Hz Gain 3 dB Q 4\n"
      "Filter 6: ON PK Fc 5000 Hz Gain -4 dB Q 2\n"
      "Filter 7: ON PK Fc 8000 Hz Gain 1 dB Q 1\n"
      "Filter 8: ON LSC Fc 100 Hz Gain 4 dB Q 0.7\n",
      "movie.centre");
  EXPECT_GT(checkedColumns, 10);
  // The dialog starts on the channel of the page on show.
  int index = 0;
  for (const params::EqChannel& c : params::EqChannels()) {
    if (c.name == "movie.centre") break;
    ++index;
  }
  EXPECT_EQ(dialogs_.importFirstChannel, index);
  ASSERT_TRUE(dialogs_.importRefusal.isEmpty()) << dialogs_.importRefusal.toStdString();
  // The file's chart has no band points, as its response is drawn as a curve, and the channel's
  // chart has the six bands.
  EXPECT_EQ(chartBands, (std::vector<int>{0, 6}));
  // One warning for the preamp, which is not applied, and one that gathers the reasons for
  // fitting: the shelf, seven filters for six bands, and a value out of range.
  ASSERT_EQ(dialogs_.importWarnings.size(), 2);
  EXPECT_TRUE(dialogs_.importWarnings[0].startsWith(QStringLiteral("Preamp 没有应用")));
  EXPECT_TRUE(dialogs_.importWarnings[1].startsWith(
      QStringLiteral("文件中有 LSC 滤波器，设备的频段只能做峰值滤波器；文件有 7 "
                     "个峰值滤波器，多于中置声道的 6 个频段，且有超出频段范围的数值")))
      << dialogs_.importWarnings[1].toStdString();
  EXPECT_TRUE(dialogs_.importWarnings[1].contains(QStringLiteral("与文件的响应相差 ")));
  ASSERT_EQ(dialogs_.importShown.size(), 6);
  // Movie centre: frequency, gain and Q of all six bands, band 1 first.
  const Bytes sent = online_.NextCommands(6 * 3 * 7);
  ASSERT_EQ(sent.size(), 6u * 3 * 7);
  // The frames run band by band, with frequency, gain and Q for each. Frame 7 is 7 % 3 = 1 and 7 /
  // 3 = 2, so it has to be code 98 for band 2.
  for (size_t frame = 0; frame < 18; ++frame) {
    const int expectedCode = frame % 3 == 0 ? 92 : frame % 3 == 1 ? 98 : 104;
    EXPECT_EQ(sent[frame * 7 + 2], expectedCode) << frame;
    EXPECT_EQ(sent[frame * 7 + 3], frame / 3) << frame;
  }
  auto& centre = dynamic_cast<pages::ChannelPage&>(*window_->PageHost()->Page(kPageMovieCentre));
  // The file asks for -14 dB at 50 Hz. The fitted band has to stay within the -10 dB that a band
  // can be set to.
  EXPECT_GE(centre.Editor(0, 0)->GetGain(), -10);
  EXPECT_LT(centre.Editor(0, 0)->GetFrequency(), centre.Editor(0, 5)->GetFrequency());
  EXPECT_EQ(window_->History().UndoCount(), 1u);
}

// "导出滤波器..." writes the channel of the page on show as the import reads it back.
TEST_F(FilterImportTest, ExportWritesTheChannelsBandsInTheChosenFormat) {
  // Exports one channel in both formats, reads each file back with the import's own reader and
  // compares it with the editors. After that come a name without a suffix and a folder that does
  // not exist.
  window_->PageHost()->ShowPage(kPageSubwoofer);
  auto& sub = dynamic_cast<pages::ChannelPage&>(*window_->PageHost()->Page(kPageSubwoofer));
  const std::filesystem::path out = path_.string() + ".out";
  for (int format : {0, 1}) {
    // The channel starts as -1 and gets its real index from the search below, before the command
    // runs.
    dialogs_.exportChoice =
        ui::FilterExportChoice{QString::fromStdString(out.string()), -1, format};
    int index = 0;
    for (const params::EqChannel& c : params::EqChannels()) {
      if (c.name == "subwoofer") break;
      ++index;
    }
    dialogs_.exportChoice->channel = index;
    Choose(cmd::kExportFilters);
    EXPECT_EQ(dialogs_.exportFirstChannel, index);
    EXPECT_EQ(dialogs_.exportFormats, (QStringList{QStringLiteral("Equalizer APO 滤波器"),
                                                   QStringLiteral("REW 滤波器设置")}));
    EXPECT_EQ(window_->StatusText(0), QStringLiteral("导出滤波器: 唱歌模式 超重低音 → %1")
                                          .arg(QString::fromStdString(out.filename().string())));
    // Reading the file back tests the written numbers and the syntax together, since a line the
    // reader could not understand would show up as an error.
    const files::FilterList back = files::ReadFilterSettingsFile(out);
    ASSERT_FALSE(back.error) << params::Render(back.error->message);
    ASSERT_EQ(back.filters.size(), 8u);
    std::vector<double> written, shown;
    // Packs a filter into one number so that whole bands can be compared and sorted. 63 Hz, -5 dB
    // and Q 4 become 63000000 - 5000 + 4 = 62995004. Frequency weighs most, then gain, then Q.
    for (const files::FileFilter& f : back.filters)
      written.push_back(f.frequency * 1e6 + f.gain * 1e3 + f.q);
    for (int k = 0; k < 8; ++k) {
      shown.push_back(sub.Editor(0, k)->GetFrequency() * 1e6 + sub.Editor(0, k)->GetGain() * 1e3 +
                      sub.Editor(0, k)->GetQ());
    }
    // Only the editors' values are sorted, not the file's. The comparison therefore also requires
    // the export to write its filters in rising order of frequency.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(written, shown) << format;
    std::ifstream text(out);
    std::string first;
    std::getline(text, first);
    EXPECT_EQ(first, format == 0 ? "# Veltrano 唱歌模式 超重低 超重低音" : "Filter Settings file");
  }
  // A name typed without a suffix gets ".txt", which the dialogs' filter shows.
  const std::filesystem::path bare = path_.parent_path() / "front-left";
  dialogs_.exportChoice->path = QString::fromStdString(bare.string());
  Choose(cmd::kExportFilters);
  EXPECT_TRUE(std::filesystem::exists(bare.string() + ".txt"));
  // The suffix has to replace the bare name, not add a second file beside it.
  EXPECT_FALSE(std::filesystem::exists(bare));
  EXPECT_TRUE(window_->StatusText(0).endsWith(
      QStringLiteral(" → %1.txt").arg(QString::fromStdString(bare.filename().string()))));
  std::filesystem::remove(bare.string() + ".txt");
  // A file that cannot be written is said so, and nothing is left behind.
  dialogs_.exportChoice->path = QStringLiteral("/nonexistent-folder/filters.txt");
  Choose(cmd::kExportFilters);
  ASSERT_FALSE(dialogs_.asked.isEmpty());
  EXPECT_TRUE(dialogs_.asked.back().startsWith(
      QStringLiteral("错误|/nonexistent-folder/filters.txt: 无法创建文件")))
      << dialogs_.asked.back().toStdString();
  std::filesystem::remove(out);
}

// A pipe or a device picked in the import dialog is refused at once: the window neither waits
// for a writer nor reads without end.
TEST_F(FilterImportTest, APipeOrADeviceIsRefusedWithoutReadingIt) {
  const std::filesystem::path pipe = path_.string() + ".pipe";
  // Opening a pipe for reading waits until someone opens it for writing, and nobody does here. A
  // window that tried to read it would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::filesystem::path& p : {pipe, std::filesystem::path("/dev/zero")}) {
    // The choice is set directly, because Import would first write a text to its own file and
    // choose that one.
    dialogs_.importChoice = {QString::fromStdString(p.string()), 0};
    dialogs_.importConfirmed = true;
    Choose(cmd::kImportFilters);
    EXPECT_TRUE(dialogs_.importRefusal.startsWith(QStringLiteral("不是普通文件"))) << p;
    EXPECT_TRUE(online_.QuietCommands().empty()) << p;
  }
  std::filesystem::remove(pipe);
}

// Of the two lock items one is enabled at a time while online, and which one follows from the lock
// state. The state outlives the connection: locked before going offline means that unlock is
// offered on coming back.
TEST_F(MainWindowTest, LockItemsFollowTheLockState) {
  window_->SetOnlineState(true);
  EXPECT_TRUE(Menu()->IsEnabled(cmd::kLock));
  EXPECT_FALSE(Menu()->IsEnabled(cmd::kUnlock));
  Choose(cmd::kLock);
  EXPECT_EQ(online_.Next(7), CommandFrame(26, 1));
  EXPECT_FALSE(Menu()->IsEnabled(cmd::kLock));
  EXPECT_TRUE(Menu()->IsEnabled(cmd::kUnlock));
  // Going offline and online again keeps the rule.
  window_->SetOnlineState(false);
  window_->SetOnlineState(true);
  EXPECT_FALSE(Menu()->IsEnabled(cmd::kLock));
  EXPECT_TRUE(Menu()->IsEnabled(cmd::kUnlock));
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("联机成功"));
}

// SetParameter takes a value that is to be shown, so the window must update itself without sending
// the value back. The wire is checked once at the very end and so covers all the values set in
// this test.
TEST_F(MainWindowTest, RoutingShowsAndNeverSends) {
  // One value moves three things: the mode flags become 2, the mode buttons show mode 0 and page 6
  // comes up. It still reads back as 2.0.
  window_->SetParameter(23, 0, 2.0);
  EXPECT_EQ(params::GetModeFlags(), 2);
  EXPECT_EQ(window_->PageButtons()->CurrentMode(), 0);
  EXPECT_EQ(window_->PageHost()->CurrentPage(), 6);
  EXPECT_EQ(window_->GetParameter(23, 0), 2.0);

  window_->SetParameter(140, 0, 1.0);
  EXPECT_TRUE(Menu()->IsChecked(cmd::kJointTuning));
  EXPECT_EQ(window_->GetParameter(140, 0), 1.0);

  window_->SetParameter(27, 0, 1.0);
  EXPECT_EQ(window_->LockState(), 1);
  EXPECT_FALSE(Menu()->IsEnabled(cmd::kLock));
  EXPECT_TRUE(Menu()->IsEnabled(cmd::kUnlock));
  // A fraction is cut off and not rounded: 0.9 counts as 0, so the window goes back to unlocked.
  window_->SetParameter(27, 0, 0.9);
  EXPECT_EQ(window_->LockState(), 0);
  EXPECT_TRUE(Menu()->IsEnabled(cmd::kLock));
  EXPECT_FALSE(Menu()->IsEnabled(cmd::kUnlock));

  // 5 is 4 + 1: the rear bit and the front bit. The centre and side bits are clear, so those two
  // keep their 0 degree marks.
  window_->SetParameter(176, 0, 5.0);
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kFrontPhase180));
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kRearPhase180));
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kCentrePhase0));
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kSidePhase0));
  EXPECT_EQ(window_->GetParameter(176, 0), 5.0);

  window_->SetParameter(26, 0, 3.0);
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kStorePreset1 + 3));
  window_->SetParameter(30, 0, 65.0);
  EXPECT_EQ(window_->GetParameter(30, 0), 65.0);
  window_->SetParameter(17, 0, 4.0);
  EXPECT_EQ(window_->GetParameter(17, 0), 4.0);
  window_->SetParameter(1, 0, 33.0);
  EXPECT_EQ(window_->GetParameter(1, 0), 33.0);

  EXPECT_EQ(window_->GetParameter(115, 3), 0.0);
  EXPECT_EQ(window_->GetParameter(21, 0), 0.0);
  // This number reads as 0 before and after a value is set, so setting it has to be harmless
  // rather than an error.
  window_->SetParameter(21, 0, 9.0);
  EXPECT_EQ(window_->GetParameter(21, 0), 0.0);
  EXPECT_TRUE(online_.Quiet().empty());
}

// The link's reports, from a worker as the link sends them, reach the connection, and what it
// asks for reaches the status bar and the menu. The texts themselves are the connection's.
TEST_F(MainWindowTest, LinkReportsReachTheStatusBarAndTheMenu) {
  // Sends a report from a thread of its own and waits for that thread before running the event
  // loop. In the other order the loop could run before the report had been posted, and the checks
  // would see the old state.
  const auto report = [](auto send) {
    std::thread worker(send);
    worker.join();
    QCoreApplication::processEvents();
  };
  report([&] {
    window_->ReportStatus(0, 2, devlink::kStatusOpenFailed,
                          devlink::PortResult::System(EWOULDBLOCK));
  });
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("串口2已被其他程序占用"));

  report([&] { window_->ReportStatus(0, 3, devlink::kStatusFound, {}); });
  EXPECT_TRUE(window_->IsOnline());
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("联机成功"));
  EXPECT_EQ(window_->StatusText(1), QStringLiteral("通讯端口:COM3"));
  EXPECT_TRUE(Menu()->IsEnabled(cmd::kDisconnect));
  EXPECT_FALSE(Menu()->IsEnabled(cmd::kConnect));
  // Online, "连接到..." stays: it leaves this device for the port named.
  EXPECT_TRUE(Menu()->IsEnabled(cmd::kConnectTo));

  report([&] {
    // The count of undelivered edits has to appear in the status text below, which is why it is 3
    // and not a 0 that could pass for a default.
    window_->ReportLinkLost(0, {.cause = devlink::LinkLoss::Cause::kStalled, .undelivered = 3});
  });
  EXPECT_EQ(window_->StatusText(1), QStringLiteral("通讯端口:COM3 (已断开)"));
  EXPECT_FALSE(window_->IsOnline());
  EXPECT_TRUE(window_->IsWaitingForDevice());
  EXPECT_EQ(window_->StatusText(0),
            QStringLiteral("设备不再接收数据，正在等待设备重新连接；"
                           "有3条修改没有送到设备，设备中的数值可能不是最新的"));
  // The edits the device missed are the window's own now: the next connection asks about them.
  EXPECT_TRUE(window_->HasUnsentEdits());
  // While waiting, "断开" ends the wait and "连接" looks at once.
  EXPECT_TRUE(Menu()->IsEnabled(cmd::kConnect));
  EXPECT_TRUE(Menu()->IsEnabled(cmd::kDisconnect));
  // Disconnect is available here although the window is offline, as it ends the wait for the
  // device. Afterwards there is nothing left to end, so the item goes grey and the plain offline
  // text returns.
  Choose(cmd::kDisconnect);
  EXPECT_FALSE(window_->IsWaitingForDevice());
  EXPECT_FALSE(Menu()->IsEnabled(cmd::kDisconnect));
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("没有联机"));
}

// "连接到..." remembers a name only once the device answered there; the port pane names the
// address whole, shortened in its middle where the pane is too narrow, and says what is true
// after "断开" and after a name that found nothing.
TEST_F(MainWindowTest, ThePortPaneShowsTheWholeAddressAndWhatIsTrue) {
  // The setting outlives the test process, so it is removed before the test and again at its end.
  // A leftover name would break the check that nothing is remembered yet.
  QSettings().remove(QStringLiteral("connection/port"));
  // Takes down the fixture's own connection, so that the link is free for the listener below.
  online_.Link().Disconnect();
  testsupport::TcpListener server;
  // Plays the device: accepts one connection, takes as many bytes as a handshake has and sends the
  // reply. It runs on its own thread because this thread has to keep the event loop going in the
  // meantime.
  std::thread device([&] {
    ASSERT_TRUE(server.Accept());
    server.Receive(devlink::kHandshakeFrame.size());
    server.Send(Bytes(devlink::kHandshakeReply.begin(), devlink::kHandshakeReply.end()));
  });
  const QString address = QString::fromStdString(server.Address("socket"));
  dialogs_.textAnswer = address;
  Choose(cmd::kConnectTo);
  EXPECT_FALSE(QSettings().contains(QStringLiteral("connection/port")));
  // Runs the event loop until the condition holds, for 500 rounds at most. Each round sleeps 10
  // ms, so it gives up after 5 seconds or somewhat more. The condition is read once more at the
  // end, which gives the result.
  const auto waitFor = [](const auto& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  ASSERT_TRUE(waitFor([&] { return window_->IsOnline(); }));
  device.join();
  EXPECT_EQ(QSettings().value(QStringLiteral("connection/port")).toString(), address);
  const QString whole = QStringLiteral("通讯端口:") + address;
  EXPECT_EQ(window_->StatusText(1), whole);
  window_->show();
  Flush();
  const ui::ElidedLabel* pane = window_->PortPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->toolTip(), whole);
  // The width the label has for its text. Whether the address fits depends on the font of the
  // machine, so both outcomes are checked below: shortened with start and end kept, or whole. The
  // tooltip has the whole text in either case.
  const int room = pane->contentsRect().width();
  EXPECT_LE(pane->fontMetrics().horizontalAdvance(pane->text()), room);
  if (pane->fontMetrics().horizontalAdvance(whole) > room) {
    EXPECT_TRUE(pane->text().startsWith(QStringLiteral("通讯端口:"))) << pane->text().toStdString();
    EXPECT_TRUE(pane->text().endsWith(address.right(3))) << pane->text().toStdString();
    // 0x2026 is the ellipsis character that stands for the part left out of the middle.
    EXPECT_TRUE(pane->text().contains(QChar(0x2026)));
  } else {
    EXPECT_EQ(pane->text(), whole);
  }

  Choose(cmd::kDisconnect);
  EXPECT_EQ(window_->StatusText(1), whole + QStringLiteral(" (已断开)"));
  // A name that finds nothing leaves no port behind, and is not remembered.
  const QString refusing = QStringLiteral("socket://127.0.0.1:%1").arg(testsupport::RefusingPort());
  dialogs_.textAnswer = refusing;
  Choose(cmd::kConnectTo);
  // Nothing answers at this port, so the end of the attempt is awaited and not an online state.
  ASSERT_TRUE(waitFor([&] { return !online_.Link().IsScanning(); }));
  Flush();
  EXPECT_EQ(window_->StatusText(1), QStringLiteral("通讯端口:无"));
  // The failed name must not replace the address that worked before.
  EXPECT_EQ(QSettings().value(QStringLiteral("connection/port")).toString(), address);
  window_->hide();
  QSettings().remove(QStringLiteral("connection/port"));
}

TEST_F(MainWindowTest, SaveRefusesAReadOnlyFileWithTheErrorBox) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("veltrano-readonly-" + std::to_string(getpid()) + ".slv");
  // Three known bytes, so that the size checked at the end shows the file was neither emptied nor
  // rewritten.
  std::ofstream(file, std::ios::binary).write("old", 3);
  // This replaces all the permission bits, so the owner is left with reading alone.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  dialogs_.savePath = QString::fromStdString(file.string());
  Choose(cmd::kSaveToComputer);
  ASSERT_FALSE(dialogs_.asked.isEmpty());
  EXPECT_TRUE(dialogs_.asked.last().startsWith(QStringLiteral("错误|")));
  EXPECT_TRUE(dialogs_.asked.last().contains(QStringLiteral("文件不允许写入，原有文件保持不变")));
  EXPECT_EQ(std::filesystem::file_size(file), 3u);
  std::filesystem::remove(file);
}

// Loads a file whose only fault is one value. The refusal has to name that value, leave the window
// as it was and send nothing.
TEST_F(MainWindowTest, LoadRefusesAFileWithAValueOutOfRangeNamingIt) {
  // What the window saves, it loads again: its own values are all in range.
  devlink::FullStateBlock block = devlink::BuildFullStateBlock(*window_);
  EXPECT_FALSE(devlink::FindValueOutOfRange(block.data()).has_value());
  // A checksum that holds over a value the control cannot show.
  devlink::WriteBlockField(block.data(), *devlink::FindBlockField(params::num::kMicVolume, 0), 117);
  // The checksum is worked out anew after the change. Otherwise the file could be refused as
  // damaged and the range check would never be reached.
  devlink::SealFullStateBlock(block.data());
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("veltrano-range-" + std::to_string(getpid()));
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(block.data()),
             static_cast<std::streamsize>(block.size()));
  // Sets the volume to a value that differs from the file's 117, so that a partial load would be
  // noticed.
  window_->SetParameter(params::num::kMicVolume, 0, 30);
  dialogs_.openPath = QString::fromStdString(file.string());
  Choose(cmd::kLoadFromComputer);
  ASSERT_FALSE(dialogs_.asked.isEmpty());
  EXPECT_EQ(dialogs_.asked.last(),
            QStringLiteral("错误|%1: 文件中的数值超出范围: 话筒音量 (117)").arg(dialogs_.openPath));
  EXPECT_EQ(window_->GetParameter(params::num::kMicVolume, 0), 30.0);
  EXPECT_TRUE(online_.Quiet().empty()) << "the refused file was sent";
  std::filesystem::remove(file);
}

TEST_F(MainWindowTest, PollsEveryHalfSecondOnlyWhileOnline) {
  // A tick of the poll timer while offline sends nothing.
  window_->OnMessage(ui::kWmTimer, RingWnd_window::kPollTimer, 0);
  EXPECT_TRUE(online_.Quiet().empty());
  window_->SetOnlineState(true);
  const Bytes poll(devlink::kPollFrame.begin(), devlink::kPollFrame.end());
  std::vector<std::chrono::steady_clock::time_point> times;
  for (int i = 0; i < 3; ++i) {
    // Next is given up to 5000 ms here, and the full poll frame is compared each time.
    EXPECT_EQ(online_.Next(7, 5000), poll);
    times.push_back(std::chrono::steady_clock::now());
  }
  for (size_t i = 1; i < times.size(); ++i) {
    // The gap is checked against 400 ms rather than 500, since the times are taken on arrival and
    // a late frame shortens the gap to the next one. There is no tight upper limit, so a busy
    // machine does not fail the test.
    EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(400));
  }
}

TEST_F(MainWindowTest, TheStatusTooltipCountsRejectedDeviceFrames) {
  // The first label in the status bar is the status text, and the count of rejected frames hangs
  // on it as a tooltip.
  QLabel* pane0 = window_->findChild<QStatusBar*>()->findChildren<QLabel*>().value(0);
  ASSERT_NE(pane0, nullptr);
  window_->OnMessage(ui::kWmTimer, RingWnd_window::kPollTimer, 0);
  EXPECT_TRUE(pane0->toolTip().isEmpty());
  // A listening mode of 200 and a type-1 frame cut short, as the receive worker meets them.
  for (const Bytes& frame : {Bytes{0x10, 0xF0, 200, 0x00, 0x5A, 0xA5},
                             Bytes{0x01, 0xFF, 0x11, 0x22, 0x00, 0x5A, 0xA5}}) {
    // The frames are handed straight to the link's dispatch, so no device has to send them. The
    // count reaches the tooltip with the next tick of the poll timer, which is why a tick follows
    // the loop.
    online_.Link().DispatchFrame(static_cast<int>(frame.size()), window_.get(), frame.data());
  }
  window_->OnMessage(ui::kWmTimer, RingWnd_window::kPollTimer, 0);
  // Both frames are rejected, but only the mode of 200 is a value out of range; the other is too
  // short. The status text itself stays as it was.
  EXPECT_EQ(pane0->toolTip(), QStringLiteral("已拒收2个损坏的设备数据帧，其中1个数值超出范围"));
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("没有联机"));
}

TEST_F(MainWindowTest, AboutBoxHasNoEmptyField) {
  Choose(cmd::kAbout);
  ASSERT_EQ(dialogs_.asked.size(), 1);
  // The scripted dialogs record a box as its title and text with a bar between them.
  const QStringList parts = dialogs_.asked[0].split(QLatin1Char('|'));
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[0], QStringLiteral("Veltrano V1.2"));
  const QStringList lines = parts[1].split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("机型: ")));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("公司名: ")));
  for (const QString& line : lines.first(2))
    EXPECT_FALSE(line.section(QLatin1Char(':'), 1).trimmed().isEmpty()) << line.toStdString();
  EXPECT_TRUE(lines[2].contains(QStringLiteral("V1.2")));
}

// The window says which file it shows and whether the tuning still is what the file holds; the
// dialogs open where the last file was, across runs too.
TEST_F(MainWindowTest, TuningFilesNameTheTitleConfirmAndRememberTheirFolder) {
  QSettings().remove(QStringLiteral("files/folder"));
  QTemporaryDir dir;
  const QString base = dir.path() + QStringLiteral("/调音1");
  // The name has no suffix on purpose: the save has to add the default one, and no file may appear
  // under the bare name.
  dialogs_.savePath = base;
  Choose(cmd::kSaveToComputer);
  // The first time: the documents folder, or home where there is none.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(dialogs_.fileRequest.folder,
            QFileInfo(documents).isDir() ? documents : QDir::homePath());
  EXPECT_EQ(dialogs_.fileRequest.defaultSuffix, QStringLiteral("slv"));
  EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".slv")));
  EXPECT_FALSE(QFileInfo::exists(base));
  // [*] is Qt's placeholder for the modified mark. windowTitle() returns it as it stands whether
  // or not the mark is shown, so the modified state is asked for separately.
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("调音1.slv[*] - Veltrano 调音软件"));
  EXPECT_FALSE(window_->IsTuningModified());
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("已保存到 调音1.slv"));

  // An edit marks the title; undoing it leaves the file's tuning, and the mark goes.
  QTest::mouseClick(window_->PageButtons()->MuteButton(0), Qt::LeftButton);
  // The modified state is brought up to date in the event loop, so it is checked only after this.
  Flush();
  EXPECT_TRUE(window_->IsTuningModified());
  Choose(cmd::kUndo);
  Flush();
  EXPECT_FALSE(window_->IsTuningModified());
  // So does a value the device reports.
  window_->ReportFrame(0, {{30, 0, 0x40}}, false);
  Flush();
  EXPECT_TRUE(window_->IsTuningModified());

  dialogs_.openPath = base + QStringLiteral(".slv");
  Choose(cmd::kLoadFromComputer);
  EXPECT_EQ(dialogs_.fileRequest.folder, dir.path());
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("已调出 调音1.slv"));
  EXPECT_FALSE(window_->IsTuningModified());
  // The device's report had set the bits to 0x40. The 0 shows that the load really replaced the
  // tuning and did not just clear the mark.
  EXPECT_EQ(window_->PageButtons()->GetMuteBits(), 0);

  // A name with a suffix of its own keeps it.
  dialogs_.savePath = dir.path() + QStringLiteral("/现场.dat");
  Choose(cmd::kSaveToComputer);
  EXPECT_TRUE(QFileInfo::exists(dialogs_.savePath));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("现场.dat[*] - Veltrano 调音软件"));

  // The next run opens there too, and first clears what a killed save of the last run left.
  const QString stale = dir.path() + QStringLiteral("/.现场.dat.veltrano-save-0123456789abcdef");
  // Stands in for a save that was killed halfway: a file of full size beside the real one, under a
  // temporary name made from the file's name.
  std::ofstream(stale.toStdString()) << std::string(devlink::kFullStateSize, 'x');
  // The new window is built before the old one is destroyed, so for a moment both exist on the
  // same link. The new one knows the folder from the settings, not from the old window.
  window_ = std::make_unique<RingWnd_window>(online_.Link(), dialogs_, /*startScan=*/false);
  EXPECT_FALSE(QFileInfo::exists(stale));
  dialogs_.openPath.clear();
  // The path is empty, which the dialogs treat as cancelled. The folder offered is still recorded,
  // and the title stays that of a window without a file.
  Choose(cmd::kLoadFromComputer);
  EXPECT_EQ(dialogs_.fileRequest.folder, dir.path());
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Veltrano V1.2"));
}

// Goes through the three answers, each with the menu's exit and with the window's own close, and
// then through a save that is cancelled. Both ways out have to ask the same question and obey the
// answer alike.
TEST_F(MainWindowTest, LeavingWithUnsavedChangesAsksToSaveThem) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/现场.slv");
  dialogs_.savePath = path;
  Choose(cmd::kSaveToComputer);
  // Nothing changed since the save: the window goes without a question.
  dialogs_.asked.clear();
  window_->show();
  EXPECT_TRUE(window_->close());
  EXPECT_TRUE(dialogs_.asked.isEmpty());

  const QString question = QStringLiteral("确认|调音数据已修改，退出前是否保存?|保存/不保存/取消");
  // Makes the tuning differ from the saved file and clears the recorded questions. Each click
  // flips the mute bit, so it makes a difference from whichever state was saved last.
  const auto edit = [this] {
    QTest::mouseClick(window_->PageButtons()->MuteButton(0), Qt::LeftButton);
    Flush();
    ASSERT_TRUE(window_->IsTuningModified());
    dialogs_.asked.clear();
  };
  // The answer is the index of the button in the question's text: 0 saves, 1 does not save, 2
  // cancels.
  struct Case {
    const char* how;
    int answer;
    bool leaves;
    bool saved;
  };
  for (const Case& c : {Case{"取消", 2, false, false}, Case{"不保存", 1, true, false},
                        Case{"保存", 0, true, true}}) {
    for (bool byMenu : {true, false}) {
      SCOPED_TRACE(std::string(c.how) + (byMenu ? " 退出" : " caption box"));
      edit();
      // With the old file gone, its presence afterwards shows whether this very round saved.
      QFile::remove(path);
      dialogs_.choice = c.answer;
      window_->show();
      if (byMenu) {
        Choose(cmd::kExit);
      } else {
        window_->close();
      }
      EXPECT_EQ(window_->isVisible(), !c.leaves);
      // The question, then the save dialog when the answer is to save.
      ASSERT_EQ(dialogs_.asked.size(), c.saved ? 2 : 1);
      EXPECT_EQ(dialogs_.asked.front(), question);
      EXPECT_EQ(QFileInfo::exists(path), c.saved);
      // The window stays where the answer kept it; take the file's state again.
      dialogs_.choice = 0;
      // Saves where the round did not, so that the next edit starts again from an unmodified
      // tuning. Without this, the next click could flip the bit back to the saved value and leave
      // nothing to ask about.
      if (!c.saved) Choose(cmd::kSaveToComputer);
    }
  }

  // A save that does not happen (the dialog cancelled) keeps the window and its changes.
  edit();
  dialogs_.savePath.clear();
  dialogs_.choice = 0;
  window_->show();
  // An empty path stands for a cancelled save dialog. The window must then refuse to close, since
  // the user asked for the changes to be kept.
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->IsTuningModified());
}

TEST_F(MainWindowTest, FailedFileCommandsAndPresetsSayWhatHappened) {
  QTemporaryDir dir;
  const QString foreign = dir.path() + QStringLiteral("/zeros.slv");
  // The length is given because the bytes are zeros, which would otherwise end the string at once.
  std::ofstream(foreign.toStdString(), std::ios::binary).write("\0\0\0", 3);
  dialogs_.openPath = foreign;
  Choose(cmd::kLoadFromComputer);
  EXPECT_TRUE(window_->StatusText(0).startsWith(QStringLiteral("没有调出: zeros.slv (")))
      << window_->StatusText(0).toStdString();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Veltrano V1.2"));

  // The folders in this path do not exist, so the save fails. The status then names the file
  // alone, without its folders.
  dialogs_.savePath = dir.path() + QStringLiteral("/no/such/folder/a.slv");
  Choose(cmd::kSaveToComputer);
  EXPECT_TRUE(window_->StatusText(0).startsWith(QStringLiteral("没有保存: a.slv (")))
      << window_->StatusText(0).toStdString();

  // Offline a preset cannot be stored, and the window says so.
  Choose(cmd::kStorePreset1 + 1);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("没有联机，没有保存到设备 预设2"));
  window_->SetOnlineState(true);
  Choose(cmd::kStorePreset1 + 2);
  // The test's link is up although the window says offline: the first frame went too.
  EXPECT_EQ(online_.NextCommands(14), Concat({CommandFrame(21, 1), CommandFrame(21, 2)}));
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("已保存到设备 预设3"));
}

// The first visible child of type T, for the classes that have no meta-object of their own.
template <typename T>
T* FirstShown(QWidget* root) {
  // findChildren can select only classes with a meta-object, so all widgets are listed and the
  // cast picks the type. The test for visibility leaves out the same controls on pages that are
  // not on show. The result is null when there is none.
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (auto* t = dynamic_cast<T*>(w); t && w->isVisible()) return t;
  }
  return nullptr;
}

// Goes through the keyboard from the outside in: file shortcuts, menus, pages, value edits, the
// chart, the zoom. Where keys change values, a frame is expected as well, so a key that moves only
// the display fails.
TEST_F(MainWindowTest, TheKeyboardReachesMenusPagesEditsAndTheChart) {
  window_->SetOnlineState(true);
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));

  // Ctrl+S and Ctrl+O: the tuning files.
  QTemporaryDir dir;
  dialogs_.savePath = dir.filePath(QStringLiteral("键盘.slv"));
  QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("已保存到 键盘.slv"));
  dialogs_.openPath = dialogs_.savePath;
  QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("已调出 键盘.slv"));
  // Loading a tuning may send commands. They are taken off here, so that the frames read later
  // belong to the keys that are pressed then.
  online_.QuietCommands();

  // Alt and the menu's letter, and F10, open the menus.
  const QList<QAction*> menus = Menu()->actions();
  ASSERT_EQ(menus.size(), 7);
  struct MenuKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int menu;
  } const menuKeys[] = {{Qt::Key_D, Qt::AltModifier, 0}, {Qt::Key_F, Qt::AltModifier, 1},
                        {Qt::Key_E, Qt::AltModifier, 2}, {Qt::Key_C, Qt::AltModifier, 3},
                        {Qt::Key_V, Qt::AltModifier, 4}, {Qt::Key_P, Qt::AltModifier, 5},
                        {Qt::Key_H, Qt::AltModifier, 6}, {Qt::Key_F10, Qt::NoModifier, 0}};
  for (const MenuKey& k : menuKeys) {
    SCOPED_TRACE(menus[k.menu]->text().toStdString());
    QTest::keyClick(window_.get(), k.key, k.modifiers);
    Flush();
    EXPECT_EQ(QApplication::activePopupWidget(), menus[k.menu]->menu());
    // An open menu takes the keyboard, so it is closed before the next key is sent.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Flush();
  }

  // Ctrl+1 .. Ctrl+0: the pages of the mode on show; a key past its last page does nothing.
  RingWnd_WindTabBtn* buttons = window_->PageButtons();
  const int first = params::FirstPageOf(params::Mode::kSinging);
  QTest::keyClick(window_.get(), Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(buttons->CurrentPage(), first + 2);
  // The key 0 stands for the tenth page. The singing mode has fewer, so the page must stay where
  // key 3 left it.
  QTest::keyClick(window_.get(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(buttons->CurrentPage(), first + 2);
  QTest::keyClick(window_.get(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(buttons->CurrentPage(), first);
  // Back to the third page for the parts that follow, which look up their edits and chart on the
  // page on show.
  QTest::keyClick(window_.get(), Qt::Key_3, Qt::ControlModifier);
  Flush();

  // In a value edit: Up and Down one step of its grid, Page Up and Page Down ten; each is sent.
  QWidget* page = window_->PageHost();
  auto* gain = FirstShown<RingEditGain>(page);
  auto* frequency = FirstShown<RingEditFq>(page);
  auto* q = FirstShown<RingEditQ>(page);
  ASSERT_TRUE(gain && frequency && q);
  // The change is relative to the value before the key, so the rows for one edit may follow each
  // other. Page Down in the Q edit is ten steps of 0.05, which gives -0.5.
  struct EditKey {
    controls::FilteredEdit* edit;
    Qt::Key key;
    double change;
  } const editKeys[] = {
      {gain, Qt::Key_Up, gain->GridStep()}, {gain, Qt::Key_PageDown, -10 * gain->GridStep()},
      {frequency, Qt::Key_Up, 1.0},         {frequency, Qt::Key_PageUp, 10.0},
      {frequency, Qt::Key_Down, -1.0},      {q, Qt::Key_Up, 0.05},
      {q, Qt::Key_PageDown, -0.5},
  };
  for (const EditKey& k : editKeys) {
    const std::unique_ptr<char[]> keyName(QTest::toString(k.key));  // Qt leaves it to us
    SCOPED_TRACE(keyName.get());
    k.edit->setFocus();
    const double before = k.edit->GetValue();
    QTest::keyClick(k.edit, k.key);
    EXPECT_NEAR(k.edit->GetValue(), before + k.change, 1e-9);
    // One frame is taken for each key. That shows the edit was sent and keeps the wire in step for
    // the next row.
    EXPECT_FALSE(online_.NextCommands(7).empty());
  }

  // In the chart: Tab selects the next band, the arrows move it as a drag would, and the page
  // sends it.
  auto* chart = FirstShown<RingWnd_WndEQChart>(page);
  ASSERT_NE(chart, nullptr);
  chart->setFocus();
  // -1 selects no band. The first Tab then goes to point 0, the left filter corner, and the second
  // to point 1, the first band.
  chart->SelectBand(-1);
  QTest::keyClick(chart, Qt::Key_Tab);
  QTest::keyClick(chart, Qt::Key_Tab);
  ASSERT_EQ(chart->SelectedBand(), 1);
  EXPECT_TRUE(chart->hasFocus());
  const eqmath::EqBand before = chart->Band(1);
  QTest::keyClick(chart, Qt::Key_Right);
  EXPECT_GT(chart->Band(1).frequency, before.frequency);
  EXPECT_FALSE(online_.NextCommands(7).empty());
  QTest::keyClick(chart, Qt::Key_Up);
  EXPECT_NEAR(chart->Band(1).gain, before.gain + chart->GainStep(), 1e-9);
  // One step to the right and two to the left should end at or below the starting frequency. The
  // tiny allowance is for rounding on the way.
  QTest::keyClick(chart, Qt::Key_Left);
  QTest::keyClick(chart, Qt::Key_Left);
  EXPECT_LT(chart->Band(1).frequency, before.frequency + 1e-9);
  online_.QuietCommands();
  // Past the last band Tab leaves the chart.
  chart->SelectBand(chart->BandCount() - 1);
  // At the last point there is nothing more to select, so Tab does its usual job and moves the
  // focus on. Otherwise the keyboard could not leave the chart.
  QTest::keyClick(chart, Qt::Key_Tab);
  EXPECT_FALSE(chart->hasFocus());

  // Ctrl+plus and Ctrl+minus step the zoom, remembered and marked in "视图" > "缩放".
  QSettings().setValue(QStringLiteral("view/zoom"), 100);
  QTest::keyClick(window_.get(), Qt::Key_Plus, Qt::ControlModifier);
  // The equals key works as plus, since on many keyboards plus is the same key with Shift. The two
  // presses go from 100 over 125 to 150.
  QTest::keyClick(window_.get(), Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(QSettings().value(QStringLiteral("view/zoom")).toInt(), 150);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("缩放: 150% (下次启动时生效)"));
  // The zoom items follow each other from 100%: + 1 is 125, + 2 is 150 and + 4 is 200. The mark
  // has to agree with the stored setting.
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kZoom100 + 2));
  QTest::keyClick(window_.get(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(QSettings().value(QStringLiteral("view/zoom")).toInt(), 125);
  Choose(cmd::kZoom100 + 4);
  EXPECT_EQ(QSettings().value(QStringLiteral("view/zoom")).toInt(), 200);
  EXPECT_TRUE(Menu()->HasRadioMark(cmd::kZoom100 + 4));
  EXPECT_FALSE(Menu()->HasRadioMark(cmd::kZoom100 + 1));
  // The setting would outlast the test and change the size of windows in later runs.
  QSettings().remove(QStringLiteral("view/zoom"));

  // The help menu lists the keys.
  Choose(cmd::kShortcuts);
  ASSERT_FALSE(dialogs_.asked.isEmpty());
  const QString list = dialogs_.asked.last();
  EXPECT_TRUE(list.startsWith(QStringLiteral("快捷键|"))) << list.toStdString();
  for (const char* line : {"Ctrl+S\t保存到电脑", "Ctrl+O\t从电脑调出", "Ctrl+Q\t退出",
                           "Ctrl+Z\t撤销", "Ctrl+Y / Ctrl+Shift+Z\t重做", "F10\t打开菜单"}) {
    EXPECT_TRUE(list.contains(QString::fromUtf8(line))) << line;
  }
}

TEST_F(MainWindowTest, EditMenuNamesTheStepsAndFollowsTheHistory) {
  QStringList titles;
  for (QAction* a : Menu()->actions())
    titles << a->text();
  EXPECT_EQ(titles, QStringList({QStringLiteral("设备(&D)"), QStringLiteral("保存与调用(&F)"),
                                 QStringLiteral("编辑(&E)"), QStringLiteral("对比(&C)"),
                                 QStringLiteral("视图(&V)"), QStringLiteral("话筒相位调节(&P)"),
                                 QStringLiteral("帮助(&H)")}));
  // Reads an item's text and its enabled state together, so that one comparison covers both. The
  // part of the text after the tab is the shortcut shown at the right of the item.
  auto item = [this](unsigned id) {
    return std::make_pair(Menu()->Action(id)->text(), Menu()->IsEnabled(id));
  };
  using Item = std::pair<QString, bool>;
  EXPECT_EQ(item(cmd::kUndo), Item(QStringLiteral("撤销(&U)\tCtrl+Z"), false));
  EXPECT_EQ(item(cmd::kRedo), Item(QStringLiteral("重做(&R)\tCtrl+Y"), false));

  window_->SetOnlineState(true);
  QTest::mouseClick(window_->PageButtons()->MuteButton(0), Qt::LeftButton);
  // The undo item names the step it would take back, while the redo item stays bare because
  // nothing has been undone yet.
  EXPECT_EQ(item(cmd::kUndo), Item(QStringLiteral("撤销(&U): 前左静音\tCtrl+Z"), true));
  EXPECT_EQ(item(cmd::kRedo), Item(QStringLiteral("重做(&R)\tCtrl+Y"), false));

  Choose(cmd::kUndo);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("撤销: 前左静音"));
  EXPECT_EQ(item(cmd::kUndo), Item(QStringLiteral("撤销(&U)\tCtrl+Z"), false));
  EXPECT_EQ(item(cmd::kRedo), Item(QStringLiteral("重做(&R): 前左静音\tCtrl+Y"), true));
  Choose(cmd::kRedo);
  // Three frames of 7 bytes: the click sets the bit, the undo clears it and the redo sets it
  // again. They are read together only here, as the checks before this look at the menu and the
  // status.
  EXPECT_EQ(online_.NextCommands(21),
            Concat({CommandFrame(29, 1), CommandFrame(29, 0), CommandFrame(29, 1)}));
  EXPECT_EQ(window_->PageButtons()->GetMuteBits(), 1);

  // The device's whole state starts a new history.
  window_->ReportFrame(0, {{30, 0, 0}}, true);
  QCoreApplication::processEvents();
  // The redo left a step that could be undone, so the item was enabled until the report came in.
  EXPECT_FALSE(Menu()->IsEnabled(cmd::kUndo));
}

}  // namespace
