#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "devicelink/abstract_device.h"

namespace dalu::devicelink::test {

// A device that writes every download and erase call into a log ("BeginStream
// F1", "PutStreamWord 8000,3412", "WriteFlashValue 8002,FF56", "EndStream",
// "EraseSector 4000", ...; numbers in hexadecimal) and answers from a script:
// each call takes the next result queued under its operation's name, or 0
// when none is left. `beforeCall` runs first for every call (nested loads,
// exceptions).
class RecordingDevice : public TAbstractDevice {
public:
  std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t EraseSector(std::uint8_t node, std::int32_t sectorStart) override;
  std::uint8_t GetFlashInfo(std::uint8_t node, TFlashInfo& info) override;
  std::uint8_t BeginStream(std::uint8_t node, bool toFlash, std::uint8_t itemWidth) override;
  std::uint8_t PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t EndStream(std::uint8_t node) override;

  // The calls whose log line starts with `operation`.
  std::vector<std::string> Calls(const std::string& operation) const;

  std::vector<std::string> log;
  std::map<std::string, std::vector<std::uint8_t>> results;
  std::function<void(const std::string& call)> beforeCall;
  // What GetFlashInfo answers: the 256 KB chip unless changed.
  TFlashInfo flash;
  // The words written, by address, whichever way they came.
  std::map<std::int32_t, std::int32_t> words;

  RecordingDevice();

private:
  std::uint8_t Record(const std::string& operation, const std::string& arguments);
};

// The 256 KB flash chip of the controllers: seven sectors.
TFlashInfo FlashChip256K();

}  // namespace dalu::devicelink::test
