#include "controls/step_arrows.h"

#include <QMouseEvent>

#include "controls/control_support.h"
#include "resources/resources.h"
#include "ui/colours.h"
#include "ui/messages.h"
#include "ui/paint.h"

namespace {
constexpr unsigned kRepeatTimer = 1;
constexpr int kRepeatMs = 200;

const controls::ArrowTiming kDownTiming{ui::kMsgStepDown, false, true, 107};
const controls::ArrowTiming kUpTiming{ui::kMsgStepUp, true, false, 106};
}  // namespace

namespace controls {

StepArrow::StepArrow(QWidget* parent, const QRect& rect, const ArrowTiming& timing)
    : ui::Window(parent), timing_(timing), image_(resources::ImagePath(timing.imageId)) {
  ui::SetOpaquePaint(this);
  PlaceChild(this, rect);
}

intptr_t StepArrow::OnMessage(unsigned msg, uintptr_t wParam, intptr_t) {
  if (msg == ui::kWmTimer && wParam == kRepeatTimer && pressed_ && autoRepeat_) Send();
  return 0;
}

void StepArrow::paintEvent(QPaintEvent*) {
  ui::OffscreenPaint paint(size());
  paint.Painter().fillRect(rect(), ui::kFaceColour);
  paint.Painter().drawImage(0, 0, image_);
  paint.CopyTo(this);
}

void StepArrow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pressed_) return;
  if (timing_.sendsOnPress || autoRepeat_) Send();
  pressed_ = true;
  // The repeat clock starts with the press, so the first repeat comes a full period after it.
  SetTimer(kRepeatTimer, kRepeatMs);
}

void StepArrow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  KillTimer(kRepeatTimer);
  if (timing_.sendsOnRelease || autoRepeat_) Send();
  pressed_ = false;
}

}  // namespace controls

RingWnd_WndVDwn::RingWnd_WndVDwn(QWidget* parent, const QRect& rect)
    : controls::StepArrow(parent, rect, kDownTiming) {}

RingWnd_WndVUp::RingWnd_WndVUp(QWidget* parent, const QRect& rect)
    : controls::StepArrow(parent, rect, kUpTiming) {}
