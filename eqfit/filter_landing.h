#pragma once
// A filter file's filters onto one equaliser channel (the reader is files/filter_file.h).
//
// When the filters fit the channel (peaking filters only, all-pass ones aside; no more than its
// bands, every value on the device's grid inside its ranges) they land as they are, rounded to the
// grid and sorted by frequency, and the bands after them are set flat (0 dB) and keep their
// frequency and Q, so the chart keeps its shape where the user had the points. Otherwise the
// channel's bands are fitted to the file's whole response, within the ranges and the grid; the fit
// is never further from the file's response than its largest filters kept and clamped into the
// ranges, and a warning says so with the RMS difference.
//
// A fit ends after kImportFitBudget with the best it has found, so that the worst file, one
// whose response no search settles on, is answered about as soon as a plain one.
//
// The RMS difference is taken on kImportGrid: a log grid from 20 Hz to 20 kHz with
// kImportPointsPerOctave points to an octave, the levels summed in dB over every filter.
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eqfit/fitter.h"
#include "eqmath/curve.h"
#include "eqmath/eq_math.h"
#include "files/filter_file.h"
#include "params/names.h"

namespace eqfit {

constexpr double kImportFrom = 20;
constexpr double kImportTo = 20000;
constexpr int kImportPointsPerOctave = 48;
constexpr auto kImportFitBudget = std::chrono::milliseconds(400);

struct FilterImportPlan {
  // Band 1 first. Bands from the file set frequency, gain and Q; flat bands after them only
  // their gain; fitted bands all three.
  std::vector<params::BandSetting> settings;
  std::vector<eqmath::ShapedFilter> fileFilters;  // every filter of the file, as it is
  eqmath::Curve fileResponse;                     // their summed response on ImportGrid
  std::vector<EqBand> fileBands;                  // the file's peaking filters, as they are
  std::vector<EqBand> bands;           // the channel's peaking bands after the import, band 1 first
  std::vector<params::Text> warnings;  // the reader's, then the fit's
  bool fitted = false;
  double rms = 0;         // dB from the file's response, on kImportGrid
  double clampedRms = 0;  // the same for the largest filters kept and clamped (when fitted)
  std::optional<files::FilterFileError> error;  // set: nothing is to change
};

// The filters of list (which the reader did not refuse) on channel; current gives the values
// the bands have now, for the old values and the bands left flat. A fit reports to control and
// stops when it says so (the plan is then of no use).
FilterImportPlan PlanFilterImport(const files::FilterList& list, const params::EqChannel& channel,
                                  const params::ValueReader& current = {},
                                  const FitControl& control = {});
// The same from the content of a file, or from the file at path (read as
// files::ReadFilterSettingsFile reads it).
FilterImportPlan PlanFilterImport(std::string_view bytes, const params::EqChannel& channel,
                                  const params::ValueReader& current = {});
FilterImportPlan PlanFilterImportFile(const std::filesystem::path& path,
                                      const params::EqChannel& channel,
                                      const params::ValueReader& current = {},
                                      const FitControl& control = {});

// The problem a landing fits when the filters do not fit as they are: the channel's bands,
// flat, against the whole response of the file's filters on ImportGrid, within ranges, searched
// until deadline.
FitProblem LandingProblem(
    std::span<const eqmath::ShapedFilter> fileFilters, const BandRanges& ranges,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

// The grid the RMS difference is taken on.
std::vector<double> ImportGrid();
// RMS difference in dB between the summed responses of a and b on ImportGrid.
double ResponseRms(std::span<const EqBand> a, std::span<const EqBand> b);

}  // namespace eqfit
