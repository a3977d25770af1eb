#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devicelink/flash_info.h"

namespace dalu::devicelink {
class TAbstractHexReader;
}

namespace dalu::tools {

// What the scan of a program file before its load found.
struct TSectorScan {
  int Items = 0;
  // The reader's last answer: hexEndOfFile once the whole file was read.
  std::uint16_t Result = 0;
  bool Complete() const;
};

// Reads every item of the file and sets EraseMark of each flash sector an
// item falls into (the address folded into the chip, so that a negative one
// stays non-negative; a chip of size 0 marks nothing). `everyThousandItems`
// runs after each 1000th item.
TSectorScan ScanSectors(devicelink::TAbstractHexReader& reader, devicelink::TFlashInfo& info,
                        const std::function<void()>& everyThousandItems);

// Whether a marked sector is a protected (boot) sector.
bool TouchesProtectedSector(const devicelink::TFlashInfo& info);

// Start addresses of the marked sectors, in sector order.
std::vector<std::uint32_t> SectorsToErase(const devicelink::TFlashInfo& info);

// "Erasing sector at address " and the start as six upper-case hex digits.
std::string ErasingLine(std::uint32_t startAddress);

}  // namespace dalu::tools
