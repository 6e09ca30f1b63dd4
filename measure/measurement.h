#pragma once
// A measurement of one speaker at one seat: a quiet probe sweep, then the sweep at the chosen
// level, played on one channel of a playback node and recorded on one channel of a capture
// node, and with a loopback (an output wired to an input) the arrival time of the direct sound,
// or with an acoustic timing reference (a reference speaker's short sweep before it) its
// arrival against the reference speaker's.
//
// Speakers come first: the level is never above kMaxLevelDbfs whatever the caller asks, and the
// probe, kProbeDropDb quieter, must show that the sweep will neither clip nor go unheard before
// the sweep plays.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "measure/calibration.h"
#include "measure/response.h"
#include "measure/sweep.h"
#include "params/text.h"

namespace measure {

constexpr double kMaxLevelDbfs = -3;
constexpr double kDefaultLevelDbfs = -12;
constexpr double kProbeDropDb = 20;
constexpr double kMinSnrDb = 20;
constexpr double kClipDbfs = -0.5;
// Silence recorded before each sweep, for the noise floor.
constexpr double kLeadSeconds = 0.05;
// Recorded after the sweep: the impulse response's window and the graph's latency.
constexpr double kTailSeconds = 0.55;

struct MeasureOptions {
  std::string playback, capture;
  int outputChannel = 1, inputChannel = 1;
  // Further outputs that play the same sweep: both inputs of a processor whose speakers are fed
  // from left, right or their sum.
  std::vector<int> moreOutputs;
  int loopbackOutput = 0, loopbackInput = 0;  // both 0: no loopback
  // Without a loopback, the output of a reference speaker whose short sweep before the sweep
  // is the acoustic timing reference; 0: none.
  int timingReference = 0;
  double levelDbfs = kDefaultLevelDbfs;
  SweepSpec sweep;
  const Calibration* calibration = nullptr;
  // The share of the run done so far (0..1), on a worker thread.
  std::function<void(double)> progress;
  const std::atomic<bool>* cancel = nullptr;
};

struct Measurement {
  Response response;  // dBFS at the input for a tone at the sweep's level, or dB SPL
  bool spl = false;   // the response is in dB SPL (a microphone with its sensitivity)
  std::optional<double> arrivalMs;
  double snrDb = 0, peakDbfs = 0, levelDbfs = 0;
  std::optional<params::Text> error;  // set: refused, nothing to write
  bool Ok() const { return !error; }
};

// Plays and records through the sound server.
Measurement Measure(const MeasureOptions& options);

// What a capture says, without the sound server: mic and, with a loopback, loop were recorded
// while lead zeros and then sweep (its peak 1) played at levelDbfs.
struct Capture {
  const std::vector<float>* mic = nullptr;
  const std::vector<float>* loop = nullptr;
  size_t lead = 0;
  // Where time zero is in mic, fractional, when a timing reference other than loop tells it.
  std::optional<double> reference;
};
Measurement Analyse(const Capture& capture, const std::vector<double>& sweep, const SweepSpec& spec,
                    double levelDbfs);

// The level actually played for the one asked for.
double SafeLevel(double levelDbfs);

}  // namespace measure
