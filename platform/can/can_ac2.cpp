// The card library's C entry points over the card object.

#include "platform/can/can_ac2.h"

#include "platform/can/can_card.h"

namespace {

using dalu::can::CanCard;
using dalu::can::CanChannel;
using dalu::can::CardResult;

// CardResult is declared on a 16-bit integer, so the cast loses nothing.
std::int16_t Code(CardResult result) { return static_cast<std::int16_t>(result); }

// Entry points of one channel answer "board not initialised" before
// INIPC_initialize_board.
template <typename Operation>
std::int16_t OnChannel(int controller, Operation operation) {
  // The controller number is 1 or 2; Channel subtracts one to index its array without checking the
  // range.
  CanCard& card = CanCard::Instance();
  if (!card.BoardReady()) return Code(CardResult::BoardNotInitialised);
  return Code(operation(card.Channel(controller)));
}

std::int16_t RequireOpen(int controller) {
  return OnChannel(controller, [](CanChannel& channel) {
    // An absent channel counts as success, so a client that always sets up both channels also gets
    // through with one configured. A present channel must have been opened first.
    return !channel.Present() || channel.IsOpen() ? CardResult::Ok : CardResult::ChannelNotOpen;
  });
}

std::int16_t OpenChannel(int controller) {
  return OnChannel(controller, [](CanChannel& channel) { return channel.Open(); });
}

std::int16_t SendOn(int controller, std::uint32_t identifier, std::int16_t extended,
                    std::int16_t length, const std::uint8_t* data, bool remote) {
  // The length is checked while still signed: cast to size_t, -1 would become a huge size. This
  // test comes before the board check, so a length of 9 answers BadArgument even when the board is
  // not initialised.
  if (length < 0 || length > 8 || (length > 0 && data == nullptr && !remote)) {
    return Code(CardResult::BadArgument);
  }
  return OnChannel(controller, [&](CanChannel& channel) {
    return channel.Send(identifier, extended != 0,
                        {data, remote ? std::size_t{0} : static_cast<std::size_t>(length)}, remote);
  });
}

}  // namespace

extern "C" {

std::int16_t INIPC_initialize_board(std::int16_t) {
  return Code(CanCard::Instance().InitializeBoard());
}

std::int16_t CANPC_reset_board() { return Code(CanCard::Instance().ResetBoard()); }

// Touches neither channel: it only reports whether the board is initialised, and open connections
// stay open.
std::int16_t CANPC_reset_chip() {
  return CanCard::Instance().BoardReady() ? 0 : Code(CardResult::BoardNotInitialised);
}

// The timing values are not used; initialising the chip means connecting its channel. An absent
// channel answers success here as well.
std::int16_t CANPC_initialize_chip(std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                                   std::int16_t) {
  return OpenChannel(1);
}

std::int16_t CANPC_initialize_chip2(std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                                    std::int16_t) {
  return OpenChannel(2);
}

// The setters from here to the transmit acknowledgement do not apply their parameters. They only
// answer whether the channel is usable, so they have to follow CANPC_initialize_chip or its second
// form.
std::int16_t CANPC_set_mode(std::int16_t, std::int16_t) { return RequireOpen(1); }
std::int16_t CANPC_set_mode2(std::int16_t, std::int16_t) { return RequireOpen(2); }
std::int16_t CANPC_set_output_control(std::int16_t) { return RequireOpen(1); }
std::int16_t CANPC_set_output_control2(std::int16_t) { return RequireOpen(2); }

std::int16_t CANPC_set_acceptance(std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t) {
  return RequireOpen(1);
}

std::int16_t CANPC_set_acceptance2(std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t) {
  return RequireOpen(2);
}

std::int16_t CANPC_enable_fifo_transmit_ack() { return RequireOpen(1); }
std::int16_t CANPC_enable_fifo_transmit_ack2() { return RequireOpen(2); }

std::int16_t CANPC_start_chip() {
  // The first channel's error wins, and the second is looked at only when the first is fine. With
  // channel 1 open and channel 2 absent the result is 0.
  const std::int16_t first = RequireOpen(1);
  return first != 0 ? first : RequireOpen(2);
}

std::int16_t CANPC_send_data(std::uint32_t identifier, std::int16_t extended, std::int16_t length,
                             const std::uint8_t* data) {
  return SendOn(1, identifier, extended, length, data, false);
}

std::int16_t CANPC_send_data2(std::uint32_t identifier, std::int16_t extended, std::int16_t length,
                              const std::uint8_t* data) {
  return SendOn(2, identifier, extended, length, data, false);
}

std::int16_t CANPC_send_remote(std::uint32_t identifier, std::int16_t extended, std::int16_t length) {
  return SendOn(1, identifier, extended, length, nullptr, true);
}

std::int16_t CANPC_send_remote2(std::uint32_t identifier, std::int16_t extended,
                                std::int16_t length) {
  return SendOn(2, identifier, extended, length, nullptr, true);
}

const char* CANPC_error_text() {
  CanCard& card = CanCard::Instance();
  for (int controller = 1; controller <= 2; ++controller) {
    // When both channels failed, the text of channel 1 is returned. The pointer leads into the
    // channel's own string, which the next Open of that channel clears.
    const std::string& failure = card.Channel(controller).OpenFailure();
    if (!failure.empty()) return failure.c_str();
  }
  return "";
}

std::int16_t CANPC_read_ac(std::uint8_t* record) {
  // A null record or a board that is not ready answers 0, the same as nothing received.
  if (record == nullptr || !CanCard::Instance().BoardReady()) return 0;
  return CanCard::Instance().Read(record);
}

}  // extern "C"
