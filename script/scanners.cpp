/*
 * Turns the text at a stream's mark into script objects, one token for each Scan call. Scan first
 * calls Begin, which clears the previous outcome and tests the first character against the start
 * set; it then reads to the end of the token and stores object and length through Accept. Where
 * only the following character shows that a token has ended, that character has been read too, so
 * Length and not the stream's position tells how much text was taken. The outcome stays in the
 * scanner until the next Begin or TakeResult.
 */
#include "script/scanners.h"

#include <string>

#include "platform/rtl/numbers.h"

#include "script/brackets.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

namespace {

const std::string_view kDigits = "0123456789";
const std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Reads the next character unless the text has ended.
bool Next(TSLLookaheadStream& stream, char& c) {
  if (stream.Eof()) return false;
  c = stream.ReadChar();
  return true;
}

}  // namespace

// The cast keeps characters above 127 in range: where char is signed, a negative value would
// become a huge index and make set throw.
CharSet MakeCharSet(std::string_view characters) {
  CharSet set;
  for (char c : characters) set.set(static_cast<unsigned char>(c));
  return set;
}

// Clearing comes before reading, so a Scan that fails leaves neither object nor length from an
// earlier token. At the end of the text the answer is false and first stays unset.
bool TSLScanner::Begin(TSLLookaheadStream& stream, char& first) {
  result_.Reset();
  length_ = 0;
  return Next(stream, first) && Contains(startSet_, first);
}

// Returns true so that a Scan can end with this call. Without a result the text counts as taken
// but yields no object.
bool TSLScanner::Accept(std::int32_t length, Ref<TSLObject> result) {
  length_ = length;
  result_ = std::move(result);
  return true;
}

// --- numbers

TSLNumberScanner::TSLNumberScanner() : TSLScanner(MakeCharSet(std::string("$+-") + std::string(kDigits))) {}

// number := ('+' | '-')? digit+ ('.' digit*)? (('E' | 'e') digit+)?
//         | ('+' | '-')? digit+ ('E' | 'e') digit+
//         | '$' hexdigit+
bool TSLNumberScanner::Scan(TSLLookaheadStream& stream) {
  char c;
  if (!Begin(stream, c)) return false;
  enum class State { Start, Sign, Integer, Fraction, Exponent, Hexadecimal } state = State::Start;
  std::string text;
  // True while the text so far is a complete number: a sign, a bare $ or an E leaves it false
  // until a digit follows.
  bool valid = false;
  bool floating = false;
  for (;;) {
    bool admitted = true;
    switch (state) {
      case State::Start:
        if (c == '$') state = State::Hexadecimal;
        else if (c == '+' || c == '-') state = State::Sign;
        else valid = true, state = State::Integer;
        break;
      case State::Sign:
        if (IsDigit(c)) valid = true, state = State::Integer;
        else admitted = false;
        break;
      case State::Integer:
        if (IsDigit(c)) valid = true;
        else if (c == '.') floating = true, state = State::Fraction;
        else if (c == 'E' || c == 'e') floating = true, valid = false, state = State::Exponent;
        else admitted = false;
        break;
      case State::Fraction:
        if (IsDigit(c)) valid = true;
        else if (c == 'E' || c == 'e') valid = false, state = State::Exponent;
        else admitted = false;
        break;
      case State::Exponent:
        if (IsDigit(c)) valid = true;
        else admitted = false;
        break;
      case State::Hexadecimal:
        if (IsHexDigit(c)) valid = true;
        else admitted = false;
        break;
    }
    // The character that ends the number is not added to the text, so 12] gives length 2.
    if (!admitted) break;
    text += c;
    if (!Next(stream, c)) break;
  }
  // There is no falling back to a shorter number: 12E is refused as a whole, not taken as 12.
  if (!valid) return false;
  auto length = static_cast<std::int32_t>(text.size());
  // A point or an exponent makes a double even without a fraction, as in 12. or 1E3. In $1E3 the E
  // is a hexadecimal digit, so that text goes to StrToInt, with its $.
  if (floating) return Accept(length, MakeRef<TSLDouble>(rtl::StrToFloat(text)));
  return Accept(length, MakeRef<TSLLongint>(rtl::StrToInt(text)));
}

// --- blanks

TSLWhitespaceScanner::TSLWhitespaceScanner() : TSLScanner(MakeCharSet(std::string_view("\0\b\t\n\r ", 6))) {}

