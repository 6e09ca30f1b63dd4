#include "app/filter_import_command.h"

#include <QCoreApplication>
#include <QFile>

#include "params/edit_history.h"
#include "params/filter_import.h"
#include "params/names.h"
#include "shell/page_host.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

namespace {

struct Texts {
  Q_DECLARE_TR_FUNCTIONS(FilterImport)
};

// The page buttons space their Chinese characters out ("左 右"); a title reads them together.
// Words keep their spaces.
QString Compact(QString text) {
  for (qsizetype i = text.size() - 2; i > 0; --i) {
    if (text[i] == QLatin1Char(' ') && text[i - 1].script() == QChar::Script_Han &&
        text[i + 1].script() == QChar::Script_Han) {
      text.remove(i, 1);
    }
  }
  return text;
}

QString ChannelTitle(const params::EqChannel& c) {
  const params::PageInfo& p = params::PageOf(c);
  const QString page = Compact(ui::Translate(p.button));
  const QString channel = ui::Translate(c.channel);
  const QString mode = ui::Translate(params::ModeText(p.mode));
  // A page of one channel is named once (the microphone's), in every language.
  const bool samePage = Compact(QString::fromUtf8(p.button)) == QString::fromUtf8(c.channel);
  return samePage ? Texts::tr("%1 %2").arg(mode, page)
                  : Texts::tr("%1 %2 %3").arg(mode, page, channel);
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

struct Plan {
  params::FilterImportPlan plan;
  QString refusal;
};

Plan PlanOf(const QString& path, int channel, RingWnd_WndTabs& host) {
  const auto channels = params::EqChannels();
  if (channel < 0 || channel >= static_cast<int>(channels.size()))
    return {{}, Texts::tr("请选择目标声道")};
  // Read without blocking and up to a limit: a pipe or /dev/zero picked here must not hang or
  // fill the window.
  Plan result;
  result.plan = params::PlanFilterImportFile(
      QFile::encodeName(path).toStdString(), channels[static_cast<size_t>(channel)],
      [&host](int number, int sub) { return host.QueryParameter(number, sub); });
  if (result.plan.error) result.refusal = ui::Translate(result.plan.error->message);
  return result;
}

}  // namespace

QString RunFilterImport(QWidget* parent, ui::Dialogs& dialogs, RingWnd_WndTabs& host,
                        params::EditHistory& history) {
  const auto channels = params::EqChannels();
  QStringList titles;
  for (const params::EqChannel& c : channels)
    titles << ChannelTitle(c);
  auto preview = [&host](const QString& path, int channel, QString* refusal) {
    const Plan p = PlanOf(path, channel, host);
    *refusal = p.refusal;
    QStringList lines;
    if (!p.refusal.isEmpty()) return lines;
    for (const params::BandSetting& s : p.plan.settings) {
      const QString label = ui::Translate(s.parameter->labelText);
      const QString to = ValueText(*s.parameter, s.newValue);
      lines << (s.oldValue
                    ? Texts::tr("%1: %2 → %3").arg(label, ValueText(*s.parameter, *s.oldValue), to)
                    : Texts::tr("%1: %2").arg(label, to));
    }
    return lines;
  };
  const std::optional<ui::FilterImportChoice> choice =
      dialogs.AskFilterImport(parent, titles, preview);
  if (!choice) return {};
  // The file is read again: it may have changed since the dialog showed it.
  const Plan p = PlanOf(choice->path, choice->channel, host);
  if (!p.refusal.isEmpty()) {
    dialogs.ShowWarning(parent, Texts::tr("错误"), p.refusal);
    return {};
  }
  const params::EqChannel& channel = channels[static_cast<size_t>(choice->channel)];
  DevicePage* page = host.Page(channel.page);
  if (!page) return {};
  // Every value goes as its band editor sends it, in the plan's order; together one step.
  history.NewGesture();
  for (const params::BandSetting& s : p.plan.settings) {
    const params::EditValue v{s.parameter->number, s.parameter->sub, s.newValue};
    page->ApplyUserValues(std::span(&v, 1));
  }
  const QString done = Texts::tr("导入滤波器: %1").arg(ChannelTitle(channel));
  history.NameLastStep(done.toStdString());
  return done;
}
