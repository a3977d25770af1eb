#pragma once

#include <vector>

#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QWidget;

namespace dalu::forms {

// The MDI frame's window commands over a QMdiArea. Children are taken in
// the order they were created.

// The windows inside the children, guarded: a window that is freed while a
// caller walks the list (closed inside a wait that pumps events) reads as
// nil instead of dangling.
std::vector<QPointer<QWidget>> MdiChildren(const QMdiArea& area);
int MdiChildCount(const QMdiArea& area);

void Cascade(QMdiArea& area);
void Tile(QMdiArea& area);
// Lines the minimised children up along the bottom of the frame, left to
// right.
void ArrangeIcons(QMdiArea& area);
// Minimises every child, from the last to the first.
void MinimizeAll(QMdiArea& area);

// The window list of the frame's Window menu: after the menu's own items, a
// separator and one checkable item per child ("&1 caption", ...; the active
// one checked) that activates it. Rebuilt each time the menu opens.
class MdiWindowList {
public:
  MdiWindowList(QMenu& menu, QMdiArea& area);
  void Rebuild();

private:
  QMenu& menu_;
  QMdiArea& area_;
  std::vector<QPointer<QObject>> items_;
};

}  // namespace dalu::forms
