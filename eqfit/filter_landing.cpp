/*
 * Plans how the filters of a file go onto a channel's peaking bands, without sending anything.
 * PlanFilterImport sorts the file's filters by what a band can do, then either LandAsTheyAre puts
 * them onto the bands directly or Fit searches for bands whose sum comes close to the file's whole
 * response. Both paths fill the plan's bands, settings and remaining error, and Fit also adds a
 * warning with its reasons. The response is sampled on ImportGrid, so the curve in the plan and
 * the fit's target share their frequencies.
 */
#include "eqfit/filter_landing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eqfit/channel_bands.h"

namespace eqfit {

namespace {

using eqmath::EqBandKind;

EqBand Peaking(double frequency, double gain, double q) {
  return {eqmath::EqBandKind::Peaking, frequency, gain, q};
}

// Stable, so filters at the same frequency keep the order they came in.
void SortByFrequency(std::vector<EqBand>& bands) {
  std::stable_sort(bands.begin(), bands.end(),
                   [](const EqBand& a, const EqBand& b) { return a.frequency < b.frequency; });
}

// The format must take exactly one double; text beyond 31 characters is cut.
params::Text Number(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return params::Literal(text);
}

params::Text Count(size_t n) {
  return params::Literal(std::to_string(n));
}

params::Text RangeText(const BandRanges& r) {
  return params::Tr(
      QT_TRANSLATE_NOOP("veltrano", "频率 %1～%2 Hz，增益 %3～%4 dB，Q值 %5～%6"),
      {Number("%g", r.frequencyMin), Number("%g", r.frequencyMax), Number("%g", r.gainMin),
       Number("%g", r.gainMax), Number("%g", r.qMin), Number("%g", r.qMax)});
}

// The bands a channel has now, flat: where bands that the file does not fill stay. Without
// current values they sit at the edge of the ranges, still flat.
std::vector<EqBand> FlatBands(const params::EqChannel& channel, const BandRanges& ranges,
                              const params::ValueReader& current) {
  std::vector<EqBand> bands = BandsOfChannel(channel, current).peaking;
  for (EqBand& b : bands) {
    // Only the gain is changed before snapping; frequency and Q remain those read from the
    // channel.
    b.gain = 0;
    b = SnapToDevice(b, ranges);
  }
  return bands;
}

// Needs a file with no more peaking filters than the channel has bands. With 3 filters on 8 bands,
// the first three bands get frequency, gain and Q and the other five only a gain of 0: 9 + 5 = 14
// settings when every parameter is found.
void LandAsTheyAre(FilterImportPlan& plan, const params::EqChannel& channel,
                   const BandRanges& ranges, const params::ValueReader& current) {
  std::vector<EqBand> landed;
  for (const EqBand& b : plan.fileBands)
    landed.push_back(SnapToDevice(b, ranges));
  // The sorted position becomes the band number, so this has to come before BandSettings.
  SortByFrequency(landed);
  plan.settings = BandSettings(channel, landed, current);
  plan.bands = FlatBands(channel, ranges, current);
  for (size_t i = 0; i < plan.bands.size(); ++i) {
    if (i < landed.size()) {
      plan.bands[i] = landed[i];
      continue;
    }
    // The lookup counts from 0, as i does, so i = 3 is the gain of band 4.
    const params::NamedParameter* gain =
        params::FindParameterName(channel.group.gain, static_cast<int>(i));
    if (!gain) continue;
    std::optional<double> old;
    if (current) old = current(gain->number, gain->sub);
    plan.settings.push_back({gain, old, 0.0});
  }
  // What is left here comes from snapping, as each filter of the file has its own band.
  plan.rms = ResponseRms(plan.bands, plan.fileBands);
}

// otherTypes: the types of the file's filters that a band cannot be, as the file names them.
void Fit(FilterImportPlan& plan, const params::EqChannel& channel, const BandRanges& ranges,
         const params::ValueReader& current, const FitControl& control,
         const params::Text& otherTypes) {
  const int count = channel.group.bands;
  // The clock starts here, so the fit and the refinement below share one deadline. The target
  // includes the filters that a band cannot be.
  const FitProblem problem =
      LandingProblem(plan.fileFilters, ranges,
                     std::chrono::steady_clock::now() + control.budget.value_or(kImportFitBudget));

  // What a user would do by hand: keep the largest filters and clamp them into the ranges.
  std::vector<EqBand> largest = plan.fileBands;
  // Size is the absolute gain: a cut of -9 dB ranks before a boost of +6 dB. Equal sizes keep the
  // file's order.
  std::stable_sort(largest.begin(), largest.end(), [](const EqBand& a, const EqBand& b) {
    return std::fabs(a.gain) > std::fabs(b.gain);
  });
  if (largest.size() > static_cast<size_t>(count)) largest.resize(static_cast<size_t>(count));
  for (EqBand& b : largest)
    b = SnapToDevice(b, ranges);
  plan.clampedRms = problem.Rms(largest);

  // The clamped filters are the result to beat. A candidate replaces them only with a strictly
  // lower error, so the plan is never worse than clamping by this measure.
  std::vector<EqBand> best = largest;
  double bestRms = plan.clampedRms;
  const FitResult fit = FitBands(problem, count, control);
  std::vector<std::vector<EqBand>> candidates = {fit.bands};
  // A second start, from the file's own largest filters, can end in a better place than the
  // general fit. The result is snapped before it is scored, so the error is that of values to be
  // set. Without peaking filters there is nothing to refine.
  if (!largest.empty()) candidates.push_back(problem.Snap(problem.Refine(largest)));
  for (std::vector<EqBand>& candidate : candidates) {
    const double rms = problem.Rms(candidate);
    if (rms < bestRms) {
      bestRms = rms;
      best = std::move(candidate);
    }
  }
  // Fewer bands than the channel has: the rest stay where they are, flat.
  const std::vector<EqBand> flatBands = FlatBands(channel, ranges, current);
  // Bands at 0 dB add nothing to the response, so bestRms still holds after the padding.
  for (size_t i = best.size(); i < flatBands.size(); ++i)
    best.push_back(flatBands[i]);
  // Sorting after the padding mixes flat bands in by frequency. A flat band can thus change its
  // number, which is why all three of its values are set, not just the gain as in LandAsTheyAre.
  SortByFrequency(best);
  plan.bands = best;
  plan.settings = BandSettings(channel, best, current);
  plan.fitted = true;
  plan.rms = bestRms;

  // The reasons follow the conditions for landing directly in PlanFilterImport; several can apply
  // to one file and are joined into one sentence.
  params::Text why;
  if (!otherTypes.Empty()) {
    why =
        params::Tr(QT_TRANSLATE_NOOP("veltrano", "文件中有 %1 滤波器，设备的频段只能做峰值滤波器"),
                   {otherTypes});
  }
  if (plan.fileBands.size() > static_cast<size_t>(count)) {
    params::Text more =
        params::Tr(QT_TRANSLATE_NOOP("veltrano", "文件有 %1 个峰值滤波器，多于%2的 %3 个频段"),
                   {Count(plan.fileBands.size()), params::Tr(channel.channel),
                    Count(static_cast<size_t>(count))});
    why = why.Empty() ? std::move(more)
                      : params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1；%2"),
                                   {std::move(why), std::move(more)});
  }
  const bool outside = std::any_of(plan.fileBands.begin(), plan.fileBands.end(),
                                   [&](const EqBand& b) { return !FitsDevice(b, ranges); });
  if (outside) {
    why = why.Empty()
              ? params::Tr(QT_TRANSLATE_NOOP("veltrano", "文件中有超出频段范围的数值（%1）"),
                           {RangeText(ranges)})
              : params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1，且有超出频段范围的数值（%2）"),
                           {std::move(why), RangeText(ranges)});
  }
  // The count is taken after the cut to the channel's bands: 12 peaking filters on 8 bands are
  // reported as 8, while 5 are reported as 5.
  plan.warnings.push_back(params::Tr(
      QT_TRANSLATE_NOOP("veltrano",
                        "%1，频段已按文件的整体响应拟合: 与文件的响应相差 %2 dB（均方根，20 Hz～20 "
                        "kHz；只保留最大的 %3 个滤波器并限幅时相差 %4 dB）"),
      {std::move(why), Number("%.2f", plan.rms), Count(largest.size()),
       Number("%.2f", plan.clampedRms)}));
}

}  // namespace

