/*
 * Drives the grid's own cell editor with synthetic key presses, so that a test's text takes the
 * same way in as a user's typing.
 */
#include "tests/tools/grid_typing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "tools/data_grid.h"

namespace dalu::tools::test {

void TypeIntoCell(TDataGrid& grid, int col, int row, const QString& text) {
  grid.SetCurrent(col, row);
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
  // A failure here leaves this helper only; the calling test goes on.
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}

}  // namespace dalu::tools::test
