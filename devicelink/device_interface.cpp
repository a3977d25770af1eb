/*
 * Opens the way to the controllers in small polled steps, then passes reads, writes, program
 * control and downloads on to the client device. OpenStep goes from connecting through reading the
 * port keys and opening the ports to listing the nodes, which sets opened_. After that a device
 * operation first runs CheckOpened and then lets Raise turn a bad result byte into an exception,
 * so a normal return means success. The identification getters decode bit fields of words fetched
 * through Read, and LoaderProgress carries the file loader's progress to the dialogs and a cancel
 * request back.
 */
#include "devicelink/device_interface.h"

#include <algorithm>
#include <cctype>

#include "devicelink/client_device.h"
#include "devicelink/dalu_interface.h"
#include "devicelink/device_codes.h"
#include "platform/profile/ini_file.h"

namespace dalu::devicelink {
namespace {

constexpr std::int32_t kIdentificationAddress = 0x200680;
constexpr std::int32_t kVersionAddress = 0x200682;
constexpr std::int32_t kMonitorVersionAddress = 0x20C;
constexpr std::int32_t kMonitorRevisionAddress = 0x20E;
constexpr std::int32_t kMonitorSubrevisionAddress = 0x210;
constexpr std::int32_t kErrorLogPointerAddress = 0x20004C;
constexpr std::int32_t kReleaseTextAddress = 0x9FE40;
constexpr std::size_t kMaxTextLength = 255;
constexpr const char* kDevicesSection = "devices";

// The lambda takes unsigned char because std::toupper is undefined for negative values, which a
// plain char above 127 can be.
std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Accepts both separators, so "C:\data/new.grd" gives "new.grd"; a path without a separator comes
// back whole.
std::string FileNameOnly(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Two characters from the low and the second byte of a value.
std::string TwoCharacters(std::int32_t value) {
  // The braces build the string from a list of characters, so it has length two even when a byte
  // is zero. 0x3231 gives "12", low byte first.
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

}  // namespace

std::unique_ptr<TDeviceInterface> DeviceInterface;

// dialogs_ is bound to either the caller's dialogs or the member consoleDialogs_, so setup_ and
// consoleDialogs_ must stay declared before it in the class.
TDeviceInterface::TDeviceInterface(Setup setup)
    : setup_(std::move(setup)),
      dialogs_(setup_.dialogs != nullptr ? *setup_.dialogs : consoleDialogs_) {
  auto link = std::make_unique<TDaluInterface>(dialogs_);
  device_ = std::make_unique<TClientDevice>(*link);
  // Moving the pointer hands over ownership only; the link object stays at its address, so the
  // reference given to the client device above remains valid.
  link_ = std::move(link);
  CreateLoaders();
}

TDeviceInterface::TDeviceInterface(Setup setup, std::unique_ptr<ServerConnector> link,
                                   std::unique_ptr<TAbstractDevice> device)
    : setup_(std::move(setup)),
      dialogs_(setup_.dialogs != nullptr ? *setup_.dialogs : consoleDialogs_),
      link_(std::move(link)),
      device_(std::move(device)) {
  CreateLoaders();
}

// Needs device_ to be set, as the loaders and the eraser are built on it. Only fileLoader_ reports
// to the download window; readerLoader_ gets its progress callback from the caller at each load.
void TDeviceInterface::CreateLoaders() {
  fileLoader_ = std::make_unique<TProgramLoader>(*device_);
  fileLoader_->SetOnProgress(
      [this](std::uint8_t kind, const std::string& fileName, std::uint8_t percent, bool& cancel) {
        LoaderProgress(kind, fileName, percent, cancel);
      });
  readerLoader_ = std::make_unique<TProgramLoader>(*device_);
  eraser_ = std::make_unique<TProgramEraser>(*device_);
}

// The device is freed before the link it was registered with, and its users
// before the device.
TDeviceInterface::~TDeviceInterface() {
  eraser_.reset();
  readerLoader_.reset();
  fileLoader_.reset();
  device_.reset();
}

// Does one step a call and returns true only from the call that lists the nodes. The state then
// stays at ListingNodes, so a further call would list them afresh.
bool TDeviceInterface::OpenStep() {
  switch (state_) {
    case OpenState::Connecting:
      // Until ConnectStep reports success the state is unchanged, and the next poll calls it
      // again.
      if (link_->ConnectStep("DALUSERV", "ANNOUNCE")) state_ = OpenState::ReadingKeys;
      return false;
    case OpenState::ReadingKeys:
      deviceKeys_ = profile::IniFile(setup_.settingsFile).ReadSection(kDevicesSection);
      keyIndex_ = 0;
      state_ = OpenState::OpeningPorts;
      return false;
    case OpenState::OpeningPorts:
      OpenNextPort();
      return false;
    case OpenState::ListingNodes:
      ListNodes();
      return true;
  }
  return false;
}

// Tries a single port a call. An empty section, or an index past the last key, moves straight on
// to listing the nodes.
void TDeviceInterface::OpenNextPort() {
  if (static_cast<int>(keyIndex_) >= deviceKeys_.Count()) {
    state_ = OpenState::ListingNodes;
    return;
  }
  const std::string port =
      profile::IniFile(setup_.settingsFile)
          .ReadString(kDevicesSection, deviceKeys_[static_cast<int>(keyIndex_)], "");
  std::string answer;
  // Goes to device_ directly, with node 0, because this class's own ExecuteCommand would throw
  // while opened_ is still false.
  const std::uint8_t result =
      device_->ExecuteCommand(0, "OpenDevice " + port, answer, kMaxTextLength);
  // The user is asked only after a failure. Abort gives up this port and goes on to the next one;
  // another choice leaves keyIndex_ alone, so the next poll tries the same port again.
  if (result == resOk ||
      dialogs_.AskOpenDeviceFailed("Can't open device " + port) == OpenDeviceChoice::Abort)
    ++keyIndex_;
}

void TDeviceInterface::ListNodes() {
  devices_.Clear();
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int node = 1; node <= 255; ++node) {
    std::string name;
    // A node that answers with an error is left out of the list without an exception.
    if (device_->GetDeviceName(static_cast<std::uint8_t>(node), name, kMaxTextLength) == resOk)
      devices_.Append(static_cast<std::uint8_t>(node), name);
  }
  // Set even when no node answered; opened means the sequence has finished, not that a device was
  // found.
  opened_ = true;
}

void TDeviceInterface::CheckOpened() const {
  if (!opened_) throw rtl::Exception("Device interface not open");
}

void TDeviceInterface::Raise(std::uint8_t result) {
  if (result != resOk) throw rtl::Exception(DeviceResultText(result));
}

void TDeviceInterface::GetDeviceNames(ListBoxItems& listBox) const {
  CheckOpened();
  devices_.AddNamesTo(listBox);
}

void TDeviceInterface::ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value) {
  CheckOpened();
  Raise(device_->ReadValue(node, address, value));
}

void TDeviceInterface::WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) {
  CheckOpened();
  Raise(device_->WriteValue(node, address, value));
}

