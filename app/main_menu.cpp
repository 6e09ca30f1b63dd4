/*
 * Builds the main window's menus, places the access keys in their texts and keeps the undo and
 * redo items in step with the edit history. BuildMainMenu has to run first, since ShortcutList and
 * ShowHistorySteps look up the items it created by command identifier. Shortcuts, history steps,
 * zoom steps and phase submenus come from tables, so the menu and the list of keys draw on the
 * same entries. Where a text is translated, that happens before WithMnemonic looks for the key
 * letter in it.
 */
#include "app/main_menu.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QRegularExpression>

#include "app/zoom.h"
#include "params/edit_history.h"
#include "ui/menu_bar.h"

namespace app {

// An ampersand already in the text wins. Otherwise the first occurrence of the letter, in either
// case, is marked; without one the key goes in brackets, so 连接 with C becomes 连接(&C) and 报告...
// with P becomes 报告(&P)..., the dots staying last.
QString WithMnemonic(const QString& text, QChar key) {
  if (text.contains(QLatin1Char('&'))) return text;
  const qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive);
  if (at >= 0) return text.left(at) + QLatin1Char('&') + text.mid(at);
  const QString marker = QStringLiteral("(&%1)").arg(key.toUpper());
  const QLatin1String dots("...");
  return text.endsWith(dots) ? text.chopped(3) + marker + dots : text + marker;
}

MainMenu BuildMainMenu(ui::Window* owner) {
  MainMenu m;
  m.bar = new ui::MenuBar(owner);
  ui::MenuBar& bar = *m.bar;
  // tr gets its text from a variable here, which the translation tools cannot collect;
  // QT_TRANSLATE_NOOP at the calls marks the literals for them.
  const auto menu = [&](const char* title, char key) {
    return bar.AddMenu(WithMnemonic(MainMenu::tr(title), QLatin1Char(key)));
  };
  const auto submenu = [&](QMenu* in, const char* title, char key) {
    return bar.AddSubmenu(in, WithMnemonic(MainMenu::tr(title), QLatin1Char(key)));
  };
  const auto item = [&](QMenu* in, const char* text, char key, unsigned id) {
    bar.AddItem(in, WithMnemonic(MainMenu::tr(text), QLatin1Char(key)), id);
  };
  // The order of these items matters: kLockPosition and kUnlockPosition find the lock items by
  // place, 3 and 4 counted from 0, so an item put in before them means changing those constants.
  m.device = menu(QT_TRANSLATE_NOOP("MainMenu", "设备"), 'D');
  item(m.device, QT_TRANSLATE_NOOP("MainMenu", "连接"), 'C', cmd::kConnect);
  item(m.device, QT_TRANSLATE_NOOP("MainMenu", "连接到..."), 'T', cmd::kConnectTo);
  item(m.device, QT_TRANSLATE_NOOP("MainMenu", "断开"), 'D', cmd::kDisconnect);
  item(m.device, QT_TRANSLATE_NOOP("MainMenu", "锁键"), 'L', cmd::kLock);
  item(m.device, QT_TRANSLATE_NOOP("MainMenu", "开锁"), 'U', cmd::kUnlock);
  item(m.device, QT_TRANSLATE_NOOP("MainMenu", "联调模式"), 'J', cmd::kJointTuning);
  item(m.device, QT_TRANSLATE_NOOP("MainMenu", "通讯监视"), 'M', cmd::kFrameMonitor);
  item(m.device, QT_TRANSLATE_NOOP("MainMenu", "退出"), 'X', cmd::kExit);

  QMenu* store = menu(QT_TRANSLATE_NOOP("MainMenu", "保存与调用"), 'F');
  m.presets = submenu(store, QT_TRANSLATE_NOOP("MainMenu", "保存到设备"), 'V');
  // The text counts from 1 and the identifiers from kStorePreset1: n = 4 gives "&5" and 40023 + 4
  // = 40027.
  for (unsigned n = 0; n < 5; ++n)
    bar.AddItem(m.presets, QStringLiteral("&%1").arg(n + 1), cmd::kStorePreset1 + n);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "保存到电脑"), 'S', cmd::kSaveToComputer);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "从电脑调出"), 'O', cmd::kLoadFromComputer);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "复位"), 'R', cmd::kReset);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "导入滤波器..."), 'I', cmd::kImportFilters);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "导出滤波器..."), 'E', cmd::kExportFilters);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "测量..."), 'U', cmd::kMeasureRoom);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "导入测量..."), 'M', cmd::kImportMeasurement);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "自动均衡"), 'A', cmd::kAutoEq);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "清除测量"), 'C', cmd::kClearMeasurement);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "清平声道"), 'F', cmd::kFlattenChannel);
  item(store, QT_TRANSLATE_NOOP("MainMenu", "报告..."), 'P', cmd::kReport);

  QMenu* edit = menu(QT_TRANSLATE_NOOP("MainMenu", "编辑"), 'E');
  // Only the bare verb for now; ShowHistorySteps replaces the text with the access key, the step's
  // name and the shortcut.
  for (const HistoryStep& step : kHistorySteps)
    bar.AddItem(edit, MainMenu::tr(step.verb), step.id);

  QMenu* compare = menu(QT_TRANSLATE_NOOP("MainMenu", "对比"), 'C');
  item(compare, QT_TRANSLATE_NOOP("MainMenu", "与文件比较..."), 'F', cmd::kCompareFile);
  item(compare, QT_TRANSLATE_NOOP("MainMenu", "与联机时的设备比较"), 'D', cmd::kCompareDevice);
  item(compare, QT_TRANSLATE_NOOP("MainMenu", "从文件调出 B..."), 'L', cmd::kLoadB);
  item(compare, QT_TRANSLATE_NOOP("MainMenu", "与 B 比较"), 'B', cmd::kCompareB);
  // The tab and the key are added after WithMnemonic, which would otherwise put its bracketed
  // letter behind F9. They are text only; the main window makes the key itself work.
  bar.AddItem(compare,
              WithMnemonic(MainMenu::tr("切换 A/B"), QLatin1Char('S')) + QStringLiteral("\tF9"),
              cmd::kSwitchAb);
  item(compare, QT_TRANSLATE_NOOP("MainMenu", "快照..."), 'N', cmd::kSnapshots);

  QMenu* view = menu(QT_TRANSLATE_NOOP("MainMenu", "视图"), 'V');
  m.zoom = submenu(view, QT_TRANSLATE_NOOP("MainMenu", "缩放"), 'Z');
  // The access key is the step's place counted from 1, so a first step of 100 becomes "&100%",
  // while a percentage without its digit gets it in brackets. The identifiers follow the order of
  // kZoomSteps.
  for (unsigned n = 0; n < std::size(kZoomSteps); ++n) {
    const QString percent = QStringLiteral("%1%").arg(kZoomSteps[n]);
    bar.AddItem(m.zoom, WithMnemonic(percent, QLatin1Char(static_cast<char>('1' + n))),
                cmd::kZoom100 + n);
  }
  item(view, QT_TRANSLATE_NOOP("MainMenu", "放大"), 'I', cmd::kZoomIn);
  item(view, QT_TRANSLATE_NOOP("MainMenu", "缩小"), 'O', cmd::kZoomOut);

  QMenu* phase = menu(QT_TRANSLATE_NOOP("MainMenu", "话筒相位调节"), 'P');
  // Paired by index with kPhaseMenus, so a change of order there has to be made here too.
  constexpr char kPhaseKeys[] = {'F', 'C', 'R', 'S'};
  for (int s = 0; s < 4; ++s) {
    m.phases[s] = submenu(phase, kPhaseMenus[s].title, kPhaseKeys[s]);
    // 0度 has to stay at position 0 and 180度 at position 1: the main window uses the phase bit
    // itself as the position to mark.
    item(m.phases[s], QT_TRANSLATE_NOOP("MainMenu", "0度"), '0', kPhaseMenus[s].id0);
    item(m.phases[s], QT_TRANSLATE_NOOP("MainMenu", "180度"), '1', kPhaseMenus[s].id180);
  }

  QMenu* help = menu(QT_TRANSLATE_NOOP("MainMenu", "帮助"), 'H');
  item(help, QT_TRANSLATE_NOOP("MainMenu", "快捷键"), 'K', cmd::kShortcuts);
  item(help, QT_TRANSLATE_NOOP("MainMenu", "关于"), 'A', cmd::kAbout);

  // An identifier may occur twice, as zooming in does with Ctrl++ and Ctrl+=. setShortcuts
  // replaces the whole list, so each key is added to those the action already has.
  for (const ItemKey& k : kItemKeys) {
    QAction* action = bar.Action(k.id);
    QList<QKeySequence> keys = action->shortcuts();
    keys << QKeySequence(k.keys);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::ApplicationShortcut);
  }

  bar.SetColours(QApplication::palette().color(QPalette::Highlight), Qt::white,
                 QColor(128, 128, 255));
  return m;
}

