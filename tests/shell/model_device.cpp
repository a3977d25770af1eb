/*
 * Carries out device operations on a controller model in memory, so tests can drive code written
 * for a real device and then look at what it did. An operation first logs its line, which is
 * stored and handed to the test's hook, and then acts on the model, so the hook still sees the
 * state before the operation. Programming and erasing flash translate the model's outcome into a
 * result code, while the other operations report success. The node number is ignored: all nodes
 * reach the same model.
 */
#include "tests/shell/model_device.h"

#include "devicelink/device_codes.h"
#include "devicelink/telegram.h"

namespace dalu::shell::test {
namespace {

using devicelink::HexValue;

// The switch has no default, so a compiler can warn when an outcome is added. The return after it
// catches values outside the enumeration.
std::uint8_t FlashResult(sim::FlashOutcome outcome) {
  switch (outcome) {
    case sim::FlashOutcome::Ok:
      return devicelink::resOk;
    case sim::FlashOutcome::NotEmpty:
      return devicelink::resFlashNotEmpty;
    case sim::FlashOutcome::Timeout:
      return devicelink::resFlashTimeout;
    case sim::FlashOutcome::Protected:
      return devicelink::resFlashProtected;
    case sim::FlashOutcome::BadAddress:
      return devicelink::resAddressParameterError;
  }
  return devicelink::resFlashError;
}

}  // namespace

void ModelDevice::Log(const std::string& line) {
  // Stored before the hook runs, so CallsOf() inside the hook counts the current call. A hook that
  // throws prevents the operation.
  calls.push_back(line);
  if (onCall) onCall(line);
}

std::size_t ModelDevice::CallsOf(const std::string& prefix) const {
  std::size_t count = 0;
  // Adds 1 for a match and 0 otherwise. "erase" counts all erasures, "erase 4000" also one at
  // 40000, and an empty text counts every call.
  for (const std::string& call : calls) count += call.starts_with(prefix);
  return count;
}

std::uint8_t ModelDevice::ReadValue(std::uint8_t, std::int32_t address, std::int32_t& value) {
  Log("read " + HexValue(address));
  value = model.ReadWord(static_cast<std::uint32_t>(address));
  return devicelink::resOk;
}

std::uint8_t ModelDevice::WriteValue(std::uint8_t, std::int32_t address, std::int32_t value) {
  Log("write " + HexValue(address) + " " + HexValue(value));
  // Memory is written in 16-bit words: 12345 hexadecimal is stored as 2345, while the log line is
  // made from the uncut value.
  model.WriteWord(static_cast<std::uint32_t>(address), static_cast<std::uint16_t>(value));
  return devicelink::resOk;
}

std::uint8_t ModelDevice::WriteFlashValue(std::uint8_t, std::int32_t address, std::int32_t value) {
  Log("flash " + HexValue(address) + " " + HexValue(value));
  return FlashResult(model.ProgramWord(static_cast<std::uint32_t>(address), static_cast<std::uint16_t>(value)));
}

std::uint8_t ModelDevice::StartProgram(std::uint8_t, std::int32_t startAddress) {
  Log("start " + HexValue(startAddress));
  model.Start(static_cast<std::uint32_t>(startAddress));
  return devicelink::resOk;
}

std::uint8_t ModelDevice::StopProgram(std::uint8_t) {
  Log("stop");
  model.Stop();
  return devicelink::resOk;
}

std::uint8_t ModelDevice::EraseSector(std::uint8_t, std::int32_t sectorStart) {
  Log("erase " + HexValue(sectorStart));
  return FlashResult(model.EraseSector(static_cast<std::uint32_t>(sectorStart)));
}

// The chip's sectors as offsets in the chip, as the client device reports them.
std::uint8_t ModelDevice::GetFlashInfo(std::uint8_t, devicelink::TFlashInfo& info) {
  Log("info");
  // Clears what the caller passed in, so entries past SectorCount hold no old data.
  info = devicelink::TFlashInfo{};
  info.Name = model.Chip() == sim::FlashChip::AM29F200B ? "AM29F200B" : "AM29F100B";
  info.SectorCount = static_cast<std::uint16_t>(model.Sectors().size());
  info.ChipSize = model.FlashEnd() - sim::ControllerModel::kFlashBase;
  for (std::size_t i = 0; i < model.Sectors().size(); ++i) {
    // A sector at kFlashBase + 4000 hexadecimal is reported as starting at 4000. Only the first
    // sector gets the boot flag.
    info.Sectors[i].StartAddress = model.Sectors()[i].start - sim::ControllerModel::kFlashBase;
    info.Sectors[i].EndAddress = model.Sectors()[i].end - sim::ControllerModel::kFlashBase;
    info.Sectors[i].BootFlag = i == 0 ? 1 : 0;
  }
  return devicelink::resOk;
}

}  // namespace dalu::shell::test
