#pragma once
// Port names: COMn as the program and its user name a port, the device file behind it, and
// whether that file can be had.
#include <string>
#include <string_view>

namespace devlink {

constexpr int kHighestComNumber = 10;

// COMn (n >= 1) names the file $VELTRANO_PORT_DIR/COMn, or else the n-th existing node of
// /dev/ttyUSB0..9, /dev/ttyACM0..9, /dev/ttyS0..9; empty when there is none. Other names are
// device paths and are returned unchanged.
std::string ResolvePortName(std::string_view name);

// The n of the port a user names: "COMn" or "comn" (n = 1..10), or a device file (a symlink
// such as /dev/serial/by-id/... included) that COMn resolves to. -1 when it names none.
int ComNumberOf(std::string_view name);

// Opens a port's device file as the port is used: read-write, no controlling terminal,
// non-blocking, and locked with flock against every other opener. The descriptor, or -1 with
// errno set, as open() does.
int OpenPortFile(const std::string& path);

enum class PortAvailability {
  kAvailable,  // it can be opened exclusively
  kMissing,    // it does not exist
  kInUse,      // another opener holds it, or access is denied
  kFailed,     // anything else
};

struct ProbeResult {
  PortAvailability availability;
  int systemError;  // errno of the failure, 0 when available
};

// Whether the port can be opened exclusively: it is opened and closed again at once.
ProbeResult ProbePort(std::string_view name);

}  // namespace devlink
