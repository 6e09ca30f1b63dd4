// Comparing whole tunings in the window against the simulated device: the difference list
// (the same as veltrano-tune diff's), taking chosen values, and the A/B switch.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/difference_list.h"
#include "app/main_window.h"
#include "devicesim/simulator.h"
#include "link/full_state.h"
#include "link/tuning_diff.h"
#include "link/tuning_file.h"
#include "params/edit_history.h"
#include "params/names.h"
#include "shell/control_bar.h"
#include "shell/page_host.h"
#include "tests/app/simulated_device.h"
#include "ui/texts.h"

namespace {

using namespace std::chrono_literals;
using app::ValueText;
using testsupport::PumpUntil;

// Values another tuning holds otherwise: a band on a page, a level on the control bar, a
// movie page's band and a Q.
struct Change {
  // Has to be a name FindParameterName knows, since SetUp and the tests dereference its result
  // unchecked.
  const char* name;
  double value;
};
// Each value has to differ from what the device holds at the start: the list test expects exactly
// one row per entry, so an entry equal to the device's value would make the list too short.
constexpr Change kChanges[] = {
    {"front-left.band3.gain", 4.5},
    {"music.volume", 12},
    {"movie.centre.band1.frequency", 250},
    {"subwoofer.band2.q", 2.5},
};

// The window and the simulator start out alike; other_ is the second tuning, which the tests write
// to a file and then compare with, take from or load as B.
class TuningCompare : public testsupport::SimulatedDeviceTest {
 protected:
  // The base class sets up the window and the simulator first, since the rest reads both. An
  // ASSERT here keeps a test from running on a window that does not match the device.
  void SetUp() override {
    SimulatedDeviceTest::SetUp();
    // The device's whole state first, so that the window starts where the device is.
    ASSERT_TRUE(WindowShowsTheDevice()) << Unlike();
    // Starts as a copy of the window's own block, so that the entries of kChanges are the only
    // differences.
    other_ = devlink::BuildFullStateBlock(*window_);
    for (const Change& c : kChanges)
      devlink::SetBlockValue(other_, *params::FindParameterName(c.name), c.value);
    // Sealing comes after the last value is set. The tests compare whole blocks byte for byte, so
    // other_ has to be as complete as a block the window builds.
    devlink::SealFullStateBlock(other_.data());
  }
  // One line per difference, the window's value first and the device's second; empty when they
  // agree. It serves as the failure text in SetUp.
  std::string Unlike() {
    std::string out;
    for (const auto& d :
         devlink::DiffTunings(devlink::BuildFullStateBlock(*window_), sim_->StateBlock()))
      out += d.parameter->name + " " + std::to_string(d.a) + " " + std::to_string(d.b) + "\n";
    return out;
  }
  // A failed write is reported but does not stop the test, and the path is returned all the same.
  std::string Write(const char* name, const devlink::FullStateBlock& block) {
    const std::string path = dir_.path() + "/" + name;
    EXPECT_TRUE(devlink::WriteTuningFile(path, block).Ok());
    return path;
  }
  // LoggedBlocks opens this same path, so the two have to change together.
  void ConfigureDevice(devicesim::SimulatorOptions& options) override {
    options.logFile = dir_.path() + "/device.log";
  }
  // Frames that carry a single edit are left out, so a count of these blocks shows how often a
  // whole tuning was sent.
  std::vector<devicesim::ReceivedFrame> Blocks() const {
    std::vector<devicesim::ReceivedFrame> out;
    for (const auto& f : sim_->Frames())
      if (f.kind == devicesim::FrameKind::kFullState) out.push_back(f);
    return out;
  }
  // The full-state blocks of the simulator's log, one line each: "<ms> 5A FF 00 ...".
  std::vector<std::vector<uint8_t>> LoggedBlocks() const {
    std::vector<std::vector<uint8_t>> out;
    std::ifstream log(dir_.path() + "/device.log");
    for (std::string line; std::getline(log, line);) {
      std::istringstream words(line);
      std::string ms, hex;
      // The time is taken off first; otherwise it would be read as the first hex byte below.
      words >> ms;
      std::vector<uint8_t> bytes;
      while (words >> hex)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
      // Only the length tells a full-state block from the other lines here; shorter and longer
      // ones are dropped.
      if (bytes.size() == devlink::kFullStateSize) out.push_back(std::move(bytes));
    }
    return out;
  }

