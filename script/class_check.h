#pragma once

#include <string>

#include "script/sl_error.h"
#include "script/sl_object.h"

namespace dalu::script {

// The class checks of the typed accessors and pops: an instance of T or of a
// subclass passes; any other object, or an empty reference, raises.
template <class T>
T* CheckedAtIndex(TSLObject* object, long index) {
  if (T* checked = As<T>(object)) return checked;
  Raise("Object at index " + std::to_string(index) + " is not a " + T::kClassName + " object");
}

template <class T>
T* CheckedWithName(TSLObject* object, const std::string& name) {
  if (T* checked = As<T>(object)) return checked;
  Raise("Object with name " + name + " is not a " + T::kClassName + " object");
}

// The class library's checked cast: any other class raises "Invalid class typecast".
template <class T>
T& CastTo(TSLObject* object) {
  if (T* checked = As<T>(object)) return *checked;
  throw EInvalidCast();
}

}  // namespace dalu::script
