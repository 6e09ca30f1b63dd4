#pragma once
// Real FFTs of one size on FFTW3, planned once per object on buffers of its own, so that a
// transform neither allocates nor copies more than it must. One object is for one thread at a
// time; FFTW's planner is not thread-safe, so the planning is serialised.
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
  size_t Bins() const { return size_ / 2 + 1; }

  // The buffers the plans work on: Size() samples and Bins() bins.
  double* Samples() { return real_; }
  std::complex<double>* Spectrum() { return complex_; }
  // Samples() to Spectrum(), and back, unscaled (a round trip multiplies by Size()).
  void Forward();
  void Inverse();

  // in has at most Size() samples, zero-padded; the result has Bins() bins.
  std::vector<std::complex<double>> Forward(const double* in, size_t count);

 private:
  size_t size_;
  double* real_ = nullptr;
  std::complex<double>* complex_ = nullptr;
  void* forward_ = nullptr;
  void* inverse_ = nullptr;
};

// The transform of that size for this thread, planned once: planning computes FFTW's twiddle
// factors, which costs more than a transform.
RealFft& FftOfSize(size_t size);

}  // namespace measure
