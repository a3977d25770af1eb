#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "devicelink/hex_reader.h"

namespace dalu::devicelink {

// Writes items of 1 to 4 bytes as an Intel-hex file: data records of up to
// 32 bytes for consecutive items, an extended linear address record (04)
// whenever the upper 16 address bits change, and the end record on Close.
// Answers the result codes of the reader; the first error sticks.
class THexWriter {
public:
  THexWriter() = default;
  ~THexWriter();
  THexWriter(const THexWriter&) = delete;
  THexWriter& operator=(const THexWriter&) = delete;

  std::uint16_t Open(const std::string& fileName, int itemWidth);
  std::uint16_t Write(std::int32_t address, std::int32_t value);
  std::uint16_t Close();

private:
  void FlushPending();
  // `sum` is the sum of the data's bytes.
  void WriteRecord(int type, std::uint16_t offset, std::string_view data, std::uint32_t sum);
  void FlushOutput();

  std::uint16_t error_ = hexOk;
  bool opened_ = false;
  std::ofstream file_;
  std::uint16_t highAddress_ = 0;
  std::uint16_t nextAddress_ = 0;
  std::uint16_t recordStart_ = 0;
  int itemWidth_ = 1;
  // The digits of the data record being gathered: 64 or more end it, so
  // 64 + 8 digits always fit.
  char pending_[72] = {};
  std::size_t pendingLength_ = 0;
  std::uint32_t pendingSum_ = 0;
  // Records gathered for the file, written out in large pieces.
  std::string output_;
};

}  // namespace dalu::devicelink
