#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/automation/ole.h"
#include "platform/rtl/exception.h"

namespace dalu::automation {

// Every failure of an automation call.
class EOleAutoError : public rtl::Exception {
public:
  using Exception::Exception;
};

// A small automation client: one object created by its program id and
// driven through its dispatch interface.
class TOleCtlr {
public:
  explicit TOleCtlr(OleRuntime& runtime = CurrentOleRuntime());
  // Lets go of an object still held without its release work (Destroy
  // does that work) and ends the run time's initialisation.
  virtual ~TOleCtlr();
  TOleCtlr(const TOleCtlr&) = delete;
  TOleCtlr& operator=(const TOleCtlr&) = delete;

  void CreateObject(const std::string& programId);
  // `count` arguments at `arguments`, the last one first; with the
  // property-put flag the one argument is the value put. `result` may be nil.
  void InvokeMember(const std::string& name, std::uint16_t flags, Variant* arguments, int count,
                    Variant* result);
  // The variant of a value of that type, from the bytes the value lies in:
  // VT_I2 and VT_BOOL take 16 bits; VT_I4, VT_R4, VT_ERROR, VT_DISPATCH,
  // VT_UNKNOWN, arrays and references (other than to a string) 32; VT_R8,
  // VT_DATE and VT_CY 64; VT_UI1 8; VT_BSTR an automation string of the
  // bytes as text, a reference to VT_BSTR a new cell that holds one; any
  // other type no value.
  static void MakeVariant(std::span<const std::byte> value, VarType type, Variant& variant);
  static void MakeVariant(std::string_view text, VarType type, Variant& variant) {
    MakeVariant(std::as_bytes(std::span(text.data(), text.size())), type, variant);
  }
  template <class Number>
  requires std::is_arithmetic_v<Number>
  static void MakeVariant(const Number& value, VarType type, Variant& variant) {
    MakeVariant(std::as_bytes(std::span(&value, 1)), type, variant);
  }
  static BStr StrToBStr(std::string_view text) { return SysAllocString(text); }
  // Releases the object (its release work may raise) and ends the run
  // time's initialisation, on every path.
  void Destroy();

  bool OleInitialised() const { return oleInitialised_; }
  bool HasObject() const { return dispatch_ != nullptr; }

private:
  void Uninitialize();

  OleRuntime& runtime_;
  bool oleInitialised_ = false;
  std::shared_ptr<Dispatch> dispatch_;
};

// The word processor's "Word.Basic" object and the two commands the
// printing through it uses.
class TWordCtlr : public TOleCtlr {
public:
  using TOleCtlr::TOleCtlr;

  void Connect() { CreateObject("Word.Basic"); }
  // The command "Insert" with the text.
  void InsertText(const std::string& text);
  // The command "Bold": bold on or off at the insertion point.
  void Bold() { InvokeMember("Bold", DISPATCH_METHOD, nullptr, 0, nullptr); }
};

}  // namespace dalu::automation
