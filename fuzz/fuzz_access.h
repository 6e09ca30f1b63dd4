#pragma once
// Parameter storage for the harnesses: every value any block or frame writes. A flat table, so
// that the fuzzer's time goes to the code under test rather than to a map's comparisons.
#include <array>
#include <cstddef>

#include "link/link_owner.h"

namespace fuzzsupport {

class TableAccess : public devlink::ParameterAccess {
 public:
  static constexpr int kNumbers = 200;
  static constexpr int kSubs = 16;

  double GetParameter(int number, int sub) override {
    return InRange(number, sub) ? values_[Index(number, sub)] : 0.0;
  }
  void SetParameter(int number, int sub, double value) override {
    if (InRange(number, sub)) values_[Index(number, sub)] = value;
    ++writes_;
  }
  size_t Writes() const { return writes_; }

 private:
  static bool InRange(int number, int sub) {
    return number >= 0 && number < kNumbers && sub >= 0 && sub < kSubs;
  }
  static size_t Index(int number, int sub) {
    return static_cast<size_t>(number) * kSubs + static_cast<size_t>(sub);
  }
  std::array<double, kNumbers * kSubs> values_{};
  size_t writes_ = 0;
};

}  // namespace fuzzsupport