void TDeviceInterface::WriteFlashValue(std::uint8_t node, std::int32_t address,
                                       std::int32_t value) {
  CheckOpened();
  Raise(device_->WriteFlashValue(node, address, value));
}

void TDeviceInterface::StartProgram(std::uint8_t node, std::int32_t address) {
  CheckOpened();
  Raise(device_->StartProgram(node, address));
}

void TDeviceInterface::StopProgram(std::uint8_t node) {
  CheckOpened();
  Raise(device_->StopProgram(node));
}

void TDeviceInterface::ResetDevice(std::uint8_t node) {
  CheckOpened();
  Raise(device_->ResetDevice(node));
}

void TDeviceInterface::EraseSector(std::uint8_t node, std::int32_t address) {
  CheckOpened();
  Raise(device_->EraseSector(node, address));
}

void TDeviceInterface::ExecuteCommand(std::uint8_t node, const std::string& command,
                                      std::string& answer, std::size_t maxLength) {
  CheckOpened();
  Raise(device_->ExecuteCommand(node, command, answer, maxLength));
}

// The return value is resOk whenever the call returns; failures leave as exceptions.
std::uint8_t TDeviceInterface::GetFlashInfo(std::uint8_t node, TFlashInfo& info) {
  CheckOpened();
  Raise(device_->GetFlashInfo(node, info));
  return resOk;
}

void TDeviceInterface::LoadProgramFile(std::uint8_t node, const std::string& fileName,
                                       bool toFlash) {
  CheckOpened();
  // A cancel left over from an earlier download would otherwise stop this one at its first
  // progressItem.
  dialogs_.ClearDownloadCancelled();
  Raise(fileLoader_->Load(node, fileName, toFlash));
}

void TDeviceInterface::LoadFromReader(std::uint8_t node, TAbstractHexReader& reader, bool toFlash,
                                      TProgressCallback progress) {
  CheckOpened();
  dialogs_.ClearDownloadCancelled();
  Raise(readerLoader_->LoadFromReader(node, reader, toFlash, std::move(progress)));
}

void TDeviceInterface::EraseForReader(std::uint8_t node, TBlockBounds& image,
                                      TProgressCallback progress) {
  CheckOpened();
  dialogs_.ClearDownloadCancelled();
  Raise(eraser_->Erase(node, image, std::move(progress)));
}

