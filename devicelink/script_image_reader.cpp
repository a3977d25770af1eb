/*
 * Opens a script-format image: one dictionary is decoded, its FileType and FileVersion are checked
 * against what the derived reader supplies through ImageFormat, and the result goes to that
 * reader's Start, which answers the item count. Open, Close and Progress share the held image, the
 * opened flag and the two counters. A failed check travels as an exception from Decode to Open,
 * which turns it into hexCantOpen.
 */
#include "devicelink/script_image_reader.h"

#include <algorithm>

#include "script/deserializer.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::devicelink {

script::Ref<script::TSLDictionary> TScriptImageReader::Decode(script::TSLCharFile& file) const {
  const Format format = ImageFormat();
  auto decoder = script::MakeRef<script::TSLDeserializer>();
  decoder->Open(file);
  const script::Ref<script::TSLObject> object = decoder->DecodeObject();
  decoder->Close();
  auto* image = script::As<script::TSLDictionary>(object.get());
  if (image == nullptr) script::Raise(format.illegal);
  auto* fileType = script::As<script::TSLString>(image->FindObject("FileType"));
  const auto& types = format.fileTypes;
  if (fileType == nullptr || std::none_of(types.begin(), types.end(), [&](const char* type) {
        return fileType->Text() == type;
      }))
    script::Raise(format.illegal);
  auto* version = script::As<script::TSLLongint>(image->FindObject("FileVersion"));
  if (version == nullptr) script::Raise(format.illegal);
  if (version->Value() != format.version) script::Raise(format.unsupported);
  return script::Ref<script::TSLDictionary>(image);
}

// Whatever is wrong with the object, its decoding or its layout, the
// answer is that the image cannot be opened.
std::uint16_t TScriptImageReader::Open(script::TSLCharFile& file) {
  if (opened_) return hexAlreadyOpen;
  try {
    script::Ref<script::TSLDictionary> image = Decode(file);
    itemsRead_ = 0;
    totalItems_ = Start(*image);
    image_ = std::move(image);
  } catch (const std::exception&) {
    // Start may have raised after taking references into the image, so the derived reader drops
    // them; image_ was not assigned yet.
    Forget();
    return hexCantOpen;
  }
  opened_ = true;
  return hexOk;
}

std::uint16_t TScriptImageReader::Close() {
  // The derived reader lets go of its references while image_ still holds the image.
  Forget();
  image_.Reset();
  opened_ = false;
  return hexOk;
}

int TScriptImageReader::Progress() {
  if (!opened_ || totalItems_ == 0) return 100;
  // The product is formed in 64 bits because 50,000,000 items times 100 no longer fits 32; the cap
  // covers a reader that counts more items than Start announced.
  return static_cast<int>(
      std::min<std::uint64_t>(100, std::uint64_t{itemsRead_} * 100 / totalItems_));
}

std::string TScriptImageReader::FileName() const {
  if (!image_) return {};
  auto* name = script::As<script::TSLString>(image_->FindObject("FileName"));
  return name != nullptr ? name->Text() : std::string();
}

}  // namespace dalu::devicelink
