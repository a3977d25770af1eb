#pragma once

#include <cstdint>
#include <string>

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

}  // namespace dalu::devicelink
