#pragma once
// An equaliser channel of the parameter directory as the fitter sees it: its peaking bands, its
// corners (high- and low-pass, which the fit leaves alone) and what its bands accept.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "eqfit/fitter.h"
#include "params/names.h"

namespace eqfit {

struct ChannelBands {
  std::vector<EqBand> peaking;  // band 1 first
  std::vector<EqBand> corners;  // high-pass, low-pass; empty when the channel has none
};

// The channel's bands with the values current gives for their addresses.
ChannelBands BandsOfChannel(const params::EqChannel& channel, const params::ValueReader& current);

// What the channel's peaking bands hold, from the name table.
BandRanges RangesOfChannel(const params::EqChannel& channel);

// The values to set for bands (band 1 first): frequency, gain and Q of each band in turn, the
// old value from current.
std::vector<params::BandSetting> BandSettings(const params::EqChannel& channel,
                                              std::span<const EqBand> bands,
                                              const params::ValueReader& current);

// The channel's peaking bands set to 0 dB, their frequencies and Q as they are: the gain of
// each band in turn, the old value from current.
std::vector<params::BandSetting> FlatSettings(const params::EqChannel& channel,
                                              const params::ValueReader& current);

// What the channel's peaking bands were set to while the measurement was taken.
enum class MeasuredWith { kFlat, kCurrent };

// The measurement as it would have been with the channel's peaking bands flat.
eqmath::Curve WithBandsFlat(const eqmath::Curve& measurement, const ChannelBands& bands,
                            MeasuredWith with);

struct FitRange {
  double from = 0;  // Hz
  double to = 0;
};
// A channel's pass band: from its high-pass corner to its low-pass corner (20 Hz and 20 kHz
// where it has none), so that a subwoofer is fitted where it plays.
FitRange PassBand(const ChannelBands& bands);

struct ChannelFitOptions {
  FitSettings settings;            // its range is replaced by the one below
  std::optional<double> from, to;  // Hz; the channel's pass band where not given
  MeasuredWith measuredWith = MeasuredWith::kFlat;
};

// The settings a fit of the channel uses: its ranges, and the range asked for or its pass band.
FitSettings ChannelSettings(const params::EqChannel& channel, const ChannelBands& bands,
                            const ChannelFitOptions& options);

// A channel's peaking bands fitted to a measurement, as the tool and the window do it: the
// channel's corners and ranges from its current values, the fit, and what to set.
struct ChannelFit {
  params::Text error;                         // set: nothing could be fitted
  std::vector<params::BandSetting> settings;  // band 1 first: frequency, gain, Q of each
  FitResult fit;
  double rmsCurrent = 0;   // dB, with the bands as they are now
  double levelOffset = 0;  // dB added to the measurement to align it with the target
};
ChannelFit FitChannel(const params::EqChannel& channel, const eqmath::Curve& measurement,
                      const eqmath::Curve& target, const ChannelFitOptions& options,
                      const params::ValueReader& current, const FitControl& control = {});

}  // namespace eqfit
