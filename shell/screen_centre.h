#pragma once

class QWidget;

namespace dalu::shell {

// Places a window in the middle of the screen it is on (the small dialogs
// open centred on the screen, not on their opener).
void CentreOnScreen(QWidget& window);

}  // namespace dalu::shell
