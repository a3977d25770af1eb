/*
 * Carries out the serial dialogue that puts a program on the target: pre-loader, loader, then the
 * program text. The steps must run in that order, since SendUserProgram waits for a byte from the
 * loader that SendLoader has just delivered. The two raw files go out through SendRawFile without
 * answers, while each program line waits for a one-byte reply. Every outgoing byte passes through
 * SendByte, which waits while the send ring is full. Failures on the line return false with an
 * error written; file trouble is thrown as rtl::EInOutError.
 */
#include "bootloader/boot_transfer.h"

#include <array>
#include <fstream>

#include "bootloader/boot_files.h"
#include "bootloader/program_file.h"
#include "platform/rtl/exception.h"

namespace dalu::bootloader {
namespace {

constexpr std::uint8_t kNull = 0x00;
constexpr std::uint8_t kLoaderReady = 14;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr unsigned kLinesPerDot = 4;

// The file as found on disk; the names were checked before the port opened,
// so a file that has gone since is an input error.
std::filesystem::path ExistingFile(const std::string& name, const std::string& kind) {
  const auto path = OpenableFile(name);
  if (!path) throw rtl::EInOutError("Can not open " + kind + " file (" + name + ")");
  return *path;
}

}  // namespace

bool BootTransfer::SendPreloader(const std::string& fileName) {
  console_.Line("Sending Preloader (" + fileName + ")");
  std::ifstream preloader(ExistingFile(fileName, "Preloader"), std::ios::binary);
  // Bytes received earlier are dropped, so that the answer read below belongs to the NUL.
  driver_.FlushReceive();
  if (!SendByte(kNull, "Preloader")) return false;
  const auto answer = AwaitByte(kNullAnswerMs);
  if (!answer) {
    console_.Error("No response to NULL character");
    return false;
  }
  // Any byte counts as an answer; its value is shown but not compared with anything.
  console_.Line("Response to NULL character: " + std::to_string(*answer));
  return SendRawFile(preloader, fileName, "Preloader");
}

bool BootTransfer::SendLoader(const std::string& fileName) {
  console_.Line("Sending Loader (" + fileName + ")");
  std::ifstream loader(ExistingFile(fileName, "Loader"), std::ios::binary);
  driver_.FlushReceive();
  return SendRawFile(loader, fileName, "Loader");
}

bool BootTransfer::SendUserProgram(const std::string& fileName) {
  console_.Line("Sending Userprogram (" + fileName + ")");
  // The receive ring is not flushed here, unlike in the other two steps: the ready byte may
  // already have arrived, and a flush would lose it.
  const auto ready = AwaitByte(kLoaderAnswerMs);
  if (!ready) {
    console_.Error("No response from loader (flash problem?)");
    return false;
  }
  if (*ready != kLoaderReady) {
    console_.Error("Wrong loader response (flash problem?) " + std::to_string(*ready));
    return false;
  }
  ProgramFileReader program(ExistingFile(fileName, "Program"));
  while (const auto line = program.NextLine()) {
    if (!SendProgramLine(*line)) return false;
  }
  console_.EndLine();
  console_.Line("Download successful");
  return true;
}

// Byte for byte, without handshake. The ring is only written while it has
// room, so a file larger than the ring arrives whole.
bool BootTransfer::SendRawFile(std::ifstream& in, const std::string& fileName, const std::string& kind) {
  std::array<char, 4096> chunk;
  // A short last read sets the stream's fail state, so gcount() decides whether bytes are left:
  // 5000 bytes go out as 4096 and then 904. An empty file sends nothing and succeeds.
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      if (!SendByte(static_cast<std::uint8_t>(chunk[i]), kind)) return false;
    }
  }
  // The loop ends alike at the end of the file and on a read error; only bad() tells them apart.
  if (in.bad()) throw rtl::EInOutError("Can not read " + kind + " file (" + fileName + ")");
  return true;
}

bool BootTransfer::SendByte(std::uint8_t byte, const std::string& kind) {
  if (driver_.SendRoom() == 0) {
    dos::Timer timer;
    dos::TimerStart(kSendRoomMs, timer);
    if (!driver_.WaitForRoom(timer)) {
      console_.Error("Timeout sending " + kind);
      return false;
    }
  }
  driver_.ComWriteByte(byte);
  return true;
}

bool BootTransfer::SendProgramLine(const std::string& line) {
  // An empty line has no colon either and ends the transfer here.
  if (!line.starts_with(':')) {
    LineError("File corrupt - missing colon");
    return false;
  }
  // The carriage return is not counted: 255 characters pass, 256 are refused before any byte of
  // the line is sent.
  if (line.size() > kMaxProgramLine) {
    LineError("File corrupt - line too long");
    return false;
  }
  for (const char c : line) {
    if (!SendByte(static_cast<std::uint8_t>(c), "Userprogram")) return false;
  }
  if (!SendByte(kCarriageReturn, "Userprogram")) return false;
  dos::Timer timer;
  dos::TimerStart(kLineAnswerMs, timer);
  if (++progressCounter_ % kLinesPerDot == 0) console_.Write(".");
  if (!driver_.WaitForByte(timer)) {
    LineError("Timeout loading user program");
    return false;
  }
  const std::uint8_t answer = driver_.ComReadByte();
  if (answer != kCarriageReturn) {
    LineError("Wrong loader response: " + std::to_string(answer));
    return false;
  }
  return true;
}

std::optional<std::uint8_t> BootTransfer::AwaitByte(std::uint32_t timeoutMs) {
  dos::Timer timer;
  dos::TimerStart(timeoutMs, timer);
  if (!driver_.WaitForByte(timer)) return std::nullopt;
  return driver_.ComReadByte();
}

// Errors of the program lines start a line of their own, below the dots.
void BootTransfer::LineError(const std::string& text) {
  console_.EndLine();
  console_.Error(text);
}

}  // namespace dalu::bootloader
