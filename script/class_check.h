#pragma once

#include <string>

#include "script/sl_error.h"
#include "script/sl_object.h"

namespace dalu::script {

[[noreturn]] void RaiseNotAtIndex(long index, const char* className);
[[noreturn]] void RaiseNotWithName(const std::string& name, const char* className);
[[noreturn]] void RaiseInvalidCast();

// The class checks of the typed accessors and pops: an instance of T or of a
// subclass passes; any other object, or an empty reference, raises.
template <class T>
T* CheckedAtIndex(TSLObject* object, long index) {
  if (T* checked = As<T>(object)) return checked;
  RaiseNotAtIndex(index, T::kClassName);
}

template <class T>
T* CheckedWithName(TSLObject* object, const std::string& name) {
  if (T* checked = As<T>(object)) return checked;
  RaiseNotWithName(name, T::kClassName);
}

// The class library's checked cast: any other class raises "Invalid class typecast".
template <class T>
T& CastTo(TSLObject* object) {
  if (T* checked = As<T>(object)) return *checked;
  RaiseInvalidCast();
}

}  // namespace dalu::script
