#include "shell/edit_undo.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <vector>

#include "shell/control_bar.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"

EditUndo::EditUndo(params::EditHistory& history, RingWnd_WndTabs* host,
                   RingWnd_WindCtrl* controlBar, RingWnd_WindTabBtn* pageButtons, MenuApply menu)
    : history_(history),
      host_(host),
      controlBar_(controlBar),
      pageButtons_(pageButtons),
      menu_(std::move(menu)) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool EditUndo::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
      history_.NewGesture();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

QString EditUndo::Undo() {
  const params::EditEntry* entry =
      history_.Undo([this](const params::EditEntry& e, bool undo) { Apply(e, undo); });
  if (!entry) return tr("没有可以撤销的操作");
  return tr("撤销: %1").arg(QString::fromStdString(entry->label));
}

QString EditUndo::Redo() {
  const params::EditEntry* entry =
      history_.Redo([this](const params::EditEntry& e, bool undo) { Apply(e, undo); });
  if (!entry) return tr("没有可以重做的操作");
  return tr("重做: %1").arg(QString::fromStdString(entry->label));
}

void EditUndo::Apply(const params::EditEntry& entry, bool undo) {
  // Undo goes back in the reverse order, so a limit is raised again before its level is.
  std::vector<params::EditValue> values;
  for (const params::EditChange& c : entry.changes)
    values.push_back({c.number, c.sub, undo ? c.before : c.after});
  if (undo) std::reverse(values.begin(), values.end());
  switch (entry.origin) {
    case params::kOriginControlBar:
      for (const params::EditValue& v : values)
        controlBar_->ApplyUserValue(v.number, v.value);
      return;
    case params::kOriginPageButtons:
      for (const params::EditValue& v : values)
        pageButtons_->ApplyUserMuteBits(v.value);
      return;
    case params::kOriginMenu:
      if (menu_) {
        for (const params::EditValue& v : values)
          menu_(v.number, v.value);
      }
      return;
    case params::kOriginTuning:
    case params::kOriginAbSwitch:
      if (window_) window_(entry.origin, values);
      return;
    default:
      if (DevicePage* page = host_->Page(entry.origin)) page->ApplyUserValues(values);
      return;
  }
}
