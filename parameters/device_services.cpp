/*
 * Opens a parameter description for a controller or for a configuration file, and forwards raw
 * device operations to the link. For a controller, the tree records give the name of the base
 * description, and texts read from the loaded parameters name the application descriptions to
 * append; for a file, its header lists them all. Both ways set port_ first, check the release
 * before loading and fill factory_. The forwards work only once open_ is set, so the search for
 * the tree name talks to the link directly.
 */
#include "parameters/device_services.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <optional>

#include "parameters/configuration_file.h"
#include "parameters/parameter.h"
#include "parameters/parameter_const.h"
#include "parameters/parameter_errors.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/program_dir.h"

namespace dalu::parameters {
namespace {

constexpr uint16_t kDriveTypeRecord = 23;
constexpr uint16_t kReleaseRecord = 24;
constexpr uint16_t kEndRecord = 0xFFFF;
// Records lie 32 address units apart: record 2 starts at 0x00108040 and its payload is at
// 0x0010804C.
constexpr uint32_t kTreeRecordSize = 32;
constexpr uint32_t kPayloadOffset = 12;

// Parameters whose text names an application description; they are appended in this order.
constexpr uint16_t kAppTreeParameters[] = {5, 8};
constexpr uint16_t kProductParameter = 22;
constexpr uint16_t kMotorNetParameter = 0xE200;
constexpr uint16_t kMotorParameter = 0xE080;

struct DriveModel {
  uint16_t code;
  const char* model;
};

// Each model must stay digits plus two letters, because it becomes the start of a file name that
// ParseTreeName takes apart. Keep the array size equal to the number of rows: a left-over row
// would have code 0 and a null model, which ModelOfDriveType cannot turn into a string.
constexpr std::array<DriveModel, 16> kDriveModels = {{
    {1, "100KX"},
    {3, "200KX"},
    {15, "400KX"},
    {17, "1000KX"},
    {19, "2000KX"},
    {31, "4000KX"},
    {257, "130KP"},
    {259, "230KP"},
    {271, "430KP"},
    {273, "1030KP"},
    {275, "2030KP"},
    {287, "4030KP"},
    {513, "100KV"},
    {515, "200KV"},
    {529, "1000KV"},
    {531, "2000KV"},
}};

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Application file names come from controller texts: only a plain file name
// in the program directory is taken.
bool IsPlainFileName(const std::string& name) {
  // An empty name passes here, so callers also test that the path is a regular file.
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

}  // namespace

// The link is held by reference and must outlive this object.
TDeviceServices::TDeviceServices(DeviceLink& link) : link_(link) {}

// Defined here because the header only forward-declares TParameterFactory, and unique_ptr needs
// the complete type to delete it.
TDeviceServices::~TDeviceServices() = default;

void TDeviceServices::GetAccessMasks(uint16_t& readMask, uint16_t& writeMask) const {
  readMask = readMask_;
  writeMask = writeMask_;
}

void TDeviceServices::SetAccessMasks(uint16_t readMask, uint16_t writeMask) {
  readMask_ = readMask;
  writeMask_ = writeMask;
}

void TDeviceServices::SetPortOpen(uint8_t port) {
  port_ = port;
  open_ = true;
}

const std::string& TDeviceServices::TreeName() {
  // The name counts as known only after ReadTreeName has returned, so a failed read is tried again
  // at the next call. A name given through SetTreeName beforehand spares the controller the scan.
  if (!treeNameKnown_) {
    treeName_ = ReadTreeName();
    treeNameKnown_ = true;
  }
  return treeName_;
}

void TDeviceServices::SetTreeName(const std::string& name) {
  treeName_ = name;
  treeNameKnown_ = true;
}

// Read before the object is open: the description to open depends on it.
std::string TDeviceServices::ReadTreeName() {
  std::optional<uint32_t> driveTypeRecord;
  std::optional<uint32_t> releaseRecord;
  // Stops as soon as both records are found; the first of each kind counts. The kind is the low 16
  // bits of a record's first word.
  for (int i = 0; i < kMaxTreeRecords && !(driveTypeRecord && releaseRecord); ++i) {
    const uint32_t record = kTreeRecordsAddress + kTreeRecordSize * static_cast<uint32_t>(i);
    const uint16_t kind = static_cast<uint16_t>(link_.ReadValue(port_, record));
    if (kind == kEndRecord) break;
    if (kind == kDriveTypeRecord && !driveTypeRecord) driveTypeRecord = record;
    if (kind == kReleaseRecord && !releaseRecord) releaseRecord = record;
  }
  if (!driveTypeRecord || !releaseRecord) throw EParaTreeInvalid("Invalid or no parameter tree!");
  const auto code =
      static_cast<uint16_t>(link_.ReadValue(port_, *driveTypeRecord + kPayloadOffset));
  const auto release =
      static_cast<uint16_t>(link_.ReadValue(port_, *releaseRecord + kPayloadOffset));
  const std::string model = ModelOfDriveType(code);
  // An unknown drive type gives an empty name, which CheckRelease then refuses in OpenDevice.
  if (model.empty()) return "";
  // The release is padded to two digits, as CheckRelease and ParseTreeName expect: code 1 with
  // release 4 gives "100KX04.INI".
  return model + rtl::Format("%2.2d", release) + ".INI";
}

void TDeviceServices::CheckRelease(const std::string& fileName) const {
  const size_t dot = fileName.find('.');
  std::optional<int> release;
  // The release is the two characters before the first "."; a name whose
  // "." stands at position 3 or earlier (1-based) has none.
  if (dot != std::string::npos && dot + 1 > 3)
    release = rtl::TryStrToInt(fileName.substr(dot - 2, 2));
  // For "100KX04.INI" the first "." is at index 7, so the characters at 5 and 6 give "04", release
  // 4, which is accepted.
  if (!release) throw rtl::Exception(rtl::Format("Illegal ini-file name: %s", fileName));
  if (*release >= 3) return;
  const std::string releaseText = *release == 0   ? "0.9"
                                  : *release == 1 ? "1.0"
                                  : *release == 2 ? "1.1"
                                                  : fileName;
  // The port only selects the wording, so it has to be set before this check is called.
  if (port_ == PortOffline) {
    throw rtl::Exception(rtl::Format(
        "You are trying to open a release %s configuration file. Use Corvak-Dalu V%s to open this "
        "file or import it into a release 1.3 configuration file!",
        releaseText, releaseText));
  }
  throw rtl::Exception(rtl::Format(
      "You are trying to login to a release %s controller. Use Corvak-Dalu V%s to log into this "
      "controller or upgrade it to release 1.3!",
      releaseText, releaseText));
}

void TDeviceServices::OpenDevice(uint8_t port) {
  // TreeName() may read the controller through port_, so the port comes first.
  port_ = port;
  const std::string name = UpperCase(TreeName());
  CheckRelease(name);
  const std::filesystem::path path = rtl::FindFileNoCase(rtl::ProgramDir(), name);
  if (name.empty() || !std::filesystem::is_regular_file(path))
    throw EFileNotFound((rtl::ProgramDir() / name).string() + " not found!");
  factory_ = std::make_unique<TParameterFactory>(*this);
  factory_->Load(path, TParameterFactory::ftOnlineValues);
  // Set before the application trees are loaded, so that guarded reads through this object are
  // allowed while the parameter texts are fetched.
  open_ = true;
  for (const uint16_t id : kAppTreeParameters) LoadAppTree(id);
}

// The text of the parameter reads "<prefix>/<anything>/<x><suffix>"; the
// application description is <prefix><suffix>.ini.
void TDeviceServices::LoadAppTree(uint16_t parameterId) {
  TParameter* parameter = factory_->FindParameter(parameterId);
  // A missing parameter, or a text with fewer than two "/", means that there is no application
  // description to load and is not an error.
  if (parameter == nullptr) return;
  const std::string text = parameter->GetText();
  const size_t first = text.find('/');
  if (first == std::string::npos) return;
  const size_t second = text.find('/', first + 1);
  if (second == std::string::npos) return;
  const std::string tail = text.substr(second + 1);
  // "ABC/x/104" gives the prefix "ABC" and the tail "104", whose first character is dropped:
  // "ABC04.ini". The test for an empty tail is needed because substr(1) would raise on it.
  const std::string name = text.substr(0, first) + (tail.empty() ? "" : tail.substr(1)) + ".ini";
  const std::filesystem::path dir = rtl::ProgramDir();
  const std::filesystem::path path =
      IsPlainFileName(name) ? rtl::FindFileNoCase(dir, name) : dir / name;
  if (!IsPlainFileName(name) || !std::filesystem::is_regular_file(path))
    throw rtl::Exception("File:" + (dir / name).string() + " not found!");
  factory_->Append(path);
}

void TDeviceServices::OpenFile(const std::string& levelName, TConfigReader& file) {
  // CheckRelease below words its message by the port, so this must come before it.
  port_ = PortOffline;
  if (levelName == "Service")
    SetAccessMasks(kServiceRead, kServiceWrite);
  else if (levelName == "Developer")
    SetAccessMasks(kDeveloperRead, kDeveloperWrite);
  else
    SetAccessMasks(kUserRead, kUserWrite);
  const TConfigurationHeader header = ReadHeaderAfterClassLine(file);
  if (!header.IsFullConfiguration()) throw EWrongSaveAttribute("Invalid File!");
  // The first listed file is the base description and the others are application descriptions. An
  // empty list leaves an empty name, which CheckRelease refuses.
  const std::string base = header.files.empty() ? "" : header.files.front();
  SetTreeName(base);
  CheckRelease(base);
  const std::filesystem::path dir = rtl::ProgramDir();
  const std::filesystem::path basePath = rtl::FindFileNoCase(dir, base);
  if (!IsPlainFileName(base) || !std::filesystem::is_regular_file(basePath))
    throw EFileNotFound(UpperCase(base) + " not found!");
  // The descriptions must all be in the factory before ReadValues runs, since the values are
  // matched against the parameters they define.
  factory_ = std::make_unique<TParameterFactory>(*this);
  if (header.factoryClass != TParameterFactory::kClassName) throw rtl::Exception("Invalid File");
  factory_->Load(basePath, TParameterFactory::ftFileValues);
  std::string missing;
  // A missing application description does not stop the loop; if several are missing, the message
  // names the last one.
  for (size_t i = 1; i < header.files.size(); ++i) {
    const std::filesystem::path path = rtl::FindFileNoCase(dir, header.files[i]);
    if (IsPlainFileName(header.files[i]) && std::filesystem::is_regular_file(path))
      factory_->Append(path);
    else
      missing = header.files[i];
  }
  factory_->SetIdTranslation(0, 0, 0);
  // Without one of its descriptions, the values that no loaded description
  // knows are passed over so that the rest still loads.
  TParameterFactory::TokenHandler passOver;
  if (!missing.empty())
    passOver = [](uint16_t, TConfigReader& lines, TParameterFactory&) { lines.NextLine(); };
  factory_->ReadValues(file, passOver, TParameterFactory::WriteMask::Ignore);
  // Set before the exception below, so a caller that catches EAppTreeNotFound still holds an open
  // object with the values that could be loaded.
  open_ = true;
  if (!missing.empty()) {
    throw EAppTreeNotFound(UpperCase(missing) + " not found!" +
                           " The parameter tree in this file couldn't be loaded." +
                           " Only parameters not belonging to this tree can be edited.");
  }
}

std::string TDeviceServices::ProductName() {
  if (factory_ == nullptr) return "";
  TParameter* product = factory_->FindParameter(kProductParameter);
  if (product == nullptr) return "";
  if (IsDevice()) {
    const std::string text = product->GetText();
    // Without a "/" the whole text is the name, because substr then runs to the end.
    if (!text.empty() && text[0] == 'Z') return text.substr(0, text.find('/'));
  }
  const TTreeNameParts parts = ParseTreeName(TreeName());
  std::string type = parts.type;
  if (type == "KX") {
    // The mere presence of a parameter refines the type, and kMotorNetParameter wins if both
    // exist. A tree name "100KX04.INI" thus gives "Z100-KN", "Z100-KM" or, with neither,
    // "Z100-KX".
    if (factory_->FindParameter(kMotorNetParameter) != nullptr)
      type = "KN";
    else if (factory_->FindParameter(kMotorParameter) != nullptr)
      type = "KM";
  }
  return "Z" + std::to_string(parts.number) + "-" + type;
}

bool TDeviceServices::IsControllerRunning() {
  if (!IsDevice()) return false;
  // A clear bit 0 of the status word means running. ReadValue raises if nothing has been opened
  // yet.
  return (ReadValue(kStatusWordAddress) & 1) == 0;
}

void TDeviceServices::RequireOpen() const {
  // Tests open_ alone; whether a controller stands behind port_ is for IsDevice() to say, which
  // IsControllerRunning asks first.
  if (!open_) throw rtl::Exception("Device not open!");
}

uint32_t TDeviceServices::ReadValue(uint32_t address) {
  RequireOpen();
  return link_.ReadValue(port_, address);
}

void TDeviceServices::WriteValue(uint32_t address, uint32_t value) {
  RequireOpen();
  link_.WriteValue(port_, address, value);
}

void TDeviceServices::WriteFlashValue(uint32_t address, uint32_t value) {
  RequireOpen();
  link_.WriteFlashValue(port_, address, value);
}

void TDeviceServices::StartProgram(uint32_t start) {
  RequireOpen();
  link_.StartProgram(port_, start);
}

void TDeviceServices::StopProgram() {
  RequireOpen();
  link_.StopProgram(port_);
}

void TDeviceServices::ResetDevice() {
  RequireOpen();
  link_.ResetDevice(port_);
}

void TDeviceServices::EraseSector(uint32_t sectorAddress) {
  RequireOpen();
  link_.EraseSector(port_, sectorAddress);
}

uint8_t TDeviceServices::GetFlashInfo(devicelink::TFlashInfo& info) {
  RequireOpen();
  return link_.GetFlashInfo(port_, info);
}

void TDeviceServices::LoadProgramFile(const std::string& fileName) {
  RequireOpen();
  // The last argument is toFlash, so programs loaded through this object go to flash.
  link_.LoadProgramFile(port_, fileName, true);
}

std::string ModelOfDriveType(uint16_t code) {
  for (const DriveModel& entry : kDriveModels) {
    if (entry.code == code) return entry.model;
  }
  // An empty result instead of an exception leaves it to the caller to decide what an unknown code
  // means.
  return "";
}

TTreeNameParts ParseTreeName(const std::string& name) {
  const auto invalid = [&name] {
    return rtl::Exception("Internal error: incorrect tree name " + name);
  };
  size_t i = 0;
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
  // Two characters for the type and two for the release must follow the digits, so the substr
  // calls below stay in range. "1030KP04.INI" has i = 4 and splits into 1030, "KP" and 4; whatever
  // follows the release is ignored.
  if (i + 4 > name.size()) throw invalid();
  const std::optional<int> number = rtl::TryStrToInt(name.substr(0, i));
  const std::optional<int> release = rtl::TryStrToInt(name.substr(i + 2, 2));
  // A name without leading digits ends here, since an empty text does not convert to a number.
  if (!number || !release) throw invalid();
  return TTreeNameParts{*number, name.substr(i, 2), *release};
}

}  // namespace dalu::parameters
