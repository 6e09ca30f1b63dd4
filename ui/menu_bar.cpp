/*
 * Builds menus of QActions and finds them again by command number. AddItem enters each action in
 * two maps, one from number to action and one from action to its mark. The mark map, not Qt's
 * checked state, is the truth that queries read and that a click is reset to.
 */
#include "ui/menu_bar.h"

#include <QAction>
#include <QMenu>

#include "ui/messages.h"
#include "ui/window.h"

namespace ui {

MenuBar::MenuBar(Window* owner) : QMenuBar(owner), owner_(owner) {}

QMenu* MenuBar::AddMenu(const QString& title) {
  return addMenu(title);
}

QMenu* MenuBar::AddSubmenu(QMenu* menu, const QString& title) {
  return menu->addMenu(title);
}

QAction* MenuBar::AddItem(QMenu* menu, const QString& text, unsigned id) {
  QAction* action = menu->addAction(text);
  actions_[id] = action;
  marks_[action] = false;
  // Qt flips a checkable action before it emits triggered, so the stored mark is put back first
  // and the owner handles the command with the box unchanged.
  QObject::connect(action, &QAction::triggered, this, [this, action, id] {
    // A click toggles a markable item's box; the mark is the command's to set.
    if (action->isCheckable()) action->setChecked(marks_[action]);
    Window::SendMessage(owner_, kWmCommand, id, 0);
  });
  return action;
}

QAction* MenuBar::Action(unsigned id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void MenuBar::SetMark(QAction* action, bool on) {
  if (!action) return;
  marks_[action] = on;
  // Only items that carry marks show a box for them.
  action->setCheckable(true);
  action->setChecked(on);
}

void MenuBar::SetChecked(unsigned id, bool checked) {
  SetMark(Action(id), checked);
}

bool MenuBar::IsChecked(unsigned id) const {
  QAction* action = Action(id);
  // at() finds an entry because AddItem fills both maps together.
  return action && marks_.at(action);
}

// Positions count every entry of the menu, separators and submenus too. With first 2, last 4 and
// pos 3, entries 2 and 4 are cleared and 3 is marked.
void MenuBar::SetRadioMark(QMenu* menu, int first, int last, int pos) {
  const QList<QAction*> items = menu->actions();
  for (int i = first; i <= last && i < items.size(); ++i)
    SetMark(items[i], i == pos);
}

bool MenuBar::HasRadioMark(unsigned id) const {
  return IsChecked(id);
}

void MenuBar::SetEnabled(unsigned id, bool enabled) {
  if (QAction* action = Action(id)) action->setEnabled(enabled);
}

bool MenuBar::IsEnabled(unsigned id) const {
  QAction* action = Action(id);
  return action && action->isEnabled();
}

void MenuBar::SetEnabledAt(QMenu* menu, int pos, bool enabled) {
  const QList<QAction*> items = menu->actions();
  if (pos >= 0 && pos < items.size()) items[pos]->setEnabled(enabled);
}

// Menus are children of the bar, so its style sheet reaches them as well.
void MenuBar::SetColours(const QColor& barFill, const QColor& menuFill, const QColor& selection) {
  setStyleSheet(QStringLiteral("QMenuBar { background-color: %1; }"
                               "QMenuBar::item:selected { background-color: %3; }"
                               "QMenu { background-color: %2; }"
                               "QMenu::item:selected { background-color: %3; }")
                    .arg(barFill.name(), menuFill.name(), selection.name()));
}

}  // namespace ui
