/*
 * Reads two kinds of script-encoded image, a hex program image and a parameter table, as a stream
 * of addresses and bytes. Open decodes the object, and the derived Start checks it through
 * CheckHeader and points into it; Read then walks those pointers. They are plain pointers, so the
 * reference that the base keeps from Open to Close is what keeps them good, and opened_ bars
 * reading outside that span. Errors raised during Open end there as hexCantOpen, while those
 * raised during Read reach its caller.
 */
#include "devicelink/script_image_readers.h"

#include <algorithm>
#include <exception>

#include "platform/rtl/numbers.h"
#include "script/deserializer.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::devicelink {
namespace {

using script::As;
using script::TSLArray;
using script::TSLDictionary;
using script::TSLLongint;
using script::TSLObject;
using script::TSLString;

constexpr std::size_t kMaxFileNameLength = 12;
// The number of parameter entries counts modulo 32768 for the progress.
constexpr int kEntryCountModulus = 32768;

// The image's first object, read with a deserializer of its own.
script::Ref<TSLObject> DecodeFirstObject(script::TSLCharFile& file) {
  script::TSLDeserializer decoder;
  decoder.Open(file);
  script::Ref<TSLObject> object = decoder.DecodeObject();
  decoder.Close();
  return object;
}

}  // namespace

std::uint16_t TScriptImageReader::Open(script::TSLCharFile& file) {
  if (opened_) return hexAlreadyOpen;
  // Kept as the answer of FileName for an image that has no FileName string of its own.
  fileName_ = file.FileNamePart(1).substr(0, kMaxFileNameLength);
  try {
    script::Ref<TSLObject> object = DecodeFirstObject(file);
    TSLDictionary* image = As<TSLDictionary>(object.get());
    itemsRead_ = 0;
    totalItems_ = Start(image);
    // Stored only after Start has accepted the image. If Start raises, opened_ stays false, so
    // Read and GetBlockBounds refuse before they touch the pointers it may have set.
    image_ = script::Ref<TSLDictionary>(image);
  } catch (const std::exception&) {
    return hexCantOpen;
  }
  opened_ = true;
  return hexOk;
}

std::uint16_t TScriptImageReader::Close() {
  image_.Reset();
  opened_ = false;
  return hexOk;
}

int TScriptImageReader::Progress() {
  // Guards the division below: an image that announced no items counts as finished.
  if (!opened_ || totalItems_ <= 0) return 100;
  return static_cast<int>(std::min<std::int64_t>(itemsRead_ * 100 / totalItems_, 100));
}

std::string TScriptImageReader::FileName() const {
  if (!image_) return {};
  if (const auto* name = As<TSLString>(image_->FindObject("FileName"))) return name->Text();
  return fileName_;
}

TSLDictionary& TScriptImageReader::CheckHeader(TSLDictionary* image,
                                               std::initializer_list<const char*> tags,
                                               std::int32_t version, const std::string& kind) {
  const std::string illegal = "Illegal " + kind + " file";
  // A first object that is no dictionary arrives here as null, so it gets the same error as a
  // wrong tag.
  if (image == nullptr) script::Raise(illegal);
  const auto* type = As<TSLString>(image->FindObject("FileType"));
  if (type == nullptr ||
      std::none_of(tags.begin(), tags.end(), [&](const char* tag) { return type->Text() == tag; }))
    script::Raise(illegal);
  const auto* fileVersion = As<TSLLongint>(image->FindObject("FileVersion"));
  if (fileVersion == nullptr) script::Raise(illegal);
  if (fileVersion->Value() != version) script::Raise("Unsupported " + kind + " file version");
  return *image;
}

std::int64_t THexReaderSL::Start(TSLDictionary* object) {
  TSLDictionary& image = CheckHeader(object, {"H86", "HEX", "HEM", "HEC"}, 2, "hex");
  blocks_ = image.ArrayWithName("BlockArray");
  std::int64_t totalSize = 0;
  // Every block is visited before reading begins, so an entry without a usable size fails the
  // opening and not a later Read. The sum is the byte count that Progress divides by.
  for (int i = 0; i < blocks_->GetCount(); ++i)
    totalSize += blocks_->DictionaryAtIndex(i)->LongintWithName("BlockSize")->Value();
  blockIndex_ = 0;
  address_ = 0;
  endOfData_ = false;
  // The first block is taken at once, so an image without blocks is already at its end when Read
  // is first called.
  TakeBlock();
  return totalSize;
}

