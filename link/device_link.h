#pragma once
// The device link: the serial port, the transmit ring and the receive assembly of the one
// connection to the device.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "link/link_owner.h"
#include "link/protocol.h"
#include "link/serial_port.h"

namespace devlink {

class DeviceLink {
 public:
  DeviceLink() = default;
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;
  ~DeviceLink();

  // Opens COMn (n = 1..10) at 57600 8N1 and empties both buffers; 0 or -1.
  int OpenLink(int port);
  // -1 when the port is not open; read mode non-blocking for a nonzero flag, else blocking.
  int SetNonBlockingReads(int flag);
  // Closes the port after a failed attempt and empties both buffers; -1 when it was not open.
  int CloseLink();

  bool IsPortOpen() const { return serial_.IsOpen(); }
  // errno of the last OpenLink that failed to open its port (0 when it opened).
  int LastOpenError() const { return lastOpenError_; }

  CSerial& Serial() { return serial_; }

 private:
  void ClearTransmitRing();
  void ClearAssembly();

  CSerial serial_;

  // The link lock: guards the transmit ring and the handshake write.
  mutable std::mutex linkMutex_;
  std::array<uint8_t, kLinkBufferSize> ring_{};
  size_t writeIndex_ = 0;
  size_t readIndex_ = 0;
  size_t count_ = 0;

  // Touched only by the receive worker, and by open and close while it is stopped.
  std::array<uint8_t, kLinkBufferSize> assembly_{};
  size_t assemblyLength_ = 0;

  int lastOpenError_ = 0;
};

// The program's one link object.
DeviceLink& TheLink();

}  // namespace devlink
