#pragma once
#include <QImage>

#include "ui/window.h"

namespace controls {

// When an arrow reports without auto-repeat, and with what.
struct ArrowTiming {
  unsigned message;
  bool sendsOnPress;
  bool sendsOnRelease;
  int imageId;
};

// A 10 x 20 arrow button that reports presses to its parent (wParam = lParam = 0). Without
// auto-repeat it sends once per click, on press or on release by its timing; with auto-repeat it
// sends on press, every 200 ms while held and once more on release.
class StepArrow : public ui::Window {
 public:
  void SetAutoRepeat(int flag) { autoRepeat_ = flag != 0; }
  bool IsPressed() const { return pressed_; }

  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

 protected:
  StepArrow(QWidget* parent, const QRect& rect, const ArrowTiming& timing);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Send() { NotifyParent(timing_.message, 0, 0); }

  const ArrowTiming& timing_;
  bool pressed_ = false;
  bool autoRepeat_ = false;
  QImage image_;
};

}  // namespace controls

// Steps down: without auto-repeat it acts on release. Sends kMsgStepDown.
class RingWnd_WndVDwn : public controls::StepArrow {
 public:
  RingWnd_WndVDwn(QWidget* parent, const QRect& rect);
};

// Steps up: without auto-repeat it acts on press. Sends kMsgStepUp.
class RingWnd_WndVUp : public controls::StepArrow {
 public:
  RingWnd_WndVUp(QWidget* parent, const QRect& rect);
};