std::int32_t TDeviceInterface::Read(std::uint8_t node, std::int32_t address) {
  std::int32_t value = 0;
  ReadValue(node, address, value);
  return value;
}

// The block counts as found unless the top four bits of the low 16 are all ones: 0x1A53 passes,
// 0xF123 does not.
bool TDeviceInterface::ProtectedBlockFound(std::uint8_t node) {
  return (Read(node, kIdentificationAddress) & 0xF000) != 0xF000;
}

// Nothing is cached: each call reads the identification word for the check and then the wanted
// address, so a getter costs two device reads.
std::int32_t TDeviceInterface::ReadIdentification(std::uint8_t node, std::int32_t address) {
  if (!ProtectedBlockFound(node))
    throw rtl::Exception("Internal error: protected block not found!");
  return Read(node, address);
}

std::uint8_t TDeviceInterface::GetDeviceClass(std::uint8_t node) {
  // Takes bits 4 to 11, the cast dropping what lies above: 0x1A53 gives 0xA5.
  return static_cast<std::uint8_t>(ReadIdentification(node, kIdentificationAddress) >> 4);
}

std::uint8_t TDeviceInterface::GetDriveChannels(std::uint8_t node) {
  // The low four bits look like a mask with one bit a channel, but only 1, 3 and 15 are accepted;
  // another pattern gives 0.
  switch (ReadIdentification(node, kIdentificationAddress) & 0x0F) {
    case 1:
      return 1;
    case 3:
      return 2;
    case 15:
      return 4;
    default:
      return 0;
  }
}

std::uint8_t TDeviceInterface::GetDeviceVersion(std::uint8_t node) {
  // Version and revision share one word: 0x0312 gives version 3 here and revision 0x12 in
  // GetDeviceRevision.
  return static_cast<std::uint8_t>(ReadIdentification(node, kVersionAddress) >> 8);
}

std::uint8_t TDeviceInterface::GetDeviceRevision(std::uint8_t node) {
  return static_cast<std::uint8_t>(ReadIdentification(node, kVersionAddress));
}

std::uint16_t TDeviceInterface::GetMonitorVersion(std::uint8_t node) {
  return static_cast<std::uint16_t>(ReadIdentification(node, kMonitorVersionAddress));
}

std::uint16_t TDeviceInterface::GetMonitorRevision(std::uint8_t node) {
  return static_cast<std::uint16_t>(ReadIdentification(node, kMonitorRevisionAddress));
}

std::uint16_t TDeviceInterface::GetMonitorSubrevision(std::uint8_t node) {
  return static_cast<std::uint16_t>(ReadIdentification(node, kMonitorSubrevisionAddress));
}

bool TDeviceInterface::CheckErrorLog(std::uint8_t node) {
  // Checked here as well as in Read, because the NEWINSTALL parameter returns early without
  // touching the device.
  CheckOpened();
  const bool newInstall =
      std::any_of(setup_.parameters.begin(), setup_.parameters.end(),
                  [](const std::string& p) { return UpperCase(p) == "NEWINSTALL"; });
  if (newInstall) return false;
  // The mask ignores bits 4 to 7 and those above 15, so 0x0700 and 0x0730 both give true while
  // 0x0701 gives false.
  return (Read(node, kErrorLogPointerAddress) & 0xFF0F) == 0x0700;
}

// Joins four characters from two words, two addresses apart. It uses Read, so no valid
// identification block is required.
std::string TDeviceInterface::GetReleaseInfo(std::uint8_t node) {
  return TwoCharacters(Read(node, kReleaseTextAddress)) +
         TwoCharacters(Read(node, kReleaseTextAddress + 2));
}

void TDeviceInterface::LoaderProgress(std::uint8_t kind, const std::string& fileName,
                                      std::uint8_t percent, bool& cancel) {
  switch (kind) {
    case progressStart:
      dialogs_.SetDownloadGauge(0);
      dialogs_.ShowDownload("Loading: " + FileNameOnly(fileName));
      // The main window stays disabled until progressEnd arrives, so each start needs its matching
      // end.
      dialogs_.EnableMainWindow(false);
      break;
    case progressEnd:
      dialogs_.EnableMainWindow(true);
      dialogs_.HideDownload();
      dialogs_.DefaultBeep();
      break;
    case progressItem:
      dialogs_.SetDownloadGauge(percent);
      if (dialogs_.DownloadCancelled()) {
        // The flag is only ever set here, never cleared, so a cancel already requested by the
        // loader is kept.
        cancel = true;
        dialogs_.SetDownloadGauge(0);
      }
      break;
    default:
      break;
  }
}

}  // namespace dalu::devicelink
