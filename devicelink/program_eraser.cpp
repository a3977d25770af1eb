/*
 * Finds the flash sectors that an image's blocks touch and erases them one at a time. Erase gets
 * the sector table from the device, MarkSectors sets the marks in it, and the erase loop visits
 * the marked entries, reporting before and after each. The callback can set the cancel flag, which
 * is tested before the next sector is begun.
 */
#include "devicelink/program_eraser.h"

#include <algorithm>

#include "devicelink/device_codes.h"

namespace dalu::devicelink {
namespace {

// Marks the sectors overlapping [first, last], both within the chip.
void MarkRange(TFlashInfo& info, std::int64_t first, std::int64_t last) {
  for (std::size_t i = 0; i < info.SectorCount && i < info.Sectors.size(); ++i) {
    TFlashSector& sector = info.Sectors[i];
    if (sector.StartAddress <= last && first <= sector.EndAddress) sector.EraseMark = 1;
  }
}

}  // namespace

// A block may cross sector boundaries and, reduced to the chip, even wrap
// around its end; it marks every sector it touches. The walk ends at the
// block of size 0 that ends the image.
int MarkSectors(TFlashInfo& info, TBlockBounds& image) {
  for (TFlashSector& sector : info.Sectors) sector.EraseMark = 0;
  const std::int64_t chipSize = info.ChipSize;
  std::int32_t first = 0;
  std::int32_t last = 0;
  for (int block = 0; chipSize > 0 && image.GetBlockBounds(block, first, last); ++block) {
    const std::int64_t length = std::int64_t{last} - first + 1;
    if (length <= 0) break;
    // Such a block covers the whole chip. Shorter ones can pass the chip's end only once, which
    // the two ranges below rely on.
    if (length >= chipSize) {
      MarkRange(info, 0, chipSize - 1);
      continue;
    }
    // The remainder of a negative address is negative, hence the added chip size: with 0x1000,
    // -0x10 becomes 0xFF0.
    const std::int64_t start = ((first % chipSize) + chipSize) % chipSize;
    const std::int64_t end = start + length - 1;
    MarkRange(info, start, std::min(end, chipSize - 1));
    if (end >= chipSize) MarkRange(info, 0, end - chipSize);
  }
  int marked = 0;
  for (std::size_t i = 0; i < info.SectorCount && i < info.Sectors.size(); ++i)
    marked += info.Sectors[i].EraseMark;
  return marked;
}

std::uint8_t TProgramEraser::Erase(std::uint8_t node, TBlockBounds& image,
                                   TProgressCallback callback) {
  bool cancel = false;
  const auto progress = [&](std::uint8_t kind, const std::string& text, int percent) {
    if (callback) callback(kind, text, static_cast<std::uint8_t>(percent), cancel);
  };
  TFlashInfo info;
  std::uint8_t result = device_.GetFlashInfo(node, info);
  if (result != resOk) return result;
  progress(progressSearching, "Searching sectors to erase...", 0);
  const int total = MarkSectors(info, image);
  int done = 0;
  for (std::size_t i = 0; i < info.SectorCount && i < info.Sectors.size() && !cancel; ++i) {
    if (info.Sectors[i].EraseMark == 0) continue;
    const std::string text = "Erasing sector " + std::to_string(i);
    // total is at least 1 once a marked sector is reached. The third of four sectors reports 50,
    // then 75.
    progress(progressErasing, text, done * 100 / total);
    result = device_.EraseSector(node, static_cast<std::int32_t>(info.Sectors[i].StartAddress));
    if (result != resOk) break;
    ++done;
    progress(progressErasing, text, done * 100 / total);
  }
  // A device error takes precedence over a cancel.
  if (result == resOk && cancel) result = resLoadingCancelled;
  progress(progressEnd, "", 0);
  return result;
}

}  // namespace dalu::devicelink
