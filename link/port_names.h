#pragma once
// Port names: COMn as the program and its user name a port, the device file behind it, and
// whether that file can be had; and the addresses of a device behind a network server.
#include <cstdint>
#include <optional>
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

// A port across the network: socket://HOST:PORT carries the device's bytes over TCP as they
// are, rfc2217://HOST:PORT speaks telnet with the com port control of RFC 2217.
enum class NetworkProtocol : uint8_t { kRawTcp, kRfc2217 };
struct NetworkAddress {
  NetworkProtocol protocol;
  std::string host;  // an IPv6 address without its brackets
  std::string port;  // 1..65535 in digits
};

// Whether the name is written as a network address (socket:// or rfc2217://), good or not.
bool IsNetworkPortName(std::string_view name);
// The address a well-formed socket:// or rfc2217:// name gives (an IPv6 host in brackets);
// none for anything else.
std::optional<NetworkAddress> ParseNetworkAddress(std::string_view name);

// A serial device file by its absolute path: a terminal device that is there, or a name under
// /dev/ for an adapter that is not plugged in yet. Other device nodes (/dev/zero) are not.
bool IsTtyDeviceFile(std::string_view name);

// What a user may name as the port to connect to: COMn (n = 1..10), a device file that one of
// them resolves to, any other serial device file, or a network address.
bool IsUsablePortName(std::string_view name);

}  // namespace devlink
