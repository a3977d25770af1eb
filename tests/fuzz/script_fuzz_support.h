#pragma once

// What the script language's fuzz targets share: checks that abort, and the
// work that every object must survive.

#include <cstdlib>
#include <exception>
#include <unordered_set>
#include <vector>

#include "script/interpreter.h"
#include "script/object_text.h"
#include "script/procedures.h"
#include "script/records.h"
#include "script/sl_object.h"

namespace dalu::script::fuzz {

inline void Check(bool holds) {
  if (!holds) std::abort();
}

// A coder that only counts what it is given.
class CountingCoder : public TSLCoder {
public:
  void EncodeLongint(std::int32_t) override { ++count; }
  void EncodeDouble(double) override { ++count; }
  void EncodeString(const std::string&) override { ++count; }
  void EncodeName(const std::string&, bool) override { ++count; }
  void EncodeNil() override { ++count; }
  void BeginArray() override { ++count; }
  void EndArray() override { ++count; }
  void BeginProcedure() override { ++count; }
  void EndProcedure() override { ++count; }
  void BeginDictionary() override { ++count; }
  void EndDictionary() override { ++count; }
  void BeginRecordFactory() override { ++count; }
  void EndRecordFactory() override { ++count; }
  long count = 0;
};

// Text, copy, compare and encode: each either works or raises a script
// error (self-containing collections, classes without the operation).
inline void Exercise(TSLObject* object) {
  if (!object) return;
  try {
    ObjectText(object);
  } catch (const std::exception&) {
  }
  try {
    Ref<TSLObject> copy = object->NewCopy();
    Check(copy.get() != object);
    object->IsEqual(*copy);
  } catch (const std::exception&) {
  }
  try {
    CountingCoder coder;
    object->EncodeWithCoder(coder);
  } catch (const std::exception&) {
  }
}

// Whether target can be reached from object through collections.
inline bool Reaches(TSLObject* object, TSLObject* target) {
  std::vector<TSLObject*> pending{object};
  std::unordered_set<TSLObject*> seen;
  while (!pending.empty()) {
    TSLObject* next = pending.back();
    pending.pop_back();
    if (next == target) return true;
    if (!next || !seen.insert(next).second) continue;
    if (auto* collection = As<TSLCollection>(next))
      for (int i = 0; i < collection->GetCount(); ++i) pending.push_back(collection->ObjectAtIndex(i));
    if (auto* record = As<TSLRecord>(next)) pending.push_back(&record->Values());
  }
  return false;
}

// put and def that refuse to store a collection into itself. Reference
// counting cannot free such a cycle, so the fuzzer would report every one
// as a leak; the library's handling of self-containing collections is
// exercised by the unit tests.
class AcyclicStore : public TSLInternalProcedure {
public:
  AcyclicStore(TSLObject* original, bool intoCurrentDictionary)
      : original_(original), intoCurrentDictionary_(intoCurrentDictionary) {}
  const char* ClassName() const override { return original_->ClassName(); }
  void Execute(TSLInterpreter& interpreter) override {
    TSLContext& context = interpreter.Context();
    TSLStack& operands = context.OperandStack();
    TSLObject* container = nullptr;
    if (intoCurrentDictionary_ && !context.DictionaryStack().IsEmpty())
      container = context.DictionaryStack().Top();
    else if (!intoCurrentDictionary_ && operands.GetCount() >= 3)
      container = operands.ObjectAtPosition(-2);
    if (container && !operands.IsEmpty() && Reaches(operands.Top(), container))
      throw EScriptError("fuzz: a collection stored into itself");
    static_cast<TSLInternalProcedure&>(*original_).Execute(interpreter);
  }

private:
  Ref<TSLObject> original_;
  bool intoCurrentDictionary_;
};

// Prepares an interpreter for untrusted text: bounded steps; without the
// copying operators, whose deep copies let a short script grow objects
// exponentially (copies are exercised on the results instead); and with
// stores that make no cycles.
inline void Bound(TSLInterpreter& interpreter) {
  TSLDictionary& system = interpreter.Context().CurrentDictionary();
  system.RemoveObjectWithName("dup");
  system.RemoveObjectWithName("index");
  for (const char* store : {"put", "def"})
    system.SetObjectWithName(MakeRef<AcyclicStore>(system.ObjectWithName(store), store[0] == 'd').get(), store);
  interpreter.SetStepLimit(20000);
}

inline void ExerciseStack(TSLStack& stack) {
  for (int i = 0; i < stack.GetCount(); ++i) Exercise(stack.ObjectAtIndex(i));
}

}  // namespace dalu::script::fuzz
