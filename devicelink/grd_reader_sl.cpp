#include "devicelink/grd_reader_sl.h"

#include "script/values.h"

namespace dalu::devicelink {
namespace {

constexpr const char* kFileTypes[] = {"GRID", "GRD", "GR2"};

}  // namespace

TScriptImageReader::Format TGrdReaderSL::ImageFormat() const {
  return {kFileTypes, 1, "Illegal grd file", "Unsupported grd file version"};
}

// The item count is kept as the table always counted it: the number of
// entries modulo 32768, twice.
std::uint32_t TGrdReaderSL::Start(script::TSLDictionary& image) {
  rows_ = script::Ref<script::TSLArray>(
      image.DictionaryWithName("DataDict")->ArrayWithName("RowDataArray"));
  parameters_ = script::Ref<script::TSLArray>(
      image.DictionaryWithName("ParameterDict")->ArrayWithName("ParameterArray"));
  endOfData_ = parameters_->GetCount() == 0;
  rowIndex_ = 0;
  lowByteNext_ = true;
  return 2 * static_cast<std::uint32_t>(parameters_->GetCount() % 32768);
}

void TGrdReaderSL::Forget() {
  rows_.Reset();
  parameters_.Reset();
  endOfData_ = true;
}

// A row without its parameter entry is the collection's error, which
// escapes from here.
std::uint16_t TGrdReaderSL::Read(std::int32_t& address, std::int32_t& value) {
  if (!Opened() || endOfData_) return hexEndOfFile;
  const std::int32_t row = rows_->ArrayAtIndex(rowIndex_)->LongintAtIndex(0)->Value();
  address = parameters_->ArrayAtIndex(rowIndex_)->LongintAtIndex(1)->Value();
  if (lowByteNext_) {
    value = row & 0xFF;
    lowByteNext_ = false;
  } else {
    value = (row >> 8) & 0xFF;
    lowByteNext_ = true;
    endOfData_ = ++rowIndex_ >= rows_->GetCount();
  }
  CountItem();
  return hexOk;
}

}  // namespace dalu::devicelink