// States the import as an ordinary fit: a flat curve stands for the measurement, the file's
// response is the target, and there are no corners.
FitProblem LandingProblem(std::span<const eqmath::ShapedFilter> fileFilters,
                          const BandRanges& ranges,
                          std::chrono::steady_clock::time_point deadline) {
  FitSettings settings;
  settings.deadline = deadline;
  settings.from = kImportFrom;
  settings.to = kImportTo;
  settings.pointsPerOctave = kImportPointsPerOctave;
  settings.ranges = ranges;
  // Boosts may use the channel's full gain range, since the file asks for them.
  settings.maxBoost = ranges.gainMax;
  // The file's levels are absolute. A shift to align the curves would hide part of the response
  // that the bands have to produce.
  settings.alignLevel = false;
  settings.broadDipOctaves = 0;  // the file's narrow boosts are meant
  // Bands flat against the file's response: what is left to do is the file's whole response.
  const eqmath::Curve flat{{kImportFrom, kImportTo}, {0.0, 0.0}};
  eqmath::Curve target;
  target.hz = ImportGrid();
  target.db = eqmath::ShapedSumDb(fileFilters, target.hz);
  return FitProblem(flat, target, {}, settings);
}

std::vector<double> ImportGrid() {
  return eqmath::LogGrid(kImportFrom, kImportTo, kImportPointsPerOctave);
}