// A block of size 0 ends the image, whatever follows it.
void THexReaderSL::TakeBlock() {
  if (blockIndex_ < blocks_->GetCount()) {
    TSLDictionary* block = blocks_->DictionaryAtIndex(blockIndex_);
    address_ = block->LongintWithName("BlockOffset")->Value();
    currentData_ = block->ArrayWithName("BlockDataArray");
    stringIndex_ = 0;
    charIndex_ = 0;
    // The size matters here only as an end mark; otherwise a block ends when its strings are used
    // up.
    if (block->LongintWithName("BlockSize")->Value() == 0) endOfData_ = true;
  } else {
    endOfData_ = true;
  }
  ++blockIndex_;
}

// The block's strings are read in place: the image is left as it was decoded.
std::uint16_t THexReaderSL::Read(std::int32_t& address, std::int32_t& value) {
  if (endOfData_ || !opened_) return hexEndOfFile;
  const std::string& digits = currentData_->StringAtIndex(stringIndex_)->Text();
  // A string "0A1" gives the byte 10 and then this answer for the lone digit. The position does
  // not move, so another call answers the same.
  if (digits.size() < charIndex_ + 2) return hexLineTooShort;
  value = rtl::StrToInt("$" + digits.substr(charIndex_, 2));
  address = address_;
  // Counted in unsigned arithmetic, where passing the largest address wraps round; the signed
  // addition would be undefined there.
  address_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(address_) + 1);
  ++itemsRead_;
  charIndex_ += 2;
  if (charIndex_ == digits.size()) {
    ++stringIndex_;
    charIndex_ = 0;
    // The next block is taken together with the last byte of this one, so endOfData_ is already
    // right when the next Read starts.
    if (stringIndex_ == currentData_->GetCount()) TakeBlock();
  }
  return hexOk;
}

bool THexReaderSL::GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) {
  if (!opened_ || index < 0 || index >= blocks_->GetCount()) return false;
  TSLDictionary* block = blocks_->DictionaryAtIndex(index);
  first = block->LongintWithName("BlockOffset")->Value();
  const auto size = block->LongintWithName("BlockSize")->Value();
  // The last address is inclusive: offset 0x8000 with size 0x100 gives 0x80FF, and size 0 gives
  // the address before the first.
  last = static_cast<std::int32_t>(static_cast<std::uint32_t>(first) +
                                   static_cast<std::uint32_t>(size) - 1);
  return true;
}

// A table without rows has passed its last row at the start.
std::int64_t TGrdReaderSL::Start(TSLDictionary* object) {
  TSLDictionary& image = CheckHeader(object, {"GRID", "GRD", "GR2"}, 1, "grd");
  rows_ = image.DictionaryWithName("DataDict")->ArrayWithName("RowDataArray");
  parameters_ = image.DictionaryWithName("ParameterDict")->ArrayWithName("ParameterArray");
  rowIndex_ = 0;
  lowByteNext_ = true;
  endOfData_ = parameters_->GetCount() == 0 || rows_->GetCount() == 0;
  // Two items per entry after the modulo: 40000 entries count as 7232, which announces 14464
  // items. Only Progress uses this number; the end of reading depends on the rows.
  return 2 * (parameters_->GetCount() % kEntryCountModulus);
}

std::uint16_t TGrdReaderSL::Read(std::int32_t& address, std::int32_t& value) {
  if (endOfData_ || !opened_) return hexEndOfFile;
  // The row's value is taken again for each of its two bytes. As an unsigned pattern, 0x1234 gives
  // 0x34 first and 0x12 second; higher bits are dropped.
  const auto row =
      static_cast<std::uint32_t>(rows_->ArrayAtIndex(rowIndex_)->LongintAtIndex(0)->Value());
  address = parameters_->ArrayAtIndex(rowIndex_)->LongintAtIndex(1)->Value();
  if (lowByteNext_) {
    value = static_cast<std::int32_t>(row & 0xFF);
    lowByteNext_ = false;
  } else {
    value = static_cast<std::int32_t>((row >> 8) & 0xFF);
    lowByteNext_ = true;
    // The row advances only after its high byte, so both bytes are delivered with the same
    // address.
    ++rowIndex_;
    endOfData_ = rowIndex_ >= rows_->GetCount();
  }
  ++itemsRead_;
  return hexOk;
}

}  // namespace dalu::devicelink
