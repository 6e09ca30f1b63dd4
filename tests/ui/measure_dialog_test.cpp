// The real measurement dialog: the choice as the widgets give it, the channels a node has, the
// level limit and the meter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>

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

}  // namespace
