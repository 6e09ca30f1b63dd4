#pragma once
#include <QWidget>
#include <cstdint>
#include <map>

namespace ui {

// A window that talks to other windows with synchronous two-word messages. Each class handles
// its messages in OnMessage, one switch per class.
class Window : public QWidget {
 public:
  explicit Window(QWidget* parent = nullptr);
  ~Window() override;

  virtual intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam);

  // Calls the target's OnMessage at once on the calling (UI) thread; 0 when there is no target.
  static intptr_t SendMessage(Window* target, unsigned msg, uintptr_t wParam = 0,
                              intptr_t lParam = 0);
  // Sends to the nearest ancestor that is a Window.
  intptr_t NotifyParent(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0);
  Window* ParentWindow() const;

  // Periodic window timers delivered as kWmTimer with wParam = id.
  void SetTimer(unsigned id, int periodMs);
  void KillTimer(unsigned id);

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  std::map<int, unsigned> timers_;  // Qt timer id -> window timer id
};

}  // namespace ui
