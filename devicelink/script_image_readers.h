#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "devicelink/hex_reader.h"
#include "devicelink/program_eraser.h"
#include "script/char_file.h"
#include "script/collections.h"

namespace dalu::devicelink {

// An image written as one object in the script language (inside the
// installation packages): a dictionary with a type tag, a version, the name
// of the file it was made from and the data. Open decodes the object at the
// file's position; the items then come from the decoded image.
class TScriptImageReader : public TAbstractHexReader {
public:
  TScriptImageReader() = default;
  TScriptImageReader(const TScriptImageReader&) = delete;
  TScriptImageReader& operator=(const TScriptImageReader&) = delete;

  // 0, hexAlreadyOpen, or hexCantOpen for anything wrong with the object
  // (the script errors are caught here).
  std::uint16_t Open(script::TSLCharFile& file);
  // Releases the image; always 0.
  std::uint16_t Close() override;
  // 100 when not open or when the image has no items, else the share of
  // the items read.
  int Progress() override;
  // The image's own FileName entry while one is held, else empty.
  std::string FileName() const override;
  bool Opened() const { return opened_; }

protected:
  // Checks the decoded object, null when it is no dictionary (raising
  // "Illegal ..." or "Unsupported ..."), and sets up reading from its
  // start; answers the number of items.
  virtual std::int64_t Start(script::TSLDictionary* image) = 0;
  // Start's first step: the object is a dictionary with one of the tags as
  // its FileType and the version as its FileVersion.
  static script::TSLDictionary& CheckHeader(script::TSLDictionary* image,
                                            std::initializer_list<const char*> tags,
                                            std::int32_t version, const std::string& kind);

  bool opened_ = false;
  std::int64_t itemsRead_ = 0;

private:
  script::Ref<script::TSLDictionary> image_;
  std::string fileName_;  // of the file, at most 12 characters
  std::int64_t totalItems_ = 0;
};

// A program image, one byte an item: FileType "H86", "HEX", "HEM" or "HEC",
// FileVersion 2, and BlockArray: blocks of BlockOffset (the first byte's
// address), BlockSize (its byte count; a block of size 0 ends the image) and
// BlockDataArray (strings of hexadecimal digit pairs in address order). The
// flash eraser takes the blocks' address ranges from it.
class THexReaderSL : public TScriptImageReader, public TBlockBounds {
public:
  // 0 with the next byte, hexEndOfFile at the end of the image,
  // hexLineTooShort for a data string with a lone digit left. A pair that
  // is not hexadecimal raises the conversion error.
  std::uint16_t Read(std::int32_t& address, std::int32_t& value) override;
  bool GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) override;

private:
  std::int64_t Start(script::TSLDictionary* image) override;
  void TakeBlock();

  // Parts of the image, which the base holds while open.
  script::TSLArray* blocks_ = nullptr;
  script::TSLArray* currentData_ = nullptr;  // of the block being read
  int blockIndex_ = 0;                       // the next block to take
  int stringIndex_ = 0;                      // in currentData_
  std::size_t charIndex_ = 0;                // in that string
  std::int32_t address_ = 0;                 // of the next byte
  bool endOfData_ = true;
};

// A parameter table, two byte items per row, low byte first, both at the
// row's address: FileType "GRID", "GRD" or "GR2", FileVersion 1,
// DataDict.RowDataArray (rows whose first element is the value) and
// ParameterDict.ParameterArray (entries whose second element is the address
// of the row with the same index).
class TGrdReaderSL : public TScriptImageReader {
public:
  // 0 with the next byte or hexEndOfFile. A row without its parameter entry
  // raises the collection's error.
  std::uint16_t Read(std::int32_t& address, std::int32_t& value) override;

private:
  std::int64_t Start(script::TSLDictionary* image) override;

  // Parts of the image, which the base holds while open.
  script::TSLArray* rows_ = nullptr;
  script::TSLArray* parameters_ = nullptr;
  int rowIndex_ = 0;
  bool lowByteNext_ = true;
  bool endOfData_ = true;
};

}  // namespace dalu::devicelink
