/*
 * Works out which flash sectors a program file touches. ScanSectors leaves its findings as
 * EraseMark in the caller's flash info, and the protection test and erase list read them there, so
 * the scan must come first. It clears no marks, so marks already set on entry count too.
 */
#include "tools/sector_plan.h"

#include "devicelink/hex_reader.h"
#include "platform/rtl/format.h"

namespace dalu::tools {

namespace {

// Keeps a reported count larger than the array from indexing past its end.
std::size_t UsedSectors(const devicelink::TFlashInfo& info) {
  return std::min<std::size_t>(info.SectorCount, info.Sectors.size());
}

bool Holds(const devicelink::TFlashSector& sector, std::int64_t address) {
  return address >= sector.StartAddress && address <= sector.EndAddress;
}

}  // namespace

bool TSectorScan::Complete() const { return Result == devicelink::hexEndOfFile; }

TSectorScan ScanSectors(devicelink::TAbstractHexReader& reader, devicelink::TFlashInfo& info,
                        const std::function<void()>& everyThousandItems) {
  TSectorScan scan;
  const std::int64_t chipSize = info.ChipSize;
  const std::size_t sectors = UsedSectors(info);
  std::size_t current = 0;
  std::int32_t address = 0;
  std::int32_t value = 0;
  while ((scan.Result = reader.Read(address, value)) == devicelink::hexOk) {
    if (++scan.Items % 1000 == 0 && everyThousandItems) everyThousandItems();
    // Reading goes on without marking, so Result still tells whether the file was read to its end.
    if (chipSize <= 0 || sectors == 0) continue;
    // The remainder keeps the sign of the address: with chip size 4096, -16 stays -16, and adding
    // 4096 gives 4080.
    const std::int64_t folded = ((address % chipSize) + chipSize) % chipSize;
    // The last sector hit is tried first, so a run of addresses inside it needs no search.
    if (!Holds(info.Sectors[current], folded)) {
      std::size_t found = 0;
      while (found < sectors && !Holds(info.Sectors[found], folded)) ++found;
      if (found == sectors) continue;
      current = found;
    }
    info.Sectors[current].EraseMark = 1;
  }
  return scan;
}

bool TouchesProtectedSector(const devicelink::TFlashInfo& info) {
  for (std::size_t i = 0; i < UsedSectors(info); ++i) {
    if (info.Sectors[i].BootFlag != 0 && info.Sectors[i].EraseMark != 0) return true;
  }
  return false;
}

std::vector<std::uint32_t> SectorsToErase(const devicelink::TFlashInfo& info) {
  std::vector<std::uint32_t> starts;
  for (std::size_t i = 0; i < UsedSectors(info); ++i) {
    if (info.Sectors[i].EraseMark == 1) starts.push_back(info.Sectors[i].StartAddress);
  }
  return starts;
}

std::string ErasingLine(std::uint32_t startAddress) {
  return "Erasing sector at address " + rtl::Format("%6.6x", startAddress);
}

}  // namespace dalu::tools
