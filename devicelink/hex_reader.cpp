#include "devicelink/hex_reader.h"

#include <filesystem>

#include "devicelink/hex_digits.h"

namespace dalu::devicelink {
namespace {

constexpr std::size_t kMaxFileNameLength = 12;
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kDataRecord = 0x00;
constexpr int kEndRecord = 0x01;
constexpr int kExtendedLinearAddress = 0x04;
// ":" count(2) offset(4) type(2), then the data, then checksum(2).
constexpr std::size_t kDataStart = 9;
constexpr std::size_t kRecordFrame = 11;

// The byte of the two digits at `at`.
std::uint32_t PairAt(const std::string& line, std::size_t at) {
  return HexDigitsValue(std::string_view(line).substr(at, 2));
}

}  // namespace

THexReader::~THexReader() { Close(); }

std::uint16_t THexReader::Open(const std::string& fileName, int itemWidth) {
  if (opened_) return hexAlreadyOpen;
  error_ = hexOk;
  highAddress_ = lowAddress_ = 0;
  line_.clear();
  pendingAt_ = pendingEnd_ = 0;
  fileName_ = std::filesystem::path(fileName).filename().string().substr(0, kMaxFileNameLength);
  if (itemWidth < 1 || itemWidth > 4) return error_ = hexBadItemWidth;
  itemWidth_ = itemWidth;
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(fileName, sizeError);
  file_.reset(sizeError ? nullptr : std::fopen(fileName.c_str(), "rb"));
  if (!file_) return error_ = hexCantOpen;
  opened_ = true;
  fileSize_ = size;
  buffer_.resize(kBufferSize);
  bufferFill_ = bufferIndex_ = 0;
  bufferStart_ = 0;
  return hexOk;
}

std::uint16_t THexReader::Close() {
  if (opened_) {
    if (std::fclose(file_.release()) != 0 && error_ == hexOk) error_ = hexCloseError;
    opened_ = false;
  }
  return error_;
}

// An empty file has been read whole from the start.
int THexReader::Progress() {
  if (!opened_) return hexCantOpen;
  if (fileSize_ == 0) return 100;
  const std::uint64_t consumed = bufferStart_ + bufferIndex_;
  return static_cast<int>(std::min(consumed, fileSize_) * 100 / fileSize_);
}

bool THexReader::Refill() {
  bufferStart_ += bufferFill_;
  bufferIndex_ = 0;
  bufferFill_ = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
  if (bufferFill_ == 0 && std::ferror(file_.get())) error_ = hexReadError;
  return bufferFill_ > 0;
}

// The next character, not taken; -1 at the end of the file.
int THexReader::Peek() {
  if (bufferIndex_ == bufferFill_ && !Refill()) return -1;
  return static_cast<unsigned char>(buffer_[bufferIndex_]);
}

// A line ends at CR, LF or CR LF, or at the end of the file; reading a line
// at the end of the file reads past it. The line is taken from the buffer a
// run of characters at a time.
std::uint16_t THexReader::ReadLine() {
  line_.clear();
  if (Peek() < 0) return error_ != hexOk ? error_ : hexReadError;
  while (Peek() >= 0) {
    const char* const start = buffer_.data() + bufferIndex_;
    const char* const end = buffer_.data() + bufferFill_;
    const char* stop = start;
    while (stop != end && *stop != '\r' && *stop != '\n') ++stop;
    const auto run = static_cast<std::size_t>(stop - start);
    if (line_.size() + run > kMaxLineLength) {
      bufferIndex_ += kMaxLineLength + 1 - line_.size();
      return hexLineTooLong;
    }
    line_.append(start, run);
    bufferIndex_ += run;
    if (stop != end) break;
  }
  if (Peek() == '\r') ++bufferIndex_;
  if (Peek() == '\n') ++bufferIndex_;
  return error_;
}

// The line's length must match its byte count, and the sum of all its bytes
// (the checksum included) must be 0 modulo 256.
std::uint16_t THexReader::ParseRecord(Record& record) {
  if (const std::uint16_t code = ReadLine(); code != hexOk) return code;
  if (line_.size() < kRecordFrame) return hexLineTooShort;
  if (line_[0] != ':') return hexNoColon;
  record.byteCount = static_cast<int>(PairAt(line_, 1));
  const std::size_t expected = kRecordFrame + 2 * static_cast<std::size_t>(record.byteCount);
  if (line_.size() < expected) return hexLineTooShort;
  if (line_.size() > expected) return hexLineTooLong;
  std::uint32_t sum = 0;
  for (std::size_t i = 1; i < line_.size(); i += 2) sum += PairAt(line_, i);
  if ((sum & 0xFF) != 0) return hexChecksumError;
  record.offset = static_cast<std::uint16_t>(HexDigitsValue(std::string_view(line_).substr(3, 4)));
  record.type = static_cast<int>(PairAt(line_, 7));
  return hexOk;
}

std::uint16_t THexReader::TakeRecord(const Record& record) {
  const std::size_t dataEnd = kDataStart + 2 * static_cast<std::size_t>(record.byteCount);
  switch (record.type) {
    case kDataRecord:
      if (record.byteCount % itemWidth_ != 0) return hexBadItemWidth;
      lowAddress_ = record.offset;
      pendingAt_ = kDataStart;
      pendingEnd_ = dataEnd;
      return hexOk;
    case kEndRecord:
      return record.byteCount == 0 ? hexEndOfFile : hexBadEndRecord;
    case kExtendedLinearAddress:
      if (record.byteCount != 2) return hexBadAddressRecord;
      highAddress_ = static_cast<std::uint16_t>(
          HexDigitsValue(std::string_view(line_).substr(kDataStart, 4)));
      return hexOk;
    default:
      return hexBadRecordType;
  }
}

std::uint16_t THexReader::Read(std::int32_t& address, std::int32_t& value) {
  if (error_ != hexOk) return error_;
  if (!opened_) return hexReadError;
  while (pendingAt_ >= pendingEnd_) {
    Record record{};
    std::uint16_t code = ParseRecord(record);
    if (code == hexOk) code = TakeRecord(record);
    if (code != hexOk) {
      pendingAt_ = pendingEnd_ = 0;
      return error_ = code;
    }
  }
  const std::size_t digits = 2 * static_cast<std::size_t>(itemWidth_);
  address = static_cast<std::int32_t>((std::uint32_t{highAddress_} << 16) | lowAddress_);
  value = static_cast<std::int32_t>(
      HexDigitsValue(std::string_view(line_).substr(pendingAt_, digits)));
  pendingAt_ += digits;
  ++lowAddress_;
  return hexOk;
}

}  // namespace dalu::devicelink
