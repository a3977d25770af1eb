// The form library's helpers for windows: the hourglass, key preview, the
// MDI frame's commands and the barrier's boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "platform/forms/exception_barrier.h"
#include "platform/forms/hourglass_cursor.h"
#include "platform/forms/key_preview.h"
#include "platform/forms/mdi_area.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"

namespace dalu::forms {
namespace {

bool HourglassShown() {
  // overrideCursor() is null while no override is set, so that is tested before the shape is read.
  return QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

TEST(HourglassCursor, ShownForItsScopeAndNestedGuardsStack) {
  EXPECT_FALSE(HourglassShown());
  try {
    HourglassCursor outer;
    {
      HourglassCursor inner;
      EXPECT_TRUE(HourglassShown());
    }
    EXPECT_TRUE(HourglassShown());
    // Thrown while outer is still alive, so unwinding the stack has to remove the last override
    // cursor.
    throw rtl::Exception("read failed");
  } catch (const rtl::Exception&) {
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A form with an edit field that has the focus.
struct FormWithEdit {
  FormWithEdit() : edit(new QLineEdit(&form)) {
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(edit);
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
  }
  // Declared before edit because members are built in this order and the edit needs its parent;
  // the form also deletes the edit.
  QWidget form;
  QLineEdit* edit;
};

TEST(KeyPreview, TheFormSeesEachKeyOnceAndCanTakeItAway) {
  FormWithEdit window;
  std::string seen;
  KeyPreview preview(window.form, [&](char& key) {
    seen += key;
    // Setting the key to 0 keeps it from the edit field: all five of "axuUb" are seen, but only
    // "axb" arrives.
    if (key == 'u' || key == 'U') key = 0;
  });
  ASSERT_EQ(QApplication::focusWidget(), window.edit);
  QTest::keyClicks(window.edit, "axuUb");
  EXPECT_EQ(seen, "axuUb");
  EXPECT_EQ(window.edit->text().toStdString(), "axb");
}

TEST(KeyPreview, KeysOfAnotherWindowPassByAndNonCharacterKeysToo) {
  FormWithEdit window;
  FormWithEdit other;
  std::string seen;
  KeyPreview preview(window.form, [&](char& key) { seen += key; });
  // The preview belongs to window.form, so keys typed into the other form must reach that form's
  // edit without passing the lambda.
  QApplication::setActiveWindow(&other.form);
  other.edit->setFocus();
  QTest::keyClicks(other.edit, "zz");
  QApplication::setActiveWindow(&window.form);
  window.edit->setFocus();
  // An arrow key carries no character, so the lambda is not called even though the previewed form
  // now has the focus.
  QTest::keyClick(window.edit, Qt::Key_Left);
  EXPECT_EQ(seen, "");
  EXPECT_EQ(other.edit->text().toStdString(), "zz");
}

// An MDI frame with three children "A", "B", "C", made in that order.
struct Frame {
  Frame() {
    area.resize(600, 400);
    for (const char* name : {"A", "B", "C"}) {
      auto* child = new QWidget;
      child->setWindowTitle(name);
      child->resize(200, 120);
      // addSubWindow wraps the child in a QMdiSubWindow that the area owns; subs keeps plain
      // pointers, with A, B and C at 0, 1 and 2.
      subs.push_back(area.addSubWindow(child));
      subs.back()->show();
    }
    area.show();
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const auto& child : MdiChildren(area)) titles.push_back(child->windowTitle().toStdString());
    return titles;
  }
  QMdiArea area;
  // Once a test deletes a sub-window, its entry here dangles and must not be used again.
  std::vector<QMdiSubWindow*> subs;
};

TEST(MdiArea, ChildrenInCreationOrderAndAFreedOneReadsNil) {
  Frame frame;
  EXPECT_EQ(frame.Titles(), (std::vector<std::string>{"A", "B", "C"}));
  // Deleting a sub-window also destroys the widget inside it, and a QPointer to that widget then
  // turns null. The snapshot therefore keeps its three places with the middle one null, while a
  // fresh count gives 2.
  const std::vector<QPointer<QWidget>> snapshot = MdiChildren(frame.area);
  delete frame.subs[1];
  EXPECT_NE(snapshot[0], nullptr);
  EXPECT_EQ(snapshot[1], nullptr);
  EXPECT_EQ(MdiChildCount(frame.area), 2);
}

TEST(MdiArea, MinimizeAllGoesFromTheLastToTheFirstAndArrangeIconsLinesThemUp) {
  Frame frame;
  std::vector<std::string> order;
  for (QMdiSubWindow* sub : frame.subs) {
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, [&order, sub](Qt::WindowStates was, Qt::WindowStates now) {
      // The signal also comes for other changes of state, such as activation, so only the step
      // from not minimized to minimized is recorded.
      if ((now & Qt::WindowMinimized) && !(was & Qt::WindowMinimized))
        order.push_back(sub->widget()->windowTitle().toStdString());
    });
  }
  MinimizeAll(frame.area);
  EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "A"}));
  // Moves all three to the same spot first, so that the final row can only come from ArrangeIcons.
  for (QMdiSubWindow* sub : frame.subs) sub->move(300, 50);
  ArrangeIcons(frame.area);
  const int bottom = frame.area.viewport()->height();
  int left = 0;
  for (QMdiSubWindow* sub : frame.subs) {
    EXPECT_EQ(sub->x(), left);
    // QRect::bottom() is top + height - 1, so 1 is added before comparing it with the viewport's
    // height.
    EXPECT_EQ(sub->geometry().bottom() + 1, bottom);
    // Each icon has to start where the one before it ends, with no gap: the second at the first
    // one's width, the third at the sum of two.
    left += sub->width();
  }
}

