#pragma once
// An equaliser channel of the parameter directory as the fitter sees it: its peaking bands, its
// corners (high- and low-pass, which the fit leaves alone) and what its bands accept.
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
                      const eqmath::Curve& target, FitSettings settings,
                      const params::ValueReader& current);

}  // namespace eqfit
