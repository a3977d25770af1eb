/*
 * Keeps counted references in slots that outlive their entries: count_ marks the top, and index 0
 * is the bottom. Taking entries lowers count_ without shrinking the slots.
 */
#include "script/stack.h"

#include <algorithm>

#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

TSLStack* TSLStack::Create() { return MakeAutoreleased<TSLStack>(); }

TSLStack::~TSLStack() { Clear(); }

void TSLStack::SetCount(int) { Raise(std::string("Count property in ") + ClassName() + " is readonly"); }

TSLObject* TSLStack::ObjectAtIndex(int index) const {
  if (index < 0 || index >= GetCount()) Raise("TSLStack error: no object to fetch at index " + std::to_string(index));
  return Slot(index).get();
}

void TSLStack::NoObjectAtPosition(int position) {
  Raise("TSLStack error: no object to fetch at position " + std::to_string(position));
}

void TSLStack::Grow() {
  if (count_ >= kMaxCount) Raise("TSLStack error: stack overflow (more than " + std::to_string(kMaxCount) + " entries)");
  // An empty stack gets 16 slots, then 32, 64 and so on up to kMaxCount.
  slots_.resize(std::clamp<std::size_t>(2 * slots_.size(), 16, kMaxCount));
}

Ref<TSLObject> TSLStack::Pop() {
  Ref<TSLObject> object = Take();
  // The extra count goes to the pool, so the object outlives the returned reference until the next
  // drain.
  if (object) object->Retain(), object->Autorelease();
  return object;
}

// Keeps the order from bottom to top: with 5 entries, a count of 2 moves out indexes 3 and 4. A
// count above the stack's size takes everything.
ObjectList TSLStack::TakeTop(int count) {
  int first = count_ - std::min(count, count_);
  ObjectList taken(std::make_move_iterator(slots_.begin() + first), std::make_move_iterator(slots_.begin() + count_));
  count_ = first;
  Changed();
  return taken;
}

void TSLStack::Clear() {
  // Drop from the top, so that what a destructor releases finds the rest intact.
  while (count_ > 0) Slot(--count_).Reset();
  Changed();
}

Ref<TSLObject> TSLStack::NewCopy() const {
  // Stops a stack that contains itself from being copied without end.
  NestingGuard guard(*this);
  auto copy = MakeRef<TSLStack>();
  for (int i = 0; i < count_; ++i) {
    const Ref<TSLObject>& entry = Slot(i);
    copy->Push(entry ? entry->NewCopy() : Ref<TSLObject>());
  }
  return copy;
}

}  // namespace dalu::script
