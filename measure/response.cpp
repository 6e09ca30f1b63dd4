/*
 * Locates the direct sound in an impulse response and turns a window around it into level and
 * phase at log-spaced frequencies. DirectSound gives a fractional index, by which
 * FrequencyResponse places its window; the reference instant affects the phase alone. Each level
 * is a mean power over a narrow band, while each phase comes from the single nearest bin.
 */
#include "measure/response.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "measure/fft.h"
#include "measure/sweep.h"

namespace measure {

double DirectSound(const std::vector<double>& ir, size_t limit) {
  limit = std::min(limit, ir.size());
  size_t loudest = 0;
  double peak = 0;
  for (size_t i = 0; i < limit; ++i) {
    if (std::abs(ir[i]) > peak) {
      peak = std::abs(ir[i]);
      loudest = i;
    }
  }
  if (peak <= 0) return -1;
  size_t at = loudest;
  for (size_t i = 0; i < loudest; ++i) {
    if (std::abs(ir[i]) >= peak / 2) {
      at = i;
      break;
    }
  }
  // Climb to the top of that peak.
  while (at + 1 < limit && std::abs(ir[at + 1]) > std::abs(ir[at]))
    ++at;
  if (at == 0 || at + 1 >= limit) return static_cast<double>(at);
  const double a = std::abs(ir[at - 1]), b = std::abs(ir[at]), c = std::abs(ir[at + 1]);
  const double curve = a - 2 * b + c;
  // With 0.5, 1 and 0.8 around the top, curve is -0.7 and the offset 0.21 samples, towards the
  // larger neighbour. A flat top stays on its sample.
  const double offset = curve < 0 ? 0.5 * (a - c) / curve : 0;
  return static_cast<double>(at) + std::clamp(offset, -0.5, 0.5);
}

Response FrequencyResponse(const std::vector<double>& ir, double direct, double reference,
                           const ResponseSpec& spec) {
  const auto pre = static_cast<ptrdiff_t>(std::ceil(spec.preSeconds * spec.rate));
  const auto start = std::max<ptrdiff_t>(0, static_cast<ptrdiff_t>(std::floor(direct)) - pre);
  const auto length = std::min<ptrdiff_t>(
      static_cast<ptrdiff_t>(ir.size()) - start,
      pre + static_cast<ptrdiff_t>(std::lround(spec.windowSeconds * spec.rate)));
  Response out;
  if (length <= 0) return out;
  // Zero-padded to a quarter of a hertz or finer, so that the finest smoothing has bins.
  RealFft& fft = FftOfSize(FastFftSize(
      std::max<size_t>(static_cast<size_t>(length), static_cast<size_t>(4 * spec.rate))));
  const std::vector<std::complex<double>> h =
      fft.Forward(ir.data() + start, static_cast<size_t>(length));
  const double binHz = static_cast<double>(spec.rate) / static_cast<double>(fft.Size());
  // The transform counts time from the window's start, so the reference is moved to that origin.
  const double shift = reference - static_cast<double>(start);  // samples
  const double half = std::pow(2.0, 0.5 / spec.pointsPerOctave);
  const double octaves = std::log2(spec.to / spec.from);
  // The default 20 to 21600 Hz spans 10.08 octaves, which gives 484 points, the last near 21387 Hz
  // rather than at the band's end.
  const int points = static_cast<int>(std::floor(octaves * spec.pointsPerOctave)) + 1;
  for (int i = 0; i < points; ++i) {
    const double f = spec.from * std::pow(2.0, static_cast<double>(i) / spec.pointsPerOctave);
    // At 20 Hz with 48 points per octave and bins of 0.25 Hz, the band runs from 79.4 to 80.6, so
    // bin 80 alone counts.
    const double lo = f / half / binHz, hi = f * half / binHz;
    const auto first = static_cast<size_t>(std::ceil(lo));
    const auto last = std::min(static_cast<size_t>(std::floor(hi)), h.size() - 1);
    double power = 0;
    if (first <= last) {
      for (size_t k = first; k <= last; ++k)
        power += std::norm(h[k]);
      power /= static_cast<double>(last - first + 1);
    } else {
      // Narrower than a bin: between the two around it.
      const auto k = std::min(static_cast<size_t>(f / binHz), h.size() - 2);
      const double w = f / binHz - static_cast<double>(k);
      power = (1 - w) * std::norm(h[k]) + w * std::norm(h[k + 1]);
    }
    const auto nearest = std::min(static_cast<size_t>(std::lround(f / binHz)), h.size() - 1);
    // Undoes the delay up to the reference. The angle uses the bin's own frequency, because
    // h[nearest] was taken there; using f would add an error that grows with shift.
    const double turn =
        2 * std::numbers::pi * static_cast<double>(nearest) * binHz * shift / spec.rate;
    std::complex<double> referred = h[nearest] * std::polar(1.0, turn);
    if (spec.subsonicHz > 0) {
      const std::complex<double> filter = SubsonicFilter(f, spec.subsonicHz);
      // conj(filter) / norm(filter) is 1 / filter, so the phase loses the filter's turn as the
      // power loses its gain.
      referred *= std::conj(filter) / std::norm(filter);
      power /= std::norm(filter);
    }
    double degrees = std::arg(referred) * 180 / std::numbers::pi;
    // arg can return minus pi, which belongs at +180 in the half-open range.
    if (degrees <= -180) degrees += 360;
    out.hz.push_back(f);
    // Zero power becomes -300 dB instead of minus infinity.
    out.db.push_back(10 * std::log10(std::max(power, 1e-30)));
    out.phase.push_back(degrees);
  }
  return out;
}

}  // namespace measure
