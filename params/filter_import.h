#pragma once
// Filters from a room measurement: reads the filter-settings text that REW exports and that
// Equalizer APO reads, and turns its peaking filters into band values of one equaliser channel.
//
// Accepted lines (every other line is ignored: REW's header and notes, comments, Preamp:,
// Channel:, Device: and other commands; channel sections are not interpreted, every filter line
// of the file counts in file order):
//   Filter  1: ON  PK       Fc   63.0 Hz  Gain  -5.0 dB  Q  4.00      REW, Equalizer APO
//   Filter: ON PK Fc 63 Hz Gain -5 dB Q 4                              Equalizer APO
//   Filter 2: ON PEQ Fc 100 Hz Gain 1.0 dB BW Oct 0.167                bandwidth in octaves
// OFF lines and None filters are skipped. A bandwidth is turned into Q = sqrt(2^N) / (2^N - 1).
// A UTF-8 byte-order mark is skipped; UTF-16 text and any NUL byte refuse the file.
//
// Snapping to what a band holds: frequency to whole hertz (20..20000), gain to 0.1 dB
// (-10..10), Q to steps of 0.05 (0.3..8), each rounded to the nearest step; a value outside the
// range after rounding (or not finite) refuses the file. The filters fill the bands from band 1;
// the bands after them are set flat (gain 0 dB) and keep their frequency and Q, so the chart keeps
// its shape where the user had the points.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/names.h"
#include "params/text.h"

namespace params {

// Why a file is refused. The message names the line, ready to show in the user's language; in
// Chinese: "第3行: 不支持的滤波器类型 LS（只能导入峰值滤波器 PK）".
struct FilterImportError {
  int line = 0;      // 1-based; 0 when no single line is at fault
  std::string text;  // that line as it is in the file, without its line end
  Text message;
};

// One peaking filter, already snapped.
struct ImportedFilter {
  int line;
  std::string text;
  double frequency;
  double gain;
  double q;
};

struct FilterList {
  std::vector<ImportedFilter> filters;
  std::optional<FilterImportError> error;  // set: the file is refused, filters is empty
};

// Reads the whole text of a filter-settings file.
FilterList ParseFilterSettings(std::string_view text);

// One value to set, in the order to send: band 1 frequency, gain, Q, band 2 ...
struct BandSetting {
  const NamedParameter* parameter;
  std::optional<double> oldValue;  // when the caller gave the current values
  double newValue;
};

struct FilterImportPlan {
  std::vector<BandSetting> settings;
  std::optional<FilterImportError> error;  // set: nothing is to be changed, settings is empty
};

// Current value of an address, for the plan's old values; may be empty.
using ValueReader = std::function<double(int number, int sub)>;

// Parses text and fills the channel's bands; refuses more filters than the channel has bands.
// Imported bands list frequency, gain and Q; flat bands list only their gain.
FilterImportPlan PlanFilterImport(std::string_view text, const EqChannel& channel,
                                  const ValueReader& current = {});

// A filter list is a few kilobytes; a file far larger is not one.
constexpr size_t kFilterFileLimit = size_t{1} << 20;

// PlanFilterImport on the file at path, read with ReadInputFile: a folder, a pipe, a device, a
// file over kFilterFileLimit or one that does not open is refused with its message (line 0).
FilterImportPlan PlanFilterImportFile(const std::filesystem::path& path, const EqChannel& channel,
                                      const ValueReader& current = {});

}  // namespace params
