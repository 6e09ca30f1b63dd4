#pragma once
#include <QFont>
#include <QString>
#include <array>

#include "ui/window.h"

namespace controls {

// Texts of a status code: byValue[v] for 0 <= v < 12, nullptr meaning the number itself;
// otherwise for any other value (nullptr again meaning the number).
struct IndicatorTexts {
  std::array<const char*, 12> byValue;
  const char* otherwise;
};

// A bordered read-only field showing a device status code as text, centred in one line.
class StatusIndicator : public ui::Window {
 public:
  // Truncated toward zero; repaints.
  void SetValue(double value);
  double GetValue() const { return value_; }
  QString Text() const;

 protected:
  StatusIndicator(QWidget* parent, const QRect& rect, const IndicatorTexts& texts);
  void paintEvent(QPaintEvent* event) override;

 private:
  const IndicatorTexts& texts_;
  int value_ = 0;
  QFont font_;
};

}  // namespace controls

// Incoming bit-stream format: "NO DATA", "AC3", "DTS", "PCM", "ANALOG".
class RingWnd_WndCodeFormat : public controls::StatusIndicator {
 public:
  RingWnd_WndCodeFormat(QWidget* parent, const QRect& rect);
};

// Channel of the noise test: "OFF", "FL", "CENT", "FR", "SR", "SL", "SW".
class RingWnd_WndNoiseTest : public controls::StatusIndicator {
 public:
  RingWnd_WndNoiseTest(QWidget* parent, const QRect& rect);
};

// Listening mode: "PCM 2.1CH", "PCM 5.1CH", "AC3 5.1CH", ...; unknown modes show the number.
class RingWnd_WndListenMode : public controls::StatusIndicator {
 public:
  RingWnd_WndListenMode(QWidget* parent, const QRect& rect);
};
