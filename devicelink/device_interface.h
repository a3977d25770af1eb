#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devicelink/abstract_device.h"
#include "devicelink/device_list.h"
#include "devicelink/link_dialogs.h"
#include "devicelink/program_eraser.h"
#include "devicelink/program_loader.h"
#include "devicelink/server_connector.h"
#include "platform/rtl/string_list.h"

namespace dalu::devicelink {

// The configuration program's one door to the controllers. It owns the link
// to the server and the client device; OpenStep, polled from idle time,
// connects, opens the ports of the settings file and lists the nodes. Every
// other operation requires the open sequence to have finished and raises a
// device error as an exception carrying the result's text.
class TDeviceInterface {
public:
  struct Setup {
    // The settings file whose section "devices" names the ports to open.
    std::filesystem::path settingsFile;
    // The program's command-line parameters (without the program name).
    std::vector<std::string> parameters;
    // The boxes and the download window; null: ConsoleLinkDialogs.
    LinkDialogs* dialogs = nullptr;
  };

  // The real link: the DDE client link and the client device on it.
  explicit TDeviceInterface(Setup setup);
  // Any link and device (tests).
  TDeviceInterface(Setup setup, std::unique_ptr<ServerConnector> link,
                   std::unique_ptr<TAbstractDevice> device);
  ~TDeviceInterface();
  TDeviceInterface(const TDeviceInterface&) = delete;
  TDeviceInterface& operator=(const TDeviceInterface&) = delete;

  bool OpenStep();
  bool Opened() const { return opened_; }
  const TDeviceList& Devices() const { return devices_; }
  void GetDeviceNames(ListBoxItems& listBox) const;

  void ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value);
  void WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value);
  void WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t value);
  void StartProgram(std::uint8_t node, std::int32_t address);
  void StopProgram(std::uint8_t node);
  void ResetDevice(std::uint8_t node);
  void EraseSector(std::uint8_t node, std::int32_t address);
  void ExecuteCommand(std::uint8_t node, const std::string& command, std::string& answer,
                      std::size_t maxLength);
  std::uint8_t GetFlashInfo(std::uint8_t node, TFlashInfo& info);

  // Downloads and the erase before one; each clears the download window's
  // cancel flag first.
  void LoadProgramFile(std::uint8_t node, const std::string& fileName, bool toFlash);
  void LoadFromReader(std::uint8_t node, TAbstractHexReader& reader, bool toFlash,
                      TProgressCallback progress);
  void EraseForReader(std::uint8_t node, TBlockBounds& image, TProgressCallback progress);

  // The identification block of a controller.
  bool ProtectedBlockFound(std::uint8_t node);
  std::uint8_t GetDeviceClass(std::uint8_t node);
  std::uint8_t GetDriveChannels(std::uint8_t node);
  std::uint8_t GetDeviceVersion(std::uint8_t node);
  std::uint8_t GetDeviceRevision(std::uint8_t node);
  std::uint16_t GetMonitorVersion(std::uint8_t node);
  std::uint16_t GetMonitorRevision(std::uint8_t node);
  std::uint16_t GetMonitorSubrevision(std::uint8_t node);
  bool CheckErrorLog(std::uint8_t node);
  std::string GetReleaseInfo(std::uint8_t node);

  // Progress of the file loader, shown in the download window.
  void LoaderProgress(std::uint8_t kind, const std::string& fileName, std::uint8_t percent,
                      bool& cancel);

private:
  enum class OpenState : std::uint8_t { Connecting, ReadingKeys, OpeningPorts, ListingNodes };

  void CheckOpened() const;
  // Raises the text of a result other than 0.
  static void Raise(std::uint8_t result);
  std::int32_t Read(std::uint8_t node, std::int32_t address);
  // Reads an identification word, which needs a valid block.
  std::int32_t ReadIdentification(std::uint8_t node, std::int32_t address);
  void CreateLoaders();
  void OpenNextPort();
  void ListNodes();

  Setup setup_;
  ConsoleLinkDialogs consoleDialogs_;
  LinkDialogs& dialogs_;
  std::unique_ptr<ServerConnector> link_;
  std::unique_ptr<TAbstractDevice> device_;
  std::unique_ptr<TProgramLoader> fileLoader_;
  std::unique_ptr<TProgramLoader> readerLoader_;
  std::unique_ptr<TProgramEraser> eraser_;
  OpenState state_ = OpenState::Connecting;
  bool opened_ = false;
  rtl::StringList deviceKeys_;
  std::size_t keyIndex_ = 0;
  TDeviceList devices_;
};

// The program's one device interface; the program creates it once its event
// loop exists and drops it before the loop ends.
extern std::unique_ptr<TDeviceInterface> DeviceInterface;

}  // namespace dalu::devicelink
