#pragma once
// Filters from a room measurement or a headphone correction: reads the filter lists that REW,
// Equalizer APO and AutoEq write into the filters they hold, each of its type and as the file
// gives it, and says what else the file holds. Only reads: how the filters land on a channel's
// bands (as they are, or fitted) is decided in eqfit/filter_landing.h.
//
// Dialects, told apart line by line:
//   Filter  1: ON  PK       Fc   63.0 Hz  Gain  -5.0 dB  Q  4.00      REW filter settings
//   Filter  2: ON  PEQ      Fc    91,4 Hz  Gain  10,5 dB  BW Oct 0,750  REW, decimal comma
//   Filter: ON PK Fc 63 Hz Gain -5 dB Q 4                              Equalizer APO, AutoEq
//   1 True Auto PK 52.00 -7.80 3.760 13.83                             REW formatted table
//   1, True, Auto, PK, 49.85, 3.00, 4.505, 11.07,                      the same, comma separated
// PK, PEQ and Modal are peaking filters; a bandwidth in octaves becomes Q = sqrt(2^N) / (2^N - 1).
// LS, LSC, HS and HSC are shelves: with their Q when the file gives one, else of the slope the
// name gives ("LS 12dB", "LSC 6 dB": slope S = dB / 12) or S = 0.9. LP, HP, LPQ and HPQ are
// pass filters of their Q or 1/sqrt(2); BP a band-pass of its Q; AP an all-pass. OFF (False)
// rows and None slots are skipped. Other filter types (NO, ...), the Equalizer APO commands
// that change the sound (GraphicEQ, Include, Delay, ...) and Preamp are not imported and are
// named in the warnings. After a `Channel:` line only the filters for the first channel the
// file names are read; the others are named. `#` comments, REW's header and notes and every
// other line are ignored.
//
// Numbers are read in the file's decimal style (files/text_lexer.h): a comma between digits in
// any filter value (or in REW's "Room EQ V5,01" line) makes the comma the decimal mark, and then
// `.`, space and no-break space separate thousands ("Fc   8.000 Hz", "Fc   1 275 Hz"). Text is
// decoded as files/text_encoding.h says, with LF, CRLF or CR line ends; every line and message
// given back is UTF-8 without control characters and holds at most kShownCharacters of the file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eqmath/eq_math.h"
#include "params/text.h"

namespace files {

// Why a file is refused. The message is ready to show in the user's language; it names the line
// when one line is at fault, in Chinese: "第3行: 无法识别的滤波器行（频率不是数字）".
struct FilterFileError {
  int line = 0;      // 1-based; 0 when no single line is at fault
  std::string text;  // that line as it is in the file, without its line end
  params::Text message;
  // The file is a measurement: the auto-EQ takes it, and the refusal says where.
  bool measurement = false;
};

// One filter with the values the file gives, not yet fitted to any device. A shelf given by its
// slope instead of a Q has the cookbook's Q for that slope; a pass or all-pass filter has no gain.
struct FileFilter {
  int line;
  std::string text;
  double frequency;  // Hz
  double gain;       // dB
  double q;
  eqmath::FilterShape type;
  std::string typeName;  // as the file writes it: "LSC", "LS 12dB", "HP"
};

struct FilterList {
  std::vector<FileFilter> filters;       // the filters in file order
  std::vector<params::Text> warnings;    // what the file holds that is not imported, ready to show
  bool hasFilterLines = false;           // the text is a filter list, whatever it holds
  std::optional<FilterFileError> error;  // set: refused, filters and warnings are empty
};

// Reads the whole content of a filter file. It is refused only when it holds no filter that can
// be read; the message then says what it holds.
FilterList ParseFilterSettings(std::string_view bytes);

// ParseFilterSettings on the file at path, read with ReadInputFile: a folder, a pipe, a device,
// a file over kFilterFileLimit (files/limits.h) or one that does not open is refused with its
// message (line 0).
FilterList ReadFilterSettingsFile(const std::filesystem::path& path);

}  // namespace files
