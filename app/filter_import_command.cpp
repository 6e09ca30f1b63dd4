#include "app/filter_import_command.h"

#include <QCoreApplication>
#include <QFile>

#include "app/channel_edits.h"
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
    titles << app::EqChannelTitle(c);
  auto preview = [&host](const QString& path, int channel, QString* refusal) {
    const Plan p = PlanOf(path, channel, host);
    *refusal = p.refusal;
    QStringList lines;
    if (!p.refusal.isEmpty()) return lines;
    for (const params::BandSetting& s : p.plan.settings)
      lines << app::SettingLine(s);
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
  const QString done = Texts::tr("导入滤波器: %1").arg(app::EqChannelTitle(channel));
  // Every value goes as its band editor sends it, in the plan's order; together one step.
  if (!app::ApplyChannelSettings(host, history, channel, p.plan.settings, done.toStdString()))
    return {};
  return done;
}
