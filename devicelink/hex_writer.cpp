#include "devicelink/hex_writer.h"

#include <array>

#include "devicelink/hex_digits.h"

namespace dalu::devicelink {
namespace {

// A data record holds 32 bytes: 64 digits. With three-byte items the count
// never lands on 64 exactly, so a record ends at 64 digits or more.
constexpr std::size_t kRecordDigits = 64;
constexpr std::size_t kOutputBuffer = 64 * 1024;
constexpr int kDataRecord = 0x00;
constexpr int kEndRecord = 0x01;
constexpr int kExtendedLinearAddress = 0x04;

// The two upper-case digits of every byte.
constexpr std::array<std::array<char, 2>, 256> MakeBytePairs() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t byte = 0; byte < pairs.size(); ++byte) pairs[byte] = {kDigits[byte >> 4], kDigits[byte & 0x0F]};
  return pairs;
}
constexpr std::array<std::array<char, 2>, 256> kBytePairs = MakeBytePairs();

std::uint32_t ByteSum(std::uint32_t value) {
  return (value & 0xFF) + ((value >> 8) & 0xFF) + ((value >> 16) & 0xFF) + (value >> 24);
}

}  // namespace

THexWriter::~THexWriter() { Close(); }

std::uint16_t THexWriter::Open(const std::string& fileName, int itemWidth) {
  if (opened_) return hexAlreadyOpen;
  error_ = hexOk;
  highAddress_ = nextAddress_ = recordStart_ = 0;
  pendingLength_ = 0;
  pendingSum_ = 0;
  if (itemWidth < 1 || itemWidth > 4) return error_ = hexBadItemWidth;
  itemWidth_ = itemWidth;
  file_.reset(std::fopen(fileName.c_str(), "wb"));
  if (!file_) return error_ = hexCantOpen;
  std::setvbuf(file_.get(), nullptr, _IOFBF, kOutputBuffer);
  opened_ = true;
  return hexOk;
}

std::uint16_t THexWriter::Write(std::int32_t address, std::int32_t value) {
  if (!opened_) return error_ != hexOk ? error_ : hexCantOpen;
  if (error_ != hexOk) return error_;
  const auto pattern = static_cast<std::uint32_t>(address);
  const auto high = static_cast<std::uint16_t>(pattern >> 16);
  const auto low = static_cast<std::uint16_t>(pattern & 0xFFFF);
  if (pendingLength_ >= kRecordDigits || high != highAddress_ || low != nextAddress_) {
    FlushPending();
    nextAddress_ = recordStart_ = low;
  }
  if (high != highAddress_) {
    highAddress_ = high;
    std::string data;
    AppendHexDigits(data, high, 4);
    WriteRecord(kExtendedLinearAddress, 0, data, ByteSum(high));
  }
  // The item's low bytes, the most significant first.
  for (int shift = 8 * (itemWidth_ - 1); shift >= 0; shift -= 8) {
    const std::uint32_t byte = (static_cast<std::uint32_t>(value) >> shift) & 0xFF;
    pendingSum_ += byte;
    pending_[pendingLength_++] = kBytePairs[byte][0];
    pending_[pendingLength_++] = kBytePairs[byte][1];
  }
  ++nextAddress_;
  return error_;
}

// A failing flush is a write error; a failing close after it a close error.
std::uint16_t THexWriter::Close() {
  if (!opened_) return error_;
  FlushPending();
  WriteRecord(kEndRecord, 0, "", 0);
  if (std::fflush(file_.get()) != 0 && error_ == hexOk) error_ = hexWriteError;
  if (std::fclose(file_.release()) != 0 && error_ == hexOk) error_ = hexCloseError;
  opened_ = false;
  return error_;
}

void THexWriter::FlushPending() {
  if (pendingLength_ > 0)
    WriteRecord(kDataRecord, recordStart_, std::string_view(pending_.data(), pendingLength_),
                pendingSum_);
  pendingLength_ = 0;
  pendingSum_ = 0;
}

// ":" count offset type data checksum, CR LF; the checksum is the two's
// complement of the sum of the bytes before it.
void THexWriter::WriteRecord(int type, std::uint16_t offset, std::string_view data,
                             std::uint32_t dataSum) {
  if (error_ != hexOk) return;
  const auto byteCount = static_cast<std::uint32_t>(data.size() / 2);
  const std::uint32_t sum = byteCount + (offset >> 8) + (offset & 0xFF) +
                            static_cast<std::uint32_t>(type) + dataSum;
  record_.assign(1, ':');
  AppendHexDigits(record_, byteCount, 2);
  AppendHexDigits(record_, offset, 4);
  AppendHexDigits(record_, static_cast<std::uint32_t>(type), 2);
  record_ += data;
  AppendHexDigits(record_, (0x100 - (sum & 0xFF)) & 0xFF, 2);
  record_ += "\r\n";
  if (std::fwrite(record_.data(), 1, record_.size(), file_.get()) != record_.size())
    error_ = hexWriteError;
}

}  // namespace dalu::devicelink
