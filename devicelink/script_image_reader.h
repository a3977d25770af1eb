#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "devicelink/hex_reader.h"
#include "script/char_file.h"
#include "script/collections.h"
#include "script/sl_object.h"

namespace dalu::devicelink {

// The common part of the readers of script-format images: one dictionary,
// the first object of a script file, checked for its type tag and version
// and held while the reader is open.
class TScriptImageReader : public TAbstractHexReader {
public:
  // Decodes and checks the object at the file's position; hexAlreadyOpen,
  // hexCantOpen for anything wrong with it, or hexOk.
  std::uint16_t Open(script::TSLCharFile& file);
  std::uint16_t Close() override;
  int Progress() override;
  // The image's FileName entry (empty without an image).
  std::string FileName() const override;

protected:
  struct Format {
    std::span<const char* const> fileTypes;
    std::int32_t version;
    const char* illegal;
    const char* unsupported;
  };

  // Takes the checked image: sets up the reading and answers the number of
  // items it will deliver (for the progress). May raise.
  virtual std::uint32_t Start(script::TSLDictionary& image) = 0;
  virtual Format ImageFormat() const = 0;
  // Drops the references into the image.
  virtual void Forget() = 0;

  bool Opened() const { return opened_; }
  void CountItem() { ++itemsRead_; }

private:
  script::Ref<script::TSLDictionary> Decode(script::TSLCharFile& file) const;

  script::Ref<script::TSLDictionary> image_;
  bool opened_ = false;
  std::uint32_t totalItems_ = 0;
  std::uint32_t itemsRead_ = 0;
};

}  // namespace dalu::devicelink
