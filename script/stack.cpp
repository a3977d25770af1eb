#include "script/stack.h"

#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

TSLStack* TSLStack::Create() { return MakeAutoreleased<TSLStack>(); }

TSLStack::~TSLStack() { Clear(); }

void TSLStack::SetCount(int) { Raise(std::string("Count property in ") + ClassName() + " is readonly"); }

TSLObject* TSLStack::ObjectAtIndex(int index) const {
  if (index < 0 || index >= GetCount()) Raise("TSLStack error: no object to fetch at index " + std::to_string(index));
  return entries_[static_cast<std::size_t>(index)].get();
}

TSLObject* TSLStack::ObjectAtPosition(int position) const {
  int index = GetCount() - 1 + position;
  if (position > 0 || index < 0) Raise("TSLStack error: no object to fetch at position " + std::to_string(position));
  return entries_[static_cast<std::size_t>(index)].get();
}

void TSLStack::Push(TSLObject* object) { Push(Ref<TSLObject>(object)); }

void TSLStack::Push(Ref<TSLObject> object) {
  if (GetCount() >= kMaxCount)
    Raise("TSLStack error: stack overflow (more than " + std::to_string(kMaxCount) + " entries)");
  entries_.push_back(std::move(object));
  Changed();
}

Ref<TSLObject> TSLStack::Take() {
  if (entries_.empty()) return {};
  Ref<TSLObject> object = std::move(entries_.back());
  entries_.pop_back();
  Changed();
  return object;
}

Ref<TSLObject> TSLStack::Pop() {
  Ref<TSLObject> object = Take();
  if (object) object->Retain(), object->Autorelease();
  return object;
}

void TSLStack::Clear() {
  // Drop from the top, so that what a destructor releases finds the rest intact.
  while (!entries_.empty()) entries_.pop_back();
  Changed();
}

Ref<TSLObject> TSLStack::NewCopy() const {
  NestingGuard guard(*this);
  auto copy = MakeRef<TSLStack>();
  for (const Ref<TSLObject>& entry : entries_) copy->entries_.push_back(entry ? entry->NewCopy() : Ref<TSLObject>());
  return copy;
}

}  // namespace dalu::script
