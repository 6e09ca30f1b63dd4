/*
 * Messages are direct virtual calls that return the handler's result, and Qt timers join the same
 * path: timerEvent maps the Qt id through timers_ to the window's id for OnMessage.
 */
#include "ui/window.h"

#include <QTimerEvent>

#include "ui/messages.h"

namespace ui {

Window::Window(QWidget* parent) : QWidget(parent) {}

Window::~Window() = default;

intptr_t Window::OnMessage(unsigned, uintptr_t, intptr_t) {
  return 0;
}

intptr_t Window::SendMessage(Window* target, unsigned msg, uintptr_t wParam, intptr_t lParam) {
  return target ? target->OnMessage(msg, wParam, lParam) : 0;
}

Window* Window::ParentWindow() const {
  // Plain QWidgets in between are skipped.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* win = dynamic_cast<Window*>(w)) return win;
  }
  return nullptr;
}

intptr_t Window::NotifyParent(unsigned msg, uintptr_t wParam, intptr_t lParam) {
  return SendMessage(ParentWindow(), msg, wParam, lParam);
}

void Window::SetTimer(unsigned id, int periodMs) {
  // Otherwise a second SetTimer with this id would leave both timers firing.
  KillTimer(id);
  const int qtId = startTimer(periodMs, Qt::PreciseTimer);
  if (qtId != 0) timers_[qtId] = id;
}

void Window::KillTimer(unsigned id) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->second == id) {
      killTimer(it->first);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

void Window::timerEvent(QTimerEvent* event) {
  auto it = timers_.find(event->timerId());
  // Timers started without SetTimer go to the base class.
  if (it == timers_.end()) {
    QWidget::timerEvent(event);
    return;
  }
  // The handler may kill this timer, which invalidates the iterator; don't use it after the call.
  OnMessage(kWmTimer, it->second, 0);
}

}  // namespace ui
