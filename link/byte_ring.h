#pragma once
// A first-in first-out byte queue of fixed capacity: the link's transmit ring. It takes no lock
// of its own; its owner guards it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace devlink {

class ByteRing {
 public:
  explicit ByteRing(size_t capacity) : bytes_(capacity) {}

  size_t Capacity() const { return bytes_.size(); }
  size_t Size() const { return count_; }
  size_t Room() const { return bytes_.size() - count_; }

  // All or nothing: false, with nothing queued, when the bytes do not fit whole.
  bool Push(std::span<const uint8_t> bytes);
  // Moves the oldest bytes, as many as out holds, into out; returns how many.
  size_t Take(std::span<uint8_t> out);
  // A copy of the queued bytes, oldest first.
  std::vector<uint8_t> Contents() const;
  // Empties the ring and zeroes its bytes.
  void Clear();

 private:
  // Fills out from the ring, starting at from and wrapping at its end.
  void CopyOut(size_t from, std::span<uint8_t> out) const;

  std::vector<uint8_t> bytes_;
  size_t read_ = 0;
  size_t count_ = 0;
};

}  // namespace devlink
