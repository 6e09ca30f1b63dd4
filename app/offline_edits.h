#pragma once
// Edits the device has not got (made while offline, or lost to a device that stopped reading)
// meet the device's own state on the next connection: the state is held until it is complete,
// and where the two differ the user says whose values stay.
#include <QCoreApplication>
#include <QString>
#include <functional>
#include <unordered_map>
#include <vector>

#include "link/full_state.h"
#include "link/link_owner.h"

class QWidget;
namespace ui {
class Dialogs;
}

namespace app {

class OfflineEdits {
  Q_DECLARE_TR_FUNCTIONS(OfflineEdits)

 public:
  // What the user is asked, in the language of the translators installed.
  static QString Question();
  static constexpr int kAnswerSendWindows = 0;
  static constexpr int kAnswerUseDevices = 1;

  // What the window does with the outcome: show a device report as it came, send its own
  // whole tuning, say what was done.
  struct Actions {
    std::function<void(const std::vector<devlink::ParameterValue>&, bool refresh)> apply;
    std::function<void()> sendWindows;
    std::function<void(const QString&)> status;
    // The device's whole state as it came, whatever the answer.
    std::function<void(const devlink::FullStateBlock&)> deviceState;
  };
  OfflineEdits(QWidget* parent, ui::Dialogs& dialogs, devlink::ParameterAccess& window,
               Actions actions)
      : parent_(parent), dialogs_(dialogs), window_(window), actions_(std::move(actions)) {}

  // The device did not get an edit.
  void MarkUnsent() { unsent_ = true; }
  bool HasUnsent() const { return unsent_; }
  // What the window shows is what the device holds (at start, or as an online link goes down
  // with every edit delivered); offline edits are measured against it.
  void TakeDeviceView();

  // The device was found: with unsent edits its reports are held from now on.
  void LinkUp();
  // The connection ended: what was held was the device's no longer; the edits stay unsent.
  void LinkDown();
  // True when the report was held instead of shown.
  bool Hold(const std::vector<devlink::ParameterValue>& values, bool refresh);
  // A poll tick: a device that never completes its state is asked about with what it sent.
  void Tick();

 private:
  void Settle();
  // The window's tuning with the held values in it: the device's, as far as it has sent it.
  devlink::FullStateBlock DeviceBlock();
  // What the question lists: the held values that differ from the window's.
  QString Differences();

  QWidget* parent_;
  ui::Dialogs& dialogs_;
  devlink::ParameterAccess& window_;
  Actions actions_;
  bool unsent_ = false;
  bool holding_ = false;
  bool asking_ = false;
  std::vector<devlink::ParameterValue> held_;
  bool heldRefresh_ = false;
  int holdTicks_ = 0;
  // The values the device had last, as the window showed them.
  std::unordered_map<int, double> deviceView_;
};

}  // namespace app
