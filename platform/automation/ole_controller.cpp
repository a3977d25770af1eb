/*
 * Drives one automation object by name. CreateObject starts the run time and obtains the dispatch
 * interface, InvokeMember resolves a member name on it and calls it, and Destroy releases the
 * object and ends the initialisation. MakeVariant packs raw bytes into the arguments for such
 * calls, as InsertText shows.
 */
#include "platform/automation/ole_controller.h"

#include <algorithm>
#include <cstring>

namespace dalu::automation {

namespace {

// The bits of a value of that type; 0 for a type without one.
int ValueBits(VarType type) {
  // Tested before the element type, so an array of VT_R8 counts 32 bits and not 64.
  if ((type & (VT_ARRAY | VT_BYREF)) != 0) return 32;
  switch (type) {
    case VT_UI1: return 8;
    case VT_I2:
    case VT_BOOL: return 16;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
    case VT_DISPATCH:
    case VT_UNKNOWN: return 32;
    case VT_R8:
    case VT_DATE:
    case VT_CY: return 64;
    default: return 0;
  }
}

// The argument passed clears its variant on every way out.
class ClearedVariant {
public:
  explicit ClearedVariant(Variant& variant) : variant_(variant) {}
  ~ClearedVariant() { VariantClear(variant_); }
  ClearedVariant(const ClearedVariant&) = delete;
  ClearedVariant& operator=(const ClearedVariant&) = delete;

private:
  Variant& variant_;
};

}  // namespace

TOleCtlr::TOleCtlr(OleRuntime& runtime) : runtime_(runtime) {}

TOleCtlr::~TOleCtlr() {
  // The object goes before the run time it was created by is shut down.
  dispatch_.reset();
  Uninitialize();
}

void TOleCtlr::Uninitialize() {
  if (!oleInitialised_) return;
  // Cleared first, so one initialisation is ended once even when Destroy is followed by the
  // destructor.
  oleInitialised_ = false;
  runtime_.Uninitialize();
}

void TOleCtlr::CreateObject(const std::string& programId) {
  // A throw further down leaves this flag set; Destroy or the destructor then ends the
  // initialisation.
  oleInitialised_ = runtime_.Initialize();
  if (!oleInitialised_) throw EOleAutoError("Ole Intialization Failed");
  const std::optional<ClassId> classId = runtime_.ClassIdFromProgId(programId);
  if (!classId) throw EOleAutoError("Object Not Registered");
  const std::shared_ptr<Unknown> unknown = runtime_.CreateInstance(*classId);
  if (unknown == nullptr) throw EOleAutoError("Object Creation Failed");
  Dispatch* dispatch = unknown->QueryDispatch();
  if (dispatch == nullptr) throw EOleAutoError("Dispatch Interface Not Available");
  // Points to the dispatch interface but shares ownership of the whole object, which therefore
  // lives as long as dispatch_.
  dispatch_ = std::shared_ptr<Dispatch>(unknown, dispatch);
}

void TOleCtlr::InvokeMember(const std::string& name, std::uint16_t flags, Variant* arguments,
                            int count, Variant* result) {
  if (dispatch_ == nullptr) throw EOleAutoError("No Object");
  DispId member = 0;
  if (Failed(dispatch_->GetIDsOfNames(name, 0, member))) throw EOleAutoError("Invalid Member Name");
  static constexpr DispId kPropertyPut[] = {DISPID_PROPERTYPUT};
  DispParams parameters;
  if (count > 0) {
    if (arguments == nullptr) throw EOleAutoError("Missing Arguments");
    parameters.arguments = std::span(arguments, static_cast<std::size_t>(count));
  }
  if ((flags & DISPATCH_PROPERTYPUT) != 0) {
    if (parameters.arguments.empty()) throw EOleAutoError("Invalid Argument Number");
    parameters.namedArguments = kPropertyPut;
  }
  // Emptied before the call, so no value from an earlier call remains in it.
  if (result != nullptr) VariantInit(*result);
  ExcepInfo exception;
  unsigned argumentError = static_cast<unsigned>(-1);
  if (Failed(dispatch_->Invoke(member, 0, flags, parameters, result, exception, argumentError))) {
    throw EOleAutoError(exception.description);
  }
}

void TOleCtlr::MakeVariant(std::span<const std::byte> value, VarType type, Variant& variant) {
  VariantInit(variant);
  variant.vt = type;
  if (type == VT_BSTR || type == (VT_BSTR | VT_BYREF)) {
    const BStr text =
        StrToBStr(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
    if (type == VT_BSTR) {
      variant.text = text;
    } else {
      variant.reference = std::make_shared<BStr>(text);
    }
    return;
  }
  // Copies no more than the type takes or the caller gave; the rest of the bits stay 0 from
  // VariantInit. On a little-endian machine an int of 70000 (0x11170) passed as VT_I2 keeps
  // 0x1170, which is 4464.
  const std::size_t bytes = std::min<std::size_t>(ValueBits(type) / 8, value.size());
  std::memcpy(&variant.bits, value.data(), bytes);
}

void TOleCtlr::Destroy() {
  // The local keeps the object alive through Release, while HasObject already answers false.
  const std::shared_ptr<Dispatch> object = std::move(dispatch_);
  dispatch_.reset();
  try {
    if (object != nullptr) object->Release();
  } catch (...) {
    Uninitialize();
    throw;
  }
  Uninitialize();
}

void TWordCtlr::InsertText(const std::string& text) {
  Variant argument;
  MakeVariant(text, VT_BSTR, argument);
  // Declared after the argument, so it is destroyed first and clears a variant that still exists,
  // also when the call throws.
  const ClearedVariant cleared(argument);
  InvokeMember("Insert", DISPATCH_METHOD, &argument, 1, nullptr);
}

}  // namespace dalu::automation
