#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dalu::tools {

// What TextToValue makes of a typed text (the numbers are the grid's codes).
enum class TInputResult : std::uint8_t { Accepted = 0, OutOfRange = 1, NotANumber = 2 };
// What ValueToText makes of a value: shown, or outside the type's range
// (the text is then empty).
enum class TShowResult : std::uint8_t { Shown = 0, OutOfRange = 1 };

// How a 32-bit value read from a controller address becomes the text of a
// grid cell, and typed text a value. This class is the hexadecimal type
// (code HX), and the base of the other five. A value is in range when
// minimum <= value <= maximum, compared as signed 32-bit numbers.
// Neither operation raises: a text that does not convert is NotANumber.
class TDataType {
public:
  TDataType();
  virtual ~TDataType() = default;

  // The text as a value. OutOfRange leaves the value that was read in
  // `value` (HX, UI, SI, FX, FP); the caller stores nothing then.
  virtual TInputResult TextToValue(std::string_view text, std::int32_t& value) const;
  // The value as a text of at most maxLength characters.
  virtual TShowResult ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const;

  std::int32_t Minimum() const { return minimum_; }
  std::int32_t Maximum() const { return maximum_; }
  bool InRange(std::int32_t value) const { return minimum_ <= value && value <= maximum_; }

protected:
  TDataType(std::int32_t minimum, std::int32_t maximum) : minimum_(minimum), maximum_(maximum) {}

  // The common end of ValueToText: OutOfRange with an empty text outside the
  // range, else Shown with `text` cut to maxLength.
  TShowResult Show(std::int32_t value, const std::string& shown, std::string& text,
                   std::size_t maxLength) const;
  TInputResult Checked(std::int32_t value) const;

private:
  std::int32_t minimum_;
  std::int32_t maximum_;
};

// UI: 0 to 65535, decimal (or hexadecimal after "$").
class TUIntType : public TDataType {
public:
  TUIntType();
  TInputResult TextToValue(std::string_view text, std::int32_t& value) const override;
  TShowResult ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const override;
};

// SI: -32768 to 32767; a typed 32768 to 65535 is the word's two's
// complement (65535 is -1).
class TSIntType : public TDataType {
public:
  TSIntType();
  TInputResult TextToValue(std::string_view text, std::int32_t& value) const override;
  TShowResult ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const override;
};

// BN: 0 to 65535 as "0" and "1" digits, most significant first.
class TBinaryType : public TDataType {
public:
  TBinaryType();
  TInputResult TextToValue(std::string_view text, std::int32_t& value) const override;
  TShowResult ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const override;
};

// FX: a whole 32-bit number typed and shown as a real number (1234 shows
// as 1.234000E+0003); a typed real is rounded, halves to even.
class TFixPointType : public TDataType {
public:
  TFixPointType();
  TInputResult TextToValue(std::string_view text, std::int32_t& value) const override;
  TShowResult ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const override;
};

// FP: the controller's floating-point word (float_point.h) typed and shown
// as a real number.
class TFloatPointType : public TDataType {
public:
  TFloatPointType();
  TInputResult TextToValue(std::string_view text, std::int32_t& value) const override;
  TShowResult ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const override;
};

// The type of a two-letter code (HX, UI, SI, BN, FP, FX; upper case), or nil
// for any other code.
std::unique_ptr<TDataType> CreateDataType(std::string_view code);

// The lines of the grid's type help box, in its order.
inline constexpr std::array<const char*, 6> kDataTypeHelpTexts = {
    "HX   HexDecimal",    "BN   Binary",           "FP   Floating point",
    "FX   Fixed point",   "UI   Unsigned integer", "SI   Signed integer"};

}  // namespace dalu::tools
