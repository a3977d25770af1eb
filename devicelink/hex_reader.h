#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "devicelink/abstract_hex_reader.h"

namespace dalu::devicelink {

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
  };
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  bool Refill();
  int Peek();
  std::uint16_t ReadLine();
  std::uint16_t ParseRecord(Record& record);
  std::uint16_t TakeRecord(const Record& record);

  std::uint16_t error_ = hexOk;
  bool opened_ = false;
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::vector<char> buffer_;
  std::size_t bufferFill_ = 0;
  std::size_t bufferIndex_ = 0;
  std::uint64_t bufferStart_ = 0;  // the file position of the buffer's first character
  std::uint64_t fileSize_ = 0;
  std::uint16_t highAddress_ = 0;
  std::uint16_t lowAddress_ = 0;
  int itemWidth_ = 1;
  // The current line; the digits of its data not yet delivered lie in
  // [pendingAt_, pendingEnd_).
  std::string line_;
  std::size_t pendingAt_ = 0;
  std::size_t pendingEnd_ = 0;
  std::string fileName_;
};

}  // namespace dalu::devicelink
