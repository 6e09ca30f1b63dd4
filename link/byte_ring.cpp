#include "link/byte_ring.h"

#include <algorithm>

namespace devlink {

bool ByteRing::Push(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return true;
  if (bytes.size() > Room()) return false;
  const size_t write = (read_ + count_) % bytes_.size();
  const size_t first = std::min(bytes.size(), bytes_.size() - write);
  std::copy_n(bytes.begin(), first, bytes_.begin() + static_cast<std::ptrdiff_t>(write));
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end(), bytes_.begin());
  count_ += bytes.size();
  return true;
}

size_t ByteRing::Take(std::span<uint8_t> out) {
  const size_t n = std::min(count_, out.size());
  CopyOut(read_, out.first(n));
  if (n == 0) return 0;
  read_ = (read_ + n) % bytes_.size();
  count_ -= n;
  return n;
}

std::vector<uint8_t> ByteRing::Contents() const {
  std::vector<uint8_t> copy(count_);
  CopyOut(read_, copy);
  return copy;
}

void ByteRing::Clear() {
  std::fill(bytes_.begin(), bytes_.end(), uint8_t{0});
  read_ = 0;
  count_ = 0;
}

void ByteRing::CopyOut(size_t from, std::span<uint8_t> out) const {
  const size_t first = std::min(out.size(), bytes_.size() - from);
  const auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(from);
  std::copy_n(start, first, out.begin());
  std::copy_n(bytes_.begin(), out.size() - first, out.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace devlink
