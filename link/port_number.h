#pragma once
#include <string_view>

namespace devlink {

constexpr int kHighestComNumber = 10;

// The n of the port a user names: "COMn" or "comn" (n = 1..10), or a device file (a symlink
// such as /dev/serial/by-id/... included) that COMn resolves to. -1 when it names none.
int ComNumberOf(std::string_view name);

}  // namespace devlink
