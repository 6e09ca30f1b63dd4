#pragma once
// Stable, lower-case names of the parameters the program shows, for files, scripts and
// messages. One table row per address (number, sub-index); equaliser bands are numbered from 1
// as the user sees them, so `front-left.band3.gain` is sub-index 2 of the front-left gains.
//
// Each row also carries the label that status texts use ("左声道 频段3 增益"), so the undo
// history and the command-line tool say the same thing about the same value: in Chinese for
// files and scripts, and as a text to show in the user's language.
//
// Names are part of the file and script interface: never rename one, only add new ones.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "params/directory.h"
#include "params/page_registry.h"
#include "params/text.h"

namespace params {

struct NamedParameter {
  std::string name;  // e.g. "movie.front-left.band2.gain"
  int number;
  int sub;
  std::string_view mode;     // "唱歌模式", "电影模式", or "" where both modes show it
  std::string_view page;     // the page button's caption ("左 右"), or "控制栏", "菜单"
  std::string_view channel;  // "左声道", "话筒", ...; "" where the value has no channel
  int band;                  // 1.. for equaliser bands, 0 otherwise
  Unit unit;
  std::string label;  // for messages: "左声道 频段3 增益"
  Text labelText;     // the same label, to be shown in the user's language
  double minimum;     // what the program's control accepts: the directory's RangeOf
  double maximum;
  double step;  // values are whole multiples of it
};

// Every name, in directory order of (number, sub).
std::span<const NamedParameter> ParameterNames();
// nullptr for a name that does not exist (names are matched exactly, lower-case).
const NamedParameter* FindParameterName(std::string_view name);
// nullptr for an address the program does not show.
const NamedParameter* FindParameterName(int number, int sub);

// One value to set, in the order to send: band 1 frequency, gain, Q, band 2 ...
struct BandSetting {
  const NamedParameter* parameter;
  std::optional<double> oldValue;  // when the caller gave the current values
  double newValue;
};

// Current value of an address, for the old values; may be empty.
using ValueReader = std::function<double(int number, int sub)>;

}  // namespace params
