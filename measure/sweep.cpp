#include "measure/sweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "measure/fft.h"

namespace measure {

namespace {

// Raised cosine from 0 at a to 1 at b.
double Rise(double x, double a, double b) {
  if (x <= a) return 0;
  if (x >= b) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * (x - a) / (b - a));
}

}  // namespace

std::vector<double> ExponentialSweep(const SweepSpec& spec) {
  const size_t n = static_cast<size_t>(std::lround(spec.seconds * spec.rate));
  const double rate = std::log(spec.to / spec.from);  // octaves as e-folds over the sweep
  const double t = spec.seconds;
  // The times at which the sweep passes 2 * from and to / 2^(1/8).
  const double fadeIn = t * std::log(2.0) / rate;
  const double fadeOut = t - t * std::log(std::pow(2.0, 1.0 / 8)) / rate;
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) {
    const double s = static_cast<double>(i) / spec.rate;
    const double phase = 2 * std::numbers::pi * spec.from * t / rate * (std::exp(s * rate / t) - 1);
    out[i] = std::sin(phase) * Rise(s, 0, fadeIn) * (1 - Rise(s, fadeOut, t));
  }
  return out;
}

size_t FastFftSize(size_t minimum) {
  for (size_t n = std::max<size_t>(minimum, 1);; ++n) {
    size_t m = n;
    for (size_t p : {2, 3, 5, 7})
      while (m % p == 0)
        m /= p;
    if (m == 1) return n;
  }
}

Deconvolver::Deconvolver(const std::vector<double>& sweep, const SweepSpec& spec,
                         size_t captureLength)
    : size_(FastFftSize(captureLength + sweep.size())), captureLength_(captureLength) {
  const std::vector<std::complex<double>> x = FftOfSize(size_).Forward(sweep.data(), sweep.size());
  double peak = 0;
  for (const auto& v : x)
    peak = std::max(peak, std::norm(v));
  // Regularisation: negligible across the sweep's band, as large as the sweep's own power two
  // octaves below its start (where the subsonic filter is -48 dB already) and a third of an
  // octave above its end: there is nothing but noise to amplify.
  const double edge = std::pow(2.0, 1.0 / 3);
  inverse_.resize(x.size());
  for (size_t k = 0; k < x.size(); ++k) {
    const double f = static_cast<double>(k) * spec.rate / static_cast<double>(size_);
    double outside = 0;  // across the band, without a logarithm per bin
    if (f <= 0) {
      outside = 1;
    } else if (f < spec.from / 2) {
      outside = 1 - Rise(std::log(f), std::log(spec.from / 4), std::log(spec.from / 2));
    } else if (f > spec.to) {
      outside = Rise(std::log(f), std::log(spec.to), std::log(spec.to * edge));
    }
    const double epsilon = peak * (1e-9 + outside);
    inverse_[k] =
        SubsonicFilter(f, spec.from) * std::conj(x[k]) * (1 / (std::norm(x[k]) + epsilon));
  }
}

std::complex<double> SubsonicFilter(double hz, double corner) {
  if (hz <= 0) return 0;
  const std::complex<double> s(0, hz / corner);  // normalised to the corner
  const std::complex<double> s2 = s * s;
  const std::complex<double> below = (s2 + 0.7653668647 * s + 1.0) * (s2 + 1.8477590650 * s + 1.0);
  // a / b as a * conj(b) / |b|^2: the library's division guards against infinities that
  // cannot occur here and costs more than the rest of the inverse filter.
  return s2 * s2 * std::conj(below) / std::norm(below);
}

std::vector<double> Deconvolver::ImpulseResponse(const std::vector<float>& capture) const {
  RealFft& fft = FftOfSize(size_);
  double* samples = fft.Samples();
  const size_t count = std::min(capture.size(), size_);
  std::copy(capture.begin(), capture.begin() + static_cast<std::ptrdiff_t>(count), samples);
  std::fill(samples + count, samples + size_, 0.0);
  fft.Forward();
  std::complex<double>* spectrum = fft.Spectrum();
  // The inverse transform's 1 / N is folded in here.
  const double scale = 1.0 / static_cast<double>(size_);
  for (size_t k = 0; k < inverse_.size(); ++k)
    spectrum[k] *= inverse_[k] * scale;
  fft.Inverse();
  return std::vector<double>(samples, samples + size_);
}

}  // namespace measure
