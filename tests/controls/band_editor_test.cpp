/*
 * Checks the editor of one equaliser band and the gain control inside it, through typed text,
 * arrow clicks, fader drags and messages. The page around the editor is a recorder, so a test acts
 * on a child control, then compares the messages that arrived with what the getters and text boxes
 * show. Changes made by the user must reach the page with the band number and the complete
 * frequency, gain and Q; changes made through the editor's setters must not. Values are held on
 * the device's grid, so what is shown, sent and read back has to agree. Tests clear the recorder
 * between actions, since its list otherwise keeps growing.
 */
#include "controls/band_editor.h"

#include <gtest/gtest.h>

#include <functional>

#include "controls/control_support.h"
#include "controls/fader.h"
#include "controls/step_arrows.h"
#include "controls/value_edits.h"
#include "tests/controls/message_recorder.h"
#include "ui/colours.h"

namespace controls {
namespace {

class BandEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Band 5 at 1000 Hz, 0 dB and Q 1; expected triples in the tests below differ from this in the
    // one value that was changed.
    editor_->Setup(5, 1000, 0, 1.0);
    page_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
  }
  // Expects band 5 as SetUp gives it, so a test that sets up another band has to compare the
  // fields itself.
  void ExpectTriple(const RecordedMessage& m, unsigned msg, eqmath::BandTriple t) {
    EXPECT_EQ(m.msg, msg);
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_DOUBLE_EQ(m.triple.frequency, t.frequency);
    EXPECT_DOUBLE_EQ(m.triple.gain, t.gain);
    EXPECT_DOUBLE_EQ(m.triple.q, t.q);
  }

  // Declared before the editor because the editor's initializer takes the page's address.
  MessageRecorder page_;
  RingWnd_WndPEQ* editor_ = new RingWnd_WndPEQ(&page_, QRect(50, 50, 45, 190));
};

