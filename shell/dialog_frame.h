#pragma once

#include <Qt>

class QHBoxLayout;
class QWidget;

namespace dalu::shell {

// What the small dialogs share: their border, their place and their button
// row.

// A dialog border with the system menu, and the minimise box when asked.
Qt::WindowFlags DialogBorder(bool minimiseBox);

// Moves a window to the middle of the screen it is on (a modal dialog
// before it is run).
void PlaceCentred(QWidget& window);

// Shows a window in front, in the middle of the screen it is on (the small
// dialogs open centred on the screen, not on their opener).
void ShowCentred(QWidget& window);

// A row that holds the button in its middle.
QHBoxLayout* CentredRow(QWidget& button);

}  // namespace dalu::shell