QString ShortcutList(const ui::MenuBar& bar) {
  QStringList lines;
  const auto line = [&](const QString& keys, const QString& what) {
    lines << QStringLiteral("%1\t%2").arg(keys, what);
  };
  const auto itemText = [&](unsigned id) {
    QString text = bar.Action(id)->text();
    // Takes off a bracketed access key, a lone ampersand, the shortcut after a tab and the step's
    // name after a colon, so 保存到电脑(&S) becomes 保存到电脑.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&|\\t.*$|: .*$")));
    return text;
  };
  for (const ItemKey& k : kItemKeys)
    line(QKeySequence(k.keys).toString(QKeySequence::NativeText), itemText(k.id));
  for (const HistoryStep& step : kHistorySteps) {
    QStringList keys;
    for (const QKeyCombination& combo : step.keys) {
      // An empty combination is an unused slot, as the second one of undo; it would leave a loose
      // " / " at the end of the line.
      if (combo != QKeyCombination())
        keys << QKeySequence(combo).toString(QKeySequence::NativeText);
    }
    line(keys.join(QStringLiteral(" / ")), MainMenu::tr(step.verb));
  }
  // One of the key texts ends in a space, which trimmed() keeps out of the list.
  for (const KeyHelp& k : kOtherKeys)
    line(QString::fromUtf8(k.keys).trimmed(), MainMenu::tr(k.what));
  return lines.join(QLatin1Char('\n'));
}

// The text is built anew from the verb each time, so the name of an earlier step never stays in
// it.
void ShowHistorySteps(ui::MenuBar& bar, const params::EditHistory& history) {
  for (const HistoryStep& step : kHistorySteps) {
    const params::EditEntry* entry =
        step.id == cmd::kUndo ? history.NextUndo() : history.NextRedo();
    // The step named as the status bar names it when it is done.
    QString text =
        WithMnemonic(MainMenu::tr(step.verb), QLatin1Char(step.id == cmd::kUndo ? 'U' : 'R'));
    // Both places are filled by one arg call, so a label that itself contains something like %1 is
    // left as it is.
    if (entry) text = MainMenu::tr("%1: %2").arg(text, QString::fromStdString(entry->label));
    text += QLatin1Char('\t') + QKeySequence(step.keys[0]).toString(QKeySequence::NativeText);
    bar.Action(step.id)->setText(text);
    bar.SetEnabled(step.id, entry != nullptr);
  }
}

}  // namespace app
