#pragma once
// The response of the device's bands, as the charts draw it and the fitter scores it.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace eqmath {

// Stored per band as a signed integer and used as stored: any other non-negative value is
// computed as peaking, any other negative value as a low-pass that is never bypassed.
enum class EqBandKind : int32_t {
  Peaking = 0,
  HighPass = 1,
  FixedPeaking = 2,
  LowPass20k = -1,
  LowPass200 = -2,
  LowPass16k = -3,
};

struct EqBand {
  EqBandKind kind = EqBandKind::Peaking;
  double frequency = 0.0;  // Hz: centre for peaking kinds, corner for pass kinds
  double gain = 0.0;       // dB, ignored by pass kinds
  double q = 0.0;
};

constexpr int kMaxAxisLabels = 32;

// Equal-width segments between neighbouring labels, linear inside each segment.
struct FrequencyAxis {
  int count = 0;
  std::array<int32_t, kMaxAxisLabels> labels{};
  std::array<int32_t, kMaxAxisLabels> subdivisions{};  // grid lines per segment, drawing only
};

FrequencyAxis DefaultFrequencyAxis();
FrequencyAxis SubwooferFrequencyAxis();

// Labels from top to bottom; the first and the last give a linear dB scale.
struct GainAxis {
  int count = 0;
  std::array<int32_t, kMaxAxisLabels> labels{};
};

GainAxis DefaultGainAxis();

// Window pixels of the plot inside a chart.
struct PlotArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width = 0;
  int height = 0;
};

// The plot of a chart whose client area is clientWidth x clientHeight.
PlotArea PlotForClient(int clientWidth, int clientHeight);

// The device's own grids: whole hertz, tenths of a decibel, Q codes of 0.05.
constexpr double kFrequencyStep = 1.0;
constexpr double kDefaultGainStep = 0.1;
constexpr double kQStep = 0.05;

// A band's biquad at 48 kHz, unnormalised: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 +
// a2 z^-2). The charts evaluate it on the unit circle; the simulated device filters with it.
struct Biquad {
  double b0, b1, b2, a0, a1, a2;
};
// False when the band is bypassed: 0 dB everywhere, out untouched.
bool BandBiquad(EqBandKind kind, double frequency, double gain, double q, Biquad& out);

// Response of one band in dB at f Hz; minus infinity where a pass filter has its zero.
double BandResponseDb(EqBandKind kind, double frequency, double gain, double q, double f);

// Column to Hz with x clamped to the plot; the segment is found with integer division.
double XToFrequency(int x, const PlotArea& plot, const FrequencyAxis& axis);
// Hz to column; at or above the last label, the right edge.
double FrequencyToX(double hz, const PlotArea& plot, const FrequencyAxis& axis);
// Row to dB, not clamped.
double YToGain(int y, const PlotArea& plot, const GainAxis& axis);
// dB to row, with dB clamped to +-200 first (NaN counts as -200).
double GainToY(double db, const PlotArea& plot, const GainAxis& axis);

// Horizontal pixels between a band point and each of its Q handles.
constexpr double OffsetToQ(double px) {
  return px / 10;
}
constexpr double QToOffset(double q) {
  return q * 10;
}

// k steps as the double nearest to the decimal they make: 3 steps of 0.1 are 0.3, where
// 3 * 0.1 is 0.30000000000000004 and differs from the 0.3 the device's code 3 reads as.
double StepMultiple(double k, double step);

// Snaps a frequency or gain to whole steps toward zero; a value smaller than one step in
// magnitude comes back unchanged, as does any value when the step is (nearly) zero.
double SnapToStep(double value, double step);
// The Q variant: Q is always positive.
double SnapQToStep(double value, double step);

// The part of the curve sampling that depends only on the plot and the frequency axis: for
// every second plot column from the left edge, the cosines and sines of w and 2w at its
// frequency. A chart keeps one and rebuilds it when its size or axis changes.
struct CurveColumns {
  PlotArea plot;
  std::vector<double> cosW, sinW, cos2W, sin2W;  // ceil(width / 2) entries each
};

CurveColumns SampleColumns(const PlotArea& plot, const FrequencyAxis& axis);

// Some libraries return with the upper halves of the AVX registers in use (Qt 6.4's AVX2 fill
// helpers do on an AVX-512 Xeon); every SSE instruction after that, the maths library's among
// them, then runs many times slower until they are cleared. Costs one instruction.
void ClearUpperVectorHalves();

// Samples the curves at every second plot column: sumCurve gets the row of the summed response,
// selectedCurve the row of band `selected` alone (untouched when selected is not a band).
// Returns the number of columns written, ceil(width / 2) when the spans have room.
int ComputeCurves(std::span<const EqBand> bands, int selected, const CurveColumns& columns,
                  const GainAxis& gainAxis, std::span<int32_t> sumCurve,
                  std::span<int32_t> selectedCurve);
// The same with the columns sampled on the way.
int ComputeCurves(std::span<const EqBand> bands, int selected, const PlotArea& plot,
                  const FrequencyAxis& axis, const GainAxis& gainAxis, std::span<int32_t> sumCurve,
                  std::span<int32_t> selectedCurve);

// Many bands at the same frequencies, as a fit evaluates them: the cosines and sines of w and
// 2w at each frequency, worked out once.
struct FrequencySamples {
  std::vector<double> cosW, sinW, cos2W, sin2W;
};

FrequencySamples SampleFrequencies(std::span<const double> hz);

// BandResponseDb of one band at every sampled frequency, into out (as many entries as samples).
void BandResponsesDb(const EqBand& band, const FrequencySamples& samples, std::span<double> out);

// The summed response in dB of bands of any kind at every sampled frequency, band by band as
// BandResponsesDb gives it.
std::vector<double> BandsSumDb(std::span<const EqBand> bands, const FrequencySamples& samples);

// The filter types that filter files name besides the device's bands: the shapes of Robert
// Bristow-Johnson's cookbook at the device's sample rate. A shelf's frequency is where it has
// half its gain; pass, band-pass, notch and all-pass filters ignore the gain.
enum class FilterShape {
  Peaking,
  LowShelf,
  HighShelf,
  LowPass,
  HighPass,
  BandPass,
  Notch,
  AllPass
};

struct ShapedFilter {
  FilterShape shape = FilterShape::Peaking;
  double frequency = 0.0;  // Hz
  double gain = 0.0;       // dB
  double q = 0.0;
};

// Response in dB at f Hz; a peaking filter answers exactly as a device band does. Minus
// infinity where a filter has its zero.
double ShapedResponseDb(const ShapedFilter& filter, double f);

// The Q of a shelf of the cookbook's slope S (1: the steepest without a bump) and gain.
double ShelfQOfSlope(double gainDb, double slope);

// The summed response in dB of filters of any shape at each frequency.
std::vector<double> ShapedSumDb(std::span<const ShapedFilter> filters, std::span<const double> hz);

// Peaking bands as a fit varies them, in the power-ratio domain: their summed response in dB at
// every sampled frequency, with one logarithm per point. Every band counts as peaking.
void PeakingSumDb(std::span<const EqBand> bands, const FrequencySamples& samples,
                  std::span<double> out);

// The gradient of sum_i weight[i] * PeakingSumDb(bands)[i] with respect to each band's log2
// frequency, gain in dB and log2 Q, in that order, into grad (three entries per band). Worked
// out from the biquad's coefficients, without a logarithm.
void PeakingSumGradient(std::span<const EqBand> bands, const FrequencySamples& samples,
                        std::span<const double> weight, std::span<double> grad);

}  // namespace eqmath
