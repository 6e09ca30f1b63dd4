#pragma once
// What the commands that set a whole equaliser channel share: the channel's title, a line for
// each value they set, and setting them as the band editors do, as one step of undo.
#include <QString>
#include <QStringList>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "params/names.h"
#include "params/page_registry.h"

class RingWnd_WndTabs;
class RingWnd_WndEQChart;
namespace params {
class EditHistory;
}

namespace app {

// "唱歌模式 左右 左声道", "电影模式 中置".
QString EqChannelTitle(const params::EqChannel& channel);
// The titles of params::EqChannels(), in order.
QStringList EqChannelTitles();
// The index in params::EqChannels() of the first channel of page: the one a dialog offers
// first while that page is on show. 0 for a page without one.
int FirstChannelOfPage(int page);

// "左声道 频段3 增益: -2.0 dB → 1.5 dB".
QString SettingLine(const params::BandSetting& setting);

// Shows and sends every value in order through the channel's page, as its band editors send
// them; together they are one step of undo, named label. False when the page is missing.
bool ApplyChannelSettings(RingWnd_WndTabs& host, params::EditHistory& history,
                          const params::EqChannel& channel,
                          std::span<const params::BandSetting> settings, const std::string& label);

// The chart that shows the channel's bands; null when there is none.
RingWnd_WndEQChart* ChartOfChannel(RingWnd_WndTabs& host, const params::EqChannel& channel);

// A channel's band and corner values read once on the window's thread, for a fit on another
// thread to read instead of the pages.
class ChannelSnapshot {
 public:
  ChannelSnapshot(RingWnd_WndTabs& host, const params::EqChannel& channel);
  params::ValueReader Reader() const;

 private:
  std::map<std::pair<int, int>, double> values_;
};

}  // namespace app
