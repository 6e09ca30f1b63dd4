#pragma once
// "测量...", "导入测量...", "自动均衡", "清平声道" and "清除测量": a room measurement, made through
// the sound server or read from a file, drawn on one channel's chart under the response the
// channel's bands give it, those bands fitted to it, and a channel's bands made flat.
#include <QCoreApplication>
#include <QString>

#include <optional>

#include "eqmath/curve.h"

class QWidget;
class RingWnd_WndTabs;
namespace params {
class EditHistory;
struct EqChannel;
}  // namespace params
namespace ui {
class Dialogs;
}

namespace app {

class MeasurementCommands {
  Q_DECLARE_TR_FUNCTIONS(MeasurementCommands)

 public:
  MeasurementCommands(QWidget* parent, ui::Dialogs& dialogs, RingWnd_WndTabs& host,
                      params::EditHistory& history)
      : parent_(parent), dialogs_(dialogs), host_(host), history_(history) {}

  // Each returns the status text; empty when the user cancelled.
  QString Measure();
  QString Import();
  QString AutoEq();
  // "清平声道": a channel's peaking bands set to 0 dB as one undo step.
  QString Flatten();
  QString Clear();
  bool HasMeasurement() const { return channel_ != nullptr; }
  const params::EqChannel* Channel() const { return channel_; }
  // The measurement as read; empty without one.
  const eqmath::Curve& Measured() const { return measurement_; }

 private:
  QWidget* parent_;
  ui::Dialogs& dialogs_;
  RingWnd_WndTabs& host_;
  params::EditHistory& history_;
  // The channel whose chart shows the measurement, and the measurement as read.
  const params::EqChannel* channel_ = nullptr;
  eqmath::Curve measurement_;
  eqmath::Curve shownMeasurement_;  // as its chart draws it: smoothed, level aligned

  // Draws measurement on channel's chart, asking under title how it was measured where the
  // channel's bands are not flat: nothing when it landed, an empty text when the user
  // cancelled, else why the chart cannot take it.
  std::optional<QString> Land(const eqmath::Curve& measurement, const params::EqChannel& channel,
                              const QString& title);
};

}  // namespace app
