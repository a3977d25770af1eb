#pragma once

#include <string>
#include <vector>

#include "server/abstract_device.h"

namespace dalu::server {

// Lines of a request telegram: 0 service, 1 node, 2 handler number, 3 client
// tag, 4 arguments; a reply replaces line 4 with the result and adds block
// data from line 5 on.
using TelegramLines = std::vector<std::string>;

// Carries out one request on the device table and turns the telegram into its
// reply in place. The telegram must have at least 3 lines (shorter ones are
// dropped by the caller); missing lines 3 and 4 are added empty. Fields that
// are not hexadecimal numbers answer "21" (protocol header error) instead of
// raising.
void DispatchTelegram(TAbstractDevice& table, TelegramLines& telegram);

}  // namespace dalu::server
