#pragma once
// Peaking bands as a filter file that REW, Equalizer APO and the filter file reader
// (files/filter_file.h) read back to the same values.
#include <string>
#include <string_view>
#include <vector>

namespace files {

enum class FilterFileFormat {
  kEqualizerApo,  // "Filter 1: ON PK Fc 63 Hz Gain -5.0 dB Q 4.00", a # comment naming the channel
  kRew,           // REW's filter-settings export, "Equaliser: Generic"
};

struct FilterBand {
  double frequency;  // Hz
  double gain;       // dB
  double q;
};

// bands in frequency order, flat ones included so that their frequency and Q come back too.
// title names the channel as the window does ("唱歌模式 左右 左声道"); REW's export also
// gives name, the channel's stable name. UTF-8, LF line ends, decimal point.
std::string WriteFilterSettings(std::vector<FilterBand> bands, std::string_view title,
                                std::string_view name, FilterFileFormat format);

}  // namespace files
