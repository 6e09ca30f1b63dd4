/*
 * Names a channel for display and gathers its current bands into the text of a filter file, with
 * that name as the title.
 */
#include "eqfit/channel_filters.h"

#include <algorithm>
#include <vector>

namespace eqfit {

std::string ChannelTitle(const params::EqChannel& channel) {
  const params::PageInfo& info = params::PageOf(channel);
  std::string page(info.button);
  page.erase(std::remove(page.begin(), page.end(), ' '), page.end());
  std::string s(params::ModeText(info.mode));
  s += ' ';
  s += page;
  // Compared after the spaces are removed, so a channel named like its page is not written twice.
  if (channel.channel != page) {
    s += ' ';
    s += channel.channel;
  }
  return s;
}

std::string WriteChannelFilters(const params::EqChannel& channel,
                                const params::ValueReader& current,
                                files::FilterFileFormat format) {
  std::vector<files::FilterBand> bands;
  for (int band = 0; band < channel.group.bands; ++band) {
    // The band index, from 0, serves as the sub-address. Without a reader each value is 0.
    auto value = [&](int number) { return current ? current(number, band) : 0.0; };
    bands.push_back(
        {value(channel.group.frequency), value(channel.group.gain), value(channel.group.q)});
  }
  return files::WriteFilterSettings(std::move(bands), ChannelTitle(channel), channel.name, format);
}

}  // namespace eqfit
