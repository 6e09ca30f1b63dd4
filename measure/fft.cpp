/*
 * Wraps FFTW's real transforms in an object that owns two buffers and the plans bound to them, and
 * keeps one such object per size and thread. Making and destroying plans takes a process-wide
 * lock; running them takes none. Both directions share the buffers, so a result has to be read or
 * copied before the next transform.
 */
#include "measure/fft.h"

#include <fftw3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace measure {

namespace {

std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

RealFft::RealFft(size_t size) : size_(size) {
  real_ = static_cast<double*>(fftw_malloc(sizeof(double) * size_));
  // std::complex<double> has fftw_complex's layout, as FFTW's documentation says.
  complex_ = static_cast<std::complex<double>*>(fftw_malloc(sizeof(fftw_complex) * Bins()));
  auto* spectrum = reinterpret_cast<fftw_complex*>(complex_);
  const std::lock_guard<std::mutex> lock(PlannerLock());
  const int n = static_cast<int>(size_);
  forward_ = fftw_plan_dft_r2c_1d(n, real_, spectrum, FFTW_ESTIMATE);
  inverse_ = fftw_plan_dft_c2r_1d(n, spectrum, real_, FFTW_ESTIMATE);
}

RealFft::~RealFft() {
  {
    const std::lock_guard<std::mutex> lock(PlannerLock());
    fftw_destroy_plan(static_cast<fftw_plan>(forward_));
    fftw_destroy_plan(static_cast<fftw_plan>(inverse_));
  }
  fftw_free(real_);
  fftw_free(complex_);
}

void RealFft::Forward() {
  fftw_execute(static_cast<fftw_plan>(forward_));
}

void RealFft::Inverse() {
  // FFTW's complex-to-real transform may overwrite its input, so Spectrum() is not to be reused
  // afterwards.
  fftw_execute(static_cast<fftw_plan>(inverse_));
}

std::vector<std::complex<double>> RealFft::Forward(const double* in, size_t count) {
  count = std::min(count, size_);
  std::copy(in, in + count, real_);
  // The buffer still holds the previous transform's samples.
  std::fill(real_ + count, real_ + size_, 0.0);
  Forward();
  return std::vector<std::complex<double>>(complex_, complex_ + Bins());
}

RealFft& FftOfSize(size_t size) {
  thread_local std::map<size_t, std::unique_ptr<RealFft>> plans;
  // A new size inserts a null pointer, filled on the next line.
  std::unique_ptr<RealFft>& fft = plans[size];
  if (!fft) fft = std::make_unique<RealFft>(size);
  return *fft;
}

}  // namespace measure
