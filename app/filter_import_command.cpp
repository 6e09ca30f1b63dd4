#include "app/filter_import_command.h"

#include <QFile>

#include "params/edit_history.h"
#include "params/filter_import.h"
#include "params/names.h"
#include "shell/page_host.h"
#include "ui/dialogs.h"

namespace {

QString ChannelTitle(const params::EqChannel& c) {
  const params::PageInfo& p = params::PageOf(c);
  QString page = QString::fromUtf8(p.button);
  page.remove(QLatin1Char(' '));
  const QString channel = QString::fromUtf8(c.channel);
  const QString mode = QString::fromUtf8(params::ModeText(p.mode));
  return channel == page ? QStringLiteral("%1 %2").arg(mode, page)
                         : QStringLiteral("%1 %2 %3").arg(mode, page, channel);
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
    return {{}, QStringLiteral("请选择目标声道")};
  // Read without blocking and up to a limit: a pipe or /dev/zero picked here must not hang or
  // fill the window.
  Plan result;
  result.plan = params::PlanFilterImportFile(
      QFile::encodeName(path).toStdString(), channels[static_cast<size_t>(channel)],
      [&host](int number, int sub) { return host.QueryParameter(number, sub); });
  if (result.plan.error) result.refusal = QString::fromStdString(result.plan.error->message);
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
      const QString label = QString::fromStdString(s.parameter->label);
      const QString to = ValueText(*s.parameter, s.newValue);
      lines << (s.oldValue ? QStringLiteral("%1: %2 → %3")
                                 .arg(label, ValueText(*s.parameter, *s.oldValue), to)
                           : QStringLiteral("%1: %2").arg(label, to));
    }
    return lines;
  };
  const std::optional<ui::FilterImportChoice> choice =
      dialogs.AskFilterImport(parent, titles, preview);
  if (!choice) return {};
  // The file is read again: it may have changed since the dialog showed it.
  const Plan p = PlanOf(choice->path, choice->channel, host);
  if (!p.refusal.isEmpty()) {
    dialogs.ShowWarning(parent, QStringLiteral("错误"), p.refusal);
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
  const QString title = ChannelTitle(channel);
  history.NameLastStep("导入滤波器: " + title.toStdString());
  return QStringLiteral("导入滤波器: %1").arg(title);
}
