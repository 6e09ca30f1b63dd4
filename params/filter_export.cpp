/*
 * Turns the current bands of an equaliser channel into filter text, in REW's layout or the shorter
 * Equalizer APO one. WriteFilterSettings reads the bands through current, sorts them, and writes a
 * header with ChannelTitle followed by one line per band. Both layouts put a colon after the
 * filter number, which the import needs to recognise the line.
 */
#include "params/filter_export.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace params {

namespace {

struct Band {
  double frequency, gain, q;
};

}  // namespace

std::string ChannelTitle(const EqChannel& channel) {
  const PageInfo& info = PageOf(channel);
  std::string page(info.button);
  page.erase(std::remove(page.begin(), page.end(), ' '), page.end());
  std::string s(ModeText(info.mode));
  s += ' ';
  s += page;
  // Compared after the spaces are gone from the button text, so a channel named like its page is
  // not said twice.
  if (channel.channel != page) {
    s += ' ';
    s += channel.channel;
  }
  return s;
}

std::string WriteFilterSettings(const EqChannel& channel, const ValueReader& current,
                                FilterFileFormat format) {
  std::vector<Band> bands;
  for (int band = 0; band < channel.group.bands; ++band) {
    auto value = [&](int number) { return current ? current(number, band) : 0.0; };
    bands.push_back(
        {value(channel.group.frequency), value(channel.group.gain), value(channel.group.q)});
  }
  // Filters are numbered in this order, not by band: bands at 500, 63 and 1000 Hz come back from
  // an import with 63 Hz in band 1.
  std::stable_sort(bands.begin(), bands.end(),
                   [](const Band& a, const Band& b) { return a.frequency < b.frequency; });
  std::string out;
  if (format == FilterFileFormat::kRew) {
    out = "Filter Settings file\n\nNotes:Veltrano " + ChannelTitle(channel) +
          "\n\nEqualiser: Generic\n" + std::string(channel.name) + "\n";
  } else {
    out = "# Veltrano " + ChannelTitle(channel) + "\n";
  }
  char line[128];
  int number = 0;
  for (const Band& b : bands) {
    ++number;
    // The values are on the device's grid: whole hertz, 0.1 dB, Q in steps of 0.05.
    if (format == FilterFileFormat::kRew) {
      // A gain of -0.0 compares equal to 0 and is replaced, since it would print with a minus
      // sign.
      std::snprintf(line, sizeof line,
                    "Filter %2d: ON  PK       Fc %7.0f Hz  Gain %6.2f dB  Q %6.3f\n", number,
                    b.frequency, b.gain == 0 ? 0.0 : b.gain, b.q);
    } else {
      std::snprintf(line, sizeof line, "Filter %d: ON PK Fc %.0f Hz Gain %.1f dB Q %.2f\n", number,
                    b.frequency, b.gain == 0 ? 0.0 : b.gain, b.q);
    }
    out += line;
  }
  return out;
}

}  // namespace params
