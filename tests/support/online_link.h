#pragma once
// A DeviceLink whose transmit worker runs on a real pty, for tests that check what the
// program queues for the device.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>

#include "link/device_link.h"
#include "link/protocol.h"
#include "tests/support/frames.h"
#include "tests/support/pty_port.h"

namespace testsupport {

class OnlineLink {
 public:
  OnlineLink() {
    if (port_.ok()) port_.LinkAs(dir_, 1);
    ok_ = port_.ok() && link_.OpenLink(1) == 0 && link_.StartTransmitWorker() == 0;
    if (ok_) {
      const Bytes start = port_.Read(devlink::kStartFrame.size(), 3000);
      ok_ = start == Bytes(devlink::kStartFrame.begin(), devlink::kStartFrame.end());
    }
  }
  bool Ok() const { return ok_; }
  devlink::DeviceLink& Link() { return link_; }
  devlink::testing::PtyPort& Port() { return port_; }
  // The next n bytes the device receives; Qt's events keep being processed meanwhile.
  Bytes Next(size_t n, int waitMs = 3000) { return port_.Read(n, waitMs, Pump); }
  // Everything that arrives within waitMs (to check that nothing was sent).
  Bytes Quiet(int waitMs = 300) { return port_.Collect(waitMs, Pump); }
  // As Next and Quiet, with the poll frames of an online window left out.
  Bytes NextCommands(size_t n, int waitMs = 3000) {
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (out.size() < n && std::chrono::steady_clock::now() < end) {
      const Bytes frame = port_.Read(devlink::kCommandFrameSize, 200, Pump);
      if (!IsPoll(frame)) out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
  }
  Bytes QuietCommands(int waitMs = 300) {
    const Bytes all = Quiet(waitMs);
    Bytes out;
    for (size_t i = 0; i < all.size(); i += devlink::kCommandFrameSize) {
      const Bytes frame(all.begin() + i,
                        all.begin() + std::min(all.size(), i + devlink::kCommandFrameSize));
      if (!IsPoll(frame)) out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
  }
  static bool IsPoll(const Bytes& frame) {
    return frame == Bytes(devlink::kPollFrame.begin(), devlink::kPollFrame.end());
  }
  static void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

 private:
  devlink::testing::PortDir dir_;
  devlink::testing::PtyPort port_;
  devlink::DeviceLink link_;
  bool ok_ = false;
};

}  // namespace testsupport
