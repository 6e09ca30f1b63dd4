#pragma once
#include <QImage>

#include "controls/control_support.h"
#include "ui/window.h"

class QLabel;

namespace controls {
// What the label shows after the number: a unit, and for a filter corner "pass" at the end
// value that switches the filter off. The numbers are the device tables' own; a value outside
// them shows the bare number.
enum class LabelMode : int {
  kHz = 0,
  kHzPass20 = 1,
  kHzPass200 = 2,
  kKHz = 3,
  kKHzPass16 = 4,
  kKHzPass20 = 5,
  kDb = 6,
  kMs = 7,
  kPlain = 8,
};
}  // namespace controls

// Horizontal slider with a bitmap thumb and a value label at its right end. Drags reach the
// parent as kMsgSliderValue with wParam = (idHigh << 8) | idLow and lParam = pointer to the
// slider's value (valid during the call): on every move of at least 1 and once on release.
class RingWnd_WndHSlider : public ui::Window {
 public:
  RingWnd_WndHSlider(QWidget* parent, const QRect& rect);

  // Limits and value are truncated to whole numbers. Called right after creation.
  void Setup(int idLow, int idHigh, controls::LabelMode labelMode, double maximum, double minimum,
             double value);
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
  controls::LabelMode labelMode_ = controls::LabelMode::kHz;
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
QString SliderLabelText(LabelMode labelMode, double value);
}  // namespace controls
