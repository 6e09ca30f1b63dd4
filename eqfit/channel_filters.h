#pragma once
// A channel's equaliser bands as a filter file (files/filter_export.h writes it).
#include <string>

#include "files/filter_export.h"
#include "params/names.h"

namespace eqfit {

// "唱歌模式 左右 左声道", "电影模式 超重低 超重低音": the channel as the window names it.
std::string ChannelTitle(const params::EqChannel& channel);

// Every peaking band of channel with the values current gives, in frequency order, flat bands
// included so that their frequency and Q come back too.
std::string WriteChannelFilters(const params::EqChannel& channel,
                                const params::ValueReader& current, files::FilterFileFormat format);

}  // namespace eqfit
