#pragma once
// Real FFTs of one size on FFTW3, planned once per object. FFTW's planner is not thread-safe, so
// the planning is serialised; the transforms themselves run in parallel freely.
#include <complex>
#include <cstddef>
#include <vector>

namespace measure {

class RealFft {
 public:
  explicit RealFft(size_t size);
  ~RealFft();
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  size_t Size() const { return size_; }
  // in has at most Size() samples, zero-padded; the result has Size() / 2 + 1 bins.
  std::vector<std::complex<double>> Forward(const double* in, size_t count) const;
  // Size() samples, scaled so that Inverse(Forward(x)) == x.
  std::vector<double> Inverse(const std::vector<std::complex<double>>& spectrum) const;

 private:
  size_t size_;
  void* forward_ = nullptr;
  void* inverse_ = nullptr;
};

}  // namespace measure
