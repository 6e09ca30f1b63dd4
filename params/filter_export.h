#pragma once
// A channel's equaliser bands as a filter file that REW, Equalizer APO and the filter import
// (params/filter_import.h) read back to the same values.
#include <string>

#include "params/filter_import.h"
#include "params/names.h"

namespace params {

enum class FilterFileFormat {
  kEqualizerApo,  // "Filter 1: ON PK Fc 63 Hz Gain -5.0 dB Q 4.00", a # comment naming the channel
  kRew,           // REW's filter-settings export, "Equaliser: Generic"
};

// "唱歌模式 左右 左声道", "电影模式 超重低 超重低音": the channel as the window names it.
std::string ChannelTitle(const EqChannel& channel);

// Every peaking band of channel with the values current gives, in frequency order, flat bands
// included so that their frequency and Q come back too. UTF-8, LF line ends, decimal point.
std::string WriteFilterSettings(const EqChannel& channel, const ValueReader& current,
                                FilterFileFormat format);

}  // namespace params
