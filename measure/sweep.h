#pragma once
// The exponential sine sweep (Farina) and its inverse filter: a capture of the sweep through a
// room, deconvolved, is the room's impulse response.
#include <complex>
#include <cstddef>
#include <vector>

namespace measure {

struct SweepSpec {
  // Half the lowest and twice the highest frequency of interest, so that the fades fall
  // outside it.
  double from = 10;
  double to = 24000;
  double seconds = 3;
  int rate = 48000;
};

// The sweep with a peak of 1: a raised-cosine fade-in over its first octave and a fade-out over
// its last 1/8 octave, so that neither end clicks.
std::vector<double> ExponentialSweep(const SweepSpec& spec);

// The inverse filter of one sweep for captures up to a given length. It is built in the
// frequency domain, 1 / X where the sweep has energy and regularised towards zero outside its
// band (Kirkeby): Farina's time-reversed, amplitude-shaped sweep approximates it, and this one
// is exact across the band, fades included. Below the band it rolls off as SubsonicFilter: a
// brick wall there would ring for seconds, and a window of the response that cuts the ringing
// off would bend the low end; this filter's ringing is over in a few tens of milliseconds.
class Deconvolver {
 public:
  Deconvolver(const std::vector<double>& sweep, const SweepSpec& spec, size_t captureLength);

  // The impulse response: index 0 is the moment the sweep started to play, the harmonic
  // distortion products land at the end (negative times, wrapped). Its length is
  // at least captureLength + the sweep's. One thread at a time.
  std::vector<double> ImpulseResponse(const std::vector<float>& capture) const;

  size_t Length() const { return size_; }
  size_t CaptureLength() const { return captureLength_; }

 private:
  size_t size_ = 0;
  size_t captureLength_ = 0;
  std::vector<std::complex<double>> inverse_;  // size_ / 2 + 1 bins
};

// A 4th-order Butterworth high-pass at the sweep's start frequency: -0.02 dB an octave above it.
std::complex<double> SubsonicFilter(double hz, double corner);

// The smallest n >= minimum whose only prime factors are 2, 3, 5 and 7: FFTW is fast there.
size_t FastFftSize(size_t minimum);

}  // namespace measure
