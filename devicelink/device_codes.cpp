/*
 * Turns a device's result byte into the text shown to the user, by a linear search through a
 * constant table that falls back to "Unknown Error".
 */
#include "devicelink/device_codes.h"

#include <array>
#include <utility>

namespace dalu::devicelink {
namespace {

// The size 30 must equal the number of entries. One entry too many does not compile; one too few
// leaves a trailing pair of code 0 and a null text, which a lookup of 0 would then match.
constexpr std::array<std::pair<std::uint8_t, const char*>, 30> kResultTexts{{
    {resProtocolError, "general protocol error"},
    {resProtocolHeaderError, "protocol header error"},
    {resProtocolFrameSizeError, "protocol frame size error"},
    {resProtocolChecksumError, "protocol checksum error"},
    {resDeviceError, "general device error"},
    {resDeviceBusy, "device is busy"},
    {resDeviceTimeout, "device timeout"},
    {resDeviceStateError, "device state error"},
    {resServiceNotSupported, "service not supported by device"},
    {resProtectedService, "protected service"},
    {resAddressParameterError, "address parameter error"},
    {resDeviceBufferProblem, "device buffer problem"},
    {resDeviceConnectionFailed, "device connection failed"},
    {resFlashError, "general flash error"},
    {resFlashTimeout, "flash timeout"},
    {resFlashNotEmpty, "flash is not empty"},
    {resFlashProtected, "flash is protected"},
    {resSocketBusy, "socket is busy"},
    {resSocketTimeout, "socket timeout"},
    {resSocketMissing, "socket does not exist"},
    {resServerServiceNotSupported, "service not supported by server"},
    {resCantOpenPort, "Can't open port"},
    {resPortUnknown, "port is unknown"},
    {resUnknownCommand, "unknown command"},
    {resCommandParameterError, "command parameter error"},
    {resCommandNotSupported, "command is not supported"},
    {resClientBusy, "the client device is busy"},
    {resClientTimeout, "client timeout"},
    {resUserFileProblem, "User's file problem"},
    {resLoadingCancelled, "Loading cancelled"},
}};

}  // namespace

// resOk has no entry, so 0x00 also yields "Unknown Error" and callers test for success first. For
// example 0x31 gives "device is busy", while 0x73 runs through the whole table and gets the
// fallback.
std::string DeviceResultText(std::uint8_t result) {
  for (const auto& [code, text] : kResultTexts) {
    if (code == result) return text;
  }
  return "Unknown Error";
}

}  // namespace dalu::devicelink
