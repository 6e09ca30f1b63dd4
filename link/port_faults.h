#pragma once
// Why a port could not be opened, and the sentence the window and veltrano-tune tell the user.
#include <cstdint>
#include <string>
#include <string_view>

namespace devlink {

enum class PortFault : uint8_t {
  kNone,
  kMissing,         // no such port
  kNoAccess,        // the user may not open it
  kInUse,           // another program holds it
  kNotASerialPort,  // the name leads to something else, such as a folder
  kOther,
};

// The fault behind errno `error` of a failed open.
PortFault PortFaultOf(int error);

// Whether the package's udev rule is in place; a USB adapter plugged in before it was must be
// plugged in again to be given to the user.
bool UdevRuleInstalled();

// How the user names the port: "串口3" for COM3 and the device file it resolves to, else the
// name itself.
std::string PortLabel(std::string_view name);

// One sentence that names the port and why opening it failed with errno `error`, e.g.
// "串口2已被其他程序占用"; udevRule: the udev rule is installed.
std::string DescribeOpenFailure(std::string_view name, int error, bool udevRule);

}  // namespace devlink
