// A filter file's peaking filters on a channel: exactly where they fit, fitted where they do
// not, and written back out by the export.
#include "eqfit/filter_landing.h"
#include "tests/eqfit/multi_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "eqfit/channel_bands.h"
#include "eqfit/channel_filters.h"
#include "eqmath/curve.h"

namespace {

namespace fs = std::filesystem;
using eqfit::EqBand;
using eqmath::EqBandKind;

fs::path Data(const char* name) {
  return fs::path(VELTRANO_FILES_DATA) / name;
}

// Every address reads as a value a band may hold, different per band: band k at 100 (k + 1)
// Hz, 1 dB, Q 1.
double Current(int number, int sub) {
  const params::NamedParameter* p = params::FindParameterName(number, sub);
  if (!p || p->band == 0) return 0;
  if (p->unit == params::Unit::kHz) return 100.0 * (sub + 1);
  return 1.0;
}

// The summed response of bands on a log grid over 20 Hz..20 kHz, 48 points an octave.
std::vector<double> Response(const std::vector<EqBand>& bands) {
  const std::vector<double> grid = eqmath::LogGrid(20, 20000, 48);
  const eqmath::FrequencySamples at = eqmath::SampleFrequencies(grid);
  std::vector<double> sum(grid.size(), 0.0), one(grid.size());
  for (const EqBand& b : bands) {
    eqmath::BandResponsesDb(b, at, one);
    for (size_t i = 0; i < sum.size(); ++i)
      sum[i] += one[i];
  }
  return sum;
}

double Rms(const std::vector<EqBand>& a, const std::vector<EqBand>& b) {
  const std::vector<double> x = Response(a), y = Response(b);
  double sum = 0;
  for (size_t i = 0; i < x.size(); ++i)
    sum += (x[i] - y[i]) * (x[i] - y[i]);
  return std::sqrt(sum / static_cast<double>(x.size()));
}

bool OnGrid(const params::BandSetting& s) {
  const params::NamedParameter& p = *s.parameter;
  const double steps = s.newValue / p.step;
  return s.newValue >= p.minimum - 1e-9 && s.newValue <= p.maximum + 1e-9 &&
         std::fabs(steps - std::round(steps)) < 1e-6;
}

TEST(FilterImportPlan, FiltersThatFitLandExactlySortedByFrequency) {
  struct Band {
    double frequency, gain, q;
  };
  const struct {
    const char* file;
    const char* channel;
    std::vector<Band> bands;  // the imported ones, band 1 first
  } cases[] = {
      // AutoEq writes them by size; Q 2.53 is held as 2.55, 3.26 as 3.25.
      {"autoeq-hd650.txt",
       "front-left",
       {{37, 0.7, 3.75},
        {121, -3.1, 0.5},
        {584, 0.4, 1.15},
        {1220, -1.2, 2.55},
        {2048, 1.1, 3.25},
        {3159, -1.5, 3.9},
        {5316, -1.0, 6.0},
        {8865, 4.9, 1.3}}},
      {"apo-example.txt", "movie.subwoofer", {{20, 4, 1}, {45, 2, 1}}},
      {"apo-demo.txt", "mic", {{50, -10, 2.5}, {100, 3, 5.4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const params::EqChannel& channel = *params::FindEqChannel(c.channel);
    const eqfit::FilterImportPlan plan =
        eqfit::PlanFilterImportFile(Data(c.file), channel, Current);
    ASSERT_FALSE(plan.error) << params::Render(plan.error->message);
    EXPECT_FALSE(plan.fitted);
    const size_t n = c.bands.size();
    // Three values for each imported band, the gain of each band left over.
    ASSERT_EQ(plan.settings.size(), 3 * n + (channel.group.bands - n));
    for (size_t i = 0; i < n; ++i) {
      const std::string band = std::string(c.channel) + ".band" + std::to_string(i + 1);
      EXPECT_EQ(plan.settings[3 * i].parameter->name, band + ".frequency");
      EXPECT_NEAR(plan.settings[3 * i].newValue, c.bands[i].frequency, 1e-9) << band;
      EXPECT_NEAR(plan.settings[3 * i + 1].newValue, c.bands[i].gain, 1e-9) << band;
      EXPECT_NEAR(plan.settings[3 * i + 2].newValue, c.bands[i].q, 1e-9) << band;
      EXPECT_EQ(plan.settings[3 * i + 1].oldValue, 1.0);
    }
    for (size_t i = 3 * n; i < plan.settings.size(); ++i) {
      EXPECT_EQ(plan.settings[i].parameter->unit, params::Unit::kDb);
      EXPECT_EQ(plan.settings[i].newValue, 0.0);
    }
    // The bands left flat stay where they were, which the chart shows.
    ASSERT_EQ(plan.bands.size(), static_cast<size_t>(channel.group.bands));
    if (n < plan.bands.size()) {
      EXPECT_EQ(plan.bands.back().frequency, 100.0 * channel.group.bands);
      EXPECT_EQ(plan.bands.back().gain, 0);
    }
  }
}

// More filters than bands, or values a band cannot hold: the bands are fitted to the file's
// whole response and end up at least as close to it as its largest filters, clamped.
TEST(FilterImportPlan, WhatDoesNotFitIsFittedAtLeastAsCloseAsTheLargestFiltersClamped) {
  const struct {
    const char* file;
    const char* channel;
    const char* why;
  } cases[] = {
      {"rew-2012-dot.txt", "front-left", "文件有 20 个峰值滤波器，多于左声道的 8 个频段，且有超出"},
      {"rew-2012-comma-generic.txt", "movie.subwoofer", "文件有 20 个峰值滤波器，多于超重低音"},
      {"rew-2024-dot.txt", "mic", "文件有 20 个峰值滤波器"},
      {"rew-table-commas.txt", "movie.centre", "文件有 19 个峰值滤波器，多于中置声道的 6 个频段"},
      // Eight filters for six bands; and eight that would fit but for a Q of 0.25.
      {"autoeq-hd650.txt", "movie.front-left",
       "文件有 8 个峰值滤波器，多于左声道的 6 个频段，频段已按"},
      {"autoeq-blessing2.txt", "front-left", "文件中有超出频段范围的数值"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.channel);
    const params::EqChannel& channel = *params::FindEqChannel(c.channel);
    const eqfit::FilterImportPlan plan =
        eqfit::PlanFilterImportFile(Data(c.file), channel, Current);
    ASSERT_FALSE(plan.error) << params::Render(plan.error->message);
    EXPECT_TRUE(plan.fitted);
    const files::FilterList list = files::ReadFilterSettingsFile(Data(c.file));
    std::vector<EqBand> file;
    for (const files::FileFilter& f : list.filters)
      file.push_back({EqBandKind::Peaking, f.frequency, f.gain, f.q});

    // By hand: the largest gains, each value clamped into what a band holds and rounded.
    std::vector<EqBand> largest = file;
    std::stable_sort(largest.begin(), largest.end(), [](const EqBand& a, const EqBand& b) {
      return std::fabs(a.gain) > std::fabs(b.gain);
    });
    largest.resize(std::min(largest.size(), static_cast<size_t>(channel.group.bands)));
    for (EqBand& b : largest) {
      b.frequency = std::clamp(std::round(b.frequency), 20.0, 20000.0);
      b.gain = std::clamp(std::round(b.gain * 10) / 10, -10.0, 10.0);
      b.q = std::clamp(0.3 + 0.05 * std::round((b.q - 0.3) / 0.05), 0.3, 8.0);
    }
    const double clamped = Rms(largest, file);
    const double fitted = Rms(plan.bands, file);
    EXPECT_LE(fitted, clamped + 1e-9);
    EXPECT_NEAR(plan.rms, fitted, 1e-6);
    // As close to the file's whole response as a search from many random starts.
    const double reference = testrooms::MultiStartReference(
        eqfit::LandingProblem(file, eqfit::RangesOfChannel(channel)), channel.group.bands, 32);
    EXPECT_LE(plan.rms, 1.05 * reference) << plan.rms << " dB against " << reference << " dB";
    std::printf("%s on %s: %.3f dB, reference %.3f dB\n", c.file, c.channel, plan.rms, reference);
    EXPECT_NEAR(plan.clampedRms, clamped, 1e-6);

    ASSERT_EQ(plan.settings.size(), 3u * channel.group.bands);
    for (const params::BandSetting& s : plan.settings)
      EXPECT_TRUE(OnGrid(s)) << s.parameter->name << " " << s.newValue;
    EXPECT_TRUE(
        std::is_sorted(plan.bands.begin(), plan.bands.end(),
                       [](const EqBand& a, const EqBand& b) { return a.frequency < b.frequency; }));
    // The warning says why and how close, after the reader's own.
    ASSERT_FALSE(plan.warnings.empty());
    const std::string warning = params::Render(plan.warnings.back());
    EXPECT_EQ(warning.rfind(c.why, 0), 0u) << warning;
    char figure[64];
    std::snprintf(figure, sizeof figure, "与文件的响应相差 %.2f dB", plan.rms);
    EXPECT_NE(warning.find(figure), std::string::npos) << warning;
  }
}

// What the export writes, the import reads back to the same values, for every kind of channel
// and in both formats.
TEST(FilterExport, ReadsBackToTheSameBandsInBothFormats) {
  for (const char* name : {"front-left", "subwoofer", "mic", "movie.centre", "movie.subwoofer"}) {
    const params::EqChannel& channel = *params::FindEqChannel(name);
    // Unsorted, flat and extreme bands, each value on the grid.
    auto value = [&](int number, int sub) {
      const double frequencies[] = {16000, 20, 1234, 20000, 63, 500, 8000, 99};
      const double gains[] = {-10, 10, 0, -0.1, 2.5, 0, -7.3, 9.9};
      const double qs[] = {0.3, 8, 1.4, 2.35, 0.75, 4, 6.05, 1};
      if (number == channel.group.frequency) return frequencies[sub];
      if (number == channel.group.gain) return gains[sub];
      return qs[sub];
    };
    for (files::FilterFileFormat format :
         {files::FilterFileFormat::kEqualizerApo, files::FilterFileFormat::kRew}) {
      SCOPED_TRACE(std::string(name) + (format == files::FilterFileFormat::kRew ? " REW" : " APO"));
      const std::string text = eqfit::WriteChannelFilters(channel, value, format);
      const eqfit::FilterImportPlan plan = eqfit::PlanFilterImport(text, channel, value);
      ASSERT_FALSE(plan.error) << params::Render(plan.error->message);
      EXPECT_FALSE(plan.fitted);
      EXPECT_TRUE(plan.warnings.empty());
      std::vector<std::array<double, 3>> before, after;
      for (int band = 0; band < channel.group.bands; ++band) {
        before.push_back({value(channel.group.frequency, band), value(channel.group.gain, band),
                          value(channel.group.q, band)});
        after.push_back({plan.bands[band].frequency, plan.bands[band].gain, plan.bands[band].q});
      }
      std::sort(before.begin(), before.end());
      EXPECT_EQ(after, before) << text;
    }
  }
  const std::string apo = eqfit::WriteChannelFilters(
      *params::FindEqChannel("movie.subwoofer"), [](int, int) { return 1.0; },
      files::FilterFileFormat::kEqualizerApo);
  EXPECT_EQ(apo.substr(0, apo.find('\n', apo.find('\n') + 1) + 1),
            "# Veltrano 电影模式 超重低 超重低音\nFilter 1: ON PK Fc 1 Hz Gain 1.0 dB Q 1.00\n");
}

}  // namespace
