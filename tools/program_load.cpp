#include "tools/program_load.h"

#include <exception>
#include <filesystem>

#include "devicelink/device_codes.h"
#include "devicelink/flash_info.h"
#include "devicelink/hex_reader.h"
#include "parameters/device_services.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/exception.h"
#include "tools/sector_plan.h"

namespace dalu::tools {

namespace {

// Scans, erases and loads, with the status window shown.
void EraseAndLoad(parameters::TDeviceServices& services, const std::string& fileName,
                  devicelink::THexReader& reader, TLoadStatus& status) {
  status.Begin();
  status.AddLine("Scanning " + std::filesystem::path(fileName).filename().string());
  services.StopProgram();
  devicelink::TFlashInfo info;
  services.GetFlashInfo(info);
  const TSectorScan scan = ScanSectors(reader, info, [&] { status.AppendToLastLine(" ."); });
  reader.Close();
  // A file that is damaged somewhere must not cost the program in flash.
  if (!scan.Complete()) throw rtl::Exception(devicelink::DeviceResultText(devicelink::resUserFileProblem));
  if (TouchesProtectedSector(info)) {
    status.End();
    forms::ShowMessage(kProtectedSector);
    return;
  }
  for (const std::uint32_t start : SectorsToErase(info)) {
    status.AddLine(ErasingLine(start));
    services.EraseSector(start);
  }
  status.End();
  services.LoadProgramFile(fileName);
}

}  // namespace

void LoadUserProgram(parameters::TDeviceServices& services, const std::string& fileName, TLoadStatus& status) {
  if (!std::filesystem::exists(fileName)) {
    forms::Ask(forms::BoxType::Warning, kFileMissing, {forms::Button::Ok});
    return;
  }
  devicelink::THexReader reader;
  // The result is not looked at: an unreadable file ends the scan early.
  reader.Open(fileName, 1);
  try {
    EraseAndLoad(services, fileName, reader, status);
  } catch (...) {
    status.End();
    reader.Close();
    throw;
  }
}

}  // namespace dalu::tools
