/*
 * Turns equaliser channels and the values set on them into display text, and carries such settings
 * to the channel's page. A position in params::EqChannels() is the shared key: EqChannelTitles
 * keeps that order and FirstChannelOfPage returns such an index, so a choice in a list of titles
 * leads back to its channel. ApplyChannelSettings writes through the page between two calls on the
 * edit history. ChannelSnapshot fills its map in the constructor by running the fit's own reading
 * code, and Reader later answers from that map alone.
 */
#include "app/channel_edits.h"

#include <QCoreApplication>

#include "eqfit/channel_bands.h"
#include "pages/channel_page.h"
#include "params/edit_history.h"
#include "params/names.h"
#include "shell/page_host.h"
#include "ui/texts.h"

namespace app {

namespace {

struct Texts {
  Q_DECLARE_TR_FUNCTIONS(ChannelEdits)
};

// The page buttons space their Chinese characters out ("左 右"); a title reads them together.
// Words keep their spaces.
QString Compact(QString text) {
  // Going backwards keeps the positions still to visit unchanged by a removal, and the bounds give
  // each i a neighbour on both sides. "左 右" has size 3, so only i = 1 is tried and "左右" remains;
  // shorter texts skip the loop.
  for (qsizetype i = text.size() - 2; i > 0; --i) {
    if (text[i] == QLatin1Char(' ') && text[i - 1].script() == QChar::Script_Han &&
        text[i + 1].script() == QChar::Script_Han) {
      text.remove(i, 1);
    }
  }
  return text;
}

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
  const params::PageInfo& p = params::PageOf(c);
  const QString page = Compact(ui::Translate(p.button));
  const QString channel = ui::Translate(c.channel);
  const QString mode = ui::Translate(params::ModeText(p.mode));
  // A page of one channel is named once (the microphone's), in every language; so is a channel
  // whose name begins with its page's ("超重低音" on "超重低", "Subwoofer" on "Sub").
  const bool samePage = Compact(QString::fromUtf8(p.button)) == QString::fromUtf8(c.channel);
  if (samePage) return Texts::tr("%1 %2").arg(mode, page);
  // Unlike the test above, this one compares translated texts, so its outcome can differ between
  // languages.
  if (channel.startsWith(page, Qt::CaseInsensitive)) return Texts::tr("%1 %2").arg(mode, channel);
  return Texts::tr("%1 %2 %3").arg(mode, page, channel);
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
  const QString label = ui::Translate(s.parameter->labelText);
  const QString to = ValueText(*s.parameter, s.newValue);
  // The test is for presence, not for zero: an old value of 0 dB still shows as "0.0 dB → 1.5 dB".
  return s.oldValue ? Texts::tr("%1: %2 → %3").arg(label, ValueText(*s.parameter, *s.oldValue), to)
                    : Texts::tr("%1: %2").arg(label, to);
}

bool ApplyChannelSettings(RingWnd_WndTabs& host, params::EditHistory& history,
                          const params::EqChannel& channel,
                          std::span<const params::BandSetting> settings, const std::string& label) {
  DevicePage* page = host.Page(channel.page);
  // Leaving before NewGesture keeps the history untouched when there is no page.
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
  // The cast gives null both for a missing page and for a page of another type.
  auto* page = dynamic_cast<pages::ChannelPage*>(host.Page(channel.page));
  if (!page) return nullptr;
  for (int c = 0; c < page->ChannelCount(); ++c) {
    // The frequency parameter's number identifies the channel here; its place in EqChannels() is
    // not its chart index on the page.
    if (page->Spec().channels[static_cast<size_t>(c)].freqParam == channel.group.frequency)
      return page->Chart(c);
  }
  return nullptr;
}

ChannelSnapshot::ChannelSnapshot(RingWnd_WndTabs& host, const params::EqChannel& channel) {
  // What a fit of the channel reads: its bands and corners, and each band's values again for
  // the old values of what it sets.
  const params::ValueReader recording = [this, &host](int number, int sub) {
    return values_[{number, sub}] = host.QueryParameter(number, sub);
  };
  const eqfit::ChannelBands bands = eqfit::BandsOfChannel(channel, recording);
  // Called only for its reads, which pass through recording; the result is dropped.
  eqfit::BandSettings(channel, bands.peaking, recording);
}

params::ValueReader ChannelSnapshot::Reader() const {
  // The reader holds a pointer to this snapshot, which must outlive it and stay in place. find,
  // unlike operator[], adds no entry, so reading leaves the map unchanged.
  return [this](int number, int sub) {
    const auto it = values_.find({number, sub});
    // A parameter the constructor did not record reads as 0.0.
    return it == values_.end() ? 0.0 : it->second;
  };
}

}  // namespace app
