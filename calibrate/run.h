#pragma once
// The room calibration: every speaker measured on its own through the device (all other outputs
// muted, the mutes restored after), then its level, the centre and surround delays, the
// crossovers and the equalisers set on the device's own grid, every speaker measured again, and
// a channel whose equaliser did not improve it by more than the repeatability floor put back.
//
// Speakers come first: nothing is sent outside a parameter's range; levels are only ever cut,
// the quietest speaker the reference; the sweep's level is the measurement's (never above
// −3 dBFS, a quiet probe first). Cancelled, failed or with the link lost, the run sends the
// state from before it back and checks the device's block against it byte for byte.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calibrate/device.h"
#include "eqmath/curve.h"
#include "measure/measurement.h"
#include "params/text.h"

namespace calibrate {

// The device's outputs, in the order of the mute bits' buttons.
struct SpeakerInfo {
  std::string_view name;  // "front-left": the level is NAME.volume
  unsigned muteBit;
  std::string_view eqChannel;  // in singing mode; "movie." in front in movie mode
  std::string_view delay;      // "centre.delay", "surround.delay" or empty
  bool subwoofer;
};
std::span<const SpeakerInfo> Speakers();
const SpeakerInfo* FindSpeaker(std::string_view name);

struct What {
  bool levels = true, delays = true, crossovers = false, eq = true;
};

struct CalibrateOptions {
  measure::MeasureOptions measure;    // playback, capture, channels, loopback, level, sweep, mic
  std::vector<std::string> speakers;  // names; empty: every output
  int seats = 1;
  What set;
  eqmath::Curve target;  // empty: flat
  // Between two seats; false cancels.
  std::function<bool(int seat)> nextSeat;
  // Before each measurement: the speaker's name, the pass (1 before, 2 after) and the share
  // of the run done.
  std::function<void(const std::string& speaker, int pass, double share)> progress;
  const std::atomic<bool>* cancel = nullptr;
};

struct SpeakerResult {
  std::string speaker;
  bool heard = false;
  std::optional<params::Text> problem;  // why it was skipped
  double levelDb = 0;                   // measured before, mid-band (the subwoofer: its band)
  std::optional<double> arrivalMs;      // before
  double volumeBefore = 0, volumeAfter = 0;
  std::optional<double> delayMs;  // the delay that now applies to it
  double residualBeforeDb = 0, residualAfterDb = 0;
  bool kept = false;                  // its equaliser's new bands stay
  std::optional<double> crossoverHz;  // suggested: the high-pass, or the subwoofer's low-pass
};

struct CalibrateResult {
  std::vector<SpeakerResult> speakers;
  double floorDb = 0;                 // repeatability, at least 0.05 dB
  std::optional<params::Text> error;  // set: the state from before was sent back
  bool restored = false;              // after an error: the device's block is the one before
  devlink::FullStateBlock before{}, after{};
  bool Ok() const { return !error; }
};

CalibrateResult Calibrate(const CalibrateOptions& options, Device& device);

// The measured level of a response: power mean over 500 Hz–2 kHz, the subwoofer's 40–100 Hz.
double BandLevel(const measure::Response& response, bool subwoofer);

}  // namespace calibrate
