/*
 * Gathers addressed items into Intel-hex records and writes them through a memory buffer. Write
 * collects digits in pending_ while the addresses run on; a gap, a full record or a new upper half
 * makes FlushPending turn them into a record. WriteRecord adds the frame and the checksum and
 * appends to output_, which FlushOutput passes to the file. Close writes the last data record, the
 * end record and the buffered rest, and the destructor calls it.
 */
#include "devicelink/hex_writer.h"

namespace dalu::devicelink {
namespace {

// A data record holds 32 bytes: 64 digits. With three-byte items the count
// never lands on 64 exactly, so a record ends at 64 digits or more.
constexpr std::size_t kRecordDigits = 64;
constexpr char kDigits[] = "0123456789ABCDEF";
constexpr std::size_t kOutputChunk = 64 * 1024;

// Writes `digits` hexadecimal digits of value at `out`; answers the end.
char* PutHex(char* out, std::uint32_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0x0F];
  return out + digits;
}

}  // namespace

THexWriter::~THexWriter() { Close(); }

std::uint16_t THexWriter::Open(const std::string& fileName, int itemWidth) {
  if (opened_) return hexAlreadyOpen;
  error_ = hexOk;
  highAddress_ = nextAddress_ = recordStart_ = 0;
  pendingLength_ = 0;
  pendingSum_ = 0;
  output_.clear();
  // A record is appended before the size is tested, so output_ can pass the chunk size; the extra
  // room spares it from growing then.
  output_.reserve(kOutputChunk + 1024);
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
  // nextAddress_ wraps to 0 after 0xFFFF, so only the test of the upper half sees the step from
  // 0x1FFFF to 0x20000.
  if (pendingLength_ >= kRecordDigits || high != highAddress_ || low != nextAddress_) {
    // The gathered digits belong to the old upper half and must go out before the address record
    // below.
    FlushPending();
    nextAddress_ = recordStart_ = low;
  }
  if (high != highAddress_) {
    highAddress_ = high;
    char data[4];
    PutHex(data, high, 4);
    WriteRecord(0x04, 0, std::string_view(data, 4), (high >> 8) + (high & 0xFF));
  }
  const auto bits = static_cast<std::uint32_t>(value);
  for (int byte = itemWidth_ - 1; byte >= 0; --byte) {
    const std::uint32_t part = (bits >> (8 * byte)) & 0xFF;
    pending_[pendingLength_++] = kDigits[part >> 4];
    pending_[pendingLength_++] = kDigits[part & 0x0F];
    pendingSum_ += part;
  }
  ++nextAddress_;
  return error_;
}

std::uint16_t THexWriter::Close() {
  if (!opened_) return error_;
  FlushPending();
  WriteRecord(0x01, 0, "", 0);
  FlushOutput();
  file_.close();
  // An earlier error is kept; a failed close is reported only when nothing went wrong before.
  if (file_.fail() && error_ == hexOk) error_ = hexCloseError;
  opened_ = false;
  return error_;
}

void THexWriter::FlushPending() {
  if (pendingLength_ > 0)
    WriteRecord(0x00, recordStart_, std::string_view(pending_, pendingLength_), pendingSum_);
  pendingLength_ = 0;
  pendingSum_ = 0;
}

void THexWriter::WriteRecord(int type, std::uint16_t offset, std::string_view data,
                             std::uint32_t sum) {
  if (error_ != hexOk) return;
  const auto byteCount = static_cast<std::uint32_t>(data.size() / 2);
  sum += byteCount + (offset >> 8) + (offset & 0xFF) + static_cast<std::uint32_t>(type);
  char head[9] = {':'};
  // PutHex answers the end of what it wrote, so the innermost call, the byte count, comes first in
  // the record.
  PutHex(PutHex(PutHex(head + 1, byteCount, 2), offset, 4), static_cast<std::uint32_t>(type), 2);
  char tail[4] = {0, 0, '\r', '\n'};
  // The outer mask turns 0x100 into 0 when the sum ends in 00; the end record has sum 1 and gets
  // FF.
  PutHex(tail, (0x100 - (sum & 0xFF)) & 0xFF, 2);
  output_.append(head, sizeof head).append(data).append(tail, sizeof tail);
  if (output_.size() >= kOutputChunk) FlushOutput();
}

void THexWriter::FlushOutput() {
  if (error_ == hexOk && !output_.empty()) {
    file_.write(output_.data(), static_cast<std::streamsize>(output_.size()));
    if (!file_) error_ = hexWriteError;
  }
  output_.clear();
}

}  // namespace dalu::devicelink
