#pragma once

#include <string>
#include <vector>

#include "script/sl_object.h"

namespace dalu::script::test {

// Every object of the text, as ObjectText gives it, a double prefixed with
// "d" so that it stands apart from a longint; separated by blanks.
std::string ScanText(const std::string& text);

// Runs every top-level object of the text on a fresh interpreter and answers
// the operand stack from the bottom, as ObjectText gives each entry, joined
// by " | "; after an error the stack as it stood and "error: " with the
// message.
std::string RunText(const std::string& text);

// The message of the exception that running fn raises, or "no error".
template <class Fn>
std::string ErrorOf(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// A coder that writes what it is given as blank-separated tokens: longints
// in decimal, doubles with a leading d, strings quoted, names with a / when
// literal, nil as @, and the brackets [ ] { } < > ( ).
class RecordingCoder : public TSLCoder {
public:
  void EncodeLongint(std::int32_t value) override { Add(std::to_string(value)); }
  void EncodeDouble(double value) override;
  void EncodeString(const std::string& text) override { Add("'" + text + "'"); }
  void EncodeName(const std::string& text, bool executable) override { Add((executable ? "" : "/") + text); }
  void EncodeNil() override { Add("@"); }
  void BeginArray() override { Add("["); }
  void EndArray() override { Add("]"); }
  void BeginProcedure() override { Add("{"); }
  void EndProcedure() override { Add("}"); }
  void BeginDictionary() override { Add("<"); }
  void EndDictionary() override { Add(">"); }
  void BeginRecordFactory() override { Add("("); }
  void EndRecordFactory() override { Add(")"); }

  std::string text;

private:
  void Add(const std::string& token) { text += (text.empty() ? "" : " ") + token; }
};

// An object that reports its destruction (and may autorelease another
// object from its destructor).
class Probe : public TSLObject {
public:
  explicit Probe(bool* destroyed, TSLObject* releaseLater = nullptr)
      : destroyed_(destroyed), releaseLater_(releaseLater) {}
  ~Probe() override {
    *destroyed_ = true;
    if (releaseLater_) releaseLater_->Autorelease();
  }

private:
  bool* destroyed_;
  TSLObject* releaseLater_;
};

}  // namespace dalu::script::test
