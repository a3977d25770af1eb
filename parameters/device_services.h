#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "parameters/device_link.h"

namespace dalu::parameters {

class TConfigReader;
class TParameterFactory;

// Device index byte: which controller a tool works with.
inline constexpr uint8_t PortServer = 0;      // the communication server itself
inline constexpr uint8_t PortFirstCan = 128;  // 128-254: CAN id (value - 128)
inline constexpr uint8_t PortOffline = 255;   // an offline configuration file

// One logged-in controller, or one configuration file opened without a
// controller: its device index, access masks, store flag and parameter
// description, and the guarded forwards of every memory, flash and program
// operation to the device link.
class TDeviceServices {
public:
  static constexpr uint32_t kStatusWordAddress = 0x0000FD80;
  static constexpr uint32_t kTreeRecordsAddress = 0x00108000;
  // Without an end record the scan gives up after this many records.
  static constexpr int kMaxTreeRecords = 1024;

  explicit TDeviceServices(DeviceLink& link);
  ~TDeviceServices();
  TDeviceServices(const TDeviceServices&) = delete;
  TDeviceServices& operator=(const TDeviceServices&) = delete;

  // Opens a controller with its full parameter description and its
  // application descriptions.
  void OpenDevice(uint8_t port);
  // Opens a controller without a description (memory, flash and program
  // operations only).
  void SetPortOpen(uint8_t port);
  // Opens a full configuration file without a controller, at the access
  // level of that name ("Service", "Developer", else User). The file has
  // been read up to its first line. A missing application description is
  // reported (EAppTreeNotFound) after the rest has been loaded.
  void OpenFile(const std::string& levelName, TConfigReader& file);

  uint8_t Port() const { return port_; }
  bool IsDevice() const { return port_ != PortOffline; }
  bool IsOpen() const { return open_; }

  void GetAccessMasks(uint16_t& readMask, uint16_t& writeMask) const;
  void SetAccessMasks(uint16_t readMask, uint16_t writeMask);
  uint16_t ReadMask() const { return readMask_; }
  uint16_t WriteMask() const { return writeMask_; }

  void SetStoreFlag() { storeFlag_ = true; }
  void ClearStoreFlag() { storeFlag_ = false; }
  bool StoreFlag() const { return storeFlag_; }

  // The description file name of the controller, read from its tree records
  // on first use.
  const std::string& TreeName();
  void SetTreeName(const std::string& name);
  // Refuses description releases before 03.
  void CheckRelease(const std::string& fileName) const;

  std::string ProductName();
  bool IsControllerRunning();

  // Nil until a description is opened.
  TParameterFactory* Factory() const { return factory_.get(); }

  uint32_t ReadValue(uint32_t address);
  void WriteValue(uint32_t address, uint32_t value);
  void WriteFlashValue(uint32_t address, uint32_t value);
  void StartProgram(uint32_t start);
  void StopProgram();
  void ResetDevice();
  void EraseSector(uint32_t sectorAddress);
  uint8_t GetFlashInfo(devicelink::TFlashInfo& info);
  void LoadProgramFile(const std::string& fileName);

private:
  void RequireOpen() const;
  std::string ReadTreeName();
  void LoadAppTree(uint16_t parameterId);

  DeviceLink& link_;
  std::unique_ptr<TParameterFactory> factory_;
  bool open_ = false;
  bool treeNameKnown_ = false;
  std::string treeName_;
  uint8_t port_ = 0;
  uint16_t readMask_ = 0;
  uint16_t writeMask_ = 0;
  bool storeFlag_ = false;
};

// The parts of a description file name such as 100KX04.INI: size number,
// two-letter type code and release.
struct TTreeNameParts {
  int number = 0;
  std::string type;
  int release = 0;
};
TTreeNameParts ParseTreeName(const std::string& name);

// The model of a drive-type code of the tree records ("100KX"), or empty.
std::string ModelOfDriveType(uint16_t code);

}  // namespace dalu::parameters
