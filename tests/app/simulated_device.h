#pragma once
// The main window online with the simulated device on a pty, as the end-to-end tests start.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "devicesim/simulator.h"
#include "link/device_link.h"
#include "link/full_state.h"
#include "link/tuning_diff.h"
#include "params/shared_flags.h"
#include "tests/support/pty_port.h"
#include "tests/support/test_dialogs.h"
#include "ui/menu_bar.h"

namespace testsupport {

// Keeps the event loop running until cond holds; false after the (generous) limit.
inline bool PumpUntil(const std::function<bool()>& cond,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  return true;
}

class SimulatedDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    params::ResetSharedFlags();
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    PrepareDevice(*sim_);
    window_ = std::make_unique<RingWnd_window>(link_, dialogs_);
    window_->show();
    ASSERT_TRUE(PumpUntil([this] { return window_->IsOnline(); }))
        << window_->StatusText(0).toStdString();
  }
  void TearDown() override {
    window_.reset();
    sim_.reset();
    params::ResetSharedFlags();
  }
  void Choose(unsigned id) { window_->Menu()->Action(id)->trigger(); }
  // A simulated device in its factory state on COM1, in place of the one there was.
  void StartDevice() {
    sim_.reset();
    devicesim::SimulatorOptions options;
    options.portDir = dir_.path();
    options.com = 1;
    ConfigureDevice(options);
    sim_ = std::make_unique<devicesim::Simulator>(options);
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
  }
  // True once the window shows the device's whole state, as it does after connecting.
  bool WindowShowsTheDevice() {
    return PumpUntil([this] {
      return devlink::DiffTunings(devlink::BuildFullStateBlock(*window_), sim_->StateBlock())
          .empty();
    });
  }
  // How the simulator is started (its log, faults).
  virtual void ConfigureDevice(devicesim::SimulatorOptions&) {}
  // What the device holds before the window connects to it.
  virtual void PrepareDevice(devicesim::Simulator&) {}

  devlink::testing::PortDir dir_;
  std::unique_ptr<devicesim::Simulator> sim_;
  devlink::DeviceLink link_;
  TestDialogs dialogs_;
  std::unique_ptr<RingWnd_window> window_;
};

}  // namespace testsupport
