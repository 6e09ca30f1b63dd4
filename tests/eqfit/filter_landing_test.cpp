// A filter file's filters on a channel: exactly where they fit, fitted to the file's whole
// response where they do not, and written back out by the export.
#include "eqfit/filter_landing.h"
#include "tests/eqfit/multi_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "eqfit/channel_bands.h"
#include "eqfit/channel_filters.h"
#include "eqmath/curve.h"

namespace {

namespace fs = std::filesystem;
using eqfit::EqBand;
using eqmath::EqBandKind;

// The quality checks compare with a reference search, so the landing must not stop at its
// budget on a busy machine (or under the sanitizers).
const eqfit::FitControl kUnhurried{{}, nullptr, std::chrono::hours(1)};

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

double Rms(const std::vector<double>& x, const std::vector<double>& y) {
  double sum = 0;
  for (size_t i = 0; i < x.size(); ++i)
    sum += (x[i] - y[i]) * (x[i] - y[i]);
  return std::sqrt(sum / static_cast<double>(x.size()));
}

// The whole response of a file's filters, every type counted, on the same grid.
std::vector<double> WholeResponse(const files::FilterList& list) {
  std::vector<eqmath::ShapedFilter> filters;
  for (const files::FileFilter& f : list.filters)
    filters.push_back({f.type, f.frequency, f.gain, f.q});
  return eqmath::ShapedSumDb(filters, eqmath::LogGrid(20, 20000, 48));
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
      {"apo-example.txt", "movie.subwoofer", {{20, 4, 1}, {45, 2, 1}}},
      {"apo-example.txt", "mic", {{20, 4, 1}, {45, 2, 1}}},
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

// Shelves and passes, more filters than bands, or values a band cannot hold: the bands are
// fitted to the file's whole response, every filter counted, and end up at least as close to it
// as its largest peaking filters, clamped.
TEST(FilterImportPlan, WhatDoesNotFitIsFittedAtLeastAsCloseAsTheLargestFiltersClamped) {
  const struct {
    const char* file;
    const char* channel;
    const char* why;
  } cases[] = {
      {"rew-2012-dot.txt", "front-left", "文件有 20 个峰值滤波器，多于左声道的 8 个频段，且有超出"},
      {"rew-2012-comma-generic.txt", "movie.subwoofer", "文件有 20 个峰值滤波器，多于超重低音"},
      {"rew-2024-dot.txt", "mic", "文件有 20 个峰值滤波器"},
      {"rew-table-commas.txt", "movie.centre",
       "文件中有 LS 滤波器，设备的频段只能做峰值滤波器；文件有 19 个峰值滤波器，多于中置声道的 "
       "6 个频段"},
      // AutoEq's shelves; with eight peaking filters for six bands; with a Q of 0.25.
      {"autoeq-hd650.txt", "front-left",
       "文件中有 LSC、HSC 滤波器，设备的频段只能做峰值滤波器，频段已按"},
      {"autoeq-hd650.txt", "movie.front-left",
       "文件中有 LSC、HSC 滤波器，设备的频段只能做峰值滤波器；文件有 8 个峰值滤波器，多于左声道的 "
       "6 个频段，频段已按"},
      {"autoeq-blessing2.txt", "front-left",
       "文件中有 LSC、HSC 滤波器，设备的频段只能做峰值滤波器，且有超出频段范围的数值"},
      // Every type REW's generic equaliser has; the all-pass changes no level.
      {"apo-demo.txt", "mic",
       "文件中有 LP、HP、LPQ、HPQ、LS、HS、LS 12dB、HS 12dB、LS 6dB、HS 6dB "
       "滤波器，设备的频段只能做峰值滤波器，频段已按"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.channel);
    const params::EqChannel& channel = *params::FindEqChannel(c.channel);
    const eqfit::FilterImportPlan plan =
        eqfit::PlanFilterImportFile(Data(c.file), channel, Current, kUnhurried);
    ASSERT_FALSE(plan.error) << params::Render(plan.error->message);
    EXPECT_TRUE(plan.fitted);
    const files::FilterList list = files::ReadFilterSettingsFile(Data(c.file));
    std::vector<EqBand> file;
    std::vector<eqmath::ShapedFilter> filters;
    for (const files::FileFilter& f : list.filters) {
      filters.push_back({f.type, f.frequency, f.gain, f.q});
      if (f.type == eqmath::FilterShape::Peaking)
        file.push_back({EqBandKind::Peaking, f.frequency, f.gain, f.q});
    }
    const std::vector<double> whole = WholeResponse(list);
    ASSERT_EQ(plan.fileResponse.db.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i)
      ASSERT_NEAR(plan.fileResponse.db[i], whole[i], 1e-9) << plan.fileResponse.hz[i];

    // By hand: the largest peaking gains, each value clamped into what a band holds and rounded.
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
    const double clamped = Rms(Response(largest), whole);
    const double fitted = Rms(Response(plan.bands), whole);
    EXPECT_LE(fitted, clamped + 1e-9);
    EXPECT_NEAR(plan.rms, fitted, 1e-6);
    // As close to the file's whole response as a search from many random starts.
    const double reference = testrooms::MultiStartReference(
        eqfit::LandingProblem(filters, eqfit::RangesOfChannel(channel)), channel.group.bands, 32);
    // Where both are below a tenth of a decibel (AutoEq's files, shelves and all), a hundredth
    // more is no difference anyone hears.
    EXPECT_LE(plan.rms, std::max(1.05 * reference, reference + 0.01))
        << plan.rms << " dB against " << reference << " dB";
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

// AutoEq's results with a low and a high shelf: the bands follow the shelves too, far closer
// to the file than its peaking filters alone, which is what dropping the shelves gave.
TEST(FilterImportPlan, RealShelvingFilesAreFittedToTheirWholeResponse) {
  const params::EqChannel& channel = *params::FindEqChannel("front-left");
  for (const char* name : {"autoeq-hd650.txt", "autoeq-blessing2.txt"}) {
    SCOPED_TRACE(name);
    const eqfit::FilterImportPlan plan =
        eqfit::PlanFilterImportFile(Data(name), channel, Current, kUnhurried);
    ASSERT_FALSE(plan.error);
    ASSERT_TRUE(plan.fitted);
    const files::FilterList list = files::ReadFilterSettingsFile(Data(name));
    const std::vector<double> whole = WholeResponse(list);
    const std::vector<double> grid = eqmath::LogGrid(20, 20000, 48);
    // The low shelf lifts the bass by its gain, the high shelf the top by its own.
    EXPECT_GT(whole.front(), 3);
    EXPECT_LT(whole.back(), -1.5);
    std::vector<EqBand> peaking;
    for (const files::FileFilter& f : list.filters) {
      if (f.type == eqmath::FilterShape::Peaking)
        peaking.push_back({EqBandKind::Peaking, f.frequency, f.gain, f.q});
    }
    const std::vector<double> bands = Response(plan.bands);
    const double dropped = Rms(Response(peaking), whole);
    EXPECT_LT(plan.rms, dropped / 5) << dropped;
    for (size_t i = 0; i < grid.size(); ++i)
      EXPECT_NEAR(bands[i], whole[i], 0.75) << grid[i] << " Hz";
    std::printf("%s on front-left: %.3f dB from the whole response, %.3f dB without shelves\n",
                name, plan.rms, dropped);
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
