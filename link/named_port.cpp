/*
 * Opens the port a name selects and makes it current only on success.
 */
#include "link/named_port.h"

namespace devlink {

PortResult NamedPort::Open(std::string_view name) {
  if (IsOpen()) return PortError::kAlreadyOpen;
  SerialPort& port = For(name);
  const PortResult rc = port.Open(name);
  if (rc.Ok()) current_ = &port;
  return rc;
}

}  // namespace devlink
