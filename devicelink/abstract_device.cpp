/*
 * Refuses every device service with the same result code, so that a derived device overrides just
 * the services it can perform. Callers can then use any device through the base class and tell an
 * absent service by its result.
 */
#include "devicelink/abstract_device.h"

#include "devicelink/device_codes.h"

namespace dalu::devicelink {

// The sink is dropped, so a device without its own override never writes trace text.
void TAbstractDevice::SetTrace(TTraceSink) {}

// The output is set even though the read is refused, so the caller is not left with an
// uninitialised value.
std::uint8_t TAbstractDevice::ReadValue(std::uint8_t, std::int32_t, std::int32_t& value) {
  value = 0;
  return resServiceNotSupported;
}

std::uint8_t TAbstractDevice::WriteValue(std::uint8_t, std::int32_t, std::int32_t) {
  return resServiceNotSupported;
}

std::uint8_t TAbstractDevice::WriteFlashValue(std::uint8_t, std::int32_t, std::int32_t) {
  return resServiceNotSupported;
}

std::uint8_t TAbstractDevice::StartProgram(std::uint8_t, std::int32_t) {
  return resServiceNotSupported;
}

std::uint8_t TAbstractDevice::StopProgram(std::uint8_t) { return resServiceNotSupported; }

std::uint8_t TAbstractDevice::ResetDevice(std::uint8_t) { return resServiceNotSupported; }

std::uint8_t TAbstractDevice::EraseSector(std::uint8_t, std::int32_t) {
  return resServiceNotSupported;
}

std::uint8_t TAbstractDevice::GetFlashInfo(std::uint8_t, TFlashInfo&) {
  return resServiceNotSupported;
}

std::uint8_t TAbstractDevice::ReadBlock(std::uint8_t, std::int32_t, std::span<std::uint8_t>) {
  return resServiceNotSupported;
}

// TClientDevice does not override this, so a block write through it ends here and sends no
// telegram.
std::uint8_t TAbstractDevice::WriteBlock(std::uint8_t, std::int32_t,
                                         std::span<const std::uint8_t>) {
  return resServiceNotSupported;
}

std::uint8_t TAbstractDevice::BeginStream(std::uint8_t, bool, std::uint8_t) {
  return resServiceNotSupported;
}

std::uint8_t TAbstractDevice::PutStreamWord(std::uint8_t, std::int32_t, std::int32_t) {
  return resServiceNotSupported;
}

std::uint8_t TAbstractDevice::EndStream(std::uint8_t) { return resServiceNotSupported; }

// The name is filled in despite the refusal, and without regard to the maximum length.
std::uint8_t TAbstractDevice::GetDeviceName(std::uint8_t, std::string& name, std::size_t) {
  name = "unknown";
  return resServiceNotSupported;
}

std::uint8_t TAbstractDevice::ExecuteCommand(std::uint8_t, const std::string&, std::string& answer,
                                             std::size_t) {
  answer.clear();
  return resServiceNotSupported;
}

}  // namespace dalu::devicelink
