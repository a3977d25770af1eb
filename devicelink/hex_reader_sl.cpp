/*
 * Walks the blocks of a script image and delivers their data strings byte by byte. Start adds up
 * the block sizes and takes the first block; Read moves through its strings and has TakeBlock go
 * on to the next. GetBlockBounds looks into the same array without moving that position. Forget
 * drops the arrays and leaves the reader at its end.
 */
#include "devicelink/hex_reader_sl.h"

#include "platform/rtl/numbers.h"
#include "script/values.h"

namespace dalu::devicelink {
namespace {

constexpr const char* kFileTypes[] = {"H86", "HEX", "HEM", "HEC"};

}  // namespace

TScriptImageReader::Format THexReaderSL::ImageFormat() const {
  return {kFileTypes, 2, "Illegal hex file", "Unsupported hex file version"};
}

std::uint32_t THexReaderSL::Start(script::TSLDictionary& image) {
  blocks_ = script::Ref<script::TSLArray>(image.ArrayWithName("BlockArray"));
  std::uint32_t total = 0;
  for (int i = 0; i < blocks_->GetCount(); ++i)
    total += static_cast<std::uint32_t>(
        blocks_->DictionaryAtIndex(i)->LongintWithName("BlockSize")->Value());
  blockIndex_ = 0;
  address_ = 0;
  // TakeBlock takes the block at blockIndex_ and then advances it, so the index must be 0 before
  // this call.
  TakeBlock();
  return total;
}

void THexReaderSL::Forget() {
  blocks_.Reset();
  currentData_.Reset();
  endOfData_ = true;
}

void THexReaderSL::TakeBlock() {
  stringIndex_ = 0;
  charIndex_ = 0;
  if (blockIndex_ < blocks_->GetCount()) {
    script::TSLDictionary& block = *blocks_->DictionaryAtIndex(blockIndex_);
    address_ = block.LongintWithName("BlockOffset")->Value();
    currentData_ = script::Ref<script::TSLArray>(block.ArrayWithName("BlockDataArray"));
    // Only a size of 0 matters here; how many bytes Read delivers from a block depends on its
    // strings.
    endOfData_ = block.LongintWithName("BlockSize")->Value() == 0;
  } else {
    endOfData_ = true;
  }
  ++blockIndex_;
}

// The data strings are read in place; a block whose data is used up gives
// way to the next one. A block without any data string, or a string that
// ends in the middle of a byte, is a format error (110).
std::uint16_t THexReaderSL::Read(std::int32_t& address, std::int32_t& value) {
  if (!Opened() || endOfData_) return hexEndOfFile;
  if (stringIndex_ >= currentData_->GetCount()) return hexLineTooShort;
  const std::string& digits = currentData_->StringAtIndex(stringIndex_)->Text();
  if (digits.size() < charIndex_ + 2) return hexLineTooShort;
  value = rtl::StrToInt("$" + digits.substr(charIndex_, 2));
  address = address_++;
  CountItem();
  charIndex_ += 2;
  // With three digits in a string, the first Read leaves charIndex_ at 2 and the next one fails
  // the length test above.
  if (charIndex_ == digits.size()) {
    charIndex_ = 0;
    if (++stringIndex_ == currentData_->GetCount()) TakeBlock();
  }
  return hexOk;
}

bool THexReaderSL::GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) {
  if (!Opened() || index < 0 || index >= blocks_->GetCount()) return false;
  script::TSLDictionary& block = *blocks_->DictionaryAtIndex(index);
  first = block.LongintWithName("BlockOffset")->Value();
  // Offset 0x100 and size 0x20 give 0x100 to 0x11F.
  last = first + block.LongintWithName("BlockSize")->Value() - 1;
  return true;
}

}  // namespace dalu::devicelink
