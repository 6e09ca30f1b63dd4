#include "eqfit/channel_bands.h"

#include <algorithm>
#include <array>
#include <string>

namespace eqfit {

namespace {

using eqmath::EqBandKind;

// The pages give their pass filters this Q.
constexpr double kCornerQ = 1.0;

const params::NamedParameter* Named(const params::EqChannel& channel, std::string_view suffix) {
  return params::FindParameterName(std::string(channel.name) + std::string(suffix));
}

double ValueOf(const params::NamedParameter& p, const params::ValueReader& current) {
  return current ? current(p.number, p.sub) : 0.0;
}

// The band parameters of band (1..) in send order: frequency, gain, Q.
std::array<const params::NamedParameter*, 3> BandParameters(const params::EqChannel& channel,
                                                            int band) {
  const params::EqGroup& g = channel.group;
  return {params::FindParameterName(g.frequency, band - 1),
          params::FindParameterName(g.gain, band - 1), params::FindParameterName(g.q, band - 1)};
}

}  // namespace

ChannelBands BandsOfChannel(const params::EqChannel& channel, const params::ValueReader& current) {
  ChannelBands bands;
  for (int band = 1; band <= channel.group.bands; ++band) {
    const auto [f, g, q] = BandParameters(channel, band);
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
    const double scale = hertz ? 1.0 : 1000.0;
    bands.corners.push_back(
        {hertz ? eqmath::EqBandKind::LowPass200 : eqmath::EqBandKind::LowPass20k,
         ValueOf(*lowPass, current) * scale, 0.0, kCornerQ});
  }
  return bands;
}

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
  for (size_t i = 0; i < bands.size() && static_cast<int>(i) < channel.group.bands; ++i) {
    const auto parameters = BandParameters(channel, static_cast<int>(i) + 1);
    const double values[] = {bands[i].frequency, bands[i].gain, bands[i].q};
    for (size_t k = 0; k < parameters.size(); ++k) {
      const params::NamedParameter* p = parameters[k];
      if (!p) continue;
      std::optional<double> old;
      if (current) old = current(p->number, p->sub);
      settings.push_back({p, old, values[k]});
    }
  }
  return settings;
}

ChannelFit FitChannel(const params::EqChannel& channel, const eqmath::Curve& measurement,
                      const eqmath::Curve& target, FitSettings settings,
                      const params::ValueReader& current) {
  const ChannelBands bands = BandsOfChannel(channel, current);
  settings.ranges = RangesOfChannel(channel);
  const FitProblem problem(measurement, target, bands.corners, settings);
  ChannelFit out;
  out.error = problem.Error();
  if (!out.error.Empty()) return out;
  out.fit = FitBands(problem, channel.group.bands);
  out.rmsCurrent = problem.Rms(bands.peaking);
  out.levelOffset = problem.LevelOffset();
  out.settings = BandSettings(channel, out.fit.bands, current);
  return out;
}

}  // namespace eqfit
