#pragma once
// A DeviceLink whose transmit worker runs on a real pty, for tests that check what the
// program queues for the device.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "link/device_link.h"
#include "link/protocol.h"
#include "tests/support/frames.h"
#include "tests/support/pty_port.h"

namespace testsupport {

class OnlineLink {
 public:
  OnlineLink() : port_(dir_, 1) {
    ok_ = port_.Ok() && link_.OpenLink(1) == 0 && link_.StartTransmitWorker() == 0;
    if (ok_) {
      const Bytes start = port_.Read(devlink::kStartFrame.size());
      ok_ = start == Bytes(devlink::kStartFrame.begin(), devlink::kStartFrame.end());
    }
  }
  bool Ok() const { return ok_; }
  devlink::DeviceLink& Link() { return link_; }
  PtyPort& Port() { return port_; }
  // The next n bytes the device receives; Qt's events keep being processed meanwhile.
  Bytes Next(size_t n, int waitMs = 3000) { return port_.Read(n, waitMs, Pump); }
  // Everything that arrives within waitMs (to check that nothing was sent).
  Bytes Quiet(int waitMs = 300) { return port_.Drain(waitMs, Pump); }
  static void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

 private:
  PortDir dir_;
  PtyPort port_;
  devlink::DeviceLink link_;
  bool ok_ = false;
};

}  // namespace testsupport
