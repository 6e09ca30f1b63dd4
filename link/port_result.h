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
};

// What a port operation returns: success, one of the errors above, or a failed system call
// with its errno. A bare PortError converts to a result. Aligned as wide as it is, so that an
// atomic of it stays lock-free (clang calls libatomic otherwise).
class alignas(8) PortResult {
 public:
  constexpr PortResult() = default;
  constexpr PortResult(PortError error) : error_(error) {}
  static constexpr PortResult System(int error) { return {PortError::kSystem, error}; }

  constexpr bool Ok() const { return error_ == PortError::kNone; }
  constexpr PortError Error() const { return error_; }
  // The errno of a failed system call, else 0.
  constexpr int SystemError() const { return systemError_; }
  friend constexpr bool operator==(const PortResult&, const PortResult&) = default;

 private:
  constexpr PortResult(PortError error, int systemError)
      : error_(error), systemError_(systemError) {}

  PortError error_ = PortError::kNone;
  int systemError_ = 0;
};

std::ostream& operator<<(std::ostream& out, PortError error);
std::ostream& operator<<(std::ostream& out, PortResult result);

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

}  // namespace devlink
