/*
 * Finds the COM number behind a name, read straight from its digits or else by resolving the name
 * and looking for the COMn that leads to the same canonical path.
 */
#include "link/port_number.h"

#include <charconv>
#include <filesystem>
#include <string>

#include "link/serial_port.h"

namespace devlink {

namespace {

int ParseComName(std::string_view name) {
  if (name.size() < 4) return -1;
  const std::string_view prefix = name.substr(0, 3);
  if (prefix != "COM" && prefix != "com") return -1;
  const std::string_view digits = name.substr(3);
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return -1;
  // COM10 gives 10, while COM0 and COM11 give -1, after which the caller tries the name as a path.
  return n >= 1 && n <= kHighestComNumber ? n : -1;
}

}  // namespace

int ComNumberOf(std::string_view name) {
  if (const int n = ParseComName(name); n > 0) return n;
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(std::string(name), error);
  if (error) return -1;
  for (int n = 1; n <= kHighestComNumber; ++n) {
    const std::string path = ResolvePortName("COM" + std::to_string(n));
    // A number with no node behind it has no path to compare.
    if (path.empty()) continue;
    if (std::filesystem::canonical(path, error) == wanted && !error) return n;
  }
  return -1;
}

}  // namespace devlink
