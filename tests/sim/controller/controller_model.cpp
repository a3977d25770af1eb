/*
 * Holds the memory, flash, run state and clock of one simulated controller. Addresses are cut to
 * 24 bits and then go to the flash array or to sparse RAM, while signals can take the place of a
 * stored word on reading. Reads and writes through ReadWord and WriteWord first bring the recorder
 * up to the current tick, so that it samples memory as it was before the access. PokeWord skips
 * this and the flash rules; loading, programming and the recorder itself store through it.
 */
#include "tests/sim/controller/controller_model.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dalu::sim {
namespace {

// Sector offsets from the flash base, shared by both chips; the larger chip
// has the last two as well.
constexpr FlashSector kSectorOffsets[] = {
    {0x0, 0x3FFF},       {0x4000, 0x5FFF},   {0x6000, 0x7FFF},   {0x8000, 0xFFFF},
    {0x10000, 0x1FFFF},  {0x20000, 0x2FFFF}, {0x30000, 0x3FFFF},
};

// A failed conversion sets used to 0, which cannot match a non-empty field, so both kinds of
// failure end in the same error with its line number. Values above 24 bits are refused as well.
std::uint32_t Hex(const std::string& text, int lineNumber) {
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 16);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value > 0xFFFFFF) {
    throw std::runtime_error("line " + std::to_string(lineNumber) + ": not a hexadecimal number: " + text);
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// The recorder gets WordAt and PokeWord rather than ReadWord and WriteWord, because those advance
// the recorder and would call back into it.
ControllerModel::ControllerModel(FlashChip chip)
    : chip_(chip),
      recorder_([this](std::uint32_t address, std::int64_t tick) { return WordAt(address, tick); },
                [this](std::uint32_t address, std::uint16_t value) { PokeWord(address, value); }) {
  // Seven sectors end at 0xBFFFF, five at 0x9FFFF.
  const std::size_t count = chip == FlashChip::AM29F200B ? 7 : 5;
  for (std::size_t i = 0; i < count; ++i) {
    sectors_.push_back({kFlashBase + kSectorOffsets[i].start, kFlashBase + kSectorOffsets[i].end});
  }
  protected_.assign(count, false);
  flash_.assign(FlashEnd() - kFlashBase, 0xFF);
  // Must follow the sector and flash setup, because PokeWord asks InFlash, which reads the last
  // sector. This address lies beyond the flash, so the word is kept in RAM.
  PokeWord(kFlashTypeWord, chip == FlashChip::AM29F200B ? 0x0200 : 0x0100);
}

std::uint32_t ControllerModel::FlashEnd() const { return sectors_.back().end + 1; }

bool ControllerModel::InFlash(std::uint32_t address) const {
  address &= kAddressMask;
  return address >= kFlashBase && address < FlashEnd();
}

int ControllerModel::SectorOf(std::uint32_t address) const {
  address &= kAddressMask;
  for (std::size_t i = 0; i < sectors_.size(); ++i) {
    if (address >= sectors_[i].start && address <= sectors_[i].end) return static_cast<int>(i);
  }
  return -1;
}

std::uint8_t ControllerModel::ReadByte(std::uint32_t address) const {
  address &= kAddressMask;
  if (InFlash(address)) return flash_[address - kFlashBase];
  const auto found = ram_.find(address);
  return found == ram_.end() ? 0 : found->second;
}

std::uint16_t ControllerModel::StoredWord(std::uint32_t address) const {
  address &= kAddressMask;
  std::uint16_t word = static_cast<std::uint16_t>(ReadByte(address) | ReadByte(address + 1) << 8);
  // The run state is merged in on reading, so writing bit 0 of this word has no effect on what is
  // read back, while the other bits keep what was stored.
  if (address == kStatusWord) word = static_cast<std::uint16_t>((word & ~kStoppedBit) | (stopped_ ? kStoppedBit : 0));
  return word;
}

std::uint16_t ControllerModel::WordAt(std::uint32_t address, std::int64_t tick) const {
  // A signal matches just the exact address it was set on, and there it hides flash and the status
  // word as well as RAM.
  const auto signal = signals_.find(address & kAddressMask);
  return signal != signals_.end() ? signal->second.ValueAt(tick) : StoredWord(address);
}

std::uint16_t ControllerModel::ReadWord(std::uint32_t address) const {
  // One clock reading serves both the recorder and the value, so the two cannot fall on different
  // ticks.
  const std::int64_t now = Now();
  recorder_.AdvanceTo(now);
  return WordAt(address, now);
}

void ControllerModel::SetSignal(std::uint32_t address, const Signal& signal) { signals_[address & kAddressMask] = signal; }

void ControllerModel::ClearSignal(std::uint32_t address) { signals_.erase(address & kAddressMask); }

void ControllerModel::SetClock(std::function<std::int64_t()> ticks) { clock_ = std::move(ticks); }

std::int64_t ControllerModel::Now() const {
  if (clock_) return clock_();
  const auto elapsed = std::chrono::steady_clock::now() - created_;
  // Whole ticks of 400 microseconds, rounded down: 1000 microseconds give tick 2.
  return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / 400;
}

void ControllerModel::PokeWord(std::uint32_t address, std::uint16_t value) {
  for (std::uint32_t i = 0; i < 2; ++i) {
    // Masked per byte, so a word at 0xFFFFFF puts its high byte at address 0.
    const std::uint32_t byteAddress = (address + i) & kAddressMask;
    const auto byte = static_cast<std::uint8_t>(value >> (8 * i));
    if (InFlash(byteAddress)) flash_[byteAddress - kFlashBase] = byte;
    else ram_[byteAddress] = byte;
  }
}

bool ControllerModel::WriteWord(std::uint32_t address, std::uint16_t value) {
  address &= kAddressMask;
  // Both bytes are checked because an odd address can straddle the border: a word at 0x7FFFF would
  // put its high byte into the first flash byte.
  if (InFlash(address) || InFlash(address + 1)) return false;
  const std::int64_t now = Now();
  // The order matters: samples due before the write must see the old value, and the recorder is
  // told of the write once memory holds the new one.
  recorder_.AdvanceTo(now);
  PokeWord(address, value);
  recorder_.Written(address, value, now);
  return true;
}

bool ControllerModel::TakeFlashTimeout() {
  if (flashTimeouts_ <= 0) return false;
  --flashTimeouts_;
  return true;
}

FlashOutcome ControllerModel::ProgramWord(std::uint32_t address, std::uint16_t value) {
  address &= kAddressMask;
  const int sector = SectorOf(address);
  // The order of the checks decides which outcome wins. A bad address or a protected sector does
  // not use up an injected timeout, but a word that is not empty does, since its contents are
  // examined last.
  if (sector < 0 || address % 2 != 0) return FlashOutcome::BadAddress;
  if (protected_[sector]) return FlashOutcome::Protected;
  if (TakeFlashTimeout()) return FlashOutcome::Timeout;
  if (ReadWord(address) != 0xFFFF) return FlashOutcome::NotEmpty;
  PokeWord(address, value);
  return FlashOutcome::Ok;
}

FlashOutcome ControllerModel::EraseSector(std::uint32_t address) {
  address &= kAddressMask;
  // With the larger chip, 0x4000 becomes 0x84000 in the second sector, while 0x80000 is not below
  // the chip size of 0x40000 and stays as it is. An address such as 0x50000 fits neither case and
  // is a bad address.
  if (address < FlashEnd() - kFlashBase) address += kFlashBase;  // an offset in the chip
  const int sector = SectorOf(address);
  if (sector < 0) return FlashOutcome::BadAddress;
  if (protected_[sector]) return FlashOutcome::Protected;
  if (TakeFlashTimeout()) return FlashOutcome::Timeout;
  const FlashSector& range = sectors_[sector];
  // The sector end is inclusive, hence the extra one for the end iterator.
  std::fill(flash_.begin() + (range.start - kFlashBase), flash_.begin() + (range.end + 1 - kFlashBase), 0xFF);
  return FlashOutcome::Ok;
}

void ControllerModel::Start(std::uint32_t address) {
  startAddress_ = address & kAddressMask;
  stopped_ = false;
}

void ControllerModel::Stop() { stopped_ = true; }

// Memory and the start address survive a reset; just the run state and the count change.
void ControllerModel::Reset() {
  stopped_ = true;
  ++resets_;
}

void ControllerModel::ProtectSector(int index, bool on) {
  if (index < 0 || index >= static_cast<int>(protected_.size())) throw std::out_of_range("no such sector");
  protected_[index] = on;
}

void ControllerModel::LoadText(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
    // LoadFile opens in binary mode, so the carriage return of a CR LF line arrives here and has
    // to go before the fields are read.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first) || first[0] == '#' || first[0] == ';') continue;
    std::uint32_t address = Hex(first, lineNumber);
    std::string word;
    int words = 0;
    // Words are stored as they are read, so an error later in the text leaves the earlier ones in
    // memory. "1000 1 2" stores 1 at 0x1000 and 2 at 0x1002.
    for (; fields >> word; ++words, address += 2) {
      const std::uint32_t value = Hex(word, lineNumber);
      if (value > 0xFFFF) throw std::runtime_error("line " + std::to_string(lineNumber) + ": not a word: " + word);
      PokeWord(address, static_cast<std::uint16_t>(value));
    }
    if (words == 0) throw std::runtime_error("line " + std::to_string(lineNumber) + ": address without a word");
  }
}

void ControllerModel::LoadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << file.rdbuf();
  LoadText(text.str());
}

}  // namespace dalu::sim
