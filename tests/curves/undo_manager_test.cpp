/*
 * Fixes the behaviour of the bounded undo history of a curve. The curve is changed first and its
 * new state added afterwards, so the tests that undo edits first add the unedited curve as the
 * state to return to. Undo and Redo write a stored state back into the curve passed to them.
 */
#include "curves/undo_manager.h"

#include <gtest/gtest.h>

#include "curves/curve.h"

namespace dalu::curves {
namespace {

// Each state is told apart by its first point.
void Edit(TCurve& curve, TUndoManager& undo, std::int32_t value) {
  curve.SetPoint(0, value);
  undo.Add(curve, true);
}

TEST(UndoManager, KeepsTheLastFiftyStates) {
  TCurve curve;
  TUndoManager undo;
  undo.Add(curve, false);
  for (int i = 1; i <= 60; ++i) Edit(curve, undo, i);
  EXPECT_EQ(undo.Count(), 50);
  int undos = 0;
  while (undo.CanUndo()) {
    undo.Undo(curve);
    ++undos;
  }
  EXPECT_EQ(undos, 49);
  // The states 0 to 60 were added and the last 50 are 11 to 60, so 49 undos lead from 60 back to
  // 11.
  EXPECT_EQ(curve.GetPoint(0), 11);
  undo.Redo(curve);
  EXPECT_EQ(curve.GetPoint(0), 12);
}

TEST(UndoManager, AnEditAfterTwoUndosDropsTheRedoBranch) {
  TCurve curve;
  TUndoManager undo;
  int updates = 0;
  undo.OnUpdateButtons = [&] { ++updates; };
  undo.Add(curve, false);
  for (int i = 1; i <= 4; ++i) Edit(curve, undo, i);
  undo.Undo(curve);
  undo.Undo(curve);
  EXPECT_EQ(curve.GetPoint(0), 2);
  EXPECT_TRUE(undo.CanRedo());
  Edit(curve, undo, 99);
  EXPECT_FALSE(undo.CanRedo());
  // The states 0, 1, 2 and 99 remain; 3 and 4 were dropped by the edit.
  EXPECT_EQ(undo.Count(), 4);
  undo.Redo(curve);
  EXPECT_EQ(curve.GetPoint(0), 99);
  undo.Undo(curve);
  EXPECT_EQ(curve.GetPoint(0), 2);
  // Five adds, two undos, one edit, then a redo and an undo: the redo notifies even though it had
  // nothing to restore.
  EXPECT_EQ(updates, 5 + 2 + 1 + 2);
}

TEST(UndoManager, UndoingToTheFirstStateRestoresItsFlags) {
  TCurve curve;
  curve.SetValid(false);
  TUndoManager undo;
  undo.Add(curve, false);
  curve.SetValid(true);
  Edit(curve, undo, 1);
  EXPECT_TRUE(curve.IsChanged());
  undo.Undo(curve);
  EXPECT_FALSE(curve.IsChanged());
  EXPECT_FALSE(curve.IsValid());
  EXPECT_FALSE(undo.CanUndo());
}

TEST(UndoManager, ClearForgetsEveryState) {
  TCurve curve;
  TUndoManager undo;
  undo.Add(curve, false);
  Edit(curve, undo, 1);
  undo.Clear();
  EXPECT_EQ(undo.Count(), 0);
  EXPECT_EQ(undo.Index(), -1);
  EXPECT_FALSE(undo.CanUndo());
  EXPECT_FALSE(undo.CanRedo());
  undo.Undo(curve);
  EXPECT_EQ(curve.GetPoint(0), 1);
}

}  // namespace
}  // namespace dalu::curves
