/*
 * Formats ranges and byte counts as message text, writing each number exactly rather than rounded.
 */
#include "files/limits.h"

#include <charconv>
#include <string>

namespace files {

namespace {

// The shortest text that reads back as v: "23000", "0.01", "-60".
std::string Shortest(double v) {
  // to_chars ignores the locale, so the decimal mark is always a dot.
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc{} ? std::string(buffer, end) : std::string();
}

}  // namespace

params::Text RangeText(const Range& range) {
  std::string text = Shortest(range.min) + "～" + Shortest(range.max);
  if (!range.unit.empty()) {
    text += ' ';
    text += range.unit;
  }
  return params::Literal(std::move(text));
}

params::Text SizeText(size_t bytes) {
  constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB"};
  size_t unit = 0;
  // Divides only while no remainder is lost: 1048576 becomes "1 MiB", but 1536 stays "1536 B".
  while (unit + 1 < std::size(kUnits) && bytes >= 1024 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++unit;
  }
  return params::Literal(std::to_string(bytes) + ' ' + kUnits[unit]);
}

}  // namespace files
