#include "measure/fft.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace measure {

namespace {

std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

// Buffers from fftw_malloc, so that the plans may use SIMD alignment.
struct Buffer {
  explicit Buffer(size_t bytes) : data(fftw_malloc(bytes)) {}
  ~Buffer() { fftw_free(data); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  void* data;
};

}  // namespace

RealFft::RealFft(size_t size) : size_(size) {
  Buffer real(sizeof(double) * size_);
  Buffer complex(sizeof(fftw_complex) * (size_ / 2 + 1));
  const std::lock_guard<std::mutex> lock(PlannerLock());
  const int n = static_cast<int>(size_);
  forward_ = fftw_plan_dft_r2c_1d(n, static_cast<double*>(real.data),
                                  static_cast<fftw_complex*>(complex.data),
                                  FFTW_ESTIMATE | FFTW_UNALIGNED);
  inverse_ = fftw_plan_dft_c2r_1d(n, static_cast<fftw_complex*>(complex.data),
                                  static_cast<double*>(real.data), FFTW_ESTIMATE | FFTW_UNALIGNED);
}

RealFft::~RealFft() {
  const std::lock_guard<std::mutex> lock(PlannerLock());
  fftw_destroy_plan(static_cast<fftw_plan>(forward_));
  fftw_destroy_plan(static_cast<fftw_plan>(inverse_));
}

std::vector<std::complex<double>> RealFft::Forward(const double* in, size_t count) const {
  Buffer real(sizeof(double) * size_);
  auto* r = static_cast<double*>(real.data);
  count = std::min(count, size_);
  std::copy(in, in + count, r);
  std::fill(r + count, r + size_, 0.0);
  std::vector<std::complex<double>> out(size_ / 2 + 1);
  // std::complex<double> has fftw_complex's layout (FFTW's documentation relies on it); the
  // plans are unaligned ones, so any vector will do.
  fftw_execute_dft_r2c(static_cast<fftw_plan>(forward_), r,
                       reinterpret_cast<fftw_complex*>(out.data()));
  return out;
}

std::vector<double> RealFft::Inverse(const std::vector<std::complex<double>>& spectrum) const {
  std::vector<std::complex<double>> work(spectrum);  // c2r destroys its input
  work.resize(size_ / 2 + 1);
  Buffer real(sizeof(double) * size_);
  auto* r = static_cast<double*>(real.data);
  fftw_execute_dft_c2r(static_cast<fftw_plan>(inverse_),
                       reinterpret_cast<fftw_complex*>(work.data()), r);
  std::vector<double> out(r, r + size_);
  const double scale = 1.0 / static_cast<double>(size_);
  for (double& v : out)
    v *= scale;
  return out;
}

}  // namespace measure
