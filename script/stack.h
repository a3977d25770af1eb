#pragma once

#include <string>
#include <vector>

#include "script/class_check.h"
#include "script/collections.h"
#include "script/values.h"

namespace dalu::script {


// A stack of objects: index 0 is the bottom, the last entry the top. The
// interpreter's stacks hold at most kMaxCount entries, so that runaway
// recursion or operand growth ends in an error instead of exhausting memory.
class TSLStack : public TSLCollection {
public:
  static constexpr const char* kClassName = "TSLStack";
  static constexpr int kMaxCount = 65535;
  static TSLStack* Create();  // autoreleased
  ~TSLStack() override;
  const char* ClassName() const override { return kClassName; }

  void SetCount(int count) override;
  int GetCount() const override { return static_cast<int>(entries_.size()); }
  bool IsEmpty() const { return entries_.empty(); }
  TSLObject* ObjectAtIndex(int index) const override;
  // Counted from the top: 0 the top, -1 the one below it.
  TSLObject* ObjectAtPosition(int position) const;
  TSLObject* Top() const { return entries_.empty() ? nullptr : entries_.back().get(); }

  void Push(TSLObject* object);
  void Push(Ref<TSLObject> object);
  // Autoreleases the top entry and removes it; an empty stack answers none.
  Ref<TSLObject> Pop();
  // Removes the top entry and hands its count to the caller (no pool entry).
  Ref<TSLObject> Take();
  void Clear();

  // Pop, then the class check (the entry is removed also when it fails).
  Ref<TSLString> PopString() { return PopTyped<TSLString>(); }
  Ref<TSLLongint> PopLongint() { return PopTyped<TSLLongint>(); }
  Ref<TSLDouble> PopDouble() { return PopTyped<TSLDouble>(); }
  Ref<TSLArray> PopArray() { return PopTyped<TSLArray>(); }
  Ref<TSLDictionary> PopDictionary() { return PopTyped<TSLDictionary>(); }

  // Take, then the class check.
  template <class T>
  Ref<T> TakeTyped() {
    Ref<TSLObject> object = Take();
    T* checked = CheckedAtIndex<T>(object.get(), GetCount());
    object.Detach();
    return Ref<T>::Adopt(checked);
  }

  Ref<TSLObject> NewCopy() const override;

  // A dictionary stack: every change advances the lookup generation.
  void SetHoldsDictionaries() { holdsDictionaries_ = true; }

protected:
  bool IsSameKind(const TSLObject& other) const override { return As<TSLStack>(&other); }

private:
  template <class T>
  Ref<T> PopTyped() {
    Ref<TSLObject> object = Pop();
    return Ref<T>(CheckedAtIndex<T>(object.get(), GetCount()));
  }

  void Changed() const {
    if (holdsDictionaries_) LookupGeneration::Advance();
  }

  std::vector<Ref<TSLObject>> entries_;
  bool holdsDictionaries_ = false;
};

}  // namespace dalu::script
