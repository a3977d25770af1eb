#pragma once

// The CAN card library's entry points, as the communication server binds them
// by name. Every result is a 16-bit integer; 0 is success.

#include <cstdint>

extern "C" {

// The receive record that CANPC_read_ac fills: 22 bytes, little-endian.
inline constexpr int kCanRecordSize = 22;
inline constexpr int kCanRecordIdentifier = 0;   // 32 bits
inline constexpr int kCanRecordLength = 4;       // 16 bits, 0..8
inline constexpr int kCanRecordData = 10;        // 8 bytes
inline constexpr int kCanRecordController = 20;  // 16 bits, 1 or 2

[[gnu::visibility("default")]] std::int16_t INIPC_initialize_board(std::int16_t board);
[[gnu::visibility("default")]] std::int16_t CANPC_reset_board();
[[gnu::visibility("default")]] std::int16_t CANPC_reset_chip();
[[gnu::visibility("default")]] std::int16_t CANPC_initialize_chip(std::int16_t presc, std::int16_t sjw, std::int16_t tseg1,
                                   std::int16_t tseg2, std::int16_t sam);
[[gnu::visibility("default")]] std::int16_t CANPC_initialize_chip2(std::int16_t presc, std::int16_t sjw, std::int16_t tseg1,
                                    std::int16_t tseg2, std::int16_t sam);
[[gnu::visibility("default")]] std::int16_t CANPC_set_mode(std::int16_t sleepMode, std::int16_t speedMode);
[[gnu::visibility("default")]] std::int16_t CANPC_set_mode2(std::int16_t sleepMode, std::int16_t speedMode);
[[gnu::visibility("default")]] std::int16_t CANPC_set_output_control(std::int16_t outputControl);
[[gnu::visibility("default")]] std::int16_t CANPC_set_output_control2(std::int16_t outputControl);
[[gnu::visibility("default")]] std::int16_t CANPC_set_acceptance(std::uint16_t accCodeStd, std::uint16_t accMaskStd,
                                  std::uint32_t accCodeXtd, std::uint32_t accMaskXtd);
[[gnu::visibility("default")]] std::int16_t CANPC_set_acceptance2(std::uint16_t accCodeStd, std::uint16_t accMaskStd,
                                   std::uint32_t accCodeXtd, std::uint32_t accMaskXtd);
[[gnu::visibility("default")]] std::int16_t CANPC_enable_fifo_transmit_ack();
[[gnu::visibility("default")]] std::int16_t CANPC_enable_fifo_transmit_ack2();
[[gnu::visibility("default")]] std::int16_t CANPC_start_chip();
[[gnu::visibility("default")]] std::int16_t CANPC_send_data(std::uint32_t identifier, std::int16_t extended, std::int16_t length,
                             const std::uint8_t* data);
[[gnu::visibility("default")]] std::int16_t CANPC_send_data2(std::uint32_t identifier, std::int16_t extended, std::int16_t length,
                              const std::uint8_t* data);
[[gnu::visibility("default")]] std::int16_t CANPC_send_remote(std::uint32_t identifier, std::int16_t extended, std::int16_t length);
[[gnu::visibility("default")]] std::int16_t CANPC_send_remote2(std::uint32_t identifier, std::int16_t extended, std::int16_t length);
[[gnu::visibility("default")]] std::int16_t CANPC_read_ac(std::uint8_t* record);

// Not one of the card's entry points that the server needs: why the last
// channel that failed to open did not open (the plugin, the interface and
// Qt SerialBus's text), or an empty text. Valid until the next call into the
// library.
[[gnu::visibility("default")]] const char* CANPC_error_text();

}  // extern "C"
