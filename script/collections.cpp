/*
 * Implements the containers of the script values: an array in insertion order and a dictionary
 * kept as a vector sorted by upper-cased name. Comparing, copying and encoding recurse into the
 * elements, with a NestingGuard held for the length of each recursion. Equality is written once in
 * the base class and extended through IsEqualAt, which the named collections use to compare names
 * as well. Dictionary lookups are binary searches, so additions have to go through PlaceFor, which
 * keeps the order and advances LookupGeneration. Removed objects are returned to the caller and
 * also left to the autorelease pool.
 */
#include "script/collections.h"

#include <algorithm>

#include "script/class_check.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

namespace {

std::string Num(long value) { return std::to_string(value); }

// Two empty references are equal, and an empty one never equals an object; only then is it
// possible to call the virtual IsEqual.
bool ElementsEqual(const TSLObject* mine, const TSLObject* theirs) {
  if (!mine || !theirs) return mine == theirs;
  return mine->IsEqual(*theirs);
}

// Changes ASCII letters only, whatever the locale. CompareText and UpperKey share it, so they
// agree on which names are the same.
char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void RaiseNotAtIndex(long index, const char* className) {
  Raise("Object at index " + Num(index) + " is not a " + className + " object");
}

void RaiseNotWithName(const std::string& name, const char* className) {
  Raise("Object with name " + name + " is not a " + className + " object");
}

void RaiseInvalidCast() { throw EInvalidCast(); }

bool TSLCollection::IsEqual(const TSLObject& other) const {
  NestingGuard guard(*this);
  // The casts here and in the IsEqualAt overrides rely on this check, so it has to come before
  // them.
  if (!IsSameKind(other)) return false;
  const auto& collection = static_cast<const TSLCollection&>(other);
  int count = GetCount();
  if (collection.GetCount() != count) return false;
  for (int i = 0; i < count; ++i) {
    if (!ElementsEqual(ObjectAtIndex(i), collection.ObjectAtIndex(i))) return false;
    if (!IsEqualAt(collection, i)) return false;
  }
  return true;
}

bool TSLCollection::IsEqualAt(const TSLCollection&, int) const { return true; }

// --- TSLArray

TSLArray* TSLArray::Create() { return MakeAutoreleased<TSLArray>(); }

TSLArray* TSLArray::CreateProcedure() { return MakeAutoreleased<TSLArray>(true); }

void TSLArray::SetCount(int count) {
  if (count < 0) count = 0;
  // Shrinking drops the last elements as RemoveObjectAtIndex does: each
  // one's release is left to the pool.
  while (GetCount() > count) RemoveObjectAtIndex(GetCount() - 1);
  // Only growing has an effect here: the new places hold empty references. After the loop above a
  // smaller count has already been reached.
  elements_.resize(static_cast<std::size_t>(count));
}

TSLObject* TSLArray::ObjectAtIndex(int index) const {
  if (index < 0 || index >= GetCount())
    Raise(std::string(ClassName()) + ".ObjectAtIndex: no object to fetch at index " + Num(index));
  return ElementAt(index);
}

void TSLArray::AddObject(TSLObject* object) { elements_.emplace_back(object); }

void TSLArray::InsertObject(int index, TSLObject* object) {
  // An index equal to the count is accepted and appends, unlike in ObjectAtIndex, where the last
  // valid index is one less.
  if (index < 0 || index > GetCount())
    Raise(std::string(ClassName()) + ".InsertObject: Index out of bounds (Elements: " + Num(GetCount()) +
          " Index: " + Num(index) + " )");
  elements_.insert(elements_.begin() + index, Ref<TSLObject>(object));
}

Ref<TSLObject> TSLArray::RemoveObjectAtIndex(int index) {
  if (index < 0 || index >= GetCount())
    Raise(std::string(ClassName()) + ".RemoveObjectAtIndex: no object to remove at index " + Num(index));
  Ref<TSLObject> object = std::move(elements_[static_cast<std::size_t>(index)]);
  elements_.erase(elements_.begin() + index);
  // The extra retain is balanced by the pool's later release, so plain pointers fetched before the
  // removal stay valid until then, even when the caller drops the returned reference.
  if (object) object->Retain(), object->Autorelease();
  return object;
}

TSLString* TSLArray::StringAtIndex(int index) const { return CheckedAtIndex<TSLString>(ObjectAtIndex(index), index); }

TSLLongint* TSLArray::LongintAtIndex(int index) const {
  return CheckedAtIndex<TSLLongint>(ObjectAtIndex(index), index);
}

TSLArray* TSLArray::ArrayAtIndex(int index) const { return CheckedAtIndex<TSLArray>(ObjectAtIndex(index), index); }

TSLDictionary* TSLArray::DictionaryAtIndex(int index) const {
  return CheckedAtIndex<TSLDictionary>(ObjectAtIndex(index), index);
}

// The copy is deep: each element makes its own copy, and empty places stay empty, so indexes in
// the copy match those in the original.
Ref<TSLObject> TSLArray::NewCopy() const {
  NestingGuard guard(*this);
  auto copy = MakeRef<TSLArray>();
  copy->Reserve(GetCount());
  for (const Ref<TSLObject>& element : elements_)
    copy->elements_.push_back(element ? element->NewCopy() : Ref<TSLObject>());
  return copy;
}

void TSLArray::EncodeWithCoder(TSLCoder& coder) const {
  NestingGuard guard(*this);
  procedure_ ? coder.BeginProcedure() : coder.BeginArray();
  for (const Ref<TSLObject>& element : elements_) EncodeElement(element.get(), coder);
  procedure_ ? coder.EndProcedure() : coder.EndArray();
}

bool IsProcedureArray(const TSLObject* object) {
  const auto* array = As<TSLArray>(object);
  return array && array->IsProcedure();
}

// --- TSLNamedCollection

void TSLNamedCollection::SetCount(int) { Raise(std::string(ClassName()) + " error: count property is readonly"); }

bool TSLNamedCollection::IsEqual(const TSLObject& other) const { return TSLCollection::IsEqual(other); }

// Compares the names as stored, with case. Dictionaries holding "abc" and "ABC" are therefore
// unequal, although both names have the same key.
bool TSLNamedCollection::IsEqualAt(const TSLCollection& other, int index) const {
  return NameAtIndex(index) == static_cast<const TSLNamedCollection&>(other).NameAtIndex(index);
}

// --- TSLDictionary

int CompareText(const std::string& a, const std::string& b) {
  // Compares as unsigned bytes, so characters above 127 sort after ASCII. "abc" against "ABD"
  // gives -1 at the third character; "ab" against "ABC" has no difference in the common part, and
  // the shorter text comes first.
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    auto ca = static_cast<unsigned char>(UpperCase(a[i]));
    auto cb = static_cast<unsigned char>(UpperCase(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string UpperKey(std::string_view text) {
  std::string key(text);
  for (char& c : key) c = UpperCase(c);
  return key;
}

TSLDictionary* TSLDictionary::Create() { return MakeAutoreleased<TSLDictionary>(); }

// Needs entries_ sorted by key and a key that has already been through UpperKey; a lower-case key
// would miss its entry.
std::vector<TSLDictionary::Entry>::iterator TSLDictionary::LowerBound(const std::string& key) {
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const Entry& entry, const std::string& wanted) { return entry.key < wanted; });
}

const TSLDictionary::Entry* TSLDictionary::FindKey(const std::string& key) const {
  // The cast only reuses the non-const search; nothing is changed. The returned pointer is good
  // until entries are next inserted or erased.
  auto it = const_cast<TSLDictionary*>(this)->LowerBound(key);
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

// Takes a key that is already upper-cased, which saves the conversion on repeated lookups. The
// result tells a missing name from a name that holds an empty reference; object is null in both
// cases.
bool TSLDictionary::LookUpKey(const std::string& key, TSLObject*& object) const {
  const Entry* entry = FindKey(key);
  object = entry ? entry->object.get() : nullptr;
  return entry != nullptr;
}

const TSLDictionary::Entry& TSLDictionary::EntryAt(int index) const {
  if (index < 0 || index >= GetCount()) Raise("TSLDictionary error: no object to fetch at index " + Num(index));
  return entries_[static_cast<std::size_t>(index)];
}

TSLObject* TSLDictionary::ObjectAtIndex(int index) const { return EntryAt(index).object.get(); }

std::string TSLDictionary::NameAtIndex(int index) const { return EntryAt(index).name; }

// Returns null for a missing name as well as for a stored empty reference; HasName or LookUpKey
// tells them apart.
TSLObject* TSLDictionary::FindObject(const std::string& name) const {
  const Entry* entry = FindKey(UpperKey(name));
  return entry ? entry->object.get() : nullptr;
}

TSLObject* TSLDictionary::ObjectWithName(const std::string& name) const {
  const Entry* entry = FindKey(UpperKey(name));
  if (!entry) Raise(std::string(ClassName()) + " error: no object named " + name);
  return entry->object.get();
}

bool TSLDictionary::HasName(const std::string& name) const { return FindKey(UpperKey(name)) != nullptr; }

// Finds or creates the entry whose object the caller then assigns. A duplicate raises before
// anything changes unless replace is set. Replacing keeps the stored spelling: setting "ABC" over
// "abc" changes the object, but the name stays "abc". The generation advances in both cases, since
// either one changes what a name leads to. The iterator has to be used before the next insertion
// or removal.
std::vector<TSLDictionary::Entry>::iterator TSLDictionary::PlaceFor(const std::string& name, const std::string& key,
                                                                    bool replace) {
  auto it = LowerBound(key);
  if (it != entries_.end() && it->key == key) {
    if (!replace) Raise("Object with name '" + name + "' already exists in " + ClassName());
    LookupGeneration::Advance();
    return it;
  }
  LookupGeneration::Advance();
  return entries_.insert(it, Entry{name, key, {}});
}

void TSLDictionary::AddObjectWithName(TSLObject* object, const std::string& name) {
  // Name and key both come from the cut text, so two names that are equal after CutText, apart
  // from case, count as duplicates.
  std::string cut = CutText(name);
  PlaceFor(cut, UpperKey(cut), false)->object = Ref<TSLObject>(object);
}

void TSLDictionary::SetObjectWithName(TSLObject* object, const std::string& name) {
  std::string cut = CutText(name);
  PlaceFor(cut, UpperKey(cut), true)->object = Ref<TSLObject>(object);
}

Ref<TSLObject> TSLDictionary::RemoveObjectWithName(const std::string& name) {
  std::string key = UpperKey(name);
  auto it = LowerBound(key);
  if (it == entries_.end() || it->key != key) Raise("TSLDictionary error: no object to remove with name " + name);
  // The object is moved out before the erase, so that erasing the entry does not release it.
  Ref<TSLObject> object = std::move(it->object);
  entries_.erase(it);
  LookupGeneration::Advance();
  if (object) object->Retain(), object->Autorelease();
  return object;
}

TSLLongint* TSLDictionary::LongintWithName(const std::string& name) const {
  return CheckedWithName<TSLLongint>(ObjectWithName(name), name);
}

TSLArray* TSLDictionary::ArrayWithName(const std::string& name) const {
  return CheckedWithName<TSLArray>(ObjectWithName(name), name);
}

TSLDictionary* TSLDictionary::DictionaryWithName(const std::string& name) const {
  return CheckedWithName<TSLDictionary>(ObjectWithName(name), name);
}

Ref<TSLObject> TSLDictionary::NewCopy() const {
  NestingGuard guard(*this);
  auto copy = MakeRef<TSLDictionary>();
  copy->entries_.reserve(entries_.size());
  // The source is already sorted and free of duplicate keys, so appending in the same order keeps
  // the copy searchable without going through PlaceFor.
  for (const Entry& entry : entries_)
    copy->entries_.push_back(Entry{entry.name, entry.key, entry.object ? entry.object->NewCopy() : Ref<TSLObject>()});
  return copy;
}

void TSLDictionary::EncodeWithCoder(TSLCoder& coder) const {
  NestingGuard guard(*this);
  coder.BeginDictionary();
  for (const Entry& entry : entries_) {
    // Entries are written in key order, not in the order they were added, with each name in its
    // stored spelling just before its object.
    coder.EncodeName(entry.name, false);
    EncodeElement(entry.object.get(), coder);
  }
  coder.EndDictionary();
}

}  // namespace dalu::script