  devlink::FullStateBlock other_{};
};

// The command-line tool serves as the reference: its JSON rows, the list's differences and the
// tree's rows have to agree in content and in order.
TEST_F(TuningCompare, TheListIsVeltranoTuneDiffsAndOpensThePageOfARow) {
  // The window's tuning is side a and the other file side b, for the tool as for the list;
  // swapping them would turn every row round.
  const std::string mine = Write("mine.slv", devlink::BuildFullStateBlock(*window_));
  // The file dialog's answer has to be in place before the command that asks for it.
  dialogs_.openPath = QString::fromStdString(Write("other.slv", other_));
  Choose(cmd::kCompareFile);
  app::DifferenceList* list = window_->Differences();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->windowTitle(), QStringLiteral("与文件 other.slv的不同"));

  QProcess tool;
  tool.start(QStringLiteral(VELTRANO_TUNE_PROGRAM),
             {QStringLiteral("diff"), QStringLiteral("--json"), QString::fromStdString(mine),
              dialogs_.openPath});
  // Waits without a time limit; false means the tool did not start or crashed.
  ASSERT_TRUE(tool.waitForFinished(-1));
  EXPECT_EQ(tool.exitCode(), 1);
  const QJsonArray rows = QJsonDocument::fromJson(tool.readAllStandardOutput()).array();
  // Both sizes are asserted, not just expected, because the loop uses one index for all three
  // lists.
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(std::size(kChanges)));
  ASSERT_EQ(list->Rows()->topLevelItemCount(), rows.size());
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const QJsonObject row = rows[i].toObject();
    const devlink::TuningDifference& d = list->Differences()[static_cast<size_t>(i)];
    const QTreeWidgetItem* item = list->Rows()->topLevelItem(static_cast<int>(i));
    EXPECT_EQ(row[QStringLiteral("name")].toString().toStdString(), d.parameter->name);
    // The tool's numbers have been through decimal text, hence a tolerance instead of equality.
    EXPECT_NEAR(row[QStringLiteral("a")].toDouble(), d.a, 1e-9) << d.parameter->name;
    EXPECT_NEAR(row[QStringLiteral("b")].toDouble(), d.b, 1e-9) << d.parameter->name;
    EXPECT_EQ(item->text(1), ui::Translate(d.parameter->labelText));
    EXPECT_EQ(item->text(2), app::ValueText(*d.parameter, d.a) + QStringLiteral(" → ") +
                                 app::ValueText(*d.parameter, d.b));
  }
  // The band's row opens the front page and marks the band's editor.
  const QTreeWidgetItem* band = nullptr;
  // Looked up by name, so the test does not depend on where the band is in the list.
  for (int i = 0; i < list->Rows()->topLevelItemCount(); ++i) {
    if (list->Differences()[static_cast<size_t>(i)].parameter->name == "front-left.band3.gain")
      band = list->Rows()->topLevelItem(i);
  }
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->text(0), QStringLiteral("唱歌模式 左 右"));
  EXPECT_TRUE(band->text(2).endsWith(QStringLiteral(" dB → 4.5 dB")))
      << band->text(2).toStdString();
  // Leaves the band's page first, so that page 2 below can only come from the click.
  window_->PageHost()->ShowPage(0);
  // An item view gets its mouse events on the viewport, and visualItemRect is in the viewport's
  // coordinates.
  QTest::mouseClick(list->Rows()->viewport(), Qt::LeftButton, {},
                    list->Rows()->visualItemRect(band).center());
  EXPECT_EQ(window_->PageHost()->CurrentPage(), 2);
  QWidget* mark = window_->ParameterMark();
  ASSERT_NE(mark, nullptr);
  QWidget* editor = window_->PageHost()->Page(2)->ControlOf(
      params::FindParameterName("front-left.band3.gain")->number,
      params::FindParameterName("front-left.band3.gain")->sub);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(mark->geometry().contains(editor->geometry()));
  EXPECT_TRUE(mark->isVisible());
}

