#pragma once
// From an impulse response to what a user reads: the arrival of the direct sound, and the
// magnitude and phase over frequency.
#include <cstddef>
#include <vector>

namespace measure {

// The direct sound in ir[0, limit): the first peak within 6 dB of the largest, with its
// position between samples from a parabola through the three samples around it. Negative when
// ir holds nothing but zeros.
double DirectSound(const std::vector<double>& ir, size_t limit);

struct Response {
  std::vector<double> hz;
  std::vector<double> db;     // 20 log10 |H|
  std::vector<double> phase;  // degrees, (-180, 180], referred to the reference instant
};

struct ResponseSpec {
  int rate = 48000;
  double from = 20, to = 21600;  // the band written out
  double windowSeconds = 0.5;    // of the impulse response after the direct sound
  double preSeconds = 0.002;     // before it, for the direct sound's own rise
  int pointsPerOctave = 48;      // and the power smoothing: 1 / pointsPerOctave octave
  double subsonicHz = 0;         // the deconvolution's SubsonicFilter, taken off; 0: none
};

// The response of ir from its direct sound on (both fractional sample indices), log-spaced and
// power smoothed over 1 / pointsPerOctave octave, its phase referred to `reference`: a timing
// reference's instant, which may come before the direct sound or after it.
Response FrequencyResponse(const std::vector<double>& ir, double direct, double reference,
                           const ResponseSpec& spec);

}  // namespace measure
