#pragma once
// Undo and redo of the user's edits: one entry per completed user action, holding every value
// it changed as it was before and after.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "params/directory.h"

namespace params {

// One value of a user edit, as sent.
struct EditValue {
  int number;
  int sub;
  double value;
  bool operator==(const EditValue&) const = default;
};

// Who made an edit and so re-applies it: a page number of the page registry or one of these.
enum EditOrigin : int {
  kOriginControlBar = 100,
  kOriginPageButtons = 101,
  kOriginMenu = 102,
  // Values of another tuning taken at once (a snapshot, chosen differences): the window shows
  // and sends them.
  kOriginTuning = 103,
  // The A/B switch: undone and redone by switching again.
  kOriginAbSwitch = 104,
};

// What the owners of user edits tell the history.
class EditRecorder {
 public:
  virtual ~EditRecorder() = default;
  // A user edit, sent: values in the order they were sent; label says what, for the user.
  virtual void RecordEdit(int origin, std::string_view label,
                          std::span<const EditValue> values) = 0;
  // A value shown without being a user edit of its own (a joint-tuned partner): known, never
  // recorded.
  virtual void ObserveValue(int number, int sub, double value) = 0;
};

struct EditChange {
  int number;
  int sub;
  double before;
  double after;
};

struct EditEntry {
  int origin;
  std::string label;
  std::vector<EditChange> changes;  // in the order first sent
  uint64_t gesture;
};

class EditHistory : public EditRecorder {
 public:
  static constexpr size_t kDefaultDepth = 500;
  explicit EditHistory(size_t depth = kDefaultDepth) : depth_(depth) {}

  void RecordEdit(int origin, std::string_view label, std::span<const EditValue> values) override;
  void ObserveValue(int number, int sub, double value) override;

  // A new user action begins (a mouse press, a key): what it sends is one entry. Every send
  // of one action lands in the same entry, so a drag from press to release is one step.
  void NewGesture() { ++gesture_; }
  // Forgets every entry and learns the values anew from read(number, sub), for every address
  // of the directory: the device changed under the history.
  void Restart(const std::function<double(int number, int sub)>& read);

  // Names the step the current action made (when it made one), whatever its sends said.
  void NameLastStep(std::string label);

  // Told after every change of the history: edited when values changed by a user edit, an
  // undo or a redo; not for a restart or a renamed step.
  void SetListener(std::function<void(bool edited)> listener) { listener_ = std::move(listener); }

  bool CanUndo() const { return cursor_ > 0; }
  bool CanRedo() const { return cursor_ < entries_.size(); }
  size_t UndoCount() const { return cursor_; }
  size_t RedoCount() const { return entries_.size() - cursor_; }
  // The entry Undo or Redo would apply next; null when there is none.
  const EditEntry* NextUndo() const { return CanUndo() ? &entries_[cursor_ - 1] : nullptr; }
  const EditEntry* NextRedo() const { return CanRedo() ? &entries_[cursor_] : nullptr; }
  // Steps back or forward: apply(entry, undo) shows and sends the entry's before (undo) or
  // after values; what it sends meanwhile is not recorded. Null when there is nothing to do.
  const EditEntry* Undo(const std::function<void(const EditEntry&, bool undo)>& apply);
  const EditEntry* Redo(const std::function<void(const EditEntry&, bool undo)>& apply);

  // The value last known at (number, sub); fallback when none is.
  double Known(int number, int sub, double fallback = 0.0) const;

 private:
  void Tell(bool edited);

  size_t depth_;
  std::vector<EditEntry> entries_;
  size_t cursor_ = 0;  // entries before it are undone by Undo, from it on redone by Redo
  uint64_t gesture_ = 1;
  bool applying_ = false;
  std::unordered_map<int, double> known_;
  std::function<void(bool edited)> listener_;
};

}  // namespace params
