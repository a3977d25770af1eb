#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <type_traits>

#include "devicelink/device_interface.h"
#include "devicelink/program_loader.h"
#include "script/char_file.h"
#include "script/procedures.h"

namespace dalu::shell {

// The extension of a file name, with its dot, in upper case; empty when the
// name has none.
std::string UpperExtension(const std::string& fileName);

// The host procedures that a package runs with: they reach the package's own
// sections, the installer's log and the controller being installed. Each
// takes its operands from the operand stack and leaves its results there;
// the device interface raises its errors, which end the script.

// The procedures that address the controller the package runs for.
class TSLDeviceProcedure : public script::TSLInternalProcedure {
public:
  TSLDeviceProcedure(devicelink::TDeviceInterface& device, std::uint8_t deviceIndex)
      : device_(device), deviceIndex_(deviceIndex) {}

protected:
  devicelink::TDeviceInterface& Device() const { return device_; }
  std::uint8_t DeviceIndex() const { return deviceIndex_; }

private:
  devicelink::TDeviceInterface& device_;
  std::uint8_t deviceIndex_;
};

// download: file name (string) →. Loads that section of the package
// ("FileArchive", indexed by "FileIndexer") by its extension: .H86/.HEX into
// flash after stopping the program and erasing the sectors it covers,
// .GRD/.GR2 and .HEM into memory.
class TSLDownloadProcedure : public TSLDeviceProcedure {
public:
  static constexpr const char* kClassName = "TSLDownloadProcedure";
  TSLDownloadProcedure(devicelink::TDeviceInterface& device, std::uint8_t deviceIndex,
                       devicelink::TProgressCallback progress)
      : TSLDeviceProcedure(device, deviceIndex), progress_(std::move(progress)) {}
  const char* ClassName() const override { return kClassName; }
  void Execute(script::TSLInterpreter& interpreter) override;

private:
  void LoadProgram(script::TSLCharFile& archive, const std::string& name);
  void LoadGrid(script::TSLCharFile& archive, const std::string& name);
  void LoadMemoryImage(script::TSLCharFile& archive, const std::string& name);

