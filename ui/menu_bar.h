#pragma once
#include <QMenuBar>
#include <map>

class QAction;
class QMenu;

namespace ui {

class Window;

// A menu bar whose items are addressed by command identifier, as the menu resource numbers
// them. Choosing an item sends kWmCommand (wParam = identifier) to the owner window. Marks
// (radio, check) change only through the operations below, never by the click itself.
class MenuBar : public QMenuBar {
 public:
  explicit MenuBar(Window* owner);

  QMenu* AddMenu(const QString& title);
  QMenu* AddSubmenu(QMenu* menu, const QString& title);
  QAction* AddItem(QMenu* menu, const QString& text, unsigned id);

  QAction* Action(unsigned id) const;
  // Check mark by identifier.
  void SetChecked(unsigned id, bool checked);
  bool IsChecked(unsigned id) const;
  // Radio mark on position pos of the positions first..last of a (sub)menu.
  void SetRadioMark(QMenu* menu, int first, int last, int pos);
  bool HasRadioMark(unsigned id) const;
  void SetEnabled(unsigned id, bool enabled);
  bool IsEnabled(unsigned id) const;
  void SetEnabledAt(QMenu* menu, int pos, bool enabled);

  // Colours of the owner-drawn menus: bar fill and selection, menu fill and selection.
  void SetColours(const QColor& barFill, const QColor& menuFill, const QColor& selection);

 private:
  void SetMark(QAction* action, bool on);

  Window* owner_;
  std::map<unsigned, QAction*> actions_;
  std::map<QAction*, bool> marks_;
};

}  // namespace ui
