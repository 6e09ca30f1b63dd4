// A channel of the parameter directory as bands: peaking bands, corners in their units, and the
// values to set in send order.
#include <gtest/gtest.h>

#include "eqfit/channel_bands.h"

namespace {

using eqmath::EqBandKind;

// Every address reads as a value that names it: number * 10 + sub.
double Address(int number, int sub) {
  return number * 10 + sub;
}

TEST(ChannelBands, CornersInTheirUnitsAndTheBandsOfTheGroup) {
  struct Case {
    const char* channel;
    size_t bands;
    EqBandKind lowPass;
    double highPassHz, lowPassHz;  // of the addresses the channel's corners live at
  } cases[] = {
      {"front-left", 8, EqBandKind::LowPass20k, Address(138, 0), Address(139, 0) * 1000},
      {"subwoofer", 8, EqBandKind::LowPass200, Address(138, 5), Address(139, 5)},
      {"mic", 8, EqBandKind::LowPass20k, Address(167, 0), Address(170, 0) * 1000},
      {"movie.centre", 6, EqBandKind::LowPass20k, Address(136, 2), Address(137, 2) * 1000},
  };
  for (const Case& c : cases) {
    const params::EqChannel* channel = params::FindEqChannel(c.channel);
    ASSERT_NE(channel, nullptr) << c.channel;
    const eqfit::ChannelBands bands = eqfit::BandsOfChannel(*channel, Address);
    ASSERT_EQ(bands.peaking.size(), c.bands) << c.channel;
    const eqfit::EqBand& third = bands.peaking[2];
    EXPECT_EQ(third.kind, EqBandKind::Peaking);
    EXPECT_EQ(third.frequency, Address(channel->group.frequency, 2)) << c.channel;
    EXPECT_EQ(third.gain, Address(channel->group.gain, 2)) << c.channel;
    EXPECT_EQ(third.q, Address(channel->group.q, 2)) << c.channel;
    ASSERT_EQ(bands.corners.size(), 2u) << c.channel;
    EXPECT_EQ(bands.corners[0].kind, EqBandKind::HighPass) << c.channel;
    EXPECT_EQ(bands.corners[0].frequency, c.highPassHz) << c.channel;
    EXPECT_EQ(bands.corners[1].kind, c.lowPass) << c.channel;
    EXPECT_EQ(bands.corners[1].frequency, c.lowPassHz) << c.channel;
  }
}

TEST(ChannelBands, SettingsGoBandByBandFrequencyGainQ) {
  const params::EqChannel& channel = *params::FindEqChannel("movie.front-right");
  const eqfit::EqBand bands[] = {{EqBandKind::Peaking, 63, -4.5, 3.2},
                                 {EqBandKind::Peaking, 250, 1.5, 0.7}};
  const std::vector<params::BandSetting> s = eqfit::BandSettings(channel, bands, Address);
  const char* names[] = {"movie.front-right.band1.frequency", "movie.front-right.band1.gain",
                         "movie.front-right.band1.q",         "movie.front-right.band2.frequency",
                         "movie.front-right.band2.gain",      "movie.front-right.band2.q"};
  const double values[] = {63, -4.5, 3.2, 250, 1.5, 0.7};
  ASSERT_EQ(s.size(), 6u);
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].parameter->name, names[i]);
    EXPECT_EQ(s[i].newValue, values[i]);
    EXPECT_EQ(s[i].oldValue, Address(s[i].parameter->number, s[i].parameter->sub));
  }
  const eqfit::BandRanges r = eqfit::RangesOfChannel(channel);
  EXPECT_EQ(
      std::vector<double>({r.frequencyMin, r.frequencyMax, r.gainMin, r.gainMax, r.qMin, r.qMax}),
      std::vector<double>({20, 20000, -10, 10, 0.3, 8}));
}

}  // namespace
