// The real measurement dialogs: the choice as the widgets give it, the channels a node has, and
// the progress bar whose "取消" reaches the work on its worker thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>

#include <chrono>
#include <thread>

#include "ui/dialogs.h"

namespace {

TEST(MeasureDialog, GivesWhatTheWidgetsShow) {
  ui::QtDialogs dialogs;
  ui::MeasureRequest request;
  request.playback = {QStringLiteral("A (a)"), QStringLiteral("B (b)")};
  request.playbackChannels = {2, 6};
  request.capture = {QStringLiteral("Mic (mic)")};
  request.captureChannels = {1};
  request.channels = {QStringLiteral("左"), QStringLiteral("右")};
  request.channel = 1;
  request.meter = [](int capture, int channel, std::optional<double>) {
    return QStringLiteral("meter %1 %2").arg(capture).arg(channel);
  };
  bool checked = false;
  QTimer::singleShot(300, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    const auto close = qScopeGuard([dialog] {
      if (dialog->isVisible()) dialog->reject();
    });
    const auto combos = dialog->findChildren<QComboBox*>();
    const auto spins = dialog->findChildren<QSpinBox*>();
    ASSERT_EQ(combos.size(), 3);
    ASSERT_EQ(spins.size(), 4);  // output, input, loopback output and input
    // The output channel's range follows the playback node: 6 channels on B.
    combos[0]->setCurrentIndex(1);
    EXPECT_EQ(spins[0]->maximum(), 6);
    spins[0]->setValue(5);
    EXPECT_EQ(spins[1]->maximum(), 1);
    EXPECT_EQ(combos[2]->currentIndex(), 1);
    // The meter shows the capture node's channel.
    bool metered = false;
    for (QLabel* l : dialog->findChildren<QLabel*>())
      metered |= l->text() == QStringLiteral("meter 0 1");
    EXPECT_TRUE(metered);
    auto* level = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("level"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->maximum(), -3);
    level->setValue(0);  // held at the limit
    checked = true;
    dialog->accept();
  });
  const std::optional<ui::MeasureChoice> choice = dialogs.AskMeasure(nullptr, request);
  ASSERT_TRUE(checked);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->playback, 1);
  EXPECT_EQ(choice->outputChannel, 5);
  EXPECT_EQ(choice->loopbackOutput, 0);
  EXPECT_EQ(choice->level, -3);
  EXPECT_EQ(choice->channel, 1);
  EXPECT_FALSE(choice->sensitivity);
}

TEST(MeasureDialog, ProgressEndsWithTheWorkOrItsCancel) {
  ui::QtDialogs dialogs;
  std::vector<double> seen;
  EXPECT_TRUE(dialogs.RunWithProgress(
      nullptr, QStringLiteral("正在测量..."),
      [](const std::function<void(double)>& progress, const std::atomic<bool>&) {
        for (double share : {0.25, 0.5, 1.0})
          progress(share);
      }));

  // "取消" pressed while the work runs: the work sees it and ends, and the run says so.
  QTimer::singleShot(200, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* progress = qobject_cast<QProgressDialog*>(w)) progress->cancel();
    }
  });
  bool sawCancel = false;
  EXPECT_FALSE(dialogs.RunWithProgress(
      nullptr, QStringLiteral("正在测量..."),
      [&sawCancel](const std::function<void(double)>& progress, const std::atomic<bool>& cancel) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!cancel && std::chrono::steady_clock::now() < end) {
          progress(0.1);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        sawCancel = cancel;
      }));
  EXPECT_TRUE(sawCancel);
}

}  // namespace
