#include "app/channel_edits.h"

#include "pages/channel_page.h"
#include "params/edit_history.h"
#include "params/filter_export.h"
#include "params/names.h"
#include "shell/page_host.h"

namespace app {

namespace {

QString ValueText(const params::NamedParameter& p, double value) {
  const int decimals = p.unit == params::Unit::kDb ? 1 : p.unit == params::Unit::kQ ? 2 : 0;
  const std::string_view unit = params::UnitText(p.unit);
  QString text = QString::number(value, 'f', decimals);
  if (!unit.empty() && p.unit != params::Unit::kQ) {
    text += QLatin1Char(' ') + QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
  }
  return text;
}

}  // namespace

QString EqChannelTitle(const params::EqChannel& c) {
  return QString::fromStdString(params::ChannelTitle(c));
}

QStringList EqChannelTitles() {
  QStringList titles;
  for (const params::EqChannel& c : params::EqChannels())
    titles << EqChannelTitle(c);
  return titles;
}

int FirstChannelOfPage(int page) {
  const auto channels = params::EqChannels();
  for (size_t i = 0; i < channels.size(); ++i) {
    if (channels[i].page == page) return static_cast<int>(i);
  }
  return 0;
}

QString SettingLine(const params::BandSetting& s) {
  const QString label = QString::fromStdString(s.parameter->label);
  const QString to = ValueText(*s.parameter, s.newValue);
  return s.oldValue
             ? QStringLiteral("%1: %2 → %3").arg(label, ValueText(*s.parameter, *s.oldValue), to)
             : QStringLiteral("%1: %2").arg(label, to);
}

bool ApplyChannelSettings(RingWnd_WndTabs& host, params::EditHistory& history,
                          const params::EqChannel& channel,
                          std::span<const params::BandSetting> settings, const std::string& label) {
  DevicePage* page = host.Page(channel.page);
  if (!page) return false;
  history.NewGesture();
  for (const params::BandSetting& s : settings) {
    const params::EditValue v{s.parameter->number, s.parameter->sub, s.newValue};
    page->ApplyUserValues(std::span(&v, 1));
  }
  history.NameLastStep(label);
  return true;
}

RingWnd_WndEQChart* ChartOfChannel(RingWnd_WndTabs& host, const params::EqChannel& channel) {
  auto* page = dynamic_cast<pages::ChannelPage*>(host.Page(channel.page));
  if (!page) return nullptr;
  for (int c = 0; c < page->ChannelCount(); ++c) {
    if (page->Spec().channels[static_cast<size_t>(c)].freqParam == channel.group.frequency)
      return page->Chart(c);
  }
  return nullptr;
}

}  // namespace app
