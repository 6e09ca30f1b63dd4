#include "controls/value_edits.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <memory>

#include "tests/controls/message_recorder.h"
#include "ui/colours.h"

namespace controls {
namespace {

enum class Kind { kGain, kFrequency, kQ };

struct EditFixture {
  EditFixture() {
    parent.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
  }
  FilteredEdit* Make(Kind kind) {
    const QRect rect(0, 0, 45, 20);
    switch (kind) {
      case Kind::kGain:
        return new RingEditGain(&parent, rect);
      case Kind::kFrequency:
        return new RingEditFq(&parent, rect);
      case Kind::kQ:
        break;
    }
    return new RingEditQ(&parent, rect);
  }
  MessageRecorder parent;
};

TEST(FilteredEdit, TypedCharactersOutsideTheSetAreDropped) {
  struct Case {
    Kind kind;
    const char* typed;
    const char* shown;
  } const cases[] = {
      {Kind::kGain, "-1.5+", "-1.5+"}, {Kind::kGain, "a1b,2", "12"},
      {Kind::kFrequency, "-12", "12"}, {Kind::kFrequency, "+5e3", "53"},
      {Kind::kQ, "-0.5", "0.5"},       {Kind::kQ, "1 x", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EditFixture f;
    FilteredEdit* edit = f.Make(c.kind);
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text().size(), qstrlen(c.shown) - 1);  // backspace still edits
    EXPECT_TRUE(f.parent.seen.empty());
  }
}

TEST(FilteredEdit, DeleteKeyStillDeletes) {
  for (Kind kind : {Kind::kGain, Kind::kFrequency, Kind::kQ}) {
    SCOPED_TRACE(static_cast<int>(kind));
    EditFixture f;
    FilteredEdit* edit = f.Make(kind);
    edit->setText(QStringLiteral("12"));
    edit->home(false);
    // As the window system delivers it: with the text "\x7f", not an empty one as QTest does.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QApplication::sendEvent(edit, &del);
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    EXPECT_TRUE(f.parent.seen.empty());
  }
}

TEST(FilteredEdit, EnterClampsShowsAndReports) {
  struct Case {
    Kind kind;
    const char* typed;
    double reported;
    const char* shown;
  } const cases[] = {
      // What is reported, held and shown is what the device takes: whole hertz, tenths of a
      // decibel, Q codes of 0.05, each cut toward zero as the device cuts them.
      {Kind::kFrequency, "12.5", 12, "12"},
      {Kind::kFrequency, "25000", 20000, "20000"},
      {Kind::kFrequency, "", 0, "0"},
      {Kind::kFrequency, "1234.56789012", 1234, "1234"},  // reads 10 characters
      {Kind::kGain, "0.6", 0.6, "0.6"},
      {Kind::kGain, "3.7", 3.7, "3.7"},
      {Kind::kGain, "4.9", 4.9, "4.9"},
      {Kind::kGain, "-3.5", -3.5, "-3.5"},
      {Kind::kGain, "4.87", 4.8, "4.8"},
      {Kind::kGain, "-12", -10, "-10.0"},
      {Kind::kGain, "+11", 10, "10.0"},
      {Kind::kGain, "0.1", 0.1, "0.1"},
      {Kind::kGain, "0.05", 0, "0.0"},
      {Kind::kGain, "+-3", 0, "0.0"},
      {Kind::kGain, ".", 0, "0.0"},
      {Kind::kQ, "0.1", 0.3, "0.3"},
      {Kind::kQ, "9", 8, "8.0"},
      {Kind::kQ, "2.5", 2.5, "2.5"},
      {Kind::kQ, "2.55", 2.55, "2.55"},
      {Kind::kQ, "3.75", 3.75, "3.75"},
      {Kind::kQ, "2.59", 2.55, "2.55"},
      {Kind::kQ, "1", 1, "1.0"},
      {Kind::kQ, "0.3000009", 0.3, "0.3"},  // reads 5 characters
  };
  const unsigned messages[] = {ui::kMsgGainEntered, ui::kMsgFrequencyEntered, ui::kMsgQEntered};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EditFixture f;
    FilteredEdit* edit = f.Make(c.kind);
    TypeAndEnter(edit, QString::fromLatin1(c.typed));
    ASSERT_EQ(f.parent.seen.size(), 1u);
    EXPECT_EQ(f.parent.seen[0].msg, messages[static_cast<int>(c.kind)]);
    EXPECT_EQ(f.parent.seen[0].value, c.reported);
    EXPECT_EQ(edit->GetValue(), c.reported);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
  }
}

TEST(FilteredEdit, PastedTextParsesAsAPlainDecimal) {
  struct Case {
    const char* text;
    double value;
  } const cases[] = {
      {"12.5", 12.5}, {"  -3.5x", -3.5}, {"abc", 0}, {"1.2.3", 1.2}, {".5", 0.5},
      {"5.", 5},      {"+-3", 0},        {"nan", 0}, {"inf", 0},     {"1e5", 1},
      {"-", 0},       {"0x10", 0},       {"+7", 7},  {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseDecimal(QString::fromLatin1(c.text)), c.value) << c.text;
  }
  EditFixture f;
  FilteredEdit* edit = f.Make(Kind::kGain);
  edit->setText(QStringLiteral("nan"));
  QTest::keyClick(edit, Qt::Key_Enter);
  ASSERT_EQ(f.parent.seen.size(), 1u);
  EXPECT_DOUBLE_EQ(f.parent.seen[0].value, 0.0);
}

TEST(RingEditGain, WholeStepShowsWholeNumbers) {
  EditFixture f;
  auto* edit = static_cast<RingEditGain*>(f.Make(Kind::kGain));
  edit->SetStep(1.0);
  struct Case {
    double in, stored;
    const char* shown;
  } const cases[] = {{3.7, 3, "3"}, {-3.7, -3, "-3"}, {0.9, 0, "0"}, {-10, -10, "-10"}};
  for (const Case& c : cases) {
    edit->SetValue(c.in);
    EXPECT_DOUBLE_EQ(edit->GetValue(), c.stored) << c.in;
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.in;
  }
  TypeAndEnter(edit, QStringLiteral("3.7"));
  ASSERT_EQ(f.parent.seen.size(), 1u);
  EXPECT_DOUBLE_EQ(f.parent.seen[0].value, 3.0);
  EXPECT_EQ(edit->text(), QStringLiteral("3"));
}

TEST(RingEditFq, FixedTextModesAreReadOnlyAndKeepTheValue) {
  const char* const texts[] = {"低", "中", "高"};
  for (int mode = 1; mode <= 3; ++mode) {
    SCOPED_TRACE(mode);
    EditFixture f;
    auto* edit = static_cast<RingEditFq*>(f.Make(Kind::kFrequency));
    edit->SetValue(200);
    edit->SetMode(mode);
    EXPECT_EQ(edit->text(), QString::fromUtf8(texts[mode - 1]));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->palette().color(QPalette::Base), ui::kFaceColour);
    edit->SetValue(500);
    EXPECT_DOUBLE_EQ(edit->GetValue(), 200.0);
    EXPECT_EQ(edit->text(), QString::fromUtf8(texts[mode - 1]));
    QTest::keyClicks(edit, QStringLiteral("9"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit->GetValue(), 200.0);
    EXPECT_EQ(f.parent.seen.size(), 1u);
  }
  EditFixture f;
  auto* edit = static_cast<RingEditFq*>(f.Make(Kind::kFrequency));
  edit->SetValue(100);
  edit->SetMode(4);  // stored only: still editable, yet ignoring new values
  EXPECT_FALSE(edit->isReadOnly());
  edit->SetValue(300);
  EXPECT_EQ(edit->text(), QStringLiteral("100"));
  edit->SetMode(0);
  edit->SetValue(300);
  EXPECT_EQ(edit->text(), QStringLiteral("300"));
  EXPECT_DOUBLE_EQ(edit->GetValue(), 300.0);
}

}  // namespace
}  // namespace controls