  devicelink::TProgressCallback progress_;
};

// openfile: file name (string) → file. The file is opened for reading; an
// open that fails is not reported here (the file then reads as empty).
class TSLOpenFileProcedure : public script::TSLInternalProcedure {
public:
  static constexpr const char* kClassName = "TSLOpenFileProcedure";
  const char* ClassName() const override { return kClassName; }
  void Execute(script::TSLInterpreter& interpreter) override;
};

// indexfile: file → its section index.
class TSLIndexFileProcedure : public script::TSLInternalProcedure {
public:
  static constexpr const char* kClassName = "TSLIndexFileProcedure";
  const char* ClassName() const override { return kClassName; }
  void Execute(script::TSLInterpreter& interpreter) override;
};

// start: address (integer) →. Starts the controller's program there.
class TSLStartProcedure : public TSLDeviceProcedure {
public:
  static constexpr const char* kClassName = "TSLStartProcedure";
  using TSLDeviceProcedure::TSLDeviceProcedure;
  const char* ClassName() const override { return kClassName; }
  void Execute(script::TSLInterpreter& interpreter) override;
};

// sleep: milliseconds (integer) →. Waits without handling any event: the
// thread blocks until the deadline of the tick source.
class TSLSleepProcedure : public script::TSLInternalProcedure {
public:
  static constexpr const char* kClassName = "TSLSleepProcedure";
  const char* ClassName() const override { return kClassName; }
  void Execute(script::TSLInterpreter& interpreter) override;
};

// log: text (string) →. The installer's log gets the text as a line.
class TSLLogProcedure : public script::TSLInternalProcedure {
public:
  static constexpr const char* kClassName = "TSLLogProcedure";
  explicit TSLLogProcedure(std::function<void(const std::string&)> logLine)
      : logLine_(std::move(logLine)) {}
  const char* ClassName() const override { return kClassName; }
  void Execute(script::TSLInterpreter& interpreter) override;

private:
  std::function<void(const std::string&)> logLine_;
};

// readmemory: address (integer) → the value read (integer).
class TSLReadMemoryProcedure : public TSLDeviceProcedure {
public:
  static constexpr const char* kClassName = "TSLReadMemoryProcedure";
  using TSLDeviceProcedure::TSLDeviceProcedure;
  const char* ClassName() const override { return kClassName; }
  void Execute(script::TSLInterpreter& interpreter) override;
};

// The identification procedures: → integer (CheckErrorLog 1 or 0,
// ReleaseInfo a 4-character string), each one query of the device interface.
class TSLDeviceQueryProcedure : public TSLDeviceProcedure {
public:
  using TSLDeviceProcedure::TSLDeviceProcedure;

protected:
  static void PushResult(script::TSLInterpreter& interpreter, std::int32_t value);
  static void PushResult(script::TSLInterpreter& interpreter, bool value);
  static void PushResult(script::TSLInterpreter& interpreter, const std::string& value);
};

template <const char* Name, auto Query>
class TSLDeviceQuery : public TSLDeviceQueryProcedure {
public:
  static constexpr const char* kClassName = Name;
  using TSLDeviceQueryProcedure::TSLDeviceQueryProcedure;
  const char* ClassName() const override { return kClassName; }
  void Execute(script::TSLInterpreter& interpreter) override {
    auto result = (Device().*Query)(DeviceIndex());
    if constexpr (std::is_integral_v<decltype(result)> && !std::is_same_v<decltype(result), bool>)
      PushResult(interpreter, static_cast<std::int32_t>(result));
    else
      PushResult(interpreter, result);
  }
};

inline constexpr char kDeviceClassName[] = "TSLDeviceClassProcedure";
inline constexpr char kDeviceVersionName[] = "TSLDeviceVersionProcedure";
inline constexpr char kDeviceRevisionName[] = "TSLDeviceRevisionProcedure";
inline constexpr char kMonitorVersionName[] = "TSLMonitorVersionProcedure";
inline constexpr char kMonitorRevisionName[] = "TSLMonitorRevisionProcedure";
inline constexpr char kMonitorSubrevisionName[] = "TSLMonitorSubrevisionProcedure";
inline constexpr char kDriveChannelsName[] = "TSLDriveChannelsProcedure";
inline constexpr char kCheckErrorLogName[] = "TSLCheckErrorLogProcedure";
inline constexpr char kReleaseInfoName[] = "TSLReleaseInfoProcedure";

using TSLDeviceClassProcedure = TSLDeviceQuery<kDeviceClassName, &devicelink::TDeviceInterface::GetDeviceClass>;
using TSLDeviceVersionProcedure = TSLDeviceQuery<kDeviceVersionName, &devicelink::TDeviceInterface::GetDeviceVersion>;
using TSLDeviceRevisionProcedure = TSLDeviceQuery<kDeviceRevisionName, &devicelink::TDeviceInterface::GetDeviceRevision>;
using TSLMonitorVersionProcedure = TSLDeviceQuery<kMonitorVersionName, &devicelink::TDeviceInterface::GetMonitorVersion>;
using TSLMonitorRevisionProcedure = TSLDeviceQuery<kMonitorRevisionName, &devicelink::TDeviceInterface::GetMonitorRevision>;
using TSLMonitorSubrevisionProcedure =
    TSLDeviceQuery<kMonitorSubrevisionName, &devicelink::TDeviceInterface::GetMonitorSubrevision>;
using TSLDriveChannelsProcedure = TSLDeviceQuery<kDriveChannelsName, &devicelink::TDeviceInterface::GetDriveChannels>;
// 0 without a read when the program was started with NEWINSTALL.
using TSLCheckErrorLogProcedure = TSLDeviceQuery<kCheckErrorLogName, &devicelink::TDeviceInterface::CheckErrorLog>;
using TSLReleaseInfoProcedure = TSLDeviceQuery<kReleaseInfoName, &devicelink::TDeviceInterface::GetReleaseInfo>;

}  // namespace dalu::shell
