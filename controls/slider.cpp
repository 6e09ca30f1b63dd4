/*
 * Draws a horizontal slider with a text label and reports drags to the parent. ValueToColumn
 * places the thumb and ColumnToValue reads the mouse back, both using the geometry from PlaceTrack
 * and both limited by ClampToRange. A press on the thumb starts a drag, moves update value_ and
 * the label, and the release always sends a final notification. Values set from code go through
 * Refresh without notifying.
 */
#include "controls/slider.h"

#include <QLabel>
#include <QMouseEvent>
#include <array>
#include <cmath>
#include <optional>

#include "controls/control_support.h"
#include "resources/resources.h"
#include "ui/colours.h"
#include "ui/messages.h"
#include "ui/paint.h"

namespace {

constexpr double kStep = 1.0;
constexpr double kPassTolerance = 0.000001;
const QColor kTrackColour{2, 2, 2};

// In the order of controls::LabelMode; kPlain and beyond show the bare number.
struct LabelText {
  const char* unit;
  std::optional<double> passAt;  // the end value that means the filter is off
};

// Indexed by the numeric LabelMode, so rows and enum values must keep the same order; a new mode
// with a unit belongs before kPlain, which sets the array size.
constexpr std::array<LabelText, static_cast<size_t>(controls::LabelMode::kPlain)> kLabelTexts{{
    {"Hz", std::nullopt},
    {"Hz", 20.0},
    {"Hz", 200.0},
    {"KHz", std::nullopt},
    {"KHz", 16.0},
    {"KHz", 20.0},
    {"db", std::nullopt},
    {"ms", std::nullopt},
}};

}  // namespace

namespace controls {

QString SliderLabelText(LabelMode labelMode, double value) {
  const QString number = QString::number(TruncateToInt(value));
  const int index = static_cast<int>(labelMode);
  // kPlain is 8, the size of the table, so it falls out here together with unknown modes.
  if (index < 0 || index >= static_cast<int>(kLabelTexts.size())) return number;
  const LabelText& mode = kLabelTexts[static_cast<size_t>(index)];
  // Tests the untruncated value: in kHzPass20, 20.0 reads "pass", but 20.5 reads "20Hz".
  if (mode.passAt && std::fabs(value - *mode.passAt) < kPassTolerance) {
    return QStringLiteral("pass");
  }
  return number + QLatin1String(mode.unit);
}

}  // namespace controls

RingWnd_WndHSlider::RingWnd_WndHSlider(QWidget* parent, const QRect& rect)
    : ui::Window(parent), label_(new QLabel(this)), thumb_(resources::ImagePath(103)) {
  ui::SetOpaquePaint(this);
  // Done before the widget is placed, so the geometry does not depend on a resize event having
  // arrived.
  PlaceTrack(rect.size());
  ui::SetFaceColour(label_, ui::kFaceColour);
  controls::PlaceChild(label_, QRect(rect.width() - 43, 5, 43, 20));
  label_->setText(controls::SliderLabelText(labelMode_, value_));
  controls::PlaceChild(this, rect);
}

void RingWnd_WndHSlider::PlaceTrack(const QSize& size) {
  trackLeft_ = 8;
  trackTop_ = 5;
  // Keeps 50 pixels free on the right: 43 for the label and a gap of 7. A width of 258 gives a
  // track from 8 to 208, 200 pixels long.
  trackRight_ = size.width() - 50;
  trackBottom_ = size.height() - 5;
  trackWidth_ = trackRight_ - trackLeft_;
}

void RingWnd_WndHSlider::resizeEvent(QResizeEvent*) {
  PlaceTrack(size());
  label_->move(width() - 43, 5);
}

void RingWnd_WndHSlider::Setup(int idLow, int idHigh, controls::LabelMode labelMode, double maximum,
                               double minimum, double value) {
  idLow_ = idLow;
  idHigh_ = idHigh;
  labelMode_ = labelMode;
  maximum_ = controls::TruncateToInt(maximum);
  minimum_ = controls::TruncateToInt(minimum);
  value_ = controls::TruncateToInt(value);
  // Updates the label but requests no repaint, as the thumb is drawn with the first paint after
  // creation.
  label_->setText(controls::SliderLabelText(labelMode_, value_));
}

void RingWnd_WndHSlider::SetValue(double value) {
  value_ = controls::SnapToGrid(value, kStep);
  Refresh();
}

