#pragma once
#include <QObject>
#include <QTimer>

#include "link/send_pacer.h"

// Pauses of the send pacer as single-shot timers on the UI thread. The calls die with the
// context object, so none can reach a pacer that has gone.
class QtScheduler : public devlink::Scheduler {
 public:
  explicit QtScheduler(QObject* context) : context_(context) {}
  void After(int milliseconds, std::function<void()> call) override {
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, context_, std::move(call));
  }

 private:
  QObject* context_;
};
