#pragma once

#include <cstdint>
#include <string>

namespace dalu::devicelink {

// Service codes: line 0 of a request telegram.
inline constexpr std::uint8_t svcGetDeviceName = 0x01;
inline constexpr std::uint8_t svcCommand = 0x02;
inline constexpr std::uint8_t svcReadValue = 0x10;
inline constexpr std::uint8_t svcWriteValue = 0x11;
inline constexpr std::uint8_t svcWriteFlashValue = 0x12;
inline constexpr std::uint8_t svcStartProgram = 0x20;
inline constexpr std::uint8_t svcStopProgram = 0x21;
inline constexpr std::uint8_t svcResetDevice = 0x22;
inline constexpr std::uint8_t svcEraseSector = 0x31;
inline constexpr std::uint8_t svcBeginStream = 0x40;
inline constexpr std::uint8_t svcPutStreamWord = 0x41;
inline constexpr std::uint8_t svcEndStream = 0x42;
inline constexpr std::uint8_t svcReadBlock = 0x80;

// Result codes: the first two digits of a reply's line 4. Devices answer a
// result byte; any value may travel, and DeviceResultText names the known.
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
inline constexpr std::uint8_t resProtectedService = 0x35;
inline constexpr std::uint8_t resAddressParameterError = 0x36;
inline constexpr std::uint8_t resDeviceBufferProblem = 0x37;
inline constexpr std::uint8_t resDeviceConnectionFailed = 0x38;
inline constexpr std::uint8_t resFlashError = 0x40;
inline constexpr std::uint8_t resFlashTimeout = 0x41;
inline constexpr std::uint8_t resFlashNotEmpty = 0x42;
inline constexpr std::uint8_t resFlashProtected = 0x43;
inline constexpr std::uint8_t resSocketBusy = 0x50;
inline constexpr std::uint8_t resSocketTimeout = 0x51;
inline constexpr std::uint8_t resSocketMissing = 0x52;
inline constexpr std::uint8_t resServerServiceNotSupported = 0x53;
inline constexpr std::uint8_t resCantOpenPort = 0x90;
inline constexpr std::uint8_t resPortUnknown = 0x91;
inline constexpr std::uint8_t resUnknownCommand = 0xA0;
inline constexpr std::uint8_t resCommandParameterError = 0xA1;
inline constexpr std::uint8_t resCommandNotSupported = 0xA2;
inline constexpr std::uint8_t resClientBusy = 0xE0;
inline constexpr std::uint8_t resClientTimeout = 0xE1;
inline constexpr std::uint8_t resUserFileProblem = 0xE2;
inline constexpr std::uint8_t resLoadingCancelled = 0xE3;
// The server's own codes without a text of their own ("Unknown Error").
inline constexpr std::uint8_t resNodeNotInstalled = 0x73;
inline constexpr std::uint8_t resStreamTypeError = 0x77;

// The text shown for a result code; "Unknown Error" for a code without one.
std::string DeviceResultText(std::uint8_t result);

}  // namespace dalu::devicelink
