#pragma once
// The device as the calibration run drives it: its state as it reports it, single parameters
// sent with the frame form each one travels in, and the whole state sent back.
//
// Speakers come first: Send refuses, and sends nothing for, a value outside the parameter's
// range or an address that no control edits.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "link/device_link.h"
#include "link/full_state.h"
#include "params/text.h"

namespace calibrate {

class Device {
 public:
  virtual ~Device() = default;
  // The value the device holds, as the run last read or set it.
  virtual double Get(int number, int sub) const = 0;
  // Queues one parameter; false, and nothing sent, outside its range.
  virtual bool Send(int number, int sub, double value) = 0;
  // Returns once the device has taken everything queued before, and reads its state back;
  // false when the link is lost.
  virtual bool Settle() = 0;
  // The whole state, as a block; the device reports it back, and that report replaces ours.
  virtual bool Restore(const devlink::FullStateBlock& block) = 0;
  // The state as a block, from what the device last reported and what was sent since.
  virtual devlink::FullStateBlock Block() const = 0;
};

// A device on a serial port, a pty or a network address, over the program's own link.
class LinkDevice : public Device, private devlink::LinkOwner {
 public:
  LinkDevice();
  ~LinkDevice() override;
  LinkDevice(const LinkDevice&) = delete;
  LinkDevice& operator=(const LinkDevice&) = delete;

  // Finds the device on port and reads its state; the reason when it could not.
  std::optional<params::Text> Open(const std::string& port);
  void Close();

  double Get(int number, int sub) const override;
  bool Send(int number, int sub, double value) override;
  bool Settle() override;
  bool Restore(const devlink::FullStateBlock& block) override;
  devlink::FullStateBlock Block() const override;

 private:
  class Values;
  void ReportStatus(uint64_t, int, devlink::LinkStatus, devlink::PortResult) override {}
  void ReportFrame(uint64_t attempt, std::vector<devlink::ParameterValue> values,
                   bool refresh) override;
  void ReportLinkLost(uint64_t attempt, devlink::LinkLoss loss) override;
  // Asks for the state and waits until its last frame is in.
  bool ReadState();

  devlink::DeviceLink link_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, double> values_;  // by params::AddressKey
  uint64_t dumps_ = 0;            // state reports completed
  bool lost_ = false;
};

}  // namespace calibrate
