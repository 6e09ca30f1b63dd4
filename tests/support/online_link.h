#pragma once
// A DeviceLink whose transmit worker runs on a real pty, for tests that check what the
// program queues for the device.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <chrono>

#include "link/device_link.h"
#include "link/protocol.h"
#include "tests/support/frames.h"
#include "tests/support/pty_port.h"

namespace testsupport {

// A frame no part of the program sends.
constexpr std::array<uint8_t, 7> kMarker{0xFF, 0x5A, 0xEE, 0xEE, 0xEE, 0xEE, 0xB8};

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
  // Everything queued so far, to check what an action sent or that it sent nothing: a marker
  // frame goes through the ring behind it, so what arrives before the marker is all there is,
  // without waiting for silence.
  Bytes Quiet() {
    Pump();
    const Bytes marker(kMarker.begin(), kMarker.end());
    if (link_.EnqueueBytes(kMarker) != 0) return {};
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      const Bytes got = port_.Read(1, 100, Pump);
      out.insert(out.end(), got.begin(), got.end());
      if (out.size() >= marker.size() &&
          std::equal(marker.begin(), marker.end(), out.end() - marker.size())) {
        out.resize(out.size() - marker.size());
        return out;
      }
    }
    ADD_FAILURE() << "the marker frame never arrived";
    return out;
  }
  // As NextCommands and Quiet, with the poll frames of an online window left out.
  Bytes NextCommands(size_t n, int waitMs = 3000) {
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (out.size() < n && std::chrono::steady_clock::now() < end) {
      const Bytes frame = port_.Read(devlink::kCommandFrameSize, 200, Pump);
      if (!IsPoll(frame)) out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
  }
  Bytes QuietCommands() {
    const Bytes all = Quiet();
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
