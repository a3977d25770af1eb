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
class TSLStack final : public TSLCollection {
public:
  static constexpr const char* kClassName = "TSLStack";
  static constexpr int kMaxCount = 65535;
  static TSLStack* Create();  // autoreleased
  ~TSLStack() override;
  const char* ClassName() const override { return kClassName; }

  void SetCount(int count) override;
  int GetCount() const override { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  TSLObject* ObjectAtIndex(int index) const override;
  // Counted from the top: 0 the top, -1 the one below it.
  TSLObject* ObjectAtPosition(int position) const {
    int index = count_ - 1 + position;
    if (position > 0 || index < 0) NoObjectAtPosition(position);
    return Slot(index).get();
  }
  TSLObject* Top() const { return count_ == 0 ? nullptr : Slot(count_ - 1).get(); }

  void Push(TSLObject* object) { Push(Ref<TSLObject>(object)); }
  void Push(Ref<TSLObject> object) {
    if (count_ == static_cast<int>(slots_.size())) Grow();
    Slot(count_++) = std::move(object);
    Changed();
  }
  // Autoreleases the top entry and removes it; an empty stack answers none.
  Ref<TSLObject> Pop();
  // Removes the top entry and hands its count to the caller (no pool entry).
  Ref<TSLObject> Take() {
    if (count_ == 0) return {};
    Ref<TSLObject> object = std::move(Slot(--count_));
    Changed();
    return object;
  }
  // Removes the top count entries (at most the stack's count) and hands them
  // over, the lowest first.
  ObjectList TakeTop(int count);
  void Clear();
  // Swaps the top two entries (the stack holds at least two).
  void ExchangeTop() {
    std::swap(Slot(count_ - 1), Slot(count_ - 2));
    Changed();
  }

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

  [[noreturn]] static void NoObjectAtPosition(int position);
  // Makes room for more entries; raises at kMaxCount.
  void Grow();
  Ref<TSLObject>& Slot(int index) { return slots_[static_cast<std::size_t>(index)]; }
  const Ref<TSLObject>& Slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }

  void Changed() const {
    if (holdsDictionaries_) LookupGeneration::Advance();
  }

  // The entries are the first count_ slots; the slots above them are empty
  // and kept for the next pushes, so that a push or a pop is a move of one
  // reference.
  std::vector<Ref<TSLObject>> slots_;
  int count_ = 0;
  bool holdsDictionaries_ = false;
};

}  // namespace dalu::script
