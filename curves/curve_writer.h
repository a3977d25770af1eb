#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "curves/curve.h"
#include "curves/curve_section.h"
#include "curves/curve_type.h"
#include "curves/multi.h"
#include "platform/rtl/text_file.h"

namespace dalu::devicelink {
class THexWriter;
}

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::curves {

// The readers and writers of the controller's curve section (word by word
// through the device services, or as an image file for offline
// programming) and the writer of the curve text file.
class TCurveLoader {
public:
  using Services = parameters::TDeviceServices;

  // Entries of the section, -1 without the section header, -2 when no end
  // mark lies within `limit` bytes.
  static std::int16_t CountEntries(Services& services, std::uint32_t section, std::int32_t limit = CurveSectionSize);
  static std::uint16_t ReadEntryType(Services& services, std::uint32_t section, int k);
  // Fills `item` (a new curve or table) from entry k of `entryCount`. An
  // entry whose data do not lie inside the section raises ECurveMissing
  // "Invalid curve." before anything is allocated.
  static void ReadHeader(Services& services, TCurveType& item, std::uint32_t section, int k, int entryCount,
                         const TDriveFacts& drive);
  // The points or table of the entry the item's EntryNumber names.
  // `askConvert` is asked about a curve with more points than its time
  // allows (true resamples it, false refuses it).
  static void ReadData(Services& services, TCurveType& item, std::uint32_t section,
                       const std::function<bool()>& askConvert);
  static bool IsSameCurve(Services& services, const TCurve& curve, std::uint32_t section, int k);

  static void WriteSectionHeader(Services& services, std::uint32_t section);
  static void WriteEntry(Services& services, TCurveType& item, std::uint32_t& address, std::int32_t dataOffset,
                         int tableFormat);
  static void WriteName(Services& services, std::uint32_t address, const std::string& name);
  static void WriteData(Services& services, const TCurveType& item, std::uint32_t& address);
  static void WriteEndMark(Services& services, std::uint32_t& address);

  // The same words into an Intel-hex image (low byte first). The writer's
  // first error sticks; its Close answers it.
  static void WriteImageSectionHeader(devicelink::THexWriter& writer, std::uint32_t section);
  static void WriteImageEntry(devicelink::THexWriter& writer, TCurveType& item, std::uint32_t& address,
                              std::int32_t dataOffset, int tableFormat);
  static void WriteImageName(devicelink::THexWriter& writer, std::uint32_t& address, const std::string& name);
  static void WriteImageData(devicelink::THexWriter& writer, const TCurveType& item, std::uint32_t& address);
  static void WriteImageEndMark(devicelink::THexWriter& writer, std::uint32_t& address);
  static void WriteImageWord(devicelink::THexWriter& writer, std::uint32_t& address, std::uint16_t word);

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
