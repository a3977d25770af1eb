#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dalu::devicelink {

// Result codes of the image readers and the hex writer (never exceptions).
inline constexpr std::uint16_t hexOk = 0;
inline constexpr std::uint16_t hexCantOpen = 100;  // also: Progress of a reader not open
inline constexpr std::uint16_t hexCloseError = 101;
inline constexpr std::uint16_t hexReadError = 102;  // also: reading past the end of the file
inline constexpr std::uint16_t hexWriteError = 103;
inline constexpr std::uint16_t hexAlreadyOpen = 104;
inline constexpr std::uint16_t hexEndOfFile = 105;  // the end record was read
inline constexpr std::uint16_t hexBadRecordType = 106;
inline constexpr std::uint16_t hexBadItemWidth = 107;
inline constexpr std::uint16_t hexBadAddressRecord = 108;
inline constexpr std::uint16_t hexBadEndRecord = 109;
inline constexpr std::uint16_t hexLineTooShort = 110;
inline constexpr std::uint16_t hexLineTooLong = 111;
inline constexpr std::uint16_t hexNoColon = 112;
inline constexpr std::uint16_t hexChecksumError = 113;

// Every image reader: a sequence of (address, value) items for the
// program loader.
class TAbstractHexReader {
public:
  virtual ~TAbstractHexReader() = default;
  // hexOk with the next item, hexEndOfFile when no item is left, or an error.
  virtual std::uint16_t Read(std::int32_t& address, std::int32_t& value) = 0;
  virtual std::uint16_t Close() = 0;
  // Percentage 0 to 100 of the input consumed.
  virtual int Progress() = 0;
  virtual std::string FileName() const = 0;
};

// Reads an Intel-hex file (records 00, 01 and 04) as items of 1 to 4 bytes.
// A record's offset counts items: the item after the one at offset n lies
// at n + 1 whatever the width. The first error sticks: every later Read
// answers it.
class THexReader : public TAbstractHexReader {
public:
  static constexpr std::size_t kMaxLineLength = 200;

  THexReader() = default;
  ~THexReader() override;
  THexReader(const THexReader&) = delete;
  THexReader& operator=(const THexReader&) = delete;

  std::uint16_t Open(const std::string& fileName, int itemWidth);
  std::uint16_t Read(std::int32_t& address, std::int32_t& value) override;
  std::uint16_t Close() override;
  int Progress() override;
  std::string FileName() const override { return fileName_; }

private:
  struct Record {
    int byteCount;
    std::uint16_t offset;
    int type;
    std::string_view data;
  };

  std::uint16_t ReadLine(std::string_view& line);
  std::uint16_t ParseRecord(Record& record);
  std::uint16_t TakeRecord(const Record& record);

  std::uint16_t error_ = hexOk;
  bool opened_ = false;
  // The file is taken whole at Open (images are a few megabytes at most);
  // lines and the pending digits are views into it.
  std::string text_;
  std::size_t position_ = 0;
  std::uint16_t highAddress_ = 0;
  std::uint16_t lowAddress_ = 0;
  int itemWidth_ = 1;
  std::string_view pending_;
  std::string fileName_;
};

}  // namespace dalu::devicelink
