#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "parameters/device_link.h"

namespace dalu::parameters::test {

// A controller memory behind the device link: 32-bit values at addresses
// (0 where nothing was put), with a log of every operation and addresses
// that fail like a controller that does not answer.
class FakeDeviceLink : public DeviceLink {
public:
  struct Access {
    enum class Kind { Read, Write, WriteFlash, Start, Stop, Reset, Erase, FlashInfo, LoadProgram };
    Kind kind;
    uint8_t node;
    uint32_t address;
    uint32_t value;
    bool operator==(const Access&) const = default;
  };

  uint32_t ReadValue(uint8_t node, uint32_t address) override;
  void WriteValue(uint8_t node, uint32_t address, uint32_t value) override;
  void WriteFlashValue(uint8_t node, uint32_t address, uint32_t value) override;
  void StartProgram(uint8_t node, uint32_t start) override;
  void StopProgram(uint8_t node) override;
  void ResetDevice(uint8_t node) override;
  void EraseSector(uint8_t node, uint32_t sectorAddress) override;
  uint8_t GetFlashInfo(uint8_t node, devicelink::TFlashInfo& info) override;
  void LoadProgramFile(uint8_t node, const std::string& fileName, bool toFlash) override;

  void Put(uint32_t address, uint32_t value) { memory_[address] = value; }
  uint32_t At(uint32_t address) const;
  // A text in the controller's layout: two characters a word, low byte
  // first, ended by a 0 byte.
  void PutText(uint32_t address, const std::string& text);
  // The status word: the user program runs (bit 0 clear) or is stopped.
  void SetProgramRunning(bool running);
  // Tree records from 0x00108000: the kinds in order, each with its payload.
  void PutTreeRecords(const std::vector<std::pair<uint16_t, uint16_t>>& records);
  // A memory image of "address value" lines (hexadecimal; "#" starts a
  // comment line), as the simulated controller loads it.
  void LoadMemoryImage(const std::filesystem::path& path);
  void FailAt(uint32_t address) { failing_.insert(address); }
  void FailWritesAt(uint32_t address) { failingWrites_.insert(address); }

  const std::vector<Access>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  std::vector<uint32_t> ReadAddresses() const;
  std::vector<std::pair<uint32_t, uint32_t>> Writes() const;
  std::string LastFileName() const { return lastFileName_; }

private:
  std::map<uint32_t, uint32_t> memory_;
  std::set<uint32_t> failing_;
  std::set<uint32_t> failingWrites_;
  std::vector<Access> log_;
  std::string lastFileName_;
};

}  // namespace dalu::parameters::test
