/*
 * Device operations append an Access to log_ first, and reads and writes then consult the failing
 * addresses before they touch memory_. Put and At go straight to memory_, so a test can prepare
 * and inspect values without leaving a log entry or meeting a failing address. ReadAddresses and
 * Writes filter the same log in call order, so a test calls ClearLog after its setup to see just
 * the later traffic.
 */
#include "tests/parameters/fake_device_link.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "parameters/device_services.h"
#include "platform/rtl/exception.h"

namespace dalu::parameters::test {
namespace {

void Timeout() { throw rtl::Exception("client timeout"); }

}  // namespace

uint32_t FakeDeviceLink::ReadValue(uint8_t node, uint32_t address) {
  log_.push_back({Access::Kind::Read, node, address, 0});
  // Logged before the failure, so an attempt that times out still shows in ReadAddresses.
  if (failing_.contains(address)) Timeout();
  return At(address);
}

void FakeDeviceLink::WriteValue(uint8_t node, uint32_t address, uint32_t value) {
  log_.push_back({Access::Kind::Write, node, address, value});
  // The throw comes before the store: a failed write is in the log, but the old value stays and
  // can still be read if just writes fail there.
  if (failing_.contains(address) || failingWrites_.contains(address)) Timeout();
  memory_[address] = value;
}

void FakeDeviceLink::WriteFlashValue(uint8_t node, uint32_t address, uint32_t value) {
  // Flash writes are only logged; At keeps returning what memory_ held before.
  log_.push_back({Access::Kind::WriteFlash, node, address, value});
}

void FakeDeviceLink::StartProgram(uint8_t node, uint32_t start) {
  log_.push_back({Access::Kind::Start, node, start, 0});
}

void FakeDeviceLink::StopProgram(uint8_t node) { log_.push_back({Access::Kind::Stop, node, 0, 0}); }

void FakeDeviceLink::ResetDevice(uint8_t node) {
  log_.push_back({Access::Kind::Reset, node, 0, 0});
}

void FakeDeviceLink::EraseSector(uint8_t node, uint32_t sectorAddress) {
  log_.push_back({Access::Kind::Erase, node, sectorAddress, 0});
}

uint8_t FakeDeviceLink::GetFlashInfo(uint8_t node, devicelink::TFlashInfo&) {
  log_.push_back({Access::Kind::FlashInfo, node, 0, 0});
  return 0;
}

void FakeDeviceLink::LoadProgramFile(uint8_t node, const std::string& fileName, bool toFlash) {
  log_.push_back({Access::Kind::LoadProgram, node, 0, toFlash ? 1u : 0u});
  lastFileName_ = fileName;
}

uint32_t FakeDeviceLink::At(uint32_t address) const {
  const auto found = memory_.find(address);
  return found == memory_.end() ? 0 : found->second;
}

void FakeDeviceLink::PutText(uint32_t address, const std::string& text) {
  std::string bytes = text;
  bytes.push_back('\0');
  // Pads to whole words: "user" with its 0 byte is 5 bytes and becomes 6, three words at address,
  // +2 and +4.
  if (bytes.size() % 2 != 0) bytes.push_back('\0');
  for (size_t i = 0; i < bytes.size(); i += 2) {
    Put(address + static_cast<uint32_t>(i),
        static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
}

void FakeDeviceLink::LoadMemoryImage(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("no memory image " + path.string());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    uint32_t address = 0;
    uint32_t value = 0;
    // The hex setting holds for both fields: "10 ff" puts 255 at address 16.
    fields >> std::hex >> address >> value;
    Put(address, value);
  }
}

void FakeDeviceLink::SetProgramRunning(bool running) {
  // The bit is inverted, 1 for stopped, and the whole status word is replaced.
  Put(TDeviceServices::kStatusWordAddress, running ? 0 : 1);
}

void FakeDeviceLink::PutTreeRecords(const std::vector<std::pair<uint16_t, uint16_t>>& records) {
  uint32_t address = TDeviceServices::kTreeRecordsAddress;
  for (const auto& [kind, payload] : records) {
    Put(address, kind);
    Put(address + 12, payload);
    address += 32;
  }
}

std::vector<uint32_t> FakeDeviceLink::ReadAddresses() const {
  std::vector<uint32_t> addresses;
  for (const Access& access : log_) {
    if (access.kind == Access::Kind::Read) addresses.push_back(access.address);
  }
  return addresses;
}

std::vector<std::pair<uint32_t, uint32_t>> FakeDeviceLink::Writes() const {
  std::vector<std::pair<uint32_t, uint32_t>> writes;
  for (const Access& access : log_) {
    // Kind::Write alone counts here; flash writes have their own kind and are left out.
    if (access.kind == Access::Kind::Write) writes.emplace_back(access.address, access.value);
  }
  return writes;
}

}  // namespace dalu::parameters::test
