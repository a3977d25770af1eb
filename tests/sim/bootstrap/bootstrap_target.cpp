/*
 * Plays the controller's side of a boot-strap download, one received byte at a time, with answers
 * the configuration can spoil. Receive moves forward through the stages and never back; in the
 * last one it gathers characters until a carriage return, when EndOfLine has StoreRecord check the
 * record and store its data. Every reply comes from Answer, and an empty result means that nothing
 * is sent. HexRecord works the other way and builds lines with the count and checksum that
 * StoreRecord expects.
 */
#include "tests/sim/bootstrap/bootstrap_target.h"

#include <charconv>
#include <cstdio>

namespace dalu::sim {
namespace {

constexpr std::uint8_t kNull = 0x00;
constexpr std::uint8_t kLoaderReady = 0x0E;
constexpr std::uint8_t kCarriageReturn = 0x0D;

enum RecordType : std::uint8_t {
  kData = 0x00,
  kEndOfFile = 0x01,
  kExtendedSegment = 0x02,
  kStartSegment = 0x03,
  kExtendedLinear = 0x04,
  kStartLinear = 0x05,
};

// The bytes of a record line after its colon; nothing when a digit is not hexadecimal.
std::optional<std::vector<std::uint8_t>> RecordBytes(const std::string& line) {
  // The shortest record has five bytes, so 1 + 5 * 2 = 11 characters, and a colon before pairs of
  // digits always makes an odd length. StoreRecord relies on these five bytes when it reads the
  // header.
  if (line.size() < 11 || line[0] != ':' || line.size() % 2 == 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 1; i < line.size(); i += 2) {
    std::uint8_t value = 0;
    const char* first = line.data() + i;
    const auto [end, error] = std::from_chars(first, first + 2, value, 16);
    // from_chars stops at the first bad character without an error if a digit came before it. For
    // "1G" it reads 1 and ends one character early, which only the second test catches.
    if (error != std::errc() || end != first + 2) return std::nullopt;
    bytes.push_back(value);
  }
  return bytes;
}

}  // namespace

std::optional<Reply> BootstrapTarget::Receive(std::uint8_t byte) {
  switch (stage_) {
    case Stage::AwaitNull:
      if (byte != kNull) return std::nullopt;
      // A size of 0 must skip the stage, because the size is compared only after a byte has been
      // added and would never match.
      stage_ = config_.preloaderSize > 0 ? Stage::Preloader : Stage::Loader;
      return Answer(config_.identification, config_.identificationFault);
    case Stage::Preloader:
      preloader_.push_back(byte);
      if (preloader_.size() == config_.preloaderSize) stage_ = Stage::Loader;
      return std::nullopt;
    case Stage::Loader:
      loader_.push_back(byte);
      if (loader_.size() < config_.loaderSize) return std::nullopt;
      stage_ = Stage::Lines;
      return Answer(kLoaderReady, config_.loaderFault);
    case Stage::Lines:
      if (byte == kCarriageReturn) return EndOfLine();
      line_.push_back(static_cast<char>(byte));
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Reply> BootstrapTarget::Answer(std::uint8_t right, const AnswerFault& fault) const {
  switch (fault.kind) {
    case Fault::None: return Reply{right, 0};
    case Fault::Silence: return std::nullopt;
    case Fault::WrongByte: return Reply{fault.wrongByte, 0};
    case Fault::Late: return Reply{right, fault.lateMs};
  }
  return std::nullopt;
}

std::optional<Reply> BootstrapTarget::EndOfLine() {
  const std::string line = std::move(line_);
  // A moved-from string has no guaranteed content, so it is emptied before the next line is
  // gathered.
  line_.clear();
  ++lineNumber_;
  // Lines count from 1, so a faultyLine of 0 matches none. Refused lines count too, so the same
  // line sent again has a new number and is answered without the fault.
  const AnswerFault fault = lineNumber_ == config_.faultyLine ? config_.lineFault : AnswerFault{};
  // With a WrongByte fault StoreRecord is not even called, so the refused line leaves the image
  // and the base address unchanged.
  if (fault.kind == Fault::WrongByte || !StoreRecord(line)) {
    ++refused_;
    return Answer(config_.refusal, fault.kind == Fault::WrongByte ? fault : AnswerFault{});
  }
  accepted_.push_back(line);
  return Answer(kCarriageReturn, fault);
}

bool BootstrapTarget::StoreRecord(const std::string& line) {
  const auto bytes = RecordBytes(line);
  if (!bytes) return false;
  const std::size_t count = (*bytes)[0];
  // The five bytes besides the data are the count, two of address, the type and the checksum.
  if (bytes->size() != count + 5) return false;
  std::uint8_t sum = 0;
  for (const std::uint8_t b : *bytes) sum = static_cast<std::uint8_t>(sum + b);
  // The checksum makes all bytes add up to 0 modulo 256: in ":0100000041BE", 0x01 + 0x41 + 0xBE =
  // 0x100.
  if (sum != 0) return false;
  const std::uint32_t offset = static_cast<std::uint32_t>((*bytes)[1] << 8 | (*bytes)[2]);
  const std::uint8_t* data = bytes->data() + 4;
  // Reads two data bytes, so it may be called only after the count has been checked.
  const auto word = [data] { return static_cast<std::uint32_t>(data[0] << 8 | data[1]); };
  switch ((*bytes)[3]) {
    case kData:
      for (std::size_t i = 0; i < count; ++i)
        image_[base_ + offset + static_cast<std::uint32_t>(i)] = data[i];
      return true;
    case kEndOfFile: return count == 0;
    case kExtendedSegment:
      if (count != 2) return false;
      // The base holds for all data records until the next one replaces it: 0x1000 gives 0x10000,
      // and offset 0x0020 then lands at 0x10020.
      base_ = word() << 4;
      return true;
    case kExtendedLinear:
      if (count != 2) return false;
      base_ = word() << 16;
      return true;
    case kStartSegment:
    case kStartLinear: return count == 4;
    default: return false;
  }
}

std::string HexRecord(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data) {
  // The count is a single byte, so the data may be at most 255 bytes long.
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()),
                                     static_cast<std::uint8_t>(address >> 8),
                                     static_cast<std::uint8_t>(address & 0xFF), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  std::uint8_t sum = 0;
  for (const std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  bytes.push_back(static_cast<std::uint8_t>(-sum));
  std::string line = ":";
  for (const std::uint8_t b : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", b);
    line += digits;
  }
  return line;
}

}  // namespace dalu::sim
