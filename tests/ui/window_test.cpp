/*
 * Checks how windows pass messages and timers, how OR painting mixes pixels, and how file filters
 * and fonts are translated for Qt. The message tests use a Window that stores what reaches
 * OnMessage, so they can inspect the arguments after the call.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/paint.h"

namespace ui {
namespace {

struct Recorder : Window {
  using Window::Window;
  struct Msg {
    unsigned msg;
    uintptr_t w;
    intptr_t l;
  };
  std::vector<Msg> seen;
  intptr_t OnMessage(unsigned msg, uintptr_t w, intptr_t l) override {
    seen.push_back({msg, w, l});
    // An arbitrary non-zero answer: seeing it at the sender proves the handler's result travels
    // back.
    return 7;
  }
};

TEST(Window, NotifyParentSkipsPlainWidgets) {
  Recorder top;
  QWidget middle(&top);
  Window child(&middle);
  EXPECT_EQ(child.ParentWindow(), &top);
  EXPECT_EQ(child.NotifyParent(kMsgSliderValue, PackId(3, 138), 5), 7);
  ASSERT_EQ(top.seen.size(), 1u);
  // Written as a number so that a changed constant fails here.
  EXPECT_EQ(top.seen[0].msg, 1143u);
  EXPECT_EQ(IdLow(top.seen[0].w), 138u);
  EXPECT_EQ(IdHigh(top.seen[0].w), 3u);
  EXPECT_EQ(Window::SendMessage(nullptr, kWmTimer), 0);
}

TEST(Window, TimerArrivesAsMessage) {
  Recorder w;
  w.SetTimer(1, 10);
  // Timers need a running event loop, which this macro keeps turning while it waits.
  QTRY_VERIFY_WITH_TIMEOUT(!w.seen.empty(), 5000);
  EXPECT_EQ(w.seen[0].msg, kWmTimer);
  EXPECT_EQ(w.seen[0].w, 1u);
  w.KillTimer(1);
}

TEST(Paint, OrMixCombinesPixels) {
  OffscreenPaint paint(QSize(4, 1));
  paint.Painter().fillRect(0, 0, 4, 1, QColor(0x10, 0x20, 0x00));
  paint.SetOrMix(true);
  paint.Painter().fillRect(0, 0, 2, 1, QColor(0x01, 0x00, 0x40));
  const QImage& img = paint.Finish();
  // Per channel: 0x10|0x01 = 0x11, 0x20|0x00 = 0x20, 0x00|0x40 = 0x40. Pixel 3 lies outside the
  // second fill.
  EXPECT_EQ(img.pixelColor(0, 0), QColor(0x11, 0x20, 0x40));
  EXPECT_EQ(img.pixelColor(3, 0), QColor(0x10, 0x20, 0x00));
}

TEST(Dialogs, FilterConversion) {
  EXPECT_EQ(ToQtFilter(QStringLiteral("调音数据|*.slv;*.dat|所有文件|*.*||")),
            QStringLiteral("调音数据 (*.slv *.dat);;所有文件 (*.*)"));
}

TEST(Paint, SongFontResolvesToAChineseFace) {
  InstallFontSubstitutions();
  const QStringList subs = QFont::substitutes(QStringLiteral("宋体"));
  EXPECT_FALSE(subs.isEmpty());
  EXPECT_EQ(SongFont(9, 500).pointSize(), 9);
}

}  // namespace
}  // namespace ui
