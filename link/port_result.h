#pragma once
// What a port operation returns.
#include <cstdint>
#include <iosfwd>

namespace devlink {

// Why a port operation failed.
enum class PortError : uint8_t {
  kNone,
  kNotOpen,
  kAlreadyOpen,
  kNeedsTimedOpen,   // a finite time-out on a port opened untimed
  kInvalidArgument,  // a setting or kind the port does not have
  kTimeout,
  kCancelled,   // Interrupt cut the operation short
  kDeviceGone,  // hang-up or I/O error: the adapter or device went away
  kSystem,      // any other failed system call; its errno comes with it
  // A network server did not confirm line settings the port asked for; which ones come with it.
  kNotConfirmed,
  kFlooded,          // the peer sent more than the port could take, for too long
  kNegotiationLoop,  // a telnet server negotiated without end
};

// The line settings an RFC 2217 server confirms, as bits.
enum LineSetting : int {
  kSettingBaudRate = 1 << 0,
  kSettingDataSize = 1 << 1,
  kSettingParity = 1 << 2,
  kSettingStopSize = 1 << 3,
  kSettingFlowControl = 1 << 4,
};

// What a port operation returns: success, one of the errors above, or a failed system call
// with its errno. A bare PortError converts to a result. Aligned as wide as it is, so that an
// atomic of it stays lock-free (clang calls libatomic otherwise).
class alignas(8) PortResult {
 public:
  constexpr PortResult() = default;
  constexpr PortResult(PortError error) : error_(error) {}
  static constexpr PortResult System(int error) { return {PortError::kSystem, error}; }
  // settings: the LineSetting bits the server did not confirm.
  static constexpr PortResult NotConfirmed(int settings) {
    return {PortError::kNotConfirmed, settings};
  }

  constexpr bool Ok() const { return error_ == PortError::kNone; }
  constexpr PortError Error() const { return error_; }
  // The errno of a failed system call, else 0.
  constexpr int SystemError() const { return error_ == PortError::kSystem ? detail_ : 0; }
  // The LineSetting bits a server did not confirm, else 0.
  constexpr int Unconfirmed() const { return error_ == PortError::kNotConfirmed ? detail_ : 0; }
  friend constexpr bool operator==(const PortResult&, const PortResult&) = default;

 private:
  constexpr PortResult(PortError error, int detail) : error_(error), detail_(detail) {}

  PortError error_ = PortError::kNone;
  int detail_ = 0;
};

std::ostream& operator<<(std::ostream& out, PortError error);
std::ostream& operator<<(std::ostream& out, PortResult result);

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

}  // namespace devlink
