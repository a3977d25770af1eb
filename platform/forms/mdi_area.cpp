/*
 * Lists, arranges and minimises the children of a QMdiArea and offers them in a menu.
 * MdiWindowList keeps references to the menu and the area, and its connections capture the list
 * itself, so it has to live as long as the menu can open.
 */
#include "platform/forms/mdi_area.h"

#include <algorithm>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace dalu::forms {
namespace {

QList<QMdiSubWindow*> SubWindows(const QMdiArea& area) {
  return area.subWindowList(QMdiArea::CreationOrder);
}

}  // namespace

std::vector<QPointer<QWidget>> MdiChildren(const QMdiArea& area) {
  std::vector<QPointer<QWidget>> children;
  // A child without an inner widget is left out here and in MdiChildCount, though the menu's
  // window list still shows it.
  for (QMdiSubWindow* sub : SubWindows(area))
    if (sub->widget() != nullptr) children.emplace_back(sub->widget());
  return children;
}

int MdiChildCount(const QMdiArea& area) { return static_cast<int>(MdiChildren(area).size()); }

void Cascade(QMdiArea& area) { area.cascadeSubWindows(); }

void Tile(QMdiArea& area) { area.tileSubWindows(); }

void ArrangeIcons(QMdiArea& area) {
  const QRect frame = area.viewport()->rect();
  int left = 0;
  // QRect::bottom() is the last row inside the rectangle, so a viewport 600 high gives 599 + 1 =
  // 600.
  int bottom = frame.bottom() + 1;
  for (QMdiSubWindow* sub : SubWindows(area)) {
    if (!sub->isMinimized()) continue;
    const QSize size = sub->size();
    // In a frame 500 wide, the fourth child of width 160 would end at 640, so it starts a new row
    // above. The test for left > 0 keeps a child wider than the frame from skipping a row that is
    // still empty.
    if (left > 0 && left + size.width() > frame.width()) {
      left = 0;
      bottom -= size.height();
    }
    sub->move(left, std::max(0, bottom - size.height()));
    left += size.width();
  }
}

void MinimizeAll(QMdiArea& area) {
  const QList<QMdiSubWindow*> subs = SubWindows(area);
  for (auto sub = subs.rbegin(); sub != subs.rend(); ++sub) (*sub)->showMinimized();
}

MdiWindowList::MdiWindowList(QMenu& menu, QMdiArea& area) : menu_(menu), area_(area) {
  QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] { Rebuild(); });
}

void MdiWindowList::Rebuild() {
  // An item already deleted elsewhere reads as null here, and deleting null does nothing.
  for (const auto& item : items_) delete item.data();
  items_.clear();
  const QList<QMdiSubWindow*> subs = SubWindows(area_);
  if (subs.isEmpty()) return;
  items_.emplace_back(menu_.addSeparator());
  int number = 0;
  for (QMdiSubWindow* sub : subs) {
    const QString caption = sub->widget() != nullptr ? sub->widget()->windowTitle() : sub->windowTitle();
    QAction* item = menu_.addAction(QString("&%1 %2").arg(++number).arg(caption));
    item->setCheckable(true);
    item->setChecked(sub == area_.activeSubWindow());
    // The child can be freed while the menu is open; the guarded pointer then reads null and the
    // click does nothing.
    QPointer<QMdiSubWindow> target(sub);
    QObject::connect(item, &QAction::triggered, &area_, [this, target] {
      if (target != nullptr) area_.setActiveSubWindow(target);
    });
    items_.emplace_back(item);
  }
}

}  // namespace dalu::forms
