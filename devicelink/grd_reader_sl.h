#pragma once

#include <cstdint>

#include "devicelink/script_image_reader.h"

namespace dalu::devicelink {

// A parameter table in the script format: FileType "GRID", "GRD" or "GR2",
// FileVersion 1, FileName, DataDict.RowDataArray (rows whose first element
// is the value to load) and ParameterDict.ParameterArray (entries whose
// second element is the address of the row's value). Delivers each value as
// two byte items at the same address, low byte first; the loader joins them.
class TGrdReaderSL : public TScriptImageReader {
public:
  std::uint16_t Read(std::int32_t& address, std::int32_t& value) override;

private:
  std::uint32_t Start(script::TSLDictionary& image) override;
  Format ImageFormat() const override;
  void Forget() override;

  script::Ref<script::TSLArray> rows_;
  script::Ref<script::TSLArray> parameters_;
  int rowIndex_ = 0;
  bool lowByteNext_ = true;
  bool endOfData_ = true;
};

}  // namespace dalu::devicelink
