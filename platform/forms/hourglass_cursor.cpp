/*
 * Pushes the wait cursor and later pops it; shown_ is decided once, so both happen or, without a
 * QApplication, neither.
 */
#include "platform/forms/hourglass_cursor.h"

#include <QApplication>

namespace dalu::forms {

HourglassCursor::HourglassCursor() : shown_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
  if (shown_) QApplication::setOverrideCursor(Qt::WaitCursor);
}

HourglassCursor::~HourglassCursor() {
  if (shown_) QApplication::restoreOverrideCursor();
}

}  // namespace dalu::forms