TEST_F(TuningCompare, OnlyTheseTakesTheTickedRowsAsOneStep) {
  dialogs_.openPath = QString::fromStdString(Write("other.slv", other_));
  Choose(cmd::kCompareFile);
  app::DifferenceList* list = window_->Differences();
  ASSERT_NE(list, nullptr);
  // Untick the level: the three others are taken.
  QTreeWidgetItem* level = nullptr;
  for (int i = 0; i < list->Rows()->topLevelItemCount(); ++i) {
    if (list->Differences()[static_cast<size_t>(i)].parameter->name == "music.volume")
      level = list->Rows()->topLevelItem(i);
  }
  ASSERT_NE(level, nullptr);
  // The other rows are not touched and are still taken, so rows start out ticked.
  level->setCheckState(0, Qt::Unchecked);
  // Kept from before the click: it gives the value the unticked level must keep, and the state a
  // single undo must bring back.
  const devlink::FullStateBlock before = devlink::BuildFullStateBlock(*window_);
  const size_t steps = window_->History().UndoCount();
  QTest::mouseClick(list->TakeButton(), Qt::LeftButton);
  EXPECT_FALSE(list->isVisible());
  // Three values are taken but the count grows by one, which is why one UndoEdit below restores
  // them all.
  EXPECT_EQ(window_->History().UndoCount(), steps + 1);
  EXPECT_EQ(window_->History().NextUndo()->origin, params::kOriginTuning);
  for (const Change& c : kChanges) {
    const params::NamedParameter& p = *params::FindParameterName(c.name);
    // The level keeps its old value; the others take the file's, such as 4.5 for the band's gain.
    // These numbers are exact in binary, so EXPECT_EQ on doubles holds.
    const double wanted = p.name == "music.volume" ? devlink::BlockValue(before, p) : c.value;
    EXPECT_EQ(window_->GetParameter(p.number, p.sub), wanted) << c.name;
    // Each sent as its control sends it.
    EXPECT_TRUE(PumpUntil([&] { return sim_->GetParameter(p.number, p.sub) == wanted; })) << c.name;
  }
  window_->UndoEdit();
  EXPECT_EQ(devlink::BuildFullStateBlock(*window_), before);
  // The window is back at once, but the device only after the frames have reached it, so this one
  // is waited for.
  EXPECT_TRUE(PumpUntil([&] { return devlink::DiffTunings(sim_->StateBlock(), before).empty(); }));
}

// Follows one history of three steps: F9 to B, an edit of B, the button back to A. The undos at
// the end take them back in reverse.
TEST_F(TuningCompare, F9SwitchesTheDeviceBetweenAAndBOneBlockEach) {
  const devlink::FullStateBlock a = devlink::BuildFullStateBlock(*window_);
  EXPECT_FALSE(window_->ControlBar()->AbButton()->isEnabled());
  dialogs_.openPath = QString::fromStdString(Write("b.slv", other_));
  Choose(cmd::kLoadB);
  ASSERT_TRUE(window_->HasB());
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("[A 在用]")));
  EXPECT_TRUE(window_->ControlBar()->AbButton()->isEnabled());
  // Nothing is sent for taking B.
  EXPECT_TRUE(Blocks().empty());

  QTest::keyClick(window_.get(), Qt::Key_F9);
  EXPECT_TRUE(window_->IsBLive());
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("[B 在用]")));
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("ab"))->text(), QStringLiteral("B 在用"));
  EXPECT_EQ(devlink::BuildFullStateBlock(*window_), other_);
  // Edits go to the live one: B.
  window_->TakeValues(std::vector<params::EditValue>{{1, 0, 30}}, QStringLiteral("level"));
  // What B should hold after the edit: parameter 1, sub 0 above is the music volume, set here by
  // name from 12 to 30.
  devlink::FullStateBlock bEdited = other_;
  devlink::SetBlockValue(bEdited, *params::FindParameterName("music.volume"), 30);
  devlink::SealFullStateBlock(bEdited.data());

  QTest::mouseClick(window_->ControlBar()->AbButton(), Qt::LeftButton);
  EXPECT_FALSE(window_->IsBLive());
  // Two switches make two blocks. The assertion also guards blocks[0] and blocks[1] below.
  ASSERT_TRUE(PumpUntil([this] { return Blocks().size() == 2; }));
  const std::vector<devicesim::ReceivedFrame> blocks = Blocks();
  // The first block is B as loaded, still with volume 12, because the edit to 30 came after the
  // switch.
  EXPECT_EQ(blocks[0].bytes, std::vector<uint8_t>(other_.begin(), other_.end()));
  EXPECT_EQ(blocks[1].bytes, std::vector<uint8_t>(a.begin(), a.end()));
  EXPECT_FALSE(blocks[0].bad || blocks[1].bad);
  // The same in the log the simulator writes.
  EXPECT_EQ(LoggedBlocks(), (std::vector<std::vector<uint8_t>>{blocks[0].bytes, blocks[1].bytes}));
  EXPECT_TRUE(PumpUntil([&] { return sim_->StateBlock() == a; }));

  // Undo knows the switch: back to B as it was edited, then the edit, then to A.
  window_->UndoEdit();
  // Undoing the button's switch brings B back with volume 30, not as it was in the file.
  EXPECT_TRUE(window_->IsBLive());
  EXPECT_EQ(devlink::BuildFullStateBlock(*window_), bEdited);
  window_->UndoEdit();
  EXPECT_EQ(devlink::BuildFullStateBlock(*window_), other_);
  window_->UndoEdit();
  EXPECT_FALSE(window_->IsBLive());
  EXPECT_EQ(devlink::BuildFullStateBlock(*window_), a);
  EXPECT_TRUE(PumpUntil([&] { return sim_->StateBlock() == a; }));
}

