#pragma once

#include <cstdint>

#include "devicelink/abstract_device.h"
#include "devicelink/program_loader.h"

namespace dalu::devicelink {

// The address ranges of an image's blocks (the script-format program
// image has them); a block of size 0 ends the image.
class TBlockBounds {
public:
  virtual ~TBlockBounds() = default;
  // False past the last block; else the block's first and last address
  // (last = first - 1 for a block of size 0).
  virtual bool GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) = 0;
};

// Erases, before a flash download, exactly the sectors that an image's
// blocks fall into.
class TProgramEraser {
public:
  explicit TProgramEraser(TAbstractDevice& device) : device_(device) {}

  std::uint8_t Erase(std::uint8_t node, TBlockBounds& image, TProgressCallback callback);

private:
  TAbstractDevice& device_;
};

// Marks (EraseMark := 1) every sector that one of the image's blocks
// overlaps, the addresses taken modulo the chip size; answers how many.
int MarkSectors(TFlashInfo& info, TBlockBounds& image);

}  // namespace dalu::devicelink
