#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dalu::automation {

// The automation layer of our own that programs reach objects through by a
// program id, in the shape of OLE 2 automation: variants, automation
// strings, the dispatch interface with its name look-up and invoke, and the
// run time that registers and creates the objects.

using VarType = std::uint16_t;
inline constexpr VarType VT_EMPTY = 0;
inline constexpr VarType VT_I2 = 2;
inline constexpr VarType VT_I4 = 3;
inline constexpr VarType VT_R4 = 4;
inline constexpr VarType VT_R8 = 5;
inline constexpr VarType VT_CY = 6;
inline constexpr VarType VT_DATE = 7;
inline constexpr VarType VT_BSTR = 8;
inline constexpr VarType VT_DISPATCH = 9;
inline constexpr VarType VT_ERROR = 10;
inline constexpr VarType VT_BOOL = 11;
inline constexpr VarType VT_UNKNOWN = 13;
inline constexpr VarType VT_UI1 = 17;
inline constexpr VarType VT_ARRAY = 0x2000;
inline constexpr VarType VT_BYREF = 0x4000;
inline constexpr VarType VT_TYPEMASK = 0x0FFF;

// An automation string: UTF-16 text; nil stands for the empty string.
using BStr = std::shared_ptr<const std::u16string>;

// A variant: its type and its value, which takes up to 64 bits; a string
// lies in `text`, a reference to a string in the cell `reference` points to.
struct Variant {
  VarType vt = VT_EMPTY;
  std::uint64_t bits = 0;
  BStr text;
  std::shared_ptr<BStr> reference;
};

// VariantInit: empty. VariantClear: empty again, its string given back.
void VariantInit(Variant& variant);
void VariantClear(Variant& variant);
// SysAllocString of a text (UTF-8).
BStr SysAllocString(std::string_view text);
std::string BStrToString(const BStr& text);

using HResult = std::int32_t;
inline constexpr HResult S_OK = 0;
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005);
inline constexpr HResult DISP_E_MEMBERNOTFOUND = static_cast<HResult>(0x80020003);
inline constexpr HResult DISP_E_TYPEMISMATCH = static_cast<HResult>(0x80020005);
inline constexpr HResult DISP_E_UNKNOWNNAME = static_cast<HResult>(0x80020006);
inline constexpr HResult DISP_E_EXCEPTION = static_cast<HResult>(0x80020009);
inline constexpr HResult DISP_E_BADPARAMCOUNT = static_cast<HResult>(0x8002000E);
inline constexpr bool Failed(HResult result) { return result < 0; }

using DispId = std::int32_t;
inline constexpr DispId DISPID_PROPERTYPUT = -3;

inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;

// The arguments of an invoke, the last argument first, and the ids of the
// named ones among them.
struct DispParams {
  std::span<Variant> arguments;
  std::span<const DispId> namedArguments;
};

// What an object says about a failed invoke.
struct ExcepInfo {
  std::string source;
  std::string description;
};

class Dispatch;

// The object as its creator hands it out.
class Unknown {
public:
  virtual ~Unknown() = default;
  // QueryInterface for IDispatch: the object's dispatch interface, or nil.
  virtual Dispatch* QueryDispatch() = 0;
  // The last client lets the object go: an object that finishes its work
  // then (a document that is saved and shown) may fail here.
  virtual void Release() {}
};

class Dispatch : public Unknown {
public:
  Dispatch* QueryDispatch() override { return this; }
  virtual HResult GetIDsOfNames(std::string_view name, std::uint32_t locale, DispId& member) = 0;
  virtual HResult Invoke(DispId member, std::uint32_t locale, std::uint16_t flags,
                         const DispParams& parameters, Variant* result, ExcepInfo& exception,
                         unsigned& argumentError) = 0;
};

using ClassId = std::string;

// OleInitialize and OleUninitialize, CLSIDFromProgID and CoCreateInstance.
class OleRuntime {
public:
  virtual ~OleRuntime() = default;
  virtual bool Initialize() = 0;
  virtual void Uninitialize() = 0;
  virtual std::optional<ClassId> ClassIdFromProgId(std::string_view programId) = 0;
  // Nil when the class cannot make an object.
  virtual std::shared_ptr<Unknown> CreateInstance(const ClassId& classId) = 0;
};

// A class that the run time knows by its program id: whether it is
// registered now (its server is at hand) and how an object is made.
struct ClassEntry {
  std::function<bool()> registered;
  std::function<std::shared_ptr<Unknown>()> create;
};

// The run time over a table of classes; program ids are matched without
// regard to case, as the registry matches them.
class ClassRegistry : public OleRuntime {
public:
  void Register(const std::string& programId, ClassEntry entry);

  bool Initialize() override;
  void Uninitialize() override;
  std::optional<ClassId> ClassIdFromProgId(std::string_view programId) override;
  std::shared_ptr<Unknown> CreateInstance(const ClassId& classId) override;

  int Initializations() const { return initializations_; }

private:
  std::map<ClassId, ClassEntry> classes_;
  int initializations_ = 0;
};

// The program's run time: the one installed, else the platform's, which
// knows "Word.Basic" (made on first use).
OleRuntime& CurrentOleRuntime();
// Installs `runtime` (not owned; nil for the platform's) and answers the
// previous one.
OleRuntime* SetOleRuntime(OleRuntime* runtime);

}  // namespace dalu::automation
