#pragma once

#include <vector>

#include "portsetup/main_form.h"

namespace dalu::test {

// Works the COM setup dialog the way a user does: mouse clicks on the check
// boxes of the list and on the buttons.
void ClickTick(portsetup::TForm1& form, int port);
void ClickTicks(portsetup::TForm1& form, const std::vector<int>& ports);
void ClickOK(portsetup::TForm1& form);
void ClickCancel(portsetup::TForm1& form);

// The ports whose items show a tick, in order.
std::vector<int> ShownTicks(const portsetup::TForm1& form);

}  // namespace dalu::test
