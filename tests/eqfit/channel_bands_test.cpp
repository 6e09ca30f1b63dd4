// A channel of the parameter directory as bands: peaking bands, corners in their units, and the
// values to set in send order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "eqfit/channel_bands.h"
#include "params/names.h"
#include "tests/eqfit/shoebox_rooms.h"

namespace {

using eqmath::EqBandKind;

// Every address reads as a value that names it: number * 10 + sub.
double Address(int number, int sub) {
  // Subs here stay below ten, so no two addresses share a value: number 138 with sub 5 reads 1385.
  return number * 10 + sub;
}

// The values are addresses, not plausible frequencies, so a corner read from the wrong place or in
// the wrong unit shows at once. The subwoofer's low-pass is taken as Hz, 1395, while front-left's
// is in kHz and comes out as 1390 * 1000.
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
    // Stops here on a wrong count, since the third band is indexed next.
    ASSERT_EQ(bands.peaking.size(), c.bands) << c.channel;
    // Index 2 rather than 0 shows that the band's index is used as the sub of all three
    // parameters.
    const eqfit::EqBand& third = bands.peaking[2];
    EXPECT_EQ(third.kind, EqBandKind::Peaking);
    EXPECT_EQ(third.frequency, Address(channel->group.frequency, 2)) << c.channel;
    EXPECT_EQ(third.gain, Address(channel->group.gain, 2)) << c.channel;
    EXPECT_EQ(third.q, Address(channel->group.q, 2)) << c.channel;
    ASSERT_EQ(bands.corners.size(), 2u) << c.channel;
    // The order is fixed: high-pass first, then low-pass.
    EXPECT_EQ(bands.corners[0].kind, EqBandKind::HighPass) << c.channel;
    EXPECT_EQ(bands.corners[0].frequency, c.highPassHz) << c.channel;
    EXPECT_EQ(bands.corners[1].kind, c.lowPass) << c.channel;
    EXPECT_EQ(bands.corners[1].frequency, c.lowPassHz) << c.channel;
  }
}

// Only the bands passed in give settings, three each, so two bands make six. The old values come
// from the reader and the new ones from the bands.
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

// A channel's values by name; every band at 0 dB, Q 1, spread from 100 Hz, unless set.
struct ChannelValues {
  // Refers to the directory's own entry instead of copying it. The name given to the constructor
  // must exist, as the lookup's pointer is dereferenced unchecked.
  const params::EqChannel& channel;
  std::map<std::pair<int, int>, double> values;

  ChannelValues(const char* name, double highPass, double lowPass)
      : channel(*params::FindEqChannel(name)) {
    for (int k = 0; k < channel.group.bands; ++k) {
      // The third band, k = 2, sits at 300 Hz.
      values[{channel.group.frequency, k}] = 100.0 * (k + 1);
      values[{channel.group.gain, k}] = 0;
      values[{channel.group.q, k}] = 1;
    }
    Set(".highpass", highPass);
    Set(".lowpass", lowPass);
  }
  // Takes the suffix with its dot and replaces the value at that address; the parameter must
  // exist.
  void Set(const std::string& suffix, double value) {
    const params::NamedParameter* p = params::FindParameterName(std::string(channel.name) + suffix);
    values[{p->number, p->sub}] = value;
  }
  params::ValueReader Reader() const {
    // The reader holds a pointer to this object, so it sees later changes and must not outlive it.
    // An address that was never filled in throws from at() instead of reading as zero.
    return [this](int number, int sub) { return values.at({number, sub}); };
  }
};

