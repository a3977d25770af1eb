/*
 * Turns Intel-hex text, loaded whole by Open, into a stream of addressed items. Read cuts items
 * from the digits of the current data record; when these run out it parses further lines, where an
 * address record only changes the upper half of the address and a data record refills the digits.
 * Open must succeed before Read. An error, the end of the image included, is kept through Close
 * until an Open on the closed reader resets it.
 */
#include "devicelink/hex_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "devicelink/hex_digits.h"

namespace dalu::devicelink {
namespace {

constexpr std::size_t kMaxFileNameLength = 12;
constexpr int kDataRecord = 0x00;
constexpr int kEndRecord = 0x01;
constexpr int kExtendedLinearAddress = 0x04;

}  // namespace

THexReader::~THexReader() { Close(); }

std::uint16_t THexReader::Open(const std::string& fileName, int itemWidth) {
  // A refused second Open leaves the running read and its kept code untouched.
  if (opened_) return hexAlreadyOpen;
  error_ = hexOk;
  highAddress_ = lowAddress_ = 0;
  pending_ = {};
  fileName_ = std::filesystem::path(fileName).filename().string().substr(0, kMaxFileNameLength);
  if (itemWidth < 1 || itemWidth > 4) return error_ = hexBadItemWidth;
  itemWidth_ = itemWidth;
  std::ifstream file(fileName, std::ios::binary);
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(fileName, sizeError);
  if (!file.is_open() || sizeError) return error_ = hexCantOpen;
  text_.resize(size);
  file.read(text_.data(), static_cast<std::streamsize>(size));
  if (static_cast<std::uintmax_t>(file.gcount()) != size) {
    text_.clear();
    return error_ = hexCantOpen;
  }
  opened_ = true;
  position_ = 0;
  return hexOk;
}

std::uint16_t THexReader::Close() {
  if (opened_) {
    opened_ = false;
    // pending_ is a view into text_, so it is dropped before the text is released.
    pending_ = {};
    text_.clear();
    text_.shrink_to_fit();
  }
  // After an image read to its end record this is hexEndOfFile, not hexOk.
  return error_;
}

// An empty file has been read whole from the start.
int THexReader::Progress() {
  if (!opened_) return hexCantOpen;
  if (text_.empty()) return 100;
  // position_ moves by whole lines, so this runs ahead of the items still waiting in pending_.
  return static_cast<int>(position_ * 100 / text_.size());
}

// A line ends at CR, LF or CR LF, or at the end of the file.
std::uint16_t THexReader::ReadLine(std::string_view& line) {
  if (position_ >= text_.size()) return hexReadError;
  std::size_t lineEnd = position_;
  while (lineEnd < text_.size() && text_[lineEnd] != '\r' && text_[lineEnd] != '\n') ++lineEnd;
  // A line of 200 characters leaves room for at most 94 data bytes: 11 + 2 x 94 = 199.
  if (lineEnd - position_ > kMaxLineLength) return hexLineTooLong;
  line = std::string_view(text_).substr(position_, lineEnd - position_);
  position_ = lineEnd;
  if (position_ < text_.size() && text_[position_] == '\r') ++position_;
  if (position_ < text_.size() && text_[position_] == '\n') ++position_;
  return hexOk;
}

// ":" count(2) offset(4) type(2) data(2 x count) checksum(2).
std::uint16_t THexReader::ParseRecord(Record& record) {
  std::string_view line;
  if (const std::uint16_t code = ReadLine(line); code != hexOk) return code;
  // Even a record without data has 11 characters, so the fixed positions read below exist from
  // here on.
  if (line.size() <= 10) return hexLineTooShort;
  if (line[0] != ':') return hexNoColon;
  record.byteCount = static_cast<int>(HexDigitsValue(line.substr(1, 2)));
  const std::size_t expected = 11 + 2 * static_cast<std::size_t>(record.byteCount);
  if (line.size() < expected) return hexLineTooShort;
  if (line.size() > expected) return hexLineTooLong;
  // The checksum byte makes all bytes after the colon add up to 0 modulo 256: in ":00000001FF",
  // 0x01 + 0xFF = 0x100.
  if ((HexByteSum(line.substr(1)) & 0xFF) != 0) return hexChecksumError;
  record.offset = static_cast<std::uint16_t>(HexDigitsValue(line.substr(3, 4)));
  record.type = static_cast<int>(HexDigitsValue(line.substr(7, 2)));
  record.data = line.substr(9, 2 * static_cast<std::size_t>(record.byteCount));
  return hexOk;
}

std::uint16_t THexReader::TakeRecord(const Record& record) {
  switch (record.type) {
    case kDataRecord:
      // The data must divide into whole items: 6 bytes fit width 2 but not width 4.
      if (record.byteCount % itemWidth_ != 0) return hexBadItemWidth;
      lowAddress_ = record.offset;
      pending_ = record.data;
      return hexOk;
    case kEndRecord:
      return record.byteCount == 0 ? hexEndOfFile : hexBadEndRecord;
    case kExtendedLinearAddress:
      if (record.byteCount != 2) return hexBadAddressRecord;
      highAddress_ = static_cast<std::uint16_t>(HexDigitsValue(record.data));
      return hexOk;
    default:
      return hexBadRecordType;
  }
}

std::uint16_t THexReader::Read(std::int32_t& address, std::int32_t& value) {
  if (error_ != hexOk) return error_;
  if (!opened_) return hexReadError;
  // A loop, because address records and data records with a count of 0 leave pending_ empty.
  while (pending_.empty()) {
    Record record;
    std::uint16_t code = ParseRecord(record);
    if (code == hexOk) code = TakeRecord(record);
    if (code != hexOk) {
      pending_ = {};
      return error_ = code;
    }
  }
  const std::size_t digits = 2 * static_cast<std::size_t>(itemWidth_);
  address = static_cast<std::int32_t>((std::uint32_t{highAddress_} << 16) | lowAddress_);
  // The first digits are the most significant: with width 2, "1234" gives 0x1234.
  value = static_cast<std::int32_t>(HexDigitsValue(pending_.substr(0, digits)));
  pending_.remove_prefix(std::min(digits, pending_.size()));
  ++lowAddress_;
  return hexOk;
}

}  // namespace dalu::devicelink