TEST_F(TuningCompare, TheReportHoldsTheWindowsTuningAndItsDifferencesFromB) {
  dialogs_.openPath = QString::fromStdString(Write("b.slv", other_));
  Choose(cmd::kLoadB);
  // Given without an extension; the window adds .pdf, as the status text and the path given to
  // pdftotext below show.
  const QString pdf = QString::fromStdString(dir_.path() + "/report");
  dialogs_.savePath = pdf;
  // The reference offered after "不比较" and the device at connect: B.
  dialogs_.item = 2;
  Choose(cmd::kReport);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("已保存报告 report.pdf"));
  QProcess text;
  // The dash makes pdftotext write to standard output, where the test reads it.
  text.start(QStringLiteral("pdftotext"), {pdf + QStringLiteral(".pdf"), QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(-1));
  ASSERT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
  const QString shown = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(shown.contains(QStringLiteral("端口: COM1")));
  EXPECT_TRUE(shown.contains(QStringLiteral("与参考 B 的不同")));
  const params::NamedParameter& level = *params::FindParameterName("music.volume");
  // The report goes from the reference to the window: B's 12 is on the left, the window's value on
  // the right. The difference list puts the window first.
  EXPECT_TRUE(shown.contains(ValueText(level, 12) + QStringLiteral(" → ") +
                             ValueText(level, window_->GetParameter(level.number, level.sub))))
      << shown.toStdString();
}

// The reference is the state taken at connect, so the edit stays a difference even after it has
// been sent to the device.
TEST_F(TuningCompare, TheDeviceAtConnectIsComparedWithTheEditsSince) {
  const params::NamedParameter& level = *params::FindParameterName("music.volume");
  // Read before the edit, while the window and the device still agree.
  const double device = sim_->GetParameter(level.number, level.sub);
  window_->TakeValues(std::vector<params::EditValue>{{level.number, level.sub, device - 5}},
                      QStringLiteral("level"));
  Choose(cmd::kCompareDevice);
  ASSERT_NE(window_->Differences(), nullptr);
  EXPECT_EQ(window_->Differences()->windowTitle(), QStringLiteral("与联机时的设备的不同"));
  ASSERT_EQ(window_->Differences()->Differences().size(), 1u);
  const devlink::TuningDifference& d = window_->Differences()->Differences()[0];
  // Compares addresses: the difference points to the same table entry that FindParameterName
  // returns.
  EXPECT_EQ(d.parameter, &level);
  EXPECT_EQ(d.a, device - 5);
  EXPECT_EQ(d.b, device);
}

TEST_F(TuningCompare, ARowOfTheFunctionPageOpensItWithItsGroupMarked) {
  const params::NamedParameter& size = *params::FindParameterName("function.speaker-size");
  devlink::FullStateBlock other = devlink::BuildFullStateBlock(*window_);
  // Picks a value that differs whatever the device holds: 1 becomes 2, anything else becomes 1.
  devlink::SetBlockValue(other, size, devlink::BlockValue(other, size) == 1 ? 2 : 1);
  devlink::SealFullStateBlock(other.data());
  // Hands the block over directly, without a file or a dialog.
  window_->CompareWith(QStringLiteral("B"), other);
  app::DifferenceList* list = window_->Differences();
  ASSERT_EQ(list->Rows()->topLevelItemCount(), 1);
  QTest::mouseClick(list->Rows()->viewport(), Qt::LeftButton, {},
                    list->Rows()->visualItemRect(list->Rows()->topLevelItem(0)).center());
  EXPECT_EQ(window_->PageHost()->CurrentPage(), params::FindPage(6)->number);
  // The mark has to enclose the widget ControlOf gives for this parameter, as it does for a band's
  // editor.
  QWidget* group = window_->PageHost()->Page(6)->ControlOf(size.number, size.sub);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(window_->ParameterMark(), nullptr);
  EXPECT_TRUE(window_->ParameterMark()->geometry().contains(group->geometry()));
}

}  // namespace