TEST(MdiArea, CascadeAndTileLeaveNoChildOnTopOfAnother) {
  Frame frame;
  Tile(frame.area);
  // j starts after i, so each pair is compared once: A with B, A with C and B with C.
  for (std::size_t i = 0; i < frame.subs.size(); ++i)
    for (std::size_t j = i + 1; j < frame.subs.size(); ++j)
      EXPECT_FALSE(frame.subs[i]->geometry().intersects(frame.subs[j]->geometry()));
  Cascade(frame.area);
  // Cascaded windows may overlap, so only the order is checked: each later child lies lower than
  // the one before.
  EXPECT_LT(frame.subs[0]->y(), frame.subs[1]->y());
  EXPECT_LT(frame.subs[1]->y(), frame.subs[2]->y());
}

TEST(MdiArea, WindowListNamesEveryChildChecksTheActiveOneAndActivates) {
  Frame frame;
  QMenu menu;
  menu.addAction("&Cascade");
  MdiWindowList list(menu, frame.area);
  // Makes B active before the rebuild, so the check mark has to land on the second entry and
  // triggering "&1 A" has to bring about a real change.
  frame.area.setActiveSubWindow(frame.subs[1]);
  list.Rebuild();
  std::vector<std::string> items;
  QAction* first = nullptr;
  for (QAction* item : menu.actions()) {
    if (item->isSeparator()) continue;
    items.push_back(item->text().toStdString() + (item->isChecked() ? " *" : ""));
    if (item->text() == "&1 A") first = item;
  }
  EXPECT_EQ(items, (std::vector<std::string>{"&Cascade", "&1 A", "&2 B *", "&3 C"}));
  // Stops the test if no entry matched, as first is dereferenced next.
  ASSERT_NE(first, nullptr);
  first->trigger();
  EXPECT_EQ(frame.area.activeSubWindow(), frame.subs[0]);

  delete frame.subs[2];
  // Rebuild has to replace its earlier entries, not add to them: with C gone, the menu shrinks
  // from five actions to four, and "&Cascade", which the list did not make, stays.
  list.Rebuild();
  EXPECT_EQ(menu.actions().size(), 4);  // "&Cascade", the separator, "&1 A", "&2 B"
}

TEST(ExceptionBarrierPrompts, ShowTheErrorWithTheErrorBeep) {
  ScriptedPrompts prompts;
  // Routes errors that Guarded catches to the current prompts, so the box needs a queued answer
  // before the throw.
  ShowErrorsThroughPrompts();
  prompts.Answer(Button::Ok);
  EXPECT_FALSE(Guarded([] { throw rtl::Exception("Device interface not open"); }));
  // Takes that handler off again while prompts is still alive.
  SetErrorHandler(nullptr);
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"error beep", "Error: Device interface not open [OK]"}));
}

}  // namespace
}  // namespace dalu::forms
