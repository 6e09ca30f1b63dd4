#pragma once
#include <QFont>
#include <QImage>
#include <array>

#include "controls/control_support.h"
#include "eqmath/eq_math.h"
#include "ui/paint.h"
#include "ui/window.h"

// Vertical gain fader with a fixed -10 .. +10 dB scale. The user drags its thumb; every move of
// at least one step and the release reach the parent as kMsgFaderMoved (wParam = pointer to
// the fader's value, valid during the call).
class RingWnd_WndVGain : public ui::Window {
 public:
  RingWnd_WndVGain(QWidget* parent, const QRect& rect);

  // Snapped to the step; no notification. Values off the scale are kept and drawn at its end.
  void SetValue(double value);
  // Steps below 0.001 in magnitude are refused.
  void SetStep(double step);
  double GetValue() const { return value_; }
  double GetStep() const { return step_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PlaceTrack(const QSize& size);
  double ValueToRow(double value) const;
  double RowToValue(int row) const;
  // Follows the mouse to a row and returns the snapped value there.
  double DragTo(int row);
  void NotifyValue();

  double value_ = 0.0;
  double step_ = eqmath::kDefaultGainStep;
  controls::AxisDrag drag_;
  double pressValue_ = 0.0;  // when the press caught the thumb
  int trackLeft_ = 0;
  int trackRight_ = 0;
  int trackTop_ = 0;
  int trackBottom_ = 0;
  int trackHeight_ = 0;
  QImage thumb_;
  QFont labelFont_;
  // The scale's numbers, laid out once.
  std::array<ui::CentredText, 6> labels_;
};