// By default a channel is fitted within its pass band; --from and --to override it.
TEST(ChannelFit, StaysInThePassBandUnlessTheRangeIsGiven) {
  const eqmath::Curve room = testrooms::Measure(testrooms::RandomShoebox(3));
  // The channel's own corners give the limits when from and to are empty: front-left's low-pass of
  // 20 is in kHz, hence 20000, while the subwoofer's 120 is already Hz. In the last row the given
  // 250 Hz reaches past the low-pass at 120, so the given range has to win.
  struct Case {
    const char* channel;
    double highPass, lowPass;  // in the channel's units
    std::optional<double> from, to;
    double lowest, highest;  // Hz
  } cases[] = {
      {"subwoofer", 20, 120, {}, {}, 20, 120},
      {"movie.subwoofer", 35, 90, {}, {}, 35, 90},
      {"front-left", 80, 20, {}, {}, 80, 20000},
      {"subwoofer", 20, 120, 40, 250, 40, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    const ChannelValues current(c.channel, c.highPass, c.lowPass);
    eqfit::ChannelFitOptions options;
    options.from = c.from;
    options.to = c.to;
    const eqfit::ChannelFit fit =
        eqfit::FitChannel(current.channel, room, {}, options, current.Reader());
    ASSERT_TRUE(fit.error.Empty()) << params::Render(fit.error);
    for (const eqfit::EqBand& b : fit.fit.bands) {
      // A band at 0 dB changes nothing, so its frequency may lie anywhere.
      if (b.gain == 0) continue;
      EXPECT_GE(b.frequency, c.lowest);
      EXPECT_LE(b.frequency, c.highest);
    }
  }
}

// A measurement taken with the bands on is fitted as the same room measured with them flat.
TEST(ChannelFit, AMeasurementWithTheBandsOnIsTheRoomWithoutThem) {
  const eqmath::Curve room = testrooms::Measure(testrooms::RandomShoebox(5));
  ChannelValues current("movie.front-left", 20, 20);
  // Bands 2 and 4, at 200 and 400 Hz, get a cut and a boost; the others stay flat.
  current.values[{current.channel.group.gain, 1}] = -6;
  current.values[{current.channel.group.gain, 3}] = 4.5;
  const eqfit::ChannelBands bands = eqfit::BandsOfChannel(current.channel, current.Reader());
  // The made-up measurement is the room with the response of these bands added.
  const eqmath::Curve withBands = eqfit::Predict(room, bands.peaking);

  eqfit::ChannelFitOptions on;
  // Tells the fit that the current bands are already in the measurement, so their response has to
  // come out before fitting.
  on.measuredWith = eqfit::MeasuredWith::kCurrent;
  const eqfit::ChannelFit asOn =
      eqfit::FitChannel(current.channel, withBands, {}, on, current.Reader());
  const eqfit::ChannelFit flat = eqfit::FitChannel(current.channel, room, {}, {}, current.Reader());
  const eqfit::ChannelFit asFlat =
      eqfit::FitChannel(current.channel, withBands, {}, {}, current.Reader());
  EXPECT_NEAR(asOn.fit.rmsBefore, flat.fit.rmsBefore, 1e-9);
  // Looser than the check before fitting, because a whole search lies between the rounding of the
  // input and this figure.
  EXPECT_NEAR(asOn.fit.rmsAfter, flat.fit.rmsAfter, 1e-6);
  EXPECT_NEAR(asOn.rmsCurrent, flat.rmsCurrent, 1e-9);
  // The counter-check: the same measurement taken as flat must differ by more than 0.1 dB, or the
  // equalities above would prove nothing.
  EXPECT_GT(std::fabs(asFlat.fit.rmsBefore - flat.fit.rmsBefore), 0.1);
}

// One setting per band means that frequency and Q are left as they are. Names count bands from 1,
// while k counts from 0.
TEST(ChannelFit, FlatSetsEveryGainToZeroAndNothingElse) {
  const params::EqChannel& channel = *params::FindEqChannel("mic");
  const std::vector<params::BandSetting> s = eqfit::FlatSettings(channel, Address);
  ASSERT_EQ(s.size(), static_cast<size_t>(channel.group.bands));
  for (size_t k = 0; k < s.size(); ++k) {
    EXPECT_EQ(s[k].parameter->name, "mic.band" + std::to_string(k + 1) + ".gain");
    EXPECT_EQ(s[k].newValue, 0.0);
    EXPECT_EQ(s[k].oldValue, Address(s[k].parameter->number, s[k].parameter->sub));
  }
}

}  // namespace
