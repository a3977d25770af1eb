/*
 * Sends mouse clicks to the dialog's widgets and reads the check states back from its list. Ports
 * count from 1 and list rows from 0, so port 5 is row 4. The form should be shown first, because a
 * click needs the row's position on screen.
 */
#include "tests/portsetup/form_driver.h"

#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>

namespace dalu::test {
namespace {

// Where the item's check box is drawn, as the list's delegate tests clicks.
QPoint CheckBoxCentre(QListWidget& list, int row) {
  QStyleOptionViewItem option;
  option.initFrom(&list);
  option.rect = list.visualItemRect(list.item(row));
  // Without this feature the style has no check box to place in the row.
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

}  // namespace

void ClickTick(portsetup::TForm1& form, int port) {
  QListWidget& list = *form.CheckListBox1();
  // Item rectangles are relative to the viewport, so the viewport receives the click.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckBoxCentre(list, port - 1));
}

void ClickTicks(portsetup::TForm1& form, const std::vector<int>& ports) {
  // Each click toggles, so a port listed twice ends as it began.
  for (const int port : ports) ClickTick(form, port);
}

void ClickOK(portsetup::TForm1& form) { QTest::mouseClick(form.OK(), Qt::LeftButton); }

void ClickCancel(portsetup::TForm1& form) { QTest::mouseClick(form.Button2(), Qt::LeftButton); }

std::vector<int> ShownTicks(const portsetup::TForm1& form) {
  std::vector<int> ports;
  for (int row = 0; row < form.CheckListBox1()->count(); ++row) {
    if (form.CheckListBox1()->item(row)->checkState() == Qt::Checked) ports.push_back(row + 1);
  }
  return ports;
}

}  // namespace dalu::test