// The root mean square difference in dB over the grid. A difference of 3 dB at a quarter of the
// points and none elsewhere gives sqrt(9 / 4) = 1.5 dB.
double ResponseRms(std::span<const EqBand> a, std::span<const EqBand> b) {
  const eqmath::FrequencySamples at = eqmath::SampleFrequencies(ImportGrid());
  const std::vector<double> x = eqmath::BandsSumDb(a, at);
  const std::vector<double> y = eqmath::BandsSumDb(b, at);
  double sum = 0;
  for (size_t i = 0; i < x.size(); ++i)
    sum += (x[i] - y[i]) * (x[i] - y[i]);
  return std::sqrt(sum / static_cast<double>(x.size()));
}

FilterImportPlan PlanFilterImport(const files::FilterList& list, const params::EqChannel& channel,
                                  const params::ValueReader& current, const FitControl& control) {
  FilterImportPlan plan;
  // A file that could not be read leaves a plan with only the error, so callers have to check it
  // before using the bands.
  if (list.error) {
    plan.error = list.error;
    return plan;
  }
  plan.warnings = list.warnings;
  // A band is a peaking filter; an all-pass filter leaves every level as it is.
  std::vector<std::string> otherTypes;
  // fileFilters keeps every filter for the response, fileBands only the peaking ones. A peaking
  // filter, a low shelf and an all-pass give three, one, and one entry in otherTypes; a repeated
  // type is listed once.
  for (const files::FileFilter& f : list.filters) {
    plan.fileFilters.push_back({f.type, f.frequency, f.gain, f.q});
    if (f.type == eqmath::FilterShape::Peaking) {
      plan.fileBands.push_back(Peaking(f.frequency, f.gain, f.q));
    } else if (f.type != eqmath::FilterShape::AllPass &&
               std::find(otherTypes.begin(), otherTypes.end(), f.typeName) == otherTypes.end()) {
      otherTypes.push_back(f.typeName);
    }
  }
  plan.fileResponse.hz = ImportGrid();
  plan.fileResponse.db = eqmath::ShapedSumDb(plan.fileFilters, plan.fileResponse.hz);
  params::Text otherNames;
  for (const std::string& name : otherTypes) {
    otherNames = otherNames.Empty() ? params::Literal(name)
                                    : params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1、%2"),
                                                 {std::move(otherNames), params::Literal(name)});
  }
  const BandRanges ranges = RangesOfChannel(channel);
  // A file without filters, or with all-pass filters only, passes these tests too, as all_of is
  // true for an empty list. It then sets the gain of each band to 0.
  const bool fits = otherTypes.empty() &&
                    plan.fileBands.size() <= static_cast<size_t>(channel.group.bands) &&
                    std::all_of(plan.fileBands.begin(), plan.fileBands.end(),
                                [&](const EqBand& b) { return FitsDevice(b, ranges); });
  if (fits) {
    LandAsTheyAre(plan, channel, ranges, current);
  } else {
    Fit(plan, channel, ranges, current, control, otherNames);
  }
  return plan;
}

FilterImportPlan PlanFilterImport(std::string_view bytes, const params::EqChannel& channel,
                                  const params::ValueReader& current) {
  // Uses the default control, and so the default time budget if a fit is needed.
  return PlanFilterImport(files::ParseFilterSettings(bytes), channel, current);
}

FilterImportPlan PlanFilterImportFile(const std::filesystem::path& path,
                                      const params::EqChannel& channel,
                                      const params::ValueReader& current,
                                      const FitControl& control) {
  // An error in the list that the reader returns comes back in the plan's error.
  return PlanFilterImport(files::ReadFilterSettingsFile(path), channel, current, control);
}

}  // namespace eqfit
