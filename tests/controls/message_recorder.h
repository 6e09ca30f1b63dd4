#pragma once
// A parent window for control tests: records every message it receives, with the values the
// pointer parameters point to (they are valid only during the call) and the time of arrival.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <ostream>
#include <vector>

#include "eqmath/band_triple.h"
#include "ui/messages.h"
#include "ui/window.h"

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace controls {

struct RecordedMessage {
  unsigned msg;
  uintptr_t wParam;
  intptr_t lParam;
  double value;               // the double behind a pointer parameter, if the message carries one
  eqmath::BandTriple triple;  // the band triple behind lParam, for the band editor's messages
  double atMs;                // since the recorder's clock started
};

class MessageRecorder : public ui::Window {
 public:
  MessageRecorder() {
    resize(600, 300);
    clock_.start();
  }

  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
    RecordedMessage m{msg, wParam, lParam, 0.0, {}, clock_.nsecsElapsed() / 1e6};
    if (msg >= ui::kMsgGainPreview && msg <= ui::kMsgQEntered) {
      m.value = ui::DoubleArg(wParam).value_or(0.0);
    } else if (msg == ui::kMsgSliderValue) {
      m.value = ui::DoubleArg(lParam).value_or(0.0);
    } else if (msg >= ui::kMsgBandGainPreview && msg <= ui::kMsgBandQ) {
      m.triple = ui::TripleArg(lParam).value_or(eqmath::BandTriple{});
    }
    seen.push_back(m);
    return 0;
  }

  double NowMs() const { return clock_.nsecsElapsed() / 1e6; }
  void Clear() { seen.clear(); }

  std::vector<RecordedMessage> seen;

 private:
  QElapsedTimer clock_;
};

// Mouse actions. A move carries the left button as held, as during a real drag.
inline void PressAt(QWidget* w, QPoint p) {
  QTest::mousePress(w, Qt::LeftButton, {}, p);
}
inline void ReleaseAt(QWidget* w, QPoint p) {
  QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}
inline void DragTo(QWidget* w, QPoint p) {
  QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}
inline void ClickAt(QWidget* w, QPoint p) {
  PressAt(w, p);
  ReleaseAt(w, p);
}

// Replaces the edit's text by typing, then presses Enter.
inline void TypeAndEnter(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace controls
