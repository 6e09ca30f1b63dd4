/*
 * Keeps one undo list in entries_, split by cursor_ into steps to undo and steps to redo, beside
 * known_, the last value reported for an address. RecordEdit takes an edit's old value from
 * known_, so the first edit of an address not yet reported counts as unchanged. Undo and Redo move
 * the cursor, let the caller apply the entry and then bring known_ in line.
 */
#include "params/edit_history.h"

#include <algorithm>

#include "params/directory.h"

namespace params {

namespace {

bool Unchanged(const EditEntry& entry) {
  return std::all_of(entry.changes.begin(), entry.changes.end(),
                     [](const EditChange& c) { return c.before == c.after; });
}

}  // namespace

void EditHistory::RecordEdit(int origin, std::string_view label,
                             std::span<const EditValue> values) {
  if (applying_ || values.empty()) return;
  // Sends from origins 100, 102 and 100 within one gesture make three entries, because only the
  // last entry can grow.
  const bool same = cursor_ > 0 && entries_[cursor_ - 1].gesture == gesture_ &&
                    entries_[cursor_ - 1].origin == origin && cursor_ == entries_.size();
  if (!same) {
    EditEntry entry{origin, std::string(label), {}, gesture_};
    for (const EditValue& v : values)
      entry.changes.push_back({v.number, v.sub, Known(v.number, v.sub, v.value), v.value});
    // Written in a second pass, so that the changes above hold the values from before this send.
    for (const EditValue& v : values)
      known_[AddressKey(v.number, v.sub)] = v.value;
    // An edit without effect leaves the steps waiting for redo in place.
    if (Unchanged(entry)) return;
    // An edit after an undo discards the undone steps: with 5 entries and cursor_ at 3, the last
    // two go.
    entries_.resize(cursor_);
    entries_.push_back(std::move(entry));
    if (entries_.size() > depth_) entries_.erase(entries_.begin());
    cursor_ = entries_.size();
    Tell(true);
    return;
  }
  // The same action goes on (a drag's next step): the first value before it stays.
  EditEntry& entry = entries_[cursor_ - 1];
  for (const EditValue& v : values) {
    auto it = std::find_if(entry.changes.begin(), entry.changes.end(), [&v](const EditChange& c) {
      return c.number == v.number && c.sub == v.sub;
    });
    if (it == entry.changes.end()) {
      entry.changes.push_back({v.number, v.sub, Known(v.number, v.sub, v.value), v.value});
    } else {
      // With 5 known, a drag sending 6 and then 7 ends as one change from 5 to 7.
      it->after = v.value;
    }
    known_[AddressKey(v.number, v.sub)] = v.value;
  }
  // Back where it started: the action changed nothing.
  if (Unchanged(entry)) {
    entries_.pop_back();
    --cursor_;
  }
  Tell(true);
}

void EditHistory::Tell(bool edited) {
  if (listener_) listener_(edited);
}

void EditHistory::NameLastStep(std::string label) {
  // Without the gesture check, an action that changed nothing would rename the step of an earlier
  // action.
  if (cursor_ > 0 && cursor_ == entries_.size() && entries_[cursor_ - 1].gesture == gesture_) {
    entries_[cursor_ - 1].label = std::move(label);
    Tell(false);
  }
}

void EditHistory::ObserveValue(int number, int sub, double value) {
  known_[AddressKey(number, sub)] = value;
}

void EditHistory::Restart(const std::function<double(int, int)>& read) {
  entries_.clear();
  cursor_ = 0;
  known_.clear();
  for (const ParamInfo& p : ParameterDirectory()) {
    if (!IsUserEditable(p)) continue;
    for (int sub = 0; sub < p.subCount; ++sub)
      known_[AddressKey(p.number, sub)] = read(p.number, sub);
  }
  Tell(false);
}

const EditEntry* EditHistory::Undo(const std::function<void(const EditEntry&, bool)>& apply) {
  if (!CanUndo()) return nullptr;
  const EditEntry& entry = entries_[--cursor_];
  // Values sent during apply reach RecordEdit again; recording them would cut off the redo steps.
  applying_ = true;
  apply(entry, true);
  applying_ = false;
  for (const EditChange& c : entry.changes)
    known_[AddressKey(c.number, c.sub)] = c.before;
  // A new gesture number keeps later sends of the same press or key from merging into an older
  // entry.
  ++gesture_;
  Tell(true);
  return &entry;
}

const EditEntry* EditHistory::Redo(const std::function<void(const EditEntry&, bool)>& apply) {
  if (!CanRedo()) return nullptr;
  const EditEntry& entry = entries_[cursor_++];
  applying_ = true;
  apply(entry, false);
  applying_ = false;
  for (const EditChange& c : entry.changes)
    known_[AddressKey(c.number, c.sub)] = c.after;
  ++gesture_;
  Tell(true);
  return &entry;
}

double EditHistory::Known(int number, int sub, double fallback) const {
  auto it = known_.find(AddressKey(number, sub));
  return it != known_.end() ? it->second : fallback;
}

}  // namespace params
