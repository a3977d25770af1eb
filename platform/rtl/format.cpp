/*
 * Expands a format in one pass from left to right. Run copies plain text and, for each directive,
 * calls ReadDirective, Convert and Pad in that order; the order matters because "*" counts and
 * values come from the same argument sequence. These steps share two cursors, one in the format
 * and one in the arguments, that only move forward, so a Formatter serves a single Run. A mismatch
 * throws from Invalid and no partial text is returned.
 */
#include "platform/rtl/format.h"

#include <cstdlib>

#include "platform/rtl/exception.h"

namespace dalu::rtl {
namespace {

// One directive after its "%": flags, width, precision and type.
struct Directive {
  bool left = false;
  int width = 0;
  // -1 stands for no precision, which differs from 0: "%.0s" shows nothing, "%s" the whole text.
  int precision = -1;
  char type = '\0';
};

// Holds views of the format and the arguments, so both must outlive it; FormatArgs uses it as a
// temporary within one call.
class Formatter {
public:
  Formatter(std::string_view format, std::span<const FormatArg> args)
      : format_(format), args_(args) {}

  std::string Run() {
    std::string out;
    for (std::size_t i = 0; i < format_.size(); ++i) {
      if (format_[i] != '%') {
        out.push_back(format_[i]);
      } else if (i + 1 < format_.size() && format_[i + 1] == '%') {
        out.push_back('%');
        ++i;
      } else {
        pos_ = i + 1;
        const Directive directive = ReadDirective();
        out.append(Pad(Convert(directive), directive));
        // pos_ is just past the type letter, and the loop's own increment makes up for the one
        // taken off.
        i = pos_ - 1;
      }
    }
    return out;
  }

private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + std::string(format_) +
                        "' invalid or incompatible with argument");
  }

  const FormatArg& NextArg() {
    if (next_ >= args_.size()) Invalid();
    return args_[next_++];
  }

  // A number written in the format, or "*" taking it from the arguments.
  int ReadCount() {
    if (pos_ < format_.size() && format_[pos_] == '*') {
      ++pos_;
      const FormatArg::Integer* count = NextArg().AsInteger();
      // A count from the arguments has the same limit of 1024 as one written in the format, and a
      // negative width is refused, not read as left alignment.
      if (count == nullptr || count->value < 0 || count->value > 1024) Invalid();
      return static_cast<int>(count->value);
    }
    // Without any digits the count is 0, so "%.s" acts like "%.0s".
    int count = 0;
    while (pos_ < format_.size() && format_[pos_] >= '0' && format_[pos_] <= '9') {
      count = count * 10 + (format_[pos_++] - '0');
      // Testing after each digit also keeps count from overflowing on a long run of digits.
      if (count > 1024) Invalid();
    }
    return count;
  }

  Directive ReadDirective() {
    Directive directive;
    if (pos_ < format_.size() && format_[pos_] == '-') {
      directive.left = true;
      ++pos_;
    }
    directive.width = ReadCount();
    if (pos_ < format_.size() && format_[pos_] == '.') {
      ++pos_;
      directive.precision = ReadCount();
    }
    if (pos_ >= format_.size()) Invalid();
    directive.type = format_[pos_++];
    return directive;
  }

  std::string Convert(const Directive& directive) {
    // Taken after the counts: "%*.*d" uses its arguments as width, precision and value.
    const FormatArg& arg = NextArg();
    switch (directive.type) {
      case 'd':
      case 'D':
        return Decimal(Integer(arg), directive.precision);
      case 'x':
      case 'X':
        return Hex(Integer(arg), directive.precision);
      case 's':
      case 'S': {
        const std::string* text = arg.AsText();
        if (text == nullptr) Invalid();
        return directive.precision >= 0
                   ? text->substr(0, static_cast<std::size_t>(directive.precision))
                   : *text;
      }
      default:
        Invalid();
    }
  }

  const FormatArg::Integer& Integer(const FormatArg& arg) const {
    const FormatArg::Integer* integer = arg.AsInteger();
    if (integer == nullptr) Invalid();
    return *integer;
  }

  static std::string ZeroPadded(std::string digits, int precision) {
    if (precision > static_cast<int>(digits.size())) {
      digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
    }
    return digits;
  }

  static std::string Decimal(const FormatArg::Integer& integer, int precision) {
    const bool negative = integer.value < 0;
    // Negating as unsigned also works for the smallest 64-bit value, which has no positive
    // counterpart in the signed type.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(integer.value)
                                             : static_cast<std::uint64_t>(integer.value);
    return (negative ? "-" : "") + ZeroPadded(std::to_string(magnitude), precision);
  }

  static std::string Hex(const FormatArg::Integer& integer, int precision) {
    std::uint64_t bits = static_cast<std::uint64_t>(integer.value);
    // Widening to 64 bits extended the sign, so the upper half is cleared: an int of -1 gives
    // "FFFFFFFF" and not sixteen digits.
    if (integer.narrow) bits &= 0xFFFFFFFFu;
    std::string digits;
    // The body runs at least once, so zero gives "0".
    do {
      digits.insert(digits.begin(), "0123456789ABCDEF"[bits & 0xF]);
      bits >>= 4;
    } while (bits != 0);
    return ZeroPadded(digits, precision);
  }

  static std::string Pad(std::string text, const Directive& directive) {
    // A text longer than the width is kept whole.
    if (directive.width <= static_cast<int>(text.size())) return text;
    const std::string blanks(static_cast<std::size_t>(directive.width) - text.size(), ' ');
    return directive.left ? text + blanks : blanks + text;
  }

  std::string_view format_;
  std::span<const FormatArg> args_;
  std::size_t next_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
  return Formatter(format, args).Run();
}

}  // namespace dalu::rtl
