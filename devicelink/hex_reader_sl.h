#pragma once

#include <cstdint>

#include "devicelink/program_eraser.h"
#include "devicelink/script_image_reader.h"

namespace dalu::devicelink {

// A program image in the script format: FileType "H86", "HEX", "HEM" or
// "HEC", FileVersion 2, FileName, and BlockArray, whose blocks hold
// BlockOffset, BlockSize (0 ends the image) and BlockDataArray (strings of
// hexadecimal digit pairs, one byte each). Delivers one byte an item; the
// eraser asks it for the blocks' address ranges.
class THexReaderSL : public TScriptImageReader, public TBlockBounds {
public:
  std::uint16_t Read(std::int32_t& address, std::int32_t& value) override;
  bool GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) override;

private:
  std::uint32_t Start(script::TSLDictionary& image) override;
  Format ImageFormat() const override;
  void Forget() override;
  void TakeBlock();

  script::Ref<script::TSLArray> blocks_;
  script::Ref<script::TSLArray> currentData_;
  int blockIndex_ = 0;
  // The next byte: string stringIndex_ of the current data, from character
  // charIndex_ on.
  int stringIndex_ = 0;
  std::size_t charIndex_ = 0;
  std::int32_t address_ = 0;
  bool endOfData_ = true;
};

}  // namespace dalu::devicelink
