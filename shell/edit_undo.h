#pragma once
// Undo and redo on the screen: applies the history's entries again through the owners of the
// edits, so each value is shown everywhere and sent as the user's own edit would be.
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <functional>
#include <span>

#include "params/edit_history.h"

class RingWnd_WndTabs;
class RingWnd_WindCtrl;
class RingWnd_WindTabBtn;

class EditUndo : public QObject {
  Q_DECLARE_TR_FUNCTIONS(EditUndo)

 public:
  // A recorded menu value applied again (the microphone phase bits).
  using MenuApply = std::function<void(int number, double value)>;
  // Watches the application's mouse presses and keys: each begins a new user action.
  EditUndo(params::EditHistory& history, RingWnd_WndTabs* host, RingWnd_WindCtrl* controlBar,
           RingWnd_WindTabBtn* pageButtons, MenuApply menu = {});

  // Entries of the window's own origins (params::kOriginTuning, kOriginAbSwitch): the values
  // to show, in the order to apply them.
  using WindowApply = std::function<void(int origin, std::span<const params::EditValue> values)>;
  void SetWindowApply(WindowApply apply) { window_ = std::move(apply); }

  // One step back or forward; the status text that says what was undone or redone.
  QString Undo();
  QString Redo();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply(const params::EditEntry& entry, bool undo);

  params::EditHistory& history_;
  RingWnd_WndTabs* host_;
  RingWnd_WindCtrl* controlBar_;
  RingWnd_WindTabBtn* pageButtons_;
  MenuApply menu_;
  WindowApply window_;
};
