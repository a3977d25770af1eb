/*
 * Feeds objects one at a time from an object, an array or a loop, with a null reference marking
 * the end. The loop tokenizers share the pass logic of TSLPassTokenizer: each pass delivers a
 * control value and then the elements of the body. The for and forall classes supply Finished and
 * ControlValue, and so decide how many passes there are and what each one starts with.
 */
#include "script/run_tokenizers.h"

#include "script/values.h"

namespace dalu::script {

// --- TSLObjectTokenizer

void TSLObjectTokenizer::InitWithObject(TSLObject* object) {
  object_ = Ref<TSLObject>(object);
  pending_ = true;
}

Ref<TSLObject> TSLObjectTokenizer::NextObject() {
  if (!pending_) return {};
  pending_ = false;
  return object_;
}

// --- TSLArrayTokenizer

void TSLArrayTokenizer::InitWithArray(TSLArray* array, bool loop) {
  array_ = Ref<TSLArray>(array);
  loop_ = loop;
  index_ = 0;
  passes_ = 1;
}

// The end of the array is noticed on the call after its last element. With one pass left the count
// drops to 0 and the index stays at the end, so nothing more comes; with three left the index
// returns to 0 and two remain.
Ref<TSLObject> TSLArrayTokenizer::NextObject() {
  if (passes_ <= 0 && passes_ != kEndless) return {};
  int count = array_->GetCount();
  if (index_ == count) {
    if (passes_ == kEndless) {
      index_ = 0;
    } else {
      if (passes_ > 1) index_ = 0;
      --passes_;
    }
  }
  // Also ends an endless loop over an empty array: its index goes back to 0, but there is no
  // element to fetch.
  if (index_ < 0 || index_ >= count) return {};
  return Ref<TSLObject>(array_->ElementAt(index_++));
}

// --- TSLPassTokenizer

void TSLPassTokenizer::InitWithBody(TSLArray* body) {
  body_ = Ref<TSLArray>(body);
  index_ = 0;
  delivered_ = false;
}

Ref<TSLObject> TSLPassTokenizer::DeliverControlValue() {
  delivered_ = true;
  return ControlValue();
}

Ref<TSLObject> TSLPassTokenizer::NextObject() {
  // Inside a pass and before its last element: the usual case.
  if (index_ > 0 && index_ + 1 < body_->GetCount()) return Ref<TSLObject>(body_->ElementAt(index_++));
  return NextAtPassEdge();
}

Ref<TSLObject> TSLPassTokenizer::NextAtPassEdge() {
  // Index 0 covers two states, told apart by delivered_: the control value is still due, or it is
  // out and the first element follows.
  if (index_ == 0) {
    if (Finished()) return {};
    if (!delivered_) return DeliverControlValue();
  }
  int count = body_->GetCount();
  Ref<TSLObject> element;
  if (index_ < count) element = Ref<TSLObject>(body_->ElementAt(index_++));
  if (index_ < count) return element;
  // The pass has ended.
  index_ = 0;
  // The loop moves on before the last element is returned, so that element runs with the next pass
  // already set up. The element was fetched into a counted reference beforehand and is not
  // affected.
  NextPass();
  delivered_ = false;
  if (element) return element;
  // Reached only with an empty body, where each call goes straight to the next control value: a
  // loop from 1 to 3 by 1 delivers 1, 2, 3 and then the end.
  if (Finished()) return {};
  return DeliverControlValue();
}

// --- TSLForTokenizer

void TSLForTokenizer::InitWithLongints(std::int32_t initial, std::int32_t increment, std::int32_t limit,
                                       TSLArray* body) {
  InitWithBody(body);
  floating_ = false;
  current_ = initial;
  increment_ = increment;
  limit_ = limit;
}

void TSLForTokenizer::InitWithDoubles(double initial, double increment, double limit, TSLArray* body) {
  InitWithBody(body);
  floating_ = true;
  currentDouble_ = initial;
  incrementDouble_ = increment;
  limitDouble_ = limit;
}

// The sign of the increment chooses the side of the limit to test, and the limit itself still gets
// a pass. An increment of 0 meets neither test, so such a loop does not finish by itself.
bool TSLForTokenizer::Finished() const {
  if (floating_)
    return (incrementDouble_ > 0 && currentDouble_ > limitDouble_) ||
           (incrementDouble_ < 0 && currentDouble_ < limitDouble_);
  return (increment_ > 0 && current_ > limit_) || (increment_ < 0 && current_ < limit_);
}

Ref<TSLObject> TSLForTokenizer::ControlValue() const {
  if (floating_) return MakeRef<TSLDouble>(currentDouble_);
  // The narrowing loses nothing, because the pass logic asks Finished first: a value that has
  // stepped past the 32-bit limit never gets here.
  return MakeRef<TSLLongint>(static_cast<std::int32_t>(current_));
}

void TSLForTokenizer::NextPass() {
  // Counted in 64 bits: the step past a 32-bit limit finishes the loop
  // instead of wrapping round to the lowest longint.
  if (floating_)
    currentDouble_ += incrementDouble_;
  else
    current_ += increment_;
}

// --- TSLForallTokenizer

void TSLForallTokenizer::InitWithCollection(TSLCollection* collection, TSLArray* body) {
  InitWithBody(body);
  collection_ = Ref<TSLCollection>(collection);
  elementIndex_ = 0;
}

// The count is read anew each time, so a collection that shrinks during the loop ends it early
// instead of being read past its end.
bool TSLForallTokenizer::Finished() const { return elementIndex_ >= collection_->GetCount(); }

Ref<TSLObject> TSLForallTokenizer::ControlValue() const {
  // A named collection delivers only the name for each pass, not the value stored under it; other
  // collections deliver the element.
  if (auto* named = As<TSLNamedCollection>(collection_.get()))
    return MakeRef<TSLName>(named->NameAtIndex(elementIndex_));
  return Ref<TSLObject>(collection_->ObjectAtIndex(elementIndex_));
}

}  // namespace dalu::script