TEST_F(BandEditorTest, EveryUserChangeReachesThePageWithBandAndTriple) {
  // The expected triples show the limits and grids: a typed 12.5 loses its fraction and becomes
  // 12, 25000 stops at 20000, and a Q of 2.57 lands on the 0.05 step 2.55.
  struct Case {
    const char* name;
    std::function<void(RingWnd_WndPEQ*)> act;
    unsigned msg;
    eqmath::BandTriple triple;
  } const cases[] = {
      {"frequency entered",
       [](RingWnd_WndPEQ* e) { TypeAndEnter(e->FrequencyEdit(), QStringLiteral("12.5")); },
       ui::kMsgBandFrequency,
       {12, 0, 1.0}},
      {"frequency above the range",
       [](RingWnd_WndPEQ* e) { TypeAndEnter(e->FrequencyEdit(), QStringLiteral("25000")); },
       ui::kMsgBandFrequency,
       {20000, 0, 1.0}},
      {"gain entered",
       [](RingWnd_WndPEQ* e) { TypeAndEnter(e->GainControl()->Edit(), QStringLiteral("-4")); },
       ui::kMsgBandGain,
       {1000, -4, 1.0}},
      {"gain on the grid",
       [](RingWnd_WndPEQ* e) { TypeAndEnter(e->GainControl()->Edit(), QStringLiteral("0.6")); },
       ui::kMsgBandGain,
       {1000, 0.6, 1.0}},
      {"gain on an odd tenth",
       [](RingWnd_WndPEQ* e) { TypeAndEnter(e->GainControl()->Edit(), QStringLiteral("4.9")); },
       ui::kMsgBandGain,
       {1000, 4.9, 1.0}},
      {"Q entered",
       [](RingWnd_WndPEQ* e) { TypeAndEnter(e->QControl()->Edit(), QStringLiteral("2.5")); },
       ui::kMsgBandQ,
       {1000, 0, 2.5}},
      {"Q entered between two codes",
       [](RingWnd_WndPEQ* e) { TypeAndEnter(e->QControl()->Edit(), QStringLiteral("2.57")); },
       ui::kMsgBandQ,
       {1000, 0, 2.55}},
      {"Q stepped up",
       [](RingWnd_WndPEQ* e) {
         // One click makes two steps of 0.05, which takes the Q from 1.0 to 1.1. The page may hear
         // more than one message from it, so the loop below checks the kind of each and the triple
         // of the last.
         ClickAt(e->QControl()->UpArrow(), {5, 10});
       },
       ui::kMsgBandQ,
       {1000, 0, 1.1}},  // auto-repeat: on press and on release
      {"gain set from outside",
       [](RingWnd_WndPEQ* e) {
         // The message carries the address of this local, which therefore has to live until
         // SendMessage returns.
         const double gain = 3.3;
         ui::Window::SendMessage(e->GainControl(), ui::kMsgSetGain, PointerWParam(&gain));
       },
       ui::kMsgBandGainPreview,
       {1000, 3.3, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the editor back to its start so that no case inherits the value of the one before.
    // Clearing comes second, so that the recorder holds just what the action causes.
    editor_->Setup(5, 1000, 0, 1.0);
    page_.Clear();
    c.act(editor_);
    ASSERT_FALSE(page_.seen.empty());
    for (const auto& m : page_.seen)
      EXPECT_EQ(m.msg, c.msg);
    ExpectTriple(page_.seen.back(), c.msg, c.triple);
    EXPECT_DOUBLE_EQ(editor_->GetFrequency(), c.triple.frequency);
    EXPECT_DOUBLE_EQ(editor_->GetGain(), c.triple.gain);
    EXPECT_DOUBLE_EQ(editor_->GetQ(), c.triple.q);
  }
  EXPECT_EQ(editor_->FrequencyEdit()->text(), QStringLiteral("1000"));
}

TEST_F(BandEditorTest, FaderDragReachesThePageAsGainChange) {
  RingWnd_WndVGain* fader = editor_->GainControl()->Fader();
  // The fader is 45 x 105: value 0 at row 52 of its centre column 32.
  PressAt(fader, {32, 52});
  // Nine rows down give -2.0 dB. The two messages are the move and the release; the press at the
  // zero row would have reported 0 dB, so it sent nothing.
  DragTo(fader, {32, 61});
  ReleaseAt(fader, {32, 61});
  ASSERT_EQ(page_.seen.size(), 2u);
  for (const auto& m : page_.seen)
    ExpectTriple(m, ui::kMsgBandGain, {1000, -2.0, 1.0});
  EXPECT_EQ(editor_->GainControl()->Edit()->text(), QStringLiteral("-2.0"));
  EXPECT_DOUBLE_EQ(editor_->GetGain(), -2.0);
}

TEST_F(BandEditorTest, SettersShowWithoutNotifying) {
  // Each value as the device holds it, and one off its grid that the editor keeps as it shows it.
  struct Case {
    double frequency, gain, q;
    const char *gainText, *qText;
    eqmath::BandTriple held;
  } const cases[] = {
      {900, 4.9, 0.35, "4.9", "0.35", {900, 4.9, 0.35}},
      {20000, -3.5, 3.75, "-3.5", "3.75", {20000, -3.5, 3.75}},
      {150, 0.7, 2.55, "0.7", "2.55", {150, 0.7, 2.55}},
      {63, 1.0, 1.0, "1.0", "1.0", {63, 1.0, 1.0}},
      {123.7, 0.75, 2.57, "0.7", "2.55", {123, 0.7, 2.55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    editor_->SetFrequency(c.frequency);
    editor_->SetGain(c.gain);
    editor_->SetQ(c.q);
    // The recorder is not cleared in this test, so this also covers the Setup call made in SetUp.
    EXPECT_TRUE(page_.seen.empty());
    EXPECT_EQ(editor_->FrequencyEdit()->text(), QString::number(c.held.frequency));
    EXPECT_EQ(editor_->GainControl()->Edit()->text(), QString::fromLatin1(c.gainText));
    const RingEditQ* qEdit = editor_->QControl()->Edit();
    EXPECT_EQ(qEdit->text(), QString::fromLatin1(c.qText));
    // Whole in its 25-pixel box, inside the frame: scrolled, 2.55 would read ".55".
    EXPECT_LE(qEdit->fontMetrics().horizontalAdvance(qEdit->text()), qEdit->width() - 2);
    // Exact comparison on purpose: 7 * 0.1 gives 0.7000000000000001 in doubles, and the fader has
    // to hold the same double as the literal 0.7.
    EXPECT_EQ(editor_->GainControl()->Fader()->GetValue(), c.held.gain);
    // Read back, saved and copied as shown.
    EXPECT_EQ(editor_->GetFrequency(), c.held.frequency);
    EXPECT_EQ(editor_->GetGain(), c.held.gain);
    EXPECT_EQ(editor_->GetQ(), c.held.q);
  }
}

TEST_F(BandEditorTest, QArrowsStepWithinTheRange) {
  struct Case {
    double from;
    unsigned arrow;
    double to;
    const char* shown;
  } const cases[] = {
      {0.35, ui::kMsgStepDown, 0.3, "0.3"},  {0.3, ui::kMsgStepDown, 0.3, "0.3"},
      {7.98, ui::kMsgStepUp, 8.0, "8.0"},    {8.0, ui::kMsgStepUp, 8.0, "8.0"},
      {1.0, ui::kMsgStepDown, 0.95, "0.95"}, {2.5, ui::kMsgStepUp, 2.55, "2.55"},
  };
  RingWnd_WndQVal* q = editor_->QControl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    editor_->SetQ(c.from);
    page_.Clear();
    // A step message makes one step, whereas a click on the arrow makes two.
    ui::Window::SendMessage(q, c.arrow);
    EXPECT_EQ(q->GetValue(), c.to);
    // At the ends of the range, 0.3 and 8.0, the Q stays where it is, yet a message is still sent.
    ASSERT_EQ(page_.seen.size(), 1u);
    ExpectTriple(page_.seen[0], ui::kMsgBandQ, {1000, 0, c.to});
    EXPECT_EQ(q->Edit()->text(), QString::fromLatin1(c.shown));
  }
  // Steps of 0.05 added up stay on the device's codes: 31 of them from 1.0 are 2.55 exactly.
  editor_->SetQ(1.0);
  for (int i = 0; i < 31; ++i)
    ui::Window::SendMessage(q, ui::kMsgStepUp);
  // Plain repeated addition would gather rounding errors, because 0.05 has no exact binary form;
  // the exact comparison would notice them.
  EXPECT_EQ(q->GetValue(), 2.55);
  EXPECT_EQ(q->Edit()->text(), QStringLiteral("2.55"));
}

TEST_F(BandEditorTest, ToneBandWithFixedFrequencyWholeGainAndLockedQ) {
  editor_->Setup(1, 200, 0, 1.0);
  editor_->SetGainStep(1.0);
  editor_->SetQLock(1);
  editor_->SetFreqMode(1);
  EXPECT_EQ(editor_->FrequencyEdit()->text(), QStringLiteral("低"));

  // With a gain step of 1.0 the fraction is cut, not rounded: 3.7 becomes 3, and the text loses
  // its decimal place as well.
  TypeAndEnter(editor_->GainControl()->Edit(), QStringLiteral("3.7"));
  ASSERT_EQ(page_.seen.size(), 1u);
  EXPECT_EQ(page_.seen[0].msg, ui::kMsgBandGain);
  EXPECT_EQ(page_.seen[0].wParam, 1u);
  EXPECT_DOUBLE_EQ(page_.seen[0].triple.gain, 3.0);
  EXPECT_EQ(editor_->GainControl()->Edit()->text(), QStringLiteral("3"));

  // Enter on the fixed text reports the unchanged frequency.
  page_.Clear();
  // The text shown is no number, so the reported 200 Hz has to come from the stored value and not
  // from reading the box.
  QTest::keyClick(editor_->FrequencyEdit(), Qt::Key_Return);
  ASSERT_EQ(page_.seen.size(), 1u);
  EXPECT_EQ(page_.seen[0].msg, ui::kMsgBandFrequency);
  EXPECT_DOUBLE_EQ(page_.seen[0].triple.frequency, 200.0);
  EXPECT_DOUBLE_EQ(editor_->GetFrequency(), 200.0);

  // A locked Q ignores arrows and Enter, and stays read-only once unlocked.
  page_.Clear();
  RingWnd_WndQVal* q = editor_->QControl();
  // The arrows and the text box are separate ways in, and the lock has to stop both: no message
  // and no change of the value.
  ClickAt(q->UpArrow(), {5, 10});
  ClickAt(q->DownArrow(), {5, 10});
  TypeAndEnter(q->Edit(), QStringLiteral("3"));
  EXPECT_TRUE(page_.seen.empty());
  EXPECT_DOUBLE_EQ(q->GetValue(), 1.0);
  EXPECT_TRUE(q->Edit()->isReadOnly());
  EXPECT_EQ(q->Edit()->palette().color(QPalette::Base), ui::kFaceColour);
  q->SetLock(0);
  EXPECT_TRUE(q->Edit()->isReadOnly());
}

TEST(GainControl, ForwardsItsChildrensReports) {
  MessageRecorder parent;
  auto* gain = new RingWnd_WndGain(&parent, QRect(0, 0, 45, 140));
  EXPECT_DOUBLE_EQ(gain->GetValue(), 375.0);  // until the owner sets it
  gain->SetValue(0.0);
  // The gain is cut towards zero: -1.37 gives -1.3, where rounding to the nearest tenth or
  // downwards would give -1.4. The single message also shows that SetValue before it reported
  // nothing.
  TypeAndEnter(gain->Edit(), QStringLiteral("-1.37"));
  ASSERT_EQ(parent.seen.size(), 1u);
  EXPECT_EQ(parent.seen[0].msg, ui::kMsgGainEntered);
  EXPECT_EQ(parent.seen[0].value, -1.3);
  EXPECT_EQ(gain->Fader()->GetValue(), -1.3);

  // A gain set by message takes the same grid, 5.15 becoming 5.1, but goes to the parent as a
  // preview and not as an entered value. Text and fader both follow.
  const double preset = 5.15;
  ui::Window::SendMessage(gain, ui::kMsgSetGain, PointerWParam(&preset));
  ASSERT_EQ(parent.seen.size(), 2u);
  EXPECT_EQ(parent.seen[1].msg, ui::kMsgGainPreview);
  EXPECT_EQ(parent.seen[1].value, 5.1);
  EXPECT_EQ(gain->Edit()->text(), QStringLiteral("5.1"));
  EXPECT_EQ(gain->Fader()->GetValue(), 5.1);
}

}  // namespace
}  // namespace controls
