/*
 * Moves curves and multitrigger tables between the controller's flash section and the lists of
 * TCurves. An upload appends to the curve list; a download and the image file both take the
 * download list. The two writing paths pass the same check first and then write in the same order:
 * entries, end mark, data and, last, the section header. One address runs through all the write
 * calls by reference, so their order fixes the layout.
 */
#include <cstdio>

#include "curves/curve_section.h"
#include "curves/curve_writer.h"
#include "curves/curves.h"
#include "curves/drive_types.h"
#include "devicelink/hex_writer.h"
#include "parameters/device_services.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"

namespace dalu::curves {

namespace {

bool IsTable(const TCurveType& item) { return dynamic_cast<const TMulti*>(&item) != nullptr; }

std::string StepTooLargeText(int position, int motorType) {
  // The limit is 32767 steps turned into the unit of the motor type and cut to a whole number, so
  // a scale of 0.5 gives 16383.
  const double largest = rtl::Trunc(GetLengthScale(motorType) * 32767);
  return "Position difference between two consecutive\r\npoints in the curve number " + std::to_string(position) +
         " is too large.\r\nThe maximal value is " + rtl::FormatFloat("0.###", largest) + ".";
}

// The data of the first item lie behind the entries and the end mark.
std::int32_t FirstDataOffset(int count) { return kEntryBytes * count + 64; }

}  // namespace

// An empty list or an invalid item is refused silently; only a step that is too large or an image
// that is too long reaches OnRefusal. Nothing is written here, so a refusal leaves flash and file
// untouched.
bool TCurves::MayWriteSection(const char* tooLongText) const {
  if (downloadList_.empty()) return false;
  for (const auto& item : downloadList_) {
    if (!item->IsValid()) return false;
  }
  for (std::size_t i = 0; i < downloadList_.size(); ++i) {
    const auto* curve = dynamic_cast<const TCurve*>(downloadList_[i].get());
    // Tables have no steps to check. A step of exactly 32767 still passes.
    if (curve == nullptr || curve->GetMaxStep() <= 32767) continue;
    if (OnRefusal) OnRefusal(StepTooLargeText(static_cast<int>(i) + 1, curve->GetMotorType()));
    return false;
  }
  if (GetImageSize() > CurveSectionSize) {
    if (OnRefusal) OnRefusal(tooLongText);
    return false;
  }
  return true;
}

// Items join the curve list one by one, so an exception on entry 3 leaves entries 1 and 2 in the
// list.
void TCurves::UploadFromController(parameters::TDeviceServices& services, std::uint32_t section) {
  ShowMessage("Uploading curve headers...");
  const int count = TCurveLoader::CountEntries(services, section, CurveSectionSize);
  if (count == -1) return ShowMessage("No curve section on flash EPROM detected.");
  if (count == -2) return ShowMessage("Incorrect curve section header.");
  const TDriveFacts drive = ReadDriveFacts(services);
  for (int k = 1; k <= count; ++k) {
    std::unique_ptr<TCurveType> item;
    // Entries count from 1. Bit 0x10 of the type word marks a table and decides which class the
    // readers get to fill.
    if (TCurveLoader::ReadEntryType(services, section, k) & 0x10) {
      item = NewTable();
      ShowMessage("Uploading of multitrigger table...");
    } else {
      item = NewCurve();
      ShowMessage("Uploading of curve " + std::to_string(k) + "...");
    }
    // The header must come first, because ReadData finds its data through the entry number stored
    // in the item.
    TCurveLoader::ReadHeader(services, *item, section, k, count, drive);
    TCurveLoader::ReadData(services, *item, section, OnAskConvert);
    AddToCurveList(std::move(item));
  }
  ShowMessage("Upload completed.");
}

bool TCurves::DownloadToController(parameters::TDeviceServices& services, std::uint32_t section) {
  if (!MayWriteSection("Curve file is too long.")) return false;
  const int tableFormat = ReadDriveFacts(services).TableFormat;
  ShowMessage("Stopping controller...");
  services.StopProgram();
  ShowMessage("Erasing flash EPROM section...");
  // The erase destroys the old section, so every check that can refuse the download has to come
  // before it.
  services.EraseSector(section);
  std::uint32_t address = section + kEntryBytes;
  // Offsets count bytes from the section start, two per data word. Two curves of 100 and 50 points
  // get the offsets 128 and 328.
  std::int32_t offset = FirstDataOffset(DownloadCount());
  for (const auto& item : downloadList_) {
    TCurveLoader::WriteEntry(services, *item, address, offset, tableFormat);
    offset += 2 * item->GetCount();
  }
  TCurveLoader::WriteEndMark(services, address);
  for (std::size_t i = 0; i < downloadList_.size(); ++i) {
    ShowMessage(IsTable(*downloadList_[i]) ? std::string("Downloading multitrigger table...")
                                           : "Downloading curve " + std::to_string(i + 1) + "...");
    TCurveLoader::WriteData(services, *downloadList_[i], address);
  }
  ShowMessage("Downloading curve headers...");
  // Written last, so a download that breaks off leaves a section without its header, which an
  // upload reports as no curve section.
  TCurveLoader::WriteSectionHeader(services, section);
  ShowMessage("Download completed.");
  return true;
}

bool TCurves::SaveImageFile(const std::filesystem::path& file, parameters::TDeviceServices& services,
                            std::uint32_t section) {
  if (!MayWriteSection("Curve file would be too long.")) return false;
  const int tableFormat = ReadDriveFacts(services).TableFormat;
  devicelink::THexWriter writer;
  writer.Open(file.string(), 1);
  std::uint32_t address = section + kEntryBytes;
  std::int32_t offset = FirstDataOffset(DownloadCount());
  for (const auto& item : downloadList_) {
    TCurveLoader::WriteImageEntry(writer, *item, address, offset, tableFormat);
    offset += 2 * item->GetCount();
  }
  TCurveLoader::WriteImageEndMark(writer, address);
  for (const auto& item : downloadList_) TCurveLoader::WriteImageData(writer, *item, address);
  TCurveLoader::WriteImageSectionHeader(writer, section);
  // Write errors are kept by the writer and show only here; the incomplete file is then removed.
  if (writer.Close() == devicelink::hexOk) return true;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return false;
}

}  // namespace dalu::curves
