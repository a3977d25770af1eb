#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "curves/curve.h"
#include "curves/curve_type.h"
#include "platform/rtl/text_file.h"

namespace dalu::curves {

// The writers of the curve section of the controller and of the curve text
// file. Only the text part lives here so far; the flash and image writers
// join it with the curve transfer.
class TCurveLoader {
public:
  // One section of the text file. A table is written with the version the
  // drive takes (`tableFormat` is the drive's parameter 24) and keeps it.
  static void WriteItemText(rtl::TextFileWriter& file, TCurveType& item, int tableFormat);
  // "$WIZARD," + the wizard name and all seven wizard values.
  static void WriteWizardLine(rtl::TextFileWriter& file, const std::string& wizard,
                              const TCurve& curve);
};

// Writes `path` through `write` into a new file beside it and puts it in
// place of `path` only when the whole file was written; a failure raises
// and leaves an existing file as it was.
void SaveFileReplacing(const std::filesystem::path& path,
                       const std::function<void(rtl::TextFileWriter&)>& write);

}  // namespace dalu::curves
