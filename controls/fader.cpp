/*
 * Draws a vertical gain scale with a draggable thumb and reports the user's changes to the parent.
 * Painting turns the value into a row with ValueToRow and dragging turns a row back with
 * RowToValue, so the two must stay inverse over the geometry that PlaceTrack sets. A drag runs
 * from press through moves to release, with drag_ and pressValue_ carrying its state in between.
 */
#include "controls/fader.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "controls/control_support.h"
#include "resources/resources.h"
#include "ui/colours.h"
#include "ui/messages.h"
#include "ui/paint.h"

namespace {
constexpr int kMinimum = -10;
constexpr int kMaximum = 10;
constexpr int kLabelStep = 4;
constexpr int kIntervals = 5;
constexpr double kMinimumStep = 0.001;
const QColor kTrackColour{2, 2, 2};
}  // namespace

RingWnd_WndVGain::RingWnd_WndVGain(QWidget* parent, const QRect& rect)
    : ui::Window(parent), thumb_(resources::ImagePath(105)), labelFont_(ui::SongFont(9, 500)) {
  ui::SetOpaquePaint(this);
  // Gives 10, 6, 2, -2, -6, -10. The label count, kLabelStep and kIntervals must agree with the
  // range: 5 intervals * 4 = 20.
  for (size_t i = 0; i < labels_.size(); ++i)
    labels_[i].Set(QString::number(kMaximum - static_cast<int>(i) * kLabelStep), labelFont_);
  // Placed from rect directly, so the track is valid even before the first resize event arrives.
  PlaceTrack(rect.size());
  controls::PlaceChild(this, rect);
}

void RingWnd_WndVGain::PlaceTrack(const QSize& size) {
  const int third = size.width() / 3;
  trackLeft_ = size.width() - third;
  trackRight_ = trackLeft_ + 5;
  trackTop_ = 10;
  trackBottom_ = size.height() - 10;
  trackHeight_ = size.height() - 20;
}

void RingWnd_WndVGain::resizeEvent(QResizeEvent*) {
  PlaceTrack(size());
}

void RingWnd_WndVGain::SetValue(double value) {
  const double snapped = controls::SnapToGrid(value, step_);
  if (snapped == value_) return;
  value_ = snapped;
  update();
}

void RingWnd_WndVGain::SetStep(double step) {
  if (std::fabs(step) < kMinimumStep) return;
  // The current value is not snapped again; the new step counts from the next SetValue or drag.
  step_ = step;
}

double RingWnd_WndVGain::ValueToRow(double value) const {
  const double v = std::clamp(value, double{kMinimum}, double{kMaximum});
  // With trackHeight_ 100 and trackTop_ 10, +10 gives row 10, 0 gives 100 / 20 * 10 + 10 = 60, and
  // -10 gives row 110.
  return static_cast<double>(trackHeight_) / (kMaximum - kMinimum) * (kMaximum - v) + trackTop_;
}

double RingWnd_WndVGain::RowToValue(int row) const {
  // A widget 20 pixels high or less has no track, and the division below needs a positive height.
  if (trackHeight_ <= 0) return kMinimum;
  const double v =
      kMaximum - static_cast<double>(kMaximum - kMinimum) / trackHeight_ * (row - trackTop_);
  return std::clamp(v, double{kMinimum}, double{kMaximum});
}

void RingWnd_WndVGain::paintEvent(QPaintEvent*) {
  // Straight into the backing store: every pixel is covered, and the scale's texts are laid
  // out once.
  QPainter p(this);
  p.fillRect(rect(), ui::kFaceColour);
  p.setFont(labelFont_);
  p.setPen(Qt::black);
  const int pitch = trackHeight_ / kIntervals;
  const int labelRight = width() / 3;
  for (int i = 0; i <= kIntervals; ++i) {
    const int y = trackTop_ + i * pitch;
    labels_[static_cast<size_t>(i)].Draw(p, QRect(0, y, labelRight, 8),
                                         Qt::AlignRight | Qt::TextDontClip);
    // The tick on the line where maximum = i * intervals stops short of the track.
    const int tickEnd = kMaximum == i * kIntervals ? trackLeft_ - 3 : trackRight_ + 3;
    // Leaves out ticks for which a narrow widget has no room.
    if (tickEnd > labelRight + 5)
      p.fillRect(labelRight + 5, y + 1, tickEnd - labelRight - 5, 1, Qt::black);
  }
  // The groove runs 8 pixels past both ends of the value range, leaving room for the thumb at the
  // extremes.
  p.fillRect(trackLeft_, trackTop_ - 8, trackRight_ - trackLeft_, trackBottom_ - trackTop_ + 16,
             kTrackColour);
  p.drawImage(trackLeft_ - 5, static_cast<int>(ValueToRow(value_)) - 9, thumb_);
}

void RingWnd_WndVGain::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  const int cx = controls::HalfDown(trackLeft_ + trackRight_);
  const int ty = static_cast<int>(ValueToRow(value_));
  // Only a press on the thumb grabs it; elsewhere the fader does not jump.
  if (std::abs(pos.x() - cx) > 6 || std::abs(pos.y() - ty) > 8) return;
  drag_.Begin(pos.y());
  // Kept as it is, even off the scale: with a value of 12, a plain click leaves 12.
  pressValue_ = value_;
  update();
}

double RingWnd_WndVGain::DragTo(int row) {
  const int at = drag_.Follow(row);
  // The thumb's row stands for a range of values: back on the pressed row, the value is the
  // one it had, not the row's own (a click must not turn 4.9 into 5.0).
  if (at == drag_.Start()) return pressValue_;
  return controls::SnapToGrid(RowToValue(at), step_);
}

void RingWnd_WndVGain::NotifyValue() {
  NotifyParent(ui::kMsgFaderMoved, controls::PointerWParam(&value_), 0);
}

void RingWnd_WndVGain::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_.Active()) return;
  const double before = value_;
  // value_ is stored before NotifyValue because the parent receives a pointer to it.
  value_ = DragTo(event->position().toPoint().y());
  if (value_ != before) update();
  if (controls::MovedByStep(before, value_, step_)) NotifyValue();
}

void RingWnd_WndVGain::mouseReleaseEvent(QMouseEvent* event) {
  if (!drag_.Active() || event->button() != Qt::LeftButton) return;
  drag_.End();
  // Follow and Start are still used after End, so drag_ has to keep its positions beyond the end
  // of the drag.
  value_ = DragTo(event->position().toPoint().y());
  update();
  // Sent without comparing values, so the parent gets the final value even if the last move was
  // smaller than a step.
  NotifyValue();
}
