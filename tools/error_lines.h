#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::tools {

// The texts of the error inspector's four views, read from the controller's
// words through the device services: the error log ring, the errors, the
// warnings and the I/O status, each with the controller's state where the
// view shows it.
class TErrorLines {
public:
  static constexpr std::uint32_t kLogPointer = 0x20004C;
  static constexpr std::uint32_t kLogRing = 0x200700;
  static constexpr int kLogEntries = 16;
  static constexpr int kEntryBytes = 16;
  // "%5.5d:%2.2d:%2.2d" and five blanks: where the texts of a log line start.
  static constexpr int kLogTimeWidth = 16;

  explicit TErrorLines(parameters::TDeviceServices& services) : services_(services) {}

  // The log's entries, newest first; nothing when the pointer lies outside
  // the ring or between two entries.
  std::vector<std::string> ErrorLog();
  // The error that caused the transition to the error state and the pending
  // errors, below the controller's state.
  std::vector<std::string> Errors();
  std::vector<std::string> Warnings();
  std::vector<std::string> IoStatus();
  // The pointer back to the ring's start and every word of the ring zero:
  // 129 writes.
  void ClearErrorLog();

  // The addresses of the log's entries within page $20, newest first.
  static std::vector<std::uint16_t> LogEntryAddresses(std::uint16_t pointer);

private:
  std::uint16_t Read(std::uint32_t address);
  bool FirmwareStopped();
  std::string LogLine(std::uint16_t entry);
  void AddErrors(std::vector<std::string>& lines, std::uint32_t systemWord, std::uint32_t driveBase);
  void AddWarnings(std::vector<std::string>& lines, bool sinceRun);
  void PutControllerState(std::vector<std::string>& lines);
  // The application error's text, empty when the descriptions have none.
  std::string AppErrorText(std::uint16_t code) const;

  parameters::TDeviceServices& services_;
};

}  // namespace dalu::tools
