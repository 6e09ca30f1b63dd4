#pragma once
#include <cstdint>
#include <vector>

namespace devlink {

// One decoded value from the device.
struct ParameterValue {
  int number;
  int sub;
  double value;
};

// Link status reports (wParam = port, lParam = status of the scan).
enum LinkStatus : int {
  kStatusTrying = 0,
  kStatusOpenFailed = 1,
  kStatusHandshakeWriteFailed = 2,
  kStatusBadReply = 4,
  kStatusFound = 5,
  kStatusScanOver = 7,
};

// The port number of reports about a network port the scan was given: the owner knows its
// address. COMn is reported as n.
constexpr int kNetworkPort = 0;

// What the link reports to the main window. Called on worker threads; an implementation must
// hand the report over without waiting for the UI thread. Every report carries the connection
// attempt it belongs to, so that a late report of an attempt that has ended can be dropped.
class LinkOwner {
 public:
  virtual ~LinkOwner() = default;
  virtual void ReportStatus(uint64_t attempt, int port, int status) = 0;
  // One decoded frame: its values in order, then a chart refresh when refresh is set.
  virtual void ReportFrame(uint64_t attempt, std::vector<ParameterValue> values, bool refresh) = 0;
  // The port went away (hang-up or I/O error); the owner disconnects.
  virtual void ReportLinkLost(uint64_t attempt) = 0;
  // Why opening a port failed: the errno (port_faults.h tells what it means). Comes just
  // before that port's status kStatusOpenFailed, so the owner can say why.
  virtual void ReportOpenError(uint64_t, int /*port*/, int /*error*/) {}
  // The device stopped taking data: writes made no progress for the stall limit. Comes just
  // before ReportLinkLost.
  virtual void ReportOutputStalled(uint64_t) {}
  // As the link is lost: how many edits the device never got (frames still queued, taken by the
  // port but never sent on, or refused for lack of room). Polls are not counted. Comes just
  // before ReportLinkLost, and only when there are some.
  virtual void ReportUndelivered(uint64_t, int) {}
};

// Read and write access to every parameter, as the main window offers it.
class ParameterAccess {
 public:
  virtual ~ParameterAccess() = default;
  virtual double GetParameter(int number, int sub) = 0;
  virtual void SetParameter(int number, int sub, double value) = 0;
};

}  // namespace devlink
