// The real auto-EQ dialogs on the offscreen platform: work behind a progress bar runs on its
// own thread and stops on "取消"; the preview holds the caller's chart and answers "应用" or
// "取消".
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <thread>

#include "ui/dialogs.h"

namespace {

// Compares the whole label, so a button is found only by its exact Chinese text. The search covers
// nested children too, and null means no match, which callers must check before clicking.
QPushButton* ButtonNamed(QWidget* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

// RunWithProgress hands out no pointer to its box, so the box is looked up among the application's
// top-level widgets; hidden ones are skipped.
QProgressDialog* OpenProgress() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) return p;
  }
  return nullptr;
}

TEST(ProgressDialog, RunsTheWorkOffTheWindowsThreadToItsEnd) {
  ui::QtDialogs dialogs;
  const std::thread::id window = std::this_thread::get_id();
  std::thread::id ranOn;
  const bool ran = dialogs.RunWithProgress(
      nullptr, QStringLiteral("自动均衡"), QStringLiteral("正在拟合"),
      [&](const std::atomic<bool>&, const std::function<void(double)>& progress) {
        ranOn = std::this_thread::get_id();
        progress(0.5);
        progress(1.0);
      });
  // Both checks are needed: a default thread id differs from the window's, so the second alone
  // would also hold if the work never ran.
  EXPECT_TRUE(ran);
  EXPECT_NE(ranOn, window);
}

TEST(ProgressDialog, CancelStopsTheWorkAndSaysSo) {
  ui::QtDialogs dialogs;
  bool pressed = false;
  // Queued before the blocking call, because the press can only happen once an event loop runs
  // inside it. A failed ASSERT leaves just this lambda, so pressed stays false and the check after
  // the call reports it.
  QTimer::singleShot(0, [&] {
    QProgressDialog* box = OpenProgress();
    ASSERT_NE(box, nullptr);
    QPushButton* cancel = ButtonNamed(box, QStringLiteral("取消"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    pressed = true;
  });
  bool sawCancel = false;
  const bool ran = dialogs.RunWithProgress(
      nullptr, QStringLiteral("自动均衡"), QStringLiteral("正在拟合"),
      [&](const std::atomic<bool>& cancel, const std::function<void(double)>&) {
        // Until "取消", with a bound so that a failed press ends the test instead of hanging it.
        for (long i = 0; i < 4'000'000'000L && !cancel; ++i)
          std::this_thread::yield();
        // The loop ends on the flag or on its bound; this records which.
        sawCancel = cancel;
      });
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(ran);
}

TEST(AutoEqDialog, ShowsTheChartAndTheBandsAndAnswersApplyOrCancel) {
  ui::QtDialogs dialogs;
  QWidget chart;
  const ui::AutoEqPreview preview{QStringLiteral("左声道: 均方根误差 2.00 dB → 1.00 dB"),
                                  {QStringLiteral("频段1 增益: 0.0 dB → -3.0 dB")},
                                  &chart};
  // Both rounds share one chart, so the second also needs the first to have released it.
  for (const char* answer : {"应用", "取消"}) {
    bool checked = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // An ASSERT that returns early would leave the modal dialog open and AskAutoEq waiting; the
      // guard rejects it then. After a click that has closed the dialog, it does nothing.
      const auto close = qScopeGuard([dialog] {
        if (dialog->isVisible()) dialog->reject();
      });
      EXPECT_TRUE(dialog->isAncestorOf(&chart));
      auto* list = dialog->findChild<QListWidget*>();
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->count(), 1);
      EXPECT_EQ(list->item(0)->text(), preview.lines.front());
      QPushButton* button = ButtonNamed(dialog, QString::fromUtf8(answer));
      ASSERT_NE(button, nullptr);
      button->click();
      checked = true;
    });
    const bool applied = dialogs.AskAutoEq(nullptr, QStringLiteral("自动均衡"), preview);
    EXPECT_TRUE(checked);
    // Expects true for "应用" and false for "取消".
    EXPECT_EQ(applied, QString::fromUtf8(answer) == QStringLiteral("应用"));
    // The chart lives on the stack, and a Qt parent deletes its children, so a dialog destroyed
    // while still its parent would delete it wrongly.
    EXPECT_EQ(chart.parentWidget(), nullptr) << "the chart is given back";
  }
}

}  // namespace
