/*
 * Lets the device list work on a QListWidget through the list box interface, with rows as indexes.
 */
#include "shell/list_widget_items.h"

#include <QListWidget>

namespace dalu::shell {

void TListWidgetItems::SetSorted(bool sorted) { list_.setSortingEnabled(sorted); }

int TListWidgetItems::IndexOf(const std::string& text) const {
  const QString wanted = QString::fromStdString(text);
  for (int row = 0; row < list_.count(); ++row) {
    if (list_.item(row)->text().compare(wanted, Qt::CaseInsensitive) == 0) return row;
  }
  return -1;
}

void TListWidgetItems::Add(const std::string& text) { list_.addItem(QString::fromStdString(text)); }

// takeItem gives the item up to the caller, so it must be deleted here; for a row out of range it
// returns null and nothing happens.
void TListWidgetItems::Delete(int index) { delete list_.takeItem(index); }

}  // namespace dalu::shell
