#pragma once

#include "devicelink/telegram.h"
#include "server/server_device.h"

namespace dalu::server {

using devicelink::TelegramLines;

// Carries out one request on the device table and turns the telegram into its
// reply in place: line 4 := the result, with "," and the payload for the
// services that have one, and block-read data from line 5 on. The telegram
// must have at least 3 lines (shorter ones are dropped by the caller). A
// service, node or numeric field that is not hexadecimal, or a missing line 4
// for a service that reads it, answers "21" (protocol header error); a
// block-read byte count above 65535 answers "36".
void DispatchTelegram(TAbstractDevice& table, TelegramLines& telegram);
// The same on one device, called with `node` in place of the telegram's.
void DispatchTelegram(TAbstractDevice& device, std::uint8_t node, TelegramLines& telegram);

}  // namespace dalu::server
