#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/sim/controller/recorder.h"

namespace dalu::sim {

// The flash chips that a controller may carry; the word at kFlashTypeWord
// tells them apart (bits 8..15: 2 for the larger chip, 1 for the smaller).
enum class FlashChip { AM29F100B, AM29F200B };

// What a flash operation came to; each protocol front turns it into its own
// status codes.
enum class FlashOutcome { Ok, NotEmpty, Timeout, Protected, BadAddress };

struct FlashSector {
  std::uint32_t start;  // absolute controller address
  std::uint32_t end;    // inclusive
};

// The memory of one simulated drive controller: 16-bit words at 24-bit byte
// addresses (little-endian: the low byte at the even address), sparse RAM
// that reads 0 where nothing was written, the status word, and a NOR flash at
// kFlashBase with the bottom-boot sector layout of its chip.
class ControllerModel {
public:
  static constexpr std::uint32_t kAddressMask = 0xFFFFFF;
  static constexpr std::uint32_t kStatusWord = 0xFD80;       // bit 0 set while stopped
  static constexpr std::uint16_t kStoppedBit = 0x0001;
  static constexpr std::uint32_t kFlashBase = 0x80000;
  static constexpr std::uint32_t kFlashTypeWord = 0x200686;

  explicit ControllerModel(FlashChip chip = FlashChip::AM29F200B);

  // Memory as the controller's read and write commands see it. A write into
  // the flash does nothing (flash changes only by programming and erasing)
  // and answers false; bit 0 of the status word follows the run state.
  std::uint16_t ReadWord(std::uint32_t address) const;
  bool WriteWord(std::uint32_t address, std::uint16_t value);
  std::uint8_t ReadByte(std::uint32_t address) const;

  // Stores words directly, flash included, bypassing the programming rules:
  // how tests and fixture files set up the contents.
  void PokeWord(std::uint32_t address, std::uint16_t value);

  // NOR programming: only an erased word ($FFFF) can be programmed, else
  // NotEmpty; an odd or non-flash address is BadAddress.
  FlashOutcome ProgramWord(std::uint32_t address, std::uint16_t value);
  // Erases the sector that holds the address (every word becomes $FFFF). An
  // address below the chip's size is an offset in the chip: the
  // configuration program's eraser sends the start of a sector from its
  // chip table (0, $4000, ...), an image's addresses taken modulo the chip.
  FlashOutcome EraseSector(std::uint32_t address);

  // The user program: stopped at power-on and after a reset.
  void Start(std::uint32_t address);
  void Stop();
  void Reset();
  bool Stopped() const { return stopped_; }
  std::uint32_t StartAddress() const { return startAddress_; }
  int ResetCount() const { return resets_; }

  FlashChip Chip() const { return chip_; }
  std::span<const FlashSector> Sectors() const { return sectors_; }
  std::uint32_t FlashEnd() const;  // one past the last flash byte
  bool InFlash(std::uint32_t address) const;
  // The sector that holds the address, or -1.
  int SectorOf(std::uint32_t address) const;

  // Fault injection: a protected sector refuses erase and programming; the
  // next `count` flash operations (program or erase) answer Timeout and change
  // nothing.
  void ProtectSector(int index, bool on);
  void InjectFlashTimeouts(int count) { flashTimeouts_ = count; }

  // The recorder and the signals some words follow, in 400 us ticks of a
  // clock: by default the time since the model was made; tests step a clock
  // of their own.
  Recorder& RecorderUnit() { return recorder_; }
  void SetSignal(std::uint32_t address, const Signal& signal);
  void ClearSignal(std::uint32_t address);
  void SetClock(std::function<std::int64_t()> ticks);
  std::int64_t Now() const;

  // Loads words from the fixture format: each line "ADDRESS WORD [WORD ...]"
  // in hexadecimal, the words at ADDRESS, ADDRESS+2, ...; blank lines and
  // lines starting with "#" or ";" are skipped. Throws std::runtime_error
  // naming the line for anything else.
  void LoadText(const std::string& text);
  void LoadFile(const std::filesystem::path& path);

private:
  bool TakeFlashTimeout();
  // A word as it reads at a tick: a signal's value, else memory.
  std::uint16_t WordAt(std::uint32_t address, std::int64_t tick) const;
  std::uint16_t StoredWord(std::uint32_t address) const;

  FlashChip chip_;
  std::vector<FlashSector> sectors_;
  std::vector<bool> protected_;
  std::vector<std::uint8_t> flash_;
  std::unordered_map<std::uint32_t, std::uint8_t> ram_;
  bool stopped_ = true;
  std::uint32_t startAddress_ = 0;
  int resets_ = 0;
  int flashTimeouts_ = 0;
  std::map<std::uint32_t, Signal> signals_;
  std::function<std::int64_t()> clock_;
  std::chrono::steady_clock::time_point created_ = std::chrono::steady_clock::now();
  // Runs in ticks up to the moment it is asked about, also by reads.
  mutable Recorder recorder_;
};

}  // namespace dalu::sim