bool TSLWhitespaceScanner::Scan(TSLLookaheadStream& stream) {
  char c;
  if (!Begin(stream, c)) return false;
  // Starts at 1 because Begin has already read the first blank.
  std::int32_t length = 1;
  while (Next(stream, c) && Contains(startSet_, c)) ++length;
  return Accept(length);
}

// --- strings

TSLStringScanner::TSLStringScanner() : TSLScanner(MakeCharSet("'")) {}

// The length counts the quotes and each @, the text does not: 'a@'b' has length 6 and gives the
// three characters a'b.
bool TSLStringScanner::Scan(TSLLookaheadStream& stream) {
  char c;
  if (!Begin(stream, c)) return false;
  std::int32_t length = 1;
  std::string text;
  auto read = [&] {
    if (!Next(stream, c)) Raise("Syntax error: missing string termination");
    ++length;
  };
  for (;;) {
    read();
    if (c == '\'') break;
    // The character after @ is read here, past the test for the closing quote, so @' does not end
    // the string and @@ gives a single @.
    if (c == '@') {
      read();
      if (c == 'n') c = '\r';
      else if (c == 'l') c = '\n';
    }
    // Characters beyond kMaxTextLength are dropped but still counted, so the whole string is taken
    // and its tail is not scanned as further tokens.
    if (text.size() < kMaxTextLength) text += c;
  }
  return Accept(length, MakeRef<TSLString>(std::move(text)));
}

// --- names

TSLIdentScanner::TSLIdentScanner()
    : TSLScanner(MakeCharSet(std::string("/") + std::string(kLetters))),
      continuation_(MakeCharSet(std::string(".") + std::string(kDigits) + std::string(kLetters))) {}

bool TSLIdentScanner::Scan(TSLLookaheadStream& stream) {
  char c;
  if (!Begin(stream, c)) return false;
  bool literal = c == '/';
  std::int32_t length = 1;
  std::string text;
  // The character after the slash skips the continuation test: /[ gives the literal name [ with
  // length 2. A slash at the end of the text gives an empty name with length 1.
  if (literal) {
    if (Next(stream, c)) text += c, ++length;
  } else {
    text += c;
  }
  while (Next(stream, c) && Contains(continuation_, c)) {
    if (text.size() < kMaxTextLength) text += c;
    ++length;
  }
  return Accept(length, MakeRef<TSLName>(std::move(text), !literal));
}

// --- brackets

TSLBracketScanner::TSLBracketScanner(char opening, char closing)
    : TSLScanner(MakeCharSet(std::string{opening, closing})), opening_(opening) {}

bool TSLBracketScanner::Scan(TSLLookaheadStream& stream) {
  char c;
  if (!Begin(stream, c)) return false;
  // The start set holds just the two brackets, so a character that is not the opening one must be
  // the closing one.
  return Accept(1, c == opening_ ? MakeOpening() : MakeClosing());
}

Ref<TSLObject> TSLBracketScanner::MakeOpening() const { return MakeRef<TSLMark>(opening_); }

Ref<TSLObject> TSLArrayScanner::MakeClosing() const { return MakeRef<TSLArrayBuilder>(); }

Ref<TSLObject> TSLDictionaryScanner::MakeClosing() const { return MakeRef<TSLDictionaryBuilder>(); }

Ref<TSLObject> TSLRecordFactoryScanner::MakeClosing() const { return MakeRef<TSLRecordFactoryBuilder>(); }

Ref<TSLObject> TSLProcedureScanner::MakeOpening() const { return MakeRef<TSLProcedureMark>(); }

Ref<TSLObject> TSLProcedureScanner::MakeClosing() const { return MakeRef<TSLProcedureBuilder>(); }

// --- comments and nil

TSLCommentScanner::TSLCommentScanner() : TSLScanner(MakeCharSet("%")) {}

bool TSLCommentScanner::Scan(TSLLookaheadStream& stream) {
  char c;
  if (!Begin(stream, c)) return false;
  std::int32_t length = 1;
  while (Next(stream, c)) {
    ++length;
    // With CR LF the comment ends at the CR; the LF is left for the next scan, as a blank.
    if (c == '\r' || c == '\n') break;
  }
  return Accept(length);
}

TSLNilScanner::TSLNilScanner() : TSLScanner(MakeCharSet("@")) {}

bool TSLNilScanner::Scan(TSLLookaheadStream& stream) {
  char c;
  if (!Begin(stream, c)) return false;
  return Accept(1, Ref<TSLObject>(TSLNil::Instance()));
}

}  // namespace dalu::script
