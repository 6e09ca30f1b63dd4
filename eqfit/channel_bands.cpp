/*
 * Turns a channel's named parameters into bands and ranges the fitter can use, and turns fitted
 * bands back into values to set. FitChannel joins the steps: the current values become bands,
 * their response is taken out of the measurement where it was included, the range is chosen, and
 * the fitted bands become settings. Nothing is kept between calls, and nothing is written to the
 * device here. A band's position in a list decides its number, so the order of bands matters
 * throughout.
 */
#include "eqfit/channel_bands.h"

#include <algorithm>
#include <array>
#include <string>

namespace eqfit {

namespace {

using eqmath::EqBandKind;

// The pages give their pass filters this Q.
constexpr double kCornerQ = 1.0;

// Null means that the table has no such name, which is how callers recognise a channel without
// that corner.
const params::NamedParameter* Named(const params::EqChannel& channel, std::string_view suffix) {
  return params::FindParameterName(std::string(channel.name) + std::string(suffix));
}

// Without a reader the value is 0, so bands read that way have frequency, gain and Q all at 0.
double ValueOf(const params::NamedParameter& p, const params::ValueReader& current) {
  return current ? current(p.number, p.sub) : 0.0;
}

// The band parameters of band (1..) in send order: frequency, gain, Q.
std::array<const params::NamedParameter*, 3> BandParameters(const params::EqChannel& channel,
                                                            int band) {
  // Bands count from 1 here but the name lookup counts from 0: band 1 is looked up with index 0.
  const params::EqGroup& g = channel.group;
  return {params::FindParameterName(g.frequency, band - 1),
          params::FindParameterName(g.gain, band - 1), params::FindParameterName(g.q, band - 1)};
}

}  // namespace

ChannelBands BandsOfChannel(const params::EqChannel& channel, const params::ValueReader& current) {
  ChannelBands bands;
  for (int band = 1; band <= channel.group.bands; ++band) {
    const auto [f, g, q] = BandParameters(channel, band);
    // A band lacking one of its three parameters is left out whole, so index i of peaking is band
    // i + 1 only while no earlier band was left out.
    if (!f || !g || !q) continue;
    bands.peaking.push_back({eqmath::EqBandKind::Peaking, ValueOf(*f, current),
                             ValueOf(*g, current), ValueOf(*q, current)});
  }
  const params::NamedParameter* highPass = Named(channel, ".highpass");
  const params::NamedParameter* lowPass = Named(channel, ".lowpass");
  if (highPass) {
    bands.corners.push_back(
        {eqmath::EqBandKind::HighPass, ValueOf(*highPass, current), 0.0, kCornerQ});
  }
  if (lowPass) {
    // The subwoofer's low-pass is in hertz and ends at 200 Hz; the others are in kilohertz.
    const bool hertz = lowPass->unit == params::Unit::kHz;
    // Unit::kHz is the enumerator for hertz, not kilohertz. A value of 120 with that unit stays
    // 120 Hz; with another unit, 15 becomes 15000 Hz.
    const double scale = hertz ? 1.0 : 1000.0;
    bands.corners.push_back(
        {hertz ? eqmath::EqBandKind::LowPass200 : eqmath::EqBandKind::LowPass20k,
         ValueOf(*lowPass, current) * scale, 0.0, kCornerQ});
  }
  return bands;
}

// Band 1 stands for all the channel's bands. A parameter that is not found leaves the defaults of
// BandRanges; the frequency limits can only narrow those defaults, while gain and Q replace them.
BandRanges RangesOfChannel(const params::EqChannel& channel) {
  BandRanges r;
  const auto [f, g, q] = BandParameters(channel, 1);
  if (f) {
    // The edit takes 0 Hz, but a fitted band stays in the audible range.
    r.frequencyMin = std::max(r.frequencyMin, static_cast<double>(f->minimum));
    r.frequencyMax = std::min(r.frequencyMax, static_cast<double>(f->maximum));
  }
  if (g) {
    r.gainMin = g->minimum;
    r.gainMax = g->maximum;
  }
  if (q) {
    r.qMin = q->minimum;
    r.qMax = q->maximum;
  }
  return r;
}

std::vector<params::BandSetting> BandSettings(const params::EqChannel& channel,
                                              std::span<const EqBand> bands,
                                              const params::ValueReader& current) {
  std::vector<params::BandSetting> settings;
  // Bands beyond the channel's count are dropped, and channel bands beyond the list get no
  // settings: two bands give at most six.
  for (size_t i = 0; i < bands.size() && static_cast<int>(i) < channel.group.bands; ++i) {
    const auto parameters = BandParameters(channel, static_cast<int>(i) + 1);
    const double values[] = {bands[i].frequency, bands[i].gain, bands[i].q};
    for (size_t k = 0; k < parameters.size(); ++k) {
      const params::NamedParameter* p = parameters[k];
      if (!p) continue;
      // Stays empty without a reader, so an unknown old value is not mistaken for 0.
      std::optional<double> old;
      if (current) old = current(p->number, p->sub);
      settings.push_back({p, old, values[k]});
    }
  }
  return settings;
}

std::vector<params::BandSetting> FlatSettings(const params::EqChannel& channel,
                                              const params::ValueReader& current) {
  std::vector<params::BandSetting> settings;
  for (int band = 1; band <= channel.group.bands; ++band) {
    // Index 1 is the gain in the order BandParameters returns.
    const params::NamedParameter* gain = BandParameters(channel, band)[1];
    if (!gain) continue;
    std::optional<double> old;
    if (current) old = current(gain->number, gain->sub);
    settings.push_back({gain, old, 0.0});
  }
  return settings;
}

// Levels in dB add along a chain of filters, so subtracting each band's response removes it: 80 dB
// measured where a band gives +6 dB becomes 74 dB. The corners' effect stays in the curve.
eqmath::Curve WithBandsFlat(const eqmath::Curve& measurement, const ChannelBands& bands,
                            MeasuredWith with) {
  if (with == MeasuredWith::kFlat) return measurement;
  eqmath::Curve flat = measurement;
  const eqmath::FrequencySamples samples = eqmath::SampleFrequencies(measurement.hz);
  std::vector<double> db(measurement.hz.size());
  for (const EqBand& b : bands.peaking) {
    eqmath::BandResponsesDb(b, samples, db);
    for (size_t i = 0; i < db.size(); ++i)
      flat.db[i] -= db[i];
  }
  return flat;
}

FitRange PassBand(const ChannelBands& bands) {
  FitRange range{20, 20000};
  for (const EqBand& c : bands.corners) {
    if (c.kind == EqBandKind::HighPass) range.from = std::max(range.from, c.frequency);
    if (static_cast<int>(c.kind) < 0) range.to = std::min(range.to, c.frequency);
  }
  // Corners that meet or cross leave nothing to fit, so the whole range is used instead: 150 to
  // 120 Hz becomes 20 to 20000 Hz.
  if (!(range.from < range.to)) range = {20, 20000};
  return range;
}

FitSettings ChannelSettings(const params::EqChannel& channel, const ChannelBands& bands,
                            const ChannelFitOptions& options) {
  FitSettings settings = options.settings;
  settings.ranges = RangesOfChannel(channel);
  const FitRange pass = PassBand(bands);
  // Each end falls back separately: asking only for 40 Hz as the start on a pass band of 20 to 200
  // Hz gives 40 to 200 Hz.
  settings.from = options.from.value_or(pass.from);
  settings.to = options.to.value_or(pass.to);
  return settings;
}

ChannelFit FitChannel(const params::EqChannel& channel, const eqmath::Curve& measurement,
                      const eqmath::Curve& target, const ChannelFitOptions& options,
                      const params::ValueReader& current, const FitControl& control) {
  const ChannelBands bands = BandsOfChannel(channel, current);
  const FitProblem problem(WithBandsFlat(measurement, bands, options.measuredWith), target,
                           bands.corners, ChannelSettings(channel, bands, options));
  ChannelFit out;
  out.error = problem.Error();
  // With an error only that field is filled; the fit, the figures and the settings keep their
  // defaults.
  if (!out.error.Empty()) return out;
  out.fit = FitBands(problem, channel.group.bands, control);
  // Scored on the same problem as the fit, so the bands as they are and the fitted ones are
  // compared against the same flat measurement and target.
  out.rmsCurrent = problem.Rms(bands.peaking);
  out.levelOffset = problem.LevelOffset();
  out.settings = BandSettings(channel, out.fit.bands, current);
  return out;
}

}  // namespace eqfit
