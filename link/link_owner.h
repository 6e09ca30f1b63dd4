#pragma once
#include <cstdint>
#include <vector>

#include "link/port_result.h"

namespace devlink {

// One decoded value from the device.
struct ParameterValue {
  int number;
  int sub;
  double value;
};

// The steps of a scan, each reported with its port.
enum LinkStatus : int {
  kStatusTrying = 0,
  kStatusOpenFailed = 1,
  kStatusHandshakeWriteFailed = 2,
  kStatusBadReply = 4,
  kStatusFound = 5,
  kStatusScanOver = 7,
};

// The port number of reports about the port the scan was given by name, a network address or a
// device file that is no COMn: the owner knows the name. COMn is reported as n.
constexpr int kNetworkPort = 0;

// How a link that was up ended.
struct LinkLoss {
  enum class Cause : uint8_t {
    kGone,     // hang-up, I/O error, the server closed the connection
    kStalled,  // the device stopped taking data: writes made no progress for the stall limit
    kSilent,   // polls went unanswered: no valid frame for the silence limit
    kFlooded,  // the device or its server sent far more than a device can, for too long
    kNegotiationLoop,  // a telnet server negotiated without end
  };
  Cause cause = Cause::kGone;
  // The edits the device never got: frames still queued, taken by the port but never sent on,
  // or refused for lack of room. Polls are not counted.
  int undelivered = 0;
  friend bool operator==(const LinkLoss&, const LinkLoss&) = default;
};

// What the link reports to the main window. Called on worker threads; an implementation must
// hand the report over without waiting for the UI thread. Every report carries the connection
// attempt it belongs to, so that a late report of an attempt that has ended can be dropped.
// Each event is one report, complete in itself.
class LinkOwner {
 public:
  virtual ~LinkOwner() = default;
  // A step of the scan on port. why: for kStatusOpenFailed, what opening the port returned
  // (port_faults.h tells what its errno means); else success.
  virtual void ReportStatus(uint64_t attempt, int port, LinkStatus status, PortResult why) = 0;
  // One decoded frame: its values in order, then a chart refresh when refresh is set.
  virtual void ReportFrame(uint64_t attempt, std::vector<ParameterValue> values, bool refresh) = 0;
  // The link went away (hang-up, I/O error, stalled output); the owner disconnects.
  virtual void ReportLinkLost(uint64_t attempt, LinkLoss loss) = 0;
};

// Read and write access to every parameter, as the main window offers it.
class ParameterAccess {
 public:
  virtual ~ParameterAccess() = default;
  virtual double GetParameter(int number, int sub) = 0;
  virtual void SetParameter(int number, int sub, double value) = 0;
};

}  // namespace devlink