void RingWnd_WndHSlider::SetMax(double maximum) {
  // The value is not reduced to fit: 80 under a new maximum of 50 still reads 80, with the thumb
  // at the right end.
  maximum_ = controls::TruncateToInt(maximum);
  Refresh();
}

void RingWnd_WndHSlider::Refresh() {
  label_->setText(controls::SliderLabelText(labelMode_, value_));
  update();
}

double RingWnd_WndHSlider::ClampToRange(double value) const {
  // Minimum first: a maximum set below the minimum wins.
  if (value < minimum_) value = minimum_;
  if (value > maximum_) value = maximum_;
  return value;
}

double RingWnd_WndHSlider::ValueToColumn(double value) const {
  // Equal limits would divide by zero below, so the thumb rests at the left end.
  if (maximum_ == minimum_) return trackLeft_;
  // With a maximum below the minimum, ClampToRange yields the maximum for any number, which puts
  // the thumb at the right end.
  return trackLeft_ + (ClampToRange(value) - minimum_) * trackWidth_ /
                          (static_cast<double>(maximum_) - minimum_);
}

double RingWnd_WndHSlider::ColumnToValue(int column) const {
  // A widget 58 pixels wide or less has no track to measure against, so it answers with the
  // minimum, still subject to the maximum.
  if (trackWidth_ <= 0) return ClampToRange(minimum_);
  const double range = static_cast<double>(maximum_) - minimum_;
  // For 0 .. 100 on a 200-pixel track from column 8, column 108 gives 100 / 200 * 100 + 0 = 50.
  // Columns beyond the track end at the limits.
  return ClampToRange(range / trackWidth_ * (column - trackLeft_) + minimum_);
}

void RingWnd_WndHSlider::paintEvent(QPaintEvent*) {
  ui::OffscreenPaint paint(size());
  QPainter& p = paint.Painter();
  p.fillRect(rect(), ui::kFaceColour);
  // A QRect built from two points includes both corners, so the groove's last column is
  // trackRight_ - 3.
  p.fillRect(QRect(QPoint(trackLeft_, trackTop_ + 3), QPoint(trackRight_ - 3, trackBottom_ - 4)),
             kTrackColour);
  p.drawImage(static_cast<int>(ValueToColumn(value_)) - 8, trackTop_, thumb_);
  paint.CopyTo(this);
}

void RingWnd_WndHSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  const int cy = controls::HalfDown(trackTop_ + trackBottom_);
  const int tx = static_cast<int>(ValueToColumn(value_));
  // Only a press on the thumb grabs it; elsewhere the slider does not jump.
  if (pos.x() < tx - 4 || pos.x() > tx + 10 || std::abs(pos.y() - cy) > 5) return;
  drag_.Begin(pos.x());
  // Taken unclamped, so clicking the thumb of an off-range value does not pull it into the range.
  pressValue_ = value_;
  update();
}

double RingWnd_WndHSlider::DragTo(int column) {
  const int at = drag_.Follow(column);
  // The thumb is wider than a column: a click on it, or a drag back to where it was caught,
  // keeps the value it had (a high-pass of 63 Hz must not become 61 Hz by a click).
  if (at == drag_.Start()) return pressValue_;
  return controls::SnapToGrid(ColumnToValue(at), kStep);
}

void RingWnd_WndHSlider::NotifyValue() {
  NotifyParent(ui::kMsgSliderValue,
               ui::PackId(static_cast<unsigned>(idHigh_), static_cast<unsigned>(idLow_)),
               controls::PointerLParam(&value_));
}

void RingWnd_WndHSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!drag_.Active()) return;
  const double before = value_;
  // Stored before the notification, which passes the address of value_ rather than a copy.
  value_ = DragTo(event->position().toPoint().x());
  Refresh();
  // Compares with the value before this move, not with the one last reported.
  if (controls::MovedByStep(before, value_, kStep)) NotifyValue();
}

void RingWnd_WndHSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (!drag_.Active() || event->button() != Qt::LeftButton) return;
  drag_.End();
  // DragTo still asks drag_ for its positions after End, so ending a drag must not clear them.
  value_ = DragTo(event->position().toPoint().x());
  Refresh();
  // Sent even when nothing changed, so a plain click on the thumb also reports the value.
  NotifyValue();
}
