/*
 * Turns the name a user gives a port into a file or address that can be opened, and decides which
 * names are acceptable. COMn is looked up among the files present at the call, and ComNumberOf
 * runs that lookup backwards by comparing canonical paths. Nothing is cached, so the same name may
 * lead elsewhere after an adapter comes or goes. A probe opens the file just as OpenPortFile does
 * for real use, while network names are only parsed, never connected to.
 */
#include "link/port_names.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "link/port_faults.h"

namespace devlink {

namespace {

// The n of "COMn" (n >= 1), and of "comn" as well when lowerCaseToo.
std::optional<int> ComNumber(std::string_view name, bool lowerCaseToo) {
  if (name.size() < 4) return std::nullopt;
  const std::string_view prefix = name.substr(0, 3);
  if (prefix != "COM" && !(lowerCaseToo && prefix == "com")) return std::nullopt;
  const std::string_view digits = name.substr(3);
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The digits must reach the end and fit an int: COM3x stops at the x and COM0 is below 1, so
  // both give none, while COM03 is 3.
  if (ec != std::errc{} || end != digits.data() + digits.size() || n < 1) return std::nullopt;
  return n;
}

// Denied access is folded into kInUse; an errno that means "not a serial port" ends in kFailed
// with the rest.
PortAvailability AvailabilityAfter(int error) {
  switch (PortFaultOf(error)) {
    case PortFault::kNone:
      return PortAvailability::kAvailable;
    case PortFault::kMissing:
      return PortAvailability::kMissing;
    case PortFault::kNoAccess:
    case PortFault::kInUse:
      return PortAvailability::kInUse;
    default:
      return PortAvailability::kFailed;
  }
}

}  // namespace

std::string ResolvePortName(std::string_view name) {
  // Upper case only: com3 is returned as a file path, although ComNumberOf takes it for port 3.
  const std::optional<int> number = ComNumber(name, false);
  if (!number) return std::string(name);
  const char* dir = std::getenv("VELTRANO_PORT_DIR");
  // The file is not checked here; one that is absent shows when it is opened.
  if (dir != nullptr && *dir != '\0') return std::string(dir) + "/COM" + std::to_string(*number);
  // USB adapters first: they are what a device is normally plugged into.
  int seen = 0;
  for (const char* family : {"/dev/ttyUSB", "/dev/ttyACM", "/dev/ttyS"}) {
    for (int i = 0; i < 10; ++i) {
      std::string path = family + std::to_string(i);
      // seen advances only for nodes that exist, so gaps close up: with ttyUSB0, ttyUSB2 and ttyS0
      // present, COM2 is ttyUSB2 and COM3 is ttyS0.
      if (::access(path.c_str(), F_OK) == 0 && ++seen == *number) return path;
    }
  }
  return {};
}

int ComNumberOf(std::string_view name) {
  // A number within the limit is returned whether or not a port is there; COM11 goes on and is
  // tried as a file name.
  if (const std::optional<int> n = ComNumber(name, true); n && *n <= kHighestComNumber) return *n;
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(std::string(name), error);
  if (error) return -1;
  for (int n = 1; n <= kHighestComNumber; ++n) {
    const std::string path = ResolvePortName("COM" + std::to_string(n));
    if (path.empty()) continue;
    // canonical() clears error when it succeeds, so one candidate that does not resolve is passed
    // over without spoiling the next.
    if (std::filesystem::canonical(path, error) == wanted && !error) return n;
  }
  return -1;
}

int OpenPortFile(const std::string& path) {
  // Without O_NONBLOCK, opening a tty may wait for a carrier.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // The lock comes first, so a port that another program holds is never reconfigured.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close() may overwrite errno, and the caller needs the one from flock.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

ProbeResult ProbePort(std::string_view name) {
  const std::string path = ResolvePortName(name);
  // Stands when COMn resolves to no file, so that it is reported as missing.
  int error = ENOENT;
  if (!path.empty()) {
    const int fd = OpenPortFile(path);
    error = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
  }
  return {AvailabilityAfter(error), error};
}

namespace {
constexpr std::string_view kSocketScheme = "socket://";
constexpr std::string_view kRfc2217Scheme = "rfc2217://";
}  // namespace

bool IsNetworkPortName(std::string_view name) {
  return name.starts_with(kSocketScheme) || name.starts_with(kRfc2217Scheme);
}

std::optional<NetworkAddress> ParseNetworkAddress(std::string_view name) {
  NetworkAddress address{NetworkProtocol::kRawTcp, {}, {}};
  if (name.starts_with(kSocketScheme)) {
    name.remove_prefix(kSocketScheme.size());
  } else if (name.starts_with(kRfc2217Scheme)) {
    address.protocol = NetworkProtocol::kRfc2217;
    name.remove_prefix(kRfc2217Scheme.size());
  } else {
    return std::nullopt;
  }
  std::string_view host;
  if (name.starts_with('[')) {
    const size_t close = name.find(']');
    // close + 1 is at most the size, so substr yields an empty piece rather than throwing. For
    // [::1]:4001 close is 4, the host is ::1, and dropping 6 characters leaves 4001.
    if (close == std::string_view::npos || name.substr(close + 1, 1) != ":") return std::nullopt;
    host = name.substr(1, close - 1);
    name.remove_prefix(close + 2);
  } else {
    const size_t colon = name.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = name.substr(0, colon);
    name.remove_prefix(colon + 1);
    // An IPv6 address needs its brackets to tell it from the port.
    if (host.find(':') != std::string_view::npos) return std::nullopt;
  }
  if (host.empty() || host.find_first_of(" /?#@[]") != std::string_view::npos) {
    return std::nullopt;
  }
  int port = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), port);
  // The port must fill the rest of the name: 4001/ fails at the slash. A minus sign does parse,
  // and falls to the lower bound.
  if (name.empty() || name.front() == '+' || ec != std::errc{} ||
      end != name.data() + name.size() || port < 1 || port > 65535) {
    return std::nullopt;
  }
  address.host = std::string(host);
  // Written back from the number, so 04001 becomes 4001.
  address.port = std::to_string(port);
  return address;
}

bool IsTtyDeviceFile(std::string_view name) {
  // /dev/../tmp/x begins with /dev/ but leads out of it, so such paths are refused before the
  // prefix counts for anything.
  if (!name.starts_with('/') || name.find("/../") != std::string_view::npos) return false;
  const std::string path(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // Waited for as COMn is: an adapter that comes later appears under /dev/.
    return errno == ENOENT && name.starts_with("/dev/") && !name.ends_with('/');
  }
  if (!S_ISCHR(info.st_mode)) return false;
  // sysfs names the class of most character devices; pseudo terminals have no entry there.
  const std::string subsystem = "/sys/dev/char/" + std::to_string(major(info.st_rdev)) + ":" +
                                std::to_string(minor(info.st_rdev)) + "/subsystem";
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(subsystem, error);
  // The link's last component is the class name, tty for a serial port. A failed read is accepted,
  // which is what lets pseudo terminals through.
  return error || target.filename() == "tty";
}

bool IsUsablePortName(std::string_view name) {
  return ComNumberOf(name) > 0 || ParseNetworkAddress(name).has_value() || IsTtyDeviceFile(name);
}

}  // namespace devlink
