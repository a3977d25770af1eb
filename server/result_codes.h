/*
 * Names one-byte results, zero for success and nonzero for each failure. The high hexadecimal
 * digit groups them by kind, so 0x42 belongs with the flash results and 0xA1 with the command
 * results.
 */
#pragma once

#include <cstdint>

namespace dalu::server {

inline constexpr std::uint8_t resOk = 0x00;
inline constexpr std::uint8_t resProtocolError = 0x20;
inline constexpr std::uint8_t resProtocolHeaderError = 0x21;
inline constexpr std::uint8_t resProtocolFrameSizeError = 0x22;
inline constexpr std::uint8_t resProtocolChecksumError = 0x23;
inline constexpr std::uint8_t resDeviceError = 0x30;
inline constexpr std::uint8_t resDeviceBusy = 0x31;
inline constexpr std::uint8_t resDeviceTimeout = 0x32;
inline constexpr std::uint8_t resDeviceStateError = 0x33;
inline constexpr std::uint8_t resServiceNotSupported = 0x34;
// The value 0x35 has no name here, so this group does not run on unbroken.
inline constexpr std::uint8_t resAddressParameterError = 0x36;
inline constexpr std::uint8_t resFlashError = 0x40;
inline constexpr std::uint8_t resFlashTimeout = 0x41;
inline constexpr std::uint8_t resFlashNotEmpty = 0x42;
inline constexpr std::uint8_t resFlashProtected = 0x43;
// Distinct from resServiceNotSupported (0x34), which sits in the device group; callers that test
// for one do not catch the other.
inline constexpr std::uint8_t resServerServiceNotSupported = 0x53;
inline constexpr std::uint8_t resCantOpenPort = 0x90;
inline constexpr std::uint8_t resPortUnknown = 0x91;
inline constexpr std::uint8_t resUnknownCommand = 0xA0;
inline constexpr std::uint8_t resCommandParameterError = 0xA1;
inline constexpr std::uint8_t resCommandNotSupported = 0xA2;

}  // namespace dalu::server
