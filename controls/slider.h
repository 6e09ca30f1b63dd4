#pragma once
#include <QImage>

#include "controls/control_support.h"
#include "ui/window.h"

class QLabel;

// Horizontal slider with a bitmap thumb and a value label at its right end. Drags reach the
// parent as kMsgSliderValue with wParam = (idHigh << 8) | idLow and lParam = pointer to the
// slider's value (valid during the call): on every move of at least 1 and once on release.
//
// Label modes: 0 "%dHz"; 1 and 2 "%dHz" reading "pass" at 20 and 200; 3 "%dKHz"; 4 and 5
// "%dKHz" reading "pass" at 16 and 20; 6 "%ddb"; 7 "%dms"; any other a plain "%d".
class RingWnd_WndHSlider : public ui::Window {
 public:
  RingWnd_WndHSlider(QWidget* parent, const QRect& rect);

  // Limits and value are truncated to whole numbers. Called right after creation.
  void Setup(int idLow, int idHigh, int labelMode, double maximum, double minimum, double value);
  // Snapped to a whole number; no notification. Values off the range are kept and drawn at its
  // nearest end.
  void SetValue(double value);
  double GetValue() const { return value_; }
  void SetMax(double maximum);
  int GetMax() const { return maximum_; }
  int GetMin() const { return minimum_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PlaceTrack(const QSize& size);
  double ClampToRange(double value) const;
  double ValueToColumn(double value) const;
  double ColumnToValue(int column) const;
  double DragTo(int column);
  // The label shows the state at once; the track follows on the next paint.
  void Refresh();
  void NotifyValue();

  int minimum_ = 0;
  int maximum_ = 100;
  double value_ = 0.0;
  int idLow_ = 0;
  int idHigh_ = 0;
  int labelMode_ = 0;
  controls::AxisDrag drag_;
  double pressValue_ = 0.0;  // when the press caught the thumb
  int trackLeft_ = 0;
  int trackTop_ = 0;
  int trackRight_ = 0;
  int trackBottom_ = 0;
  int trackWidth_ = 0;
  QLabel* label_;
  QImage thumb_;
};

namespace controls {
// The slider label's text for a value in a label mode.
QString SliderLabelText(int labelMode, double value);
}  // namespace controls
