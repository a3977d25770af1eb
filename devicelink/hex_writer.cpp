#include "devicelink/hex_writer.h"

#include "devicelink/hex_digits.h"

namespace dalu::devicelink {
namespace {

// A data record holds 32 bytes: 64 digits. With three-byte items the count
// never lands on 64 exactly, so a record ends at 64 digits or more.
constexpr std::size_t kRecordDigits = 64;
constexpr char kDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& text, std::uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    text += kDigits[(value >> shift) & 0x0F];
}

}  // namespace

THexWriter::~THexWriter() { Close(); }

std::uint16_t THexWriter::Open(const std::string& fileName, int itemWidth) {
  if (opened_) return hexAlreadyOpen;
  error_ = hexOk;
  highAddress_ = nextAddress_ = recordStart_ = 0;
  pending_.clear();
  if (itemWidth < 1 || itemWidth > 4) return error_ = hexBadItemWidth;
  itemWidth_ = itemWidth;
  file_.clear();
  file_.open(fileName, std::ios::binary | std::ios::trunc);
  if (!file_.is_open()) return error_ = hexCantOpen;
  opened_ = true;
  return hexOk;
}

std::uint16_t THexWriter::Write(std::int32_t address, std::int32_t value) {
  if (!opened_) return error_ != hexOk ? error_ : hexCantOpen;
  if (error_ != hexOk) return error_;
  const auto pattern = static_cast<std::uint32_t>(address);
  const auto high = static_cast<std::uint16_t>(pattern >> 16);
  const auto low = static_cast<std::uint16_t>(pattern & 0xFFFF);
  if (pending_.size() >= kRecordDigits || high != highAddress_ || low != nextAddress_) {
    FlushPending();
    nextAddress_ = recordStart_ = low;
  }
  if (high != highAddress_) {
    highAddress_ = high;
    std::string data;
    AppendHex(data, high, 4);
    WriteRecord(0x04, 0, data);
  }
  AppendHex(pending_, static_cast<std::uint32_t>(value), 2 * itemWidth_);
  ++nextAddress_;
  return error_;
}

std::uint16_t THexWriter::Close() {
  if (!opened_) return error_;
  FlushPending();
  WriteRecord(0x01, 0, "");
  file_.close();
  if (file_.fail() && error_ == hexOk) error_ = hexCloseError;
  opened_ = false;
  return error_;
}

void THexWriter::FlushPending() {
  if (!pending_.empty()) WriteRecord(0x00, recordStart_, pending_);
  pending_.clear();
}

void THexWriter::WriteRecord(int type, std::uint16_t offset, const std::string& data) {
  if (error_ != hexOk) return;
  const auto byteCount = static_cast<std::uint32_t>(data.size() / 2);
  std::uint32_t sum =
      byteCount + (offset >> 8) + (offset & 0xFF) + static_cast<std::uint32_t>(type);
  for (std::size_t i = 0; i + 1 < data.size(); i += 2)
    sum += HexDigitsValue(std::string_view(data).substr(i, 2));
  std::string record = ":";
  record.reserve(13 + data.size());
  AppendHex(record, byteCount, 2);
  AppendHex(record, offset, 4);
  AppendHex(record, static_cast<std::uint32_t>(type), 2);
  record += data;
  AppendHex(record, (0x100 - (sum & 0xFF)) & 0xFF, 2);
  record += "\r\n";
  file_.write(record.data(), static_cast<std::streamsize>(record.size()));
  if (!file_) error_ = hexWriteError;
}

}  // namespace dalu::devicelink
