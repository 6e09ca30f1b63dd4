#pragma once
// Why a port could not be opened, and the sentence the window and veltrano-tune tell the user.
#include <cstdint>
#include <string>
#include <string_view>

#include "link/port_result.h"
#include "params/text.h"

namespace devlink {

enum class PortFault : uint8_t {
  kNone,
  kMissing,         // no such port
  kNoAccess,        // the user may not open it
  kInUse,           // another program holds it
  kNotASerialPort,  // the name leads to something else, such as a folder
  // A network port.
  kUnknownHost,
  kRefused,         // nothing listens at that port
  kUnreachable,     // no route to the host
  kTimedOut,        // no answer to the connect
  kNotRfc2217,      // the server does not take up the com port option
  kClosedByServer,  // it closed the connection at once, as ser2net does when its port is taken
  kOther,
};

// The fault behind errno `error` of a failed open of a tty.
PortFault PortFaultOf(int error);
// The same for the port named, a tty or a network port (network_port.h says which errno means
// what there).
PortFault PortFaultOf(std::string_view name, int error);

// Whether a failed open says more than "no device": not for a serial port that is not there,
// nor for a failure without a cause; always for what a network server did wrong.
bool WorthTelling(std::string_view name, PortResult why);

// Whether the package's udev rule is in place; a USB adapter plugged in before it was must be
// plugged in again to be given to the user.
bool UdevRuleInstalled();

// How the user names the port: "串口3" for COM3 and the device file it resolves to, else the
// name itself.
params::Text PortLabel(std::string_view name);

// One sentence that names the port and why opening it failed with errno `error`, e.g.
// "串口2已被其他程序占用"; udevRule: the udev rule is installed.
params::Text DescribeOpenFailure(std::string_view name, int error, bool udevRule);
// The same for what opening the port returned: its errno, or the line settings a network
// server did not confirm, e.g. "rfc2217://rack:4001 没有确认串口设置: 波特率、停止位".
params::Text DescribeOpenFailure(std::string_view name, PortResult why, bool udevRule);

}  // namespace devlink
