/*
 * Keeps full curve copies in a list, with an index marking the current state; undo and redo move
 * the index and copy that state back into the caller's curve.
 */
#include "curves/undo_manager.h"

#include "curves/curve.h"
#include "curves/curves.h"

namespace dalu::curves {

TUndoManager::TUndoManager() = default;

TUndoManager::~TUndoManager() = default;

void TUndoManager::Add(TCurve& curve, bool changed) {
  curve.SetChanged(curve.IsChanged() || changed);
  auto copy = std::make_unique<TCurve>();
  TCurves::CopyItem(curve, *copy);
  ++index_;
  // Drops the redo branch: with five states and index 2, the index becomes 3, three states stay
  // and the new one is the fourth.
  snapshots_.resize(index_);
  snapshots_.push_back(std::move(copy));
  while (Count() > kMaxStates) {
    snapshots_.erase(snapshots_.begin());
    // The index follows its state as the oldest is removed.
    --index_;
  }
  UpdateButtons();
}

void TUndoManager::Undo(TCurve& curve) {
  if (CanUndo()) TCurves::CopyItem(*snapshots_[--index_], curve);
  UpdateButtons();
}

void TUndoManager::Redo(TCurve& curve) {
  if (CanRedo()) TCurves::CopyItem(*snapshots_[++index_], curve);
  UpdateButtons();
}

void TUndoManager::Clear() {
  snapshots_.clear();
  index_ = -1;
}

void TUndoManager::UpdateButtons() {
  if (OnUpdateButtons) OnUpdateButtons();
}

}  // namespace dalu::curves
