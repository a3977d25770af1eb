/*
 * Converts between 32-bit values and grid cell texts, with one class per type code. TextToValue
 * parses a typed text and holds the number against the range set in the constructor. ValueToText
 * brings a word to the signed or unsigned reading its range uses, builds the text and normally
 * ends in Show, which tests the range and cuts the length. An object holds nothing but its two
 * limits, so one can serve many cells. CreateDataType picks the class for a code.
 */
#include "tools/value_types.h"

#include <limits>
#include <optional>

#include "platform/rtl/exception.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "tools/float_point.h"

namespace dalu::tools {
namespace {

// Two to the 16th, the distance between the signed and unsigned readings of a word: -1 + 65536 =
// 65535.
constexpr std::int32_t kWordSpan = 65536;
constexpr std::int32_t kWordMax = 65535;
constexpr std::int32_t kLongMax = std::numeric_limits<std::int32_t>::max();
constexpr int kBinaryDigits = 16;

// A 16-bit register read sign-extended (-32768 to -1) as its unsigned word.
std::int32_t UnsignedWord(std::int32_t value) { return value < 0 && value >= -32768 ? value + kWordSpan : value; }

// An unsigned word 32768 to 65535 as its signed value.
std::int32_t SignedWord(std::int32_t value) { return value >= 32768 && value <= kWordMax ? value - kWordSpan : value; }

// The length test must come first: with a tail longer than the text, the unsigned subtraction
// would wrap and compare would throw.
bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TDataType::TDataType() : TDataType(0, kWordMax) {}

// Callers pass the value in the reading their range is written in, 65535 and not -1 for a range of
// 0 to 65535; otherwise the test would refuse it.
TShowResult TDataType::Show(std::int32_t value, const std::string& shown, std::string& text,
                            std::size_t maxLength) const {
  if (!InRange(value)) {
    text.clear();
    return TShowResult::OutOfRange;
  }
  text = shown.substr(0, maxLength);
  return TShowResult::Shown;
}

TInputResult TDataType::Checked(std::int32_t value) const {
  return InRange(value) ? TInputResult::Accepted : TInputResult::OutOfRange;
}

TInputResult TDataType::TextToValue(std::string_view text, std::int32_t& value) const {
  // The "$" makes the run time read hexadecimal, so a typed 1F gives 31.
  const std::optional<std::int32_t> read = rtl::TryStrToInt("$" + std::string(text));
  if (!read) return TInputResult::NotANumber;
  value = *read;
  return Checked(value);
}

TShowResult TDataType::ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const {
  const std::int32_t word = UnsignedWord(value);
  // At least four digits, padded with zeros: 16 shows as 0010.
  return Show(word, InRange(word) ? rtl::Format("%.*x", 4, word) : "", text, maxLength);
}

TUIntType::TUIntType() : TDataType(0, kWordMax) {}

TInputResult TUIntType::TextToValue(std::string_view text, std::int32_t& value) const {
  const std::optional<std::int32_t> read = rtl::TryStrToInt(text);
  if (!read) return TInputResult::NotANumber;
  value = *read;
  // A typed -1 is OutOfRange here, although ValueToText shows a stored -1 as 65535.
  return Checked(value);
}

TShowResult TUIntType::ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const {
  const std::int32_t word = UnsignedWord(value);
  return Show(word, std::to_string(word), text, maxLength);
}

TSIntType::TSIntType() : TDataType(-32768, 32767) {}

TInputResult TSIntType::TextToValue(std::string_view text, std::int32_t& value) const {
  const std::optional<std::int32_t> read = rtl::TryStrToInt(text);
  if (!read) return TInputResult::NotANumber;
  // 32768 to 65535 are the words of the negatives; a number past the word
  // (65536 and up) is no word at all, not one that wraps.
  value = *read >= 32768 ? *read - kWordSpan : *read;
  // Tests the number as typed: 65536 has already become 0 in `value` and would pass Checked.
  if (*read > kWordMax) return TInputResult::OutOfRange;
  return Checked(value);
}

TShowResult TSIntType::ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const {
  const std::int32_t word = SignedWord(value);
  return Show(word, std::to_string(word), text, maxLength);
}

TBinaryType::TBinaryType() : TDataType(0, kWordMax) {}

TInputResult TBinaryType::TextToValue(std::string_view text, std::int32_t& value) const {
  if (text.empty() || text.find_first_not_of("01") != std::string_view::npos) return TInputResult::NotANumber;
  // Leading zeros aside, more than 16 digits are past every word.
  const std::size_t first = text.find('1');
  if (first == std::string_view::npos) {
    value = 0;
    return TInputResult::Accepted;
  }
  // Sixteen digits reach at most 65535, so this length test stands in for the range check. In
  // 00101 the count starts at the third digit, and the result is 5.
  if (text.size() - first > kBinaryDigits) return TInputResult::OutOfRange;
  std::int32_t number = 0;
  for (const char digit : text.substr(first)) number = number * 2 + (digit - '0');
  value = number;
  return TInputResult::Accepted;
}

TShowResult TBinaryType::ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const {
  const std::int32_t word = UnsignedWord(value);
  std::string digits;
  // Each remainder goes in front: 5 gives 1, then 01, then 101. Zero and negative numbers skip the
  // loop and get "0"; for a negative one Show then empties the text.
  for (std::int32_t rest = word; rest > 0; rest /= 2) digits.insert(digits.begin(), static_cast<char>('0' + rest % 2));
  return Show(word, digits.empty() ? "0" : digits, text, maxLength);
}

// The range is symmetrical, so the lowest 32-bit number, -2147483648, lies outside it.
TFixPointType::TFixPointType() : TDataType(-kLongMax, kLongMax) {}

TInputResult TFixPointType::TextToValue(std::string_view text, std::int32_t& value) const {
  const std::optional<double> read = rtl::TryStrToFloat(text);
  if (!read) return TInputResult::NotANumber;
  // Compared as a real number before rounding, so that the rounded result fits 32 bits.
  if (*read < Minimum() || *read > Maximum()) return TInputResult::OutOfRange;
  value = rtl::Round(*read);
  return TInputResult::Accepted;
}

TShowResult TFixPointType::ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const {
  return Show(value, InRange(value) ? rtl::FloatToStrExponent(value, 7, 4) : "", text, maxLength);
}

TFloatPointType::TFloatPointType() : TDataType(-kLongMax, kLongMax) {}

TInputResult TFloatPointType::TextToValue(std::string_view text, std::int32_t& value) const {
  try {
    const std::optional<double> read = rtl::TryStrToFloat(text);
    // Sends a failed read down the same path as an EConvertError from EncodeFloatPoint: both end
    // as NotANumber.
    if (!read) throw rtl::EConvertError("invalid character");
    value = static_cast<std::int32_t>(EncodeFloatPoint(*read));
  } catch (const rtl::EConvertError&) {
    return TInputResult::NotANumber;
  }
  return Checked(value);
}

TShowResult TFloatPointType::ValueToText(std::int32_t value, std::string& text, std::size_t maxLength) const {
  const auto word = static_cast<std::uint32_t>(value);
  // The zero word gets a fixed text and returns before Show, so its range test does not apply
  // here.
  if (word == kFloatPointZero) {
    text = std::string("0.0").substr(0, maxLength);
    return TShowResult::Shown;
  }
  // The run time's scientific form of width 23: a blank or "-", one digit,
  // 14 decimals and a four-digit exponent, which is left off when it is 0.
  const double number = DecodeFloatPoint(word);
  std::string shown = (number < 0 ? "" : " ") + rtl::FloatToStrExponent(number, 15, 4);
  // Both endings are six characters long: 1.5 shows as " 1.50000000000000", while 15 keeps its
  // E+0001.
  if (EndsWith(shown, "E+0000") || EndsWith(shown, "E-0000")) shown.resize(shown.size() - 6);
  return Show(value, shown, text, maxLength);
}

std::unique_ptr<TDataType> CreateDataType(std::string_view code) {
  // HX is the base class itself, not a derived one.
  if (code == "HX") return std::make_unique<TDataType>();
  if (code == "UI") return std::make_unique<TUIntType>();
  if (code == "SI") return std::make_unique<TSIntType>();
  if (code == "BN") return std::make_unique<TBinaryType>();
  if (code == "FP") return std::make_unique<TFloatPointType>();
  if (code == "FX") return std::make_unique<TFixPointType>();
  return nullptr;
}

}  // namespace dalu::tools
