#include "app/main_menu.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>

#include "params/edit_history.h"
#include "ui/menu_bar.h"

namespace app {

MainMenu BuildMainMenu(ui::Window* owner) {
  MainMenu m;
  m.bar = new ui::MenuBar(owner);
  ui::MenuBar& bar = *m.bar;
  m.device = bar.AddMenu(MainMenu::tr("设备"));
  bar.AddItem(m.device, MainMenu::tr("连接"), cmd::kConnect);
  bar.AddItem(m.device, MainMenu::tr("连接到..."), cmd::kConnectTo);
  bar.AddItem(m.device, MainMenu::tr("断开"), cmd::kDisconnect);
  bar.AddItem(m.device, MainMenu::tr("锁键"), cmd::kLock);
  bar.AddItem(m.device, MainMenu::tr("开锁"), cmd::kUnlock);
  bar.AddItem(m.device, MainMenu::tr("联调模式"), cmd::kJointTuning);
  bar.AddItem(m.device, MainMenu::tr("退出"), cmd::kExit);

  QMenu* store = bar.AddMenu(MainMenu::tr("保存与调用"));
  m.presets = bar.AddSubmenu(store, MainMenu::tr("保存到设备"));
  for (unsigned n = 0; n < 5; ++n)
    bar.AddItem(m.presets, QString::number(n + 1), cmd::kStorePreset1 + n);
  bar.AddItem(store, MainMenu::tr("保存到电脑"), cmd::kSaveToComputer);
  bar.AddItem(store, MainMenu::tr("从电脑调出"), cmd::kLoadFromComputer);
  bar.AddItem(store, MainMenu::tr("复位"), cmd::kReset);
  bar.AddItem(store, MainMenu::tr("导入滤波器..."), cmd::kImportFilters);
  bar.AddItem(store, MainMenu::tr("导出滤波器..."), cmd::kExportFilters);
  bar.AddItem(store, MainMenu::tr("导入测量..."), cmd::kImportMeasurement);
  bar.AddItem(store, MainMenu::tr("自动均衡"), cmd::kAutoEq);
  bar.AddItem(store, MainMenu::tr("清除测量"), cmd::kClearMeasurement);
  bar.AddItem(store, MainMenu::tr("清平声道"), cmd::kFlattenChannel);

  QMenu* edit = bar.AddMenu(MainMenu::tr("编辑"));
  for (const HistoryStep& step : kHistorySteps)
    bar.AddItem(edit, MainMenu::tr(step.verb), step.id);

  QMenu* phase = bar.AddMenu(MainMenu::tr("话筒相位调节"));
  for (int s = 0; s < 4; ++s) {
    m.phases[s] = bar.AddSubmenu(phase, MainMenu::tr(kPhaseMenus[s].title));
    bar.AddItem(m.phases[s], MainMenu::tr("0度"), kPhaseMenus[s].id0);
    bar.AddItem(m.phases[s], MainMenu::tr("180度"), kPhaseMenus[s].id180);
  }

  QMenu* help = bar.AddMenu(MainMenu::tr("帮助"));
  bar.AddItem(help, MainMenu::tr("关于"), cmd::kAbout);

  bar.SetColours(QApplication::palette().color(QPalette::Highlight), Qt::white,
                 QColor(128, 128, 255));
  return m;
}

void ShowHistorySteps(ui::MenuBar& bar, const params::EditHistory& history) {
  for (const HistoryStep& step : kHistorySteps) {
    const params::EditEntry* entry =
        step.id == cmd::kUndo ? history.NextUndo() : history.NextRedo();
    // The step named as the status bar names it when it is done.
    QString text = MainMenu::tr(step.verb);
    if (entry) text = MainMenu::tr("%1: %2").arg(text, QString::fromStdString(entry->label));
    text += QLatin1Char('\t') + QKeySequence(step.keys[0]).toString(QKeySequence::NativeText);
    bar.Action(step.id)->setText(text);
    bar.SetEnabled(step.id, entry != nullptr);
  }
}

}  // namespace app
