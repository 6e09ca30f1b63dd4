#include "params/edit_history.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace params {

void PrintTo(const EditValue& v, std::ostream* os) {
  *os << v.number << "/" << v.sub << "=" << v.value;
}

namespace {

// Every address starts at 0, as after a restart on a device whose values are all 0.
class EditHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    history_.Restart([](int, int) { return 0.0; });
  }
  void Edit(int number, int sub, double value, const char* label = "x") {
    const EditValue v{number, sub, value};
    history_.RecordEdit(2, label, std::span(&v, 1));
  }
  // The values an undo or redo applied.
  std::vector<EditValue> Step(bool undo) {
    std::vector<EditValue> applied;
    auto apply = [&](const EditEntry& e, bool back) {
      for (const EditChange& c : e.changes)
        applied.push_back({c.number, c.sub, back ? c.before : c.after});
      // What the owner sends meanwhile is not a new edit.
      Edit(1, 0, 99);
    };
    if (undo) {
      history_.Undo(apply);
    } else {
      history_.Redo(apply);
    }
    return applied;
  }

  EditHistory history_;
};

TEST_F(EditHistoryTest, OneGestureIsOneStepFromItsFirstValueToItsLast) {
  history_.NewGesture();
  Edit(118, 2, 1.0);
  Edit(118, 2, 2.0);
  Edit(109, 2, 500.0);
  Edit(118, 2, 3.0);
  ASSERT_EQ(history_.UndoCount(), 1u);
  EXPECT_EQ(Step(true), (std::vector<EditValue>{{118, 2, 0.0}, {109, 2, 0.0}}));
  EXPECT_EQ(Step(false), (std::vector<EditValue>{{118, 2, 3.0}, {109, 2, 500.0}}));
  EXPECT_EQ(history_.UndoCount(), 1u);
}

TEST_F(EditHistoryTest, AGestureBackWhereItStartedLeavesNoStepAndKeepsRedo) {
  history_.NewGesture();
  Edit(15, 0, 4.0);
  history_.NewGesture();
  Step(true);
  ASSERT_EQ(history_.RedoCount(), 1u);
  history_.NewGesture();
  Edit(15, 0, 0.0);  // the value it already has
  EXPECT_EQ(history_.UndoCount(), 0u);
  EXPECT_EQ(history_.RedoCount(), 1u);
  history_.NewGesture();
  Edit(16, 0, 5.0);
  Edit(16, 0, 0.0);
  EXPECT_EQ(history_.UndoCount(), 0u);
}

TEST_F(EditHistoryTest, ANewEditDropsWhatCouldBeRedone) {
  for (double v : {1.0, 2.0, 3.0}) {
    history_.NewGesture();
    Edit(15, 0, v);
  }
  Step(true);
  Step(true);
  history_.NewGesture();
  Edit(15, 0, 7.0);
  EXPECT_FALSE(history_.CanRedo());
  EXPECT_EQ(Step(true), (std::vector<EditValue>{{15, 0, 1.0}}));
}

TEST_F(EditHistoryTest, KeepsItsDepthAndForgetsTheOldest) {
  EditHistory small(3);
  small.Restart([](int, int) { return 0.0; });
  for (int i = 1; i <= 5; ++i) {
    small.NewGesture();
    const EditValue v{15, 0, static_cast<double>(i)};
    small.RecordEdit(3, "x", std::span(&v, 1));
  }
  EXPECT_EQ(small.UndoCount(), 3u);
  double last = -1;
  while (small.Undo([&](const EditEntry& e, bool) { last = e.changes[0].before; })) {
  }
  EXPECT_EQ(last, 2.0);
  EXPECT_GE(EditHistory::kDefaultDepth, 200u);
}

TEST_F(EditHistoryTest, ObservedValuesAreWhereTheNextEditStartsAndRestartForgetsEverything) {
  history_.ObserveValue(119, 0, -2.0);  // a joint-tuned partner showed it
  history_.NewGesture();
  Edit(119, 0, 1.0);
  EXPECT_EQ(Step(true), (std::vector<EditValue>{{119, 0, -2.0}}));
  history_.NewGesture();
  Edit(1, 0, 30.0);
  history_.Restart([](int number, int) { return number == 1 ? 40.0 : 0.0; });
  EXPECT_FALSE(history_.CanUndo());
  EXPECT_FALSE(history_.CanRedo());
  EXPECT_EQ(history_.Known(1, 0), 40.0);
}

}  // namespace
}  // namespace params
