#include "devicelink/hex_reader.h"

#include <filesystem>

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
  if (opened_) return hexAlreadyOpen;
  error_ = hexOk;
  highAddress_ = lowAddress_ = 0;
  pending_.clear();
  pendingAt_ = 0;
  fileName_ = std::filesystem::path(fileName).filename().string().substr(0, kMaxFileNameLength);
  if (itemWidth < 1 || itemWidth > 4) return error_ = hexBadItemWidth;
  itemWidth_ = itemWidth;
  file_.clear();
  file_.open(fileName, std::ios::binary);
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(fileName, sizeError);
  if (!file_.is_open() || sizeError) {
    file_.close();
    return error_ = hexCantOpen;
  }
  opened_ = true;
  fileSize_ = size;
  position_ = 0;
  Advance();
  return hexOk;
}

std::uint16_t THexReader::Close() {
  if (opened_) {
    file_.clear();
    file_.close();
    if (file_.fail() && error_ == hexOk) error_ = hexCloseError;
    opened_ = false;
  }
  return error_;
}

// An empty file has been read whole from the start.
int THexReader::Progress() {
  if (!opened_) return hexCantOpen;
  if (fileSize_ == 0) return 100;
  const std::uint64_t consumed = current_ < 0 ? position_ : position_ - 1;
  return static_cast<int>(consumed * 100 / fileSize_);
}

void THexReader::Advance() {
  current_ = file_.get();
  if (current_ == std::char_traits<char>::eof()) {
    current_ = -1;
    if (file_.bad()) error_ = hexReadError;
    return;
  }
  ++position_;
}

// A line ends at CR, LF or CR LF, or at the end of the file.
std::uint16_t THexReader::ReadLine(std::string& line) {
  line.clear();
  if (current_ < 0) return hexReadError;
  while (current_ >= 0 && current_ != '\r' && current_ != '\n') {
    if (line.size() == kMaxLineLength) return hexLineTooLong;
    line += static_cast<char>(current_);
    Advance();
  }
  if (current_ == '\r') Advance();
  if (current_ == '\n') Advance();
  return error_ != hexOk ? error_ : hexOk;
}

// ":" count(2) offset(4) type(2) data(2 x count) checksum(2).
std::uint16_t THexReader::ParseRecord(Record& record) {
  std::string line;
  if (const std::uint16_t code = ReadLine(line); code != hexOk) return code;
  if (line.size() <= 10) return hexLineTooShort;
  if (line[0] != ':') return hexNoColon;
  const std::string_view text(line);
  record.byteCount = static_cast<int>(HexDigitsValue(text.substr(1, 2)));
  const std::size_t expected = 11 + 2 * static_cast<std::size_t>(record.byteCount);
  if (line.size() < expected) return hexLineTooShort;
  if (line.size() > expected) return hexLineTooLong;
  unsigned sum = 0;
  for (std::size_t i = 1; i + 1 < line.size(); i += 2) sum += HexDigitsValue(text.substr(i, 2));
  if ((sum & 0xFF) != 0) return hexChecksumError;
  record.offset = static_cast<std::uint16_t>(HexDigitsValue(text.substr(3, 4)));
  record.type = static_cast<int>(HexDigitsValue(text.substr(7, 2)));
  record.data = line.substr(9, 2 * static_cast<std::size_t>(record.byteCount));
  return hexOk;
}

std::uint16_t THexReader::TakeRecord(const Record& record) {
  switch (record.type) {
    case kDataRecord:
      if (record.byteCount % itemWidth_ != 0) return hexBadItemWidth;
      lowAddress_ = record.offset;
      pending_ = record.data;
      pendingAt_ = 0;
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
  while (pendingAt_ >= pending_.size()) {
    Record record;
    std::uint16_t code = ParseRecord(record);
    if (code == hexOk) code = TakeRecord(record);
    if (code != hexOk) {
      pending_.clear();
      pendingAt_ = 0;
      return error_ = code;
    }
  }
  const std::size_t digits = 2 * static_cast<std::size_t>(itemWidth_);
  address = static_cast<std::int32_t>((std::uint32_t{highAddress_} << 16) | lowAddress_);
  value = static_cast<std::int32_t>(
      HexDigitsValue(std::string_view(pending_).substr(pendingAt_, digits)));
  pendingAt_ += digits;
  ++lowAddress_;
  return hexOk;
}

}  // namespace dalu::devicelink
