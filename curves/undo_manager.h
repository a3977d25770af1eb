#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace dalu::curves {

class TCurve;

// A bounded history of whole copies of the edited curve: the current state
// and up to 49 earlier ones, with a redo branch that a new edit drops.
class TUndoManager {
public:
  static constexpr int kMaxStates = 50;

  TUndoManager();
  ~TUndoManager();
  TUndoManager(const TUndoManager&) = delete;
  TUndoManager& operator=(const TUndoManager&) = delete;

  // Records the curve's present state; its Changed flag takes `changed` in.
  void Add(TCurve& curve, bool changed);
  // Copy the previous or next state into the curve, when there is one.
  void Undo(TCurve& curve);
  void Redo(TCurve& curve);
  // Forgets every state (the buttons stay as they are until the next Add).
  void Clear();

  bool CanUndo() const { return index_ > 0; }
  bool CanRedo() const { return index_ < Count() - 1; }
  int Count() const { return static_cast<int>(snapshots_.size()); }
  int Index() const { return index_; }

  // Called whenever CanUndo or CanRedo may have changed: the editor enables
  // its two buttons from them.
  std::function<void()> OnUpdateButtons;

private:
  void UpdateButtons();

  int index_ = -1;
  std::vector<std::unique_ptr<TCurve>> snapshots_;
};

}  // namespace dalu::curves
