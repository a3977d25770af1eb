#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dalu::rtl {

// One argument of Format: an integer (remembering whether it came from a
// type of at most 32 bits, which decides the width of a negative in hex) or
// a text.
class FormatArg {
public:
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value)
      : value_(Integer{static_cast<std::int64_t>(value), sizeof(T) <= 4}) {}
  FormatArg(char value) : value_(std::string(1, value)) {}
  FormatArg(const char* value) : value_(std::string(value)) {}
  FormatArg(std::string_view value) : value_(std::string(value)) {}
  FormatArg(const std::string& value) : value_(value) {}

  struct Integer {
    std::int64_t value;
    bool narrow;
  };
  const Integer* AsInteger() const { return std::get_if<Integer>(&value_); }
  const std::string* AsText() const { return std::get_if<std::string>(&value_); }

private:
  std::variant<Integer, std::string> value_;
};

// The original run time's Format for the directives the system uses:
// "%" ["-"] [width | "*"] ["." (precision | "*")] type, with the types
//   d  decimal; the precision is the least number of digits ("%2.2d" of 5
//      gives "05", "%3.3d" of -5 gives "-005");
//   x  hexadecimal with upper-case digits (X is the same); the precision is
//      the least number of digits ("%.*x" with 4 and 255 gives "00FF"); a
//      negative 32-bit value shows its 32-bit two's complement;
//   s  a text; the precision is the most characters shown;
// and "%%" for a percent sign. The width pads with blanks on the left ("-":
// on the right). A directive that does not fit its argument, or lacks one,
// raises EConvertError "Format '<format>' invalid or incompatible with
// argument".
std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
  const std::vector<FormatArg> list{FormatArg(args)...};
  return FormatArgs(format, list);
}

}  // namespace dalu::rtl
