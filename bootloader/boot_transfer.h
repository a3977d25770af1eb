#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bootloader/boot_console.h"
#include "platform/dos/com_driver.h"

namespace dalu::bootloader {

// Time-outs of the transfer, in milliseconds.
inline constexpr std::uint32_t kNullAnswerMs = 2000;
inline constexpr std::uint32_t kLoaderAnswerMs = 10000;
inline constexpr std::uint32_t kLineAnswerMs = 2000;
// How long the send ring may stay full before the line counts as stuck.
inline constexpr std::uint32_t kSendRoomMs = 2000;
// The longest program line that is sent (what the loader's line buffer takes).
inline constexpr std::size_t kMaxProgramLine = 255;

// The three steps of the boot-strap transfer over an open driver. Each
// answers whether it succeeded; failures are written through the console
// and set its error flag.
class BootTransfer {
public:
  BootTransfer(dos::ComDriver& driver, BootConsole& console) : driver_(driver), console_(console) {}

  // The NUL byte, the target's identification byte, then the pre-loader.
  bool SendPreloader(const std::string& fileName);
  bool SendLoader(const std::string& fileName);
  // The loader's ready byte, then the program's lines with their answers.
  bool SendUserProgram(const std::string& fileName);

private:
  bool SendRawFile(std::ifstream& in, const std::string& fileName, const std::string& kind);
  bool SendByte(std::uint8_t byte, const std::string& kind);
  bool SendProgramLine(const std::string& line);
  std::optional<std::uint8_t> AwaitByte(std::uint32_t timeoutMs);
  void LineError(const std::string& text);

  dos::ComDriver& driver_;
  BootConsole& console_;
  std::uint16_t progressCounter_ = 0;
};

}  // namespace dalu::bootloader
