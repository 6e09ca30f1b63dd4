// "通讯监视" against the simulated device: the rows of a known exchange, a rejected frame, a
// paced write's wait, the filter, the pause, saving, the row limit, and silence while closed.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>

#include "app/frame_monitor.h"
#include "app/main_window.h"
#include "link/command_frames.h"
#include "params/codecs.h"
#include "params/names.h"
#include "shell/tab_buttons.h"
#include "tests/app/simulated_device.h"
#include "ui/texts.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PumpUntil;

class FrameMonitorTest : public testsupport::SimulatedDeviceTest {
 protected:
  QTableWidget* Table() { return window_->Monitor()->Table(); }
  QString Cell(int row, int column) { return Table()->item(row, column)->text(); }
  // The first row at or after from whose cells satisfy match; -1 when none does.
  int Find(const std::function<bool(int row)>& match, int from = 0) {
    for (int r = from; r < Table()->rowCount(); ++r)
      if (match(r)) return r;
    return -1;
  }
  static void Flush() {
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
  }
};

TEST_F(FrameMonitorTest, ShowsAKnownExchangeARejectedFrameAndAPacedWait) {
  Choose(cmd::kFrameMonitor);
  ASSERT_NE(window_->Monitor(), nullptr);
  EXPECT_EQ(window_->Monitor()->windowTitle(), QStringLiteral("通讯监视"));
  using C = app::FrameMonitor::Column;

  // A mute click goes out as the mute bits' command; the polls' answers come in.
  ASSERT_TRUE(
      PumpUntil([this] { return window_->GetParameter(1, 0) == sim_->GetParameter(1, 0); }));
  QTest::mouseClick(window_->PageButtons()->MuteButton(0), Qt::LeftButton);
  const double clicked = window_->PageButtons()->GetMuteBits();
  const params::NamedParameter& mutes = *params::FindParameterName(30, 0);
  const QString label = ui::Translate(mutes.labelText);
  int sent = -1;
  ASSERT_TRUE(PumpUntil([&] {
    sent = Find([&](int r) {
      return Cell(r, C::kParameter) == label && Cell(r, C::kDirection) == QStringLiteral("发送");
    });
    return sent >= 0;
  }));
  EXPECT_EQ(Cell(sent, C::kType), QStringLiteral("命令 29"));
  EXPECT_EQ(Cell(sent, C::kValue), app::ValueText(mutes, clicked));
  EXPECT_TRUE(QTime::fromString(Cell(sent, C::kTime), QStringLiteral("HH:mm:ss.zzz")).isValid());
  ASSERT_TRUE(PumpUntil([&] {
    return Find([&](int r) { return Cell(r, C::kType) == QStringLiteral("设备数据 19"); }) >= 0;
  }));
  ASSERT_TRUE(PumpUntil([&] {
    return Find([&](int r) { return Cell(r, C::kType) == QStringLiteral("查询"); }) >= 0;
  }));

  // A stream format no control can show: the poll's answer is rejected, in red, with why.
  sim_->SetParameter(36, 0, 200);
  int rejected = -1;
  ASSERT_TRUE(PumpUntil([&] {
    rejected = Find([&](int r) { return Cell(r, C::kType) == QStringLiteral("拒收 19"); });
    return rejected >= 0;
  }));
  EXPECT_EQ(Cell(rejected, C::kDirection), QStringLiteral("接收"));
  EXPECT_FALSE(Cell(rejected, C::kNote).isEmpty());
  EXPECT_EQ(Table()->item(rejected, C::kType)->foreground().color(), QColor(Qt::red));
  sim_->SetParameter(36, 0, 0);

  // A gain that waits for the pause after its frequency: shown with how long it waited.
  const params::NamedParameter& gain = *params::FindParameterName("front-left.band3.gain");
  window_->Pacer().EnqueueAfter(
      200, devlink::GainFrame(params::CommandCode(gain.number), gain.sub, 1.5));
  int paced = -1;
  ASSERT_TRUE(PumpUntil([&] {
    paced = Find([&](int r) { return Cell(r, C::kParameter) == ui::Translate(gain.labelText); });
    return paced >= 0;
  }));
  EXPECT_EQ(Cell(paced, C::kValue), QStringLiteral("1.5 dB"));
  const QString note = Cell(paced, C::kNote);
  ASSERT_TRUE(note.startsWith(QStringLiteral("等待了 "))) << note.toStdString();
  EXPECT_GE(note.section(QLatin1Char(' '), 1, 1).toInt(), 200);

  // The filter shows the mute rows only.
  window_->Monitor()->Filter()->setText(label);
  for (int r = 0; r < Table()->rowCount(); ++r)
    EXPECT_EQ(Table()->isRowHidden(r), Cell(r, C::kParameter) != label) << r;
  window_->Monitor()->Filter()->clear();

  // Saved as text, a line a row.
  const QString path = QString::fromStdString(dir_.path() + "/traffic.txt");
  dialogs_.savePath = path;
  window_->Monitor()->findChild<QPushButton*>(QStringLiteral("save"))->click();
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(saved.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("\t发送\t命令 29\t") + label));
  EXPECT_GE(text.count(QLatin1Char('\n')), window_->Monitor()->Lines().size());
}

TEST_F(FrameMonitorTest, PausesKeepsTheNewestRowsAndIsSilentWhileClosed) {
  Choose(cmd::kFrameMonitor);
  app::FrameMonitor* monitor = window_->Monitor();
  monitor->PauseButton()->click();
  std::vector<devlink::TraceRow> rows(app::FrameMonitor::kMaxRows + 50);
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].kind = devlink::TraceRow::Kind::kDevice;
    rows[i].type = static_cast<int>(i % 100);
  }
  const int before = Table()->rowCount();
  monitor->AddRows(rows);
  EXPECT_EQ(Table()->rowCount(), before);
  monitor->PauseButton()->click();
  ASSERT_EQ(Table()->rowCount(), app::FrameMonitor::kMaxRows);
  EXPECT_EQ(Table()->item(app::FrameMonitor::kMaxRows - 1, app::FrameMonitor::kType)->text(),
            QStringLiteral("设备数据 %1").arg((rows.size() - 1) % 100));

  // Closed, the link traces nothing: a frame the device has received left no row.
  monitor->close();
  Flush();
  const int shown = Table()->rowCount();
  QTest::mouseClick(window_->PageButtons()->MuteButton(1), Qt::LeftButton);
  ASSERT_TRUE(sim_->WaitForFrame(
      [](const devicesim::ReceivedFrame& f) {
        return f.kind == devicesim::FrameKind::kCommand && f.bytes.size() == 7 && f.bytes[2] == 29;
      },
      5s));
  Flush();
  EXPECT_EQ(Table()->rowCount(), shown);
}

}  // namespace
