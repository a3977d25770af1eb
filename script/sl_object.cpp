/*
 * Implements the lifetime of script objects and the defaults of their virtual methods. A count
 * that reaches 0 leads to Destroy, while autoreleased objects wait in the pool until Drain gives
 * back one count for each entry. Copying, comparing and encoding raise an error unless a class
 * overrides them.
 */
#include "script/sl_object.h"

#include <string>

#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

namespace {

// Destruction runs as a loop, not as a recursion: freeing a deeply nested
// collection releases its elements, which queue here instead of nesting
// destructor calls on the machine stack.
std::vector<TSLObject*> doomed;
bool destroying = false;

[[noreturn]] void NotImplemented(const TSLObject& object, const char* method) {
  Raise(std::string(object.ClassName()) + " error: " + method + " method not implemented");
}

}  // namespace

void TSLObject::Destroy() {
  if (destroying) {
    doomed.push_back(this);
    return;
  }
  destroying = true;
  // From here on only file-level variables may be used, as this object is gone.
  delete this;
  while (!doomed.empty()) {
    TSLObject* next = doomed.back();
    doomed.pop_back();
    delete next;
  }
  destroying = false;
}

void TSLObject::Autorelease() { TSLAutoreleasePool::Current().AddObject(this); }

void TSLObject::OnExecute(TSLInterpreter&) {}

void TSLObject::EncodeWithCoder(TSLCoder&) const { NotImplemented(*this, "EncodeWithCoder"); }

// The count of 1 from NewCopy passes to the pool, so a caller that keeps the copy beyond the next
// drain must retain it.
TSLObject* TSLObject::CopyObject() const {
  TSLObject* copy = NewCopy().Detach();
  copy->Autorelease();
  return copy;
}

Ref<TSLObject> TSLObject::NewCopy() const { NotImplemented(*this, "CopyObject"); }

bool TSLObject::IsEqual(const TSLObject&) const { NotImplemented(*this, "IsEqual"); }

void EncodeElement(const TSLObject* element, TSLCoder& coder) {
  if (element)
    element->EncodeWithCoder(coder);
  else
    coder.EncodeNil();
}

TSLAutoreleasePool& TSLAutoreleasePool::Current() {
  static TSLAutoreleasePool* pool = new TSLAutoreleasePool;  // lives as long as the program
  return *pool;
}

void TSLAutoreleasePool::Drain() {
  if (holds_ > 0) return;
  while (!pending_.empty()) {
    std::vector<TSLObject*> batch;
    // The batch is swapped out because a release can run destructors that autorelease more
    // objects, and growing the list would invalidate the loop over it.
    batch.swap(pending_);
    pending_.reserve(4096);
    for (TSLObject* object : batch) object->Release();
  }
}

NestingGuard::NestingGuard(const TSLObject& collection) {
  // Raising before the increment keeps the depth balanced, since the destructor does not run for a
  // guard whose constructor throws.
  if (depth_ >= kMaxDepth)
    Raise(std::string(collection.ClassName()) + " error: nesting deeper than " +
          std::to_string(kMaxDepth) + " levels");
  ++depth_;
}

void InitScriptRuntime() {
  TSLAutoreleasePool::Current();
  TSLNil::Instance();
}

}  // namespace dalu::script
