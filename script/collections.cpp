#include "script/collections.h"

#include <algorithm>

#include "script/class_check.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

namespace {

std::string Num(long value) { return std::to_string(value); }

bool ElementsEqual(const TSLObject* mine, const TSLObject* theirs) {
  if (!mine || !theirs) return mine == theirs;
  return mine->IsEqual(*theirs);
}

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool TSLCollection::IsEqual(const TSLObject& other) const {
  NestingGuard guard(*this);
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
  elements_.resize(static_cast<std::size_t>(count));
}

TSLObject* TSLArray::ObjectAtIndex(int index) const {
  if (index < 0 || index >= GetCount())
    Raise(std::string(ClassName()) + ".ObjectAtIndex: no object to fetch at index " + Num(index));
  return ElementAt(index);
}

void TSLArray::AddObject(TSLObject* object) { elements_.emplace_back(object); }

void TSLArray::InsertObject(int index, TSLObject* object) {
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

// --- TSLNamedCollection

void TSLNamedCollection::SetCount(int) { Raise(std::string(ClassName()) + " error: count property is readonly"); }

bool TSLNamedCollection::IsEqual(const TSLObject& other) const { return TSLCollection::IsEqual(other); }

bool TSLNamedCollection::IsEqualAt(const TSLCollection& other, int index) const {
  return NameAtIndex(index) == static_cast<const TSLNamedCollection&>(other).NameAtIndex(index);
}

// --- TSLDictionary

int CompareText(const std::string& a, const std::string& b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    auto ca = static_cast<unsigned char>(UpperCase(a[i]));
    auto cb = static_cast<unsigned char>(UpperCase(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

TSLDictionary* TSLDictionary::Create() { return MakeAutoreleased<TSLDictionary>(); }

std::vector<TSLDictionary::Entry>::const_iterator TSLDictionary::LowerBound(const std::string& name) const {
  return std::lower_bound(entries_.begin(), entries_.end(), name,
                          [](const Entry& entry, const std::string& key) { return CompareText(entry.first, key) < 0; });
}

const TSLDictionary::Entry* TSLDictionary::Find(const std::string& name) const {
  auto it = LowerBound(name);
  if (it == entries_.end() || CompareText(it->first, name) != 0) return nullptr;
  return &*it;
}

const TSLDictionary::Entry& TSLDictionary::EntryAt(int index) const {
  if (index < 0 || index >= GetCount()) Raise("TSLDictionary error: no object to fetch at index " + Num(index));
  return entries_[static_cast<std::size_t>(index)];
}

TSLObject* TSLDictionary::ObjectAtIndex(int index) const { return EntryAt(index).second.get(); }

std::string TSLDictionary::NameAtIndex(int index) const { return EntryAt(index).first; }

TSLObject* TSLDictionary::FindObject(const std::string& name) const {
  const Entry* entry = Find(name);
  return entry ? entry->second.get() : nullptr;
}

TSLObject* TSLDictionary::ObjectWithName(const std::string& name) const {
  const Entry* entry = Find(name);
  if (!entry) Raise(std::string(ClassName()) + " error: no object named " + name);
  return entry->second.get();
}

bool TSLDictionary::HasName(const std::string& name) const { return Find(name) != nullptr; }

void TSLDictionary::AddObjectWithName(TSLObject* object, const std::string& name) {
  std::string key = CutText(name);
  auto it = LowerBound(key);
  if (it != entries_.end() && CompareText(it->first, key) == 0)
    Raise("Object with name '" + key + "' already exists in " + ClassName());
  entries_.insert(it, Entry(key, Ref<TSLObject>(object)));
}

void TSLDictionary::SetObjectWithName(TSLObject* object, const std::string& name) {
  std::string key = CutText(name);
  auto it = LowerBound(key);
  if (it != entries_.end() && CompareText(it->first, key) == 0) {
    auto position = entries_.begin() + (it - entries_.cbegin());
    position->second = Ref<TSLObject>(object);
  } else {
    entries_.insert(it, Entry(key, Ref<TSLObject>(object)));
  }
}

Ref<TSLObject> TSLDictionary::RemoveObjectWithName(const std::string& name) {
  auto it = LowerBound(name);
  if (it == entries_.end() || CompareText(it->first, name) != 0)
    Raise("TSLDictionary error: no object to remove with name " + name);
  auto position = entries_.begin() + (it - entries_.cbegin());
  Ref<TSLObject> object = std::move(position->second);
  entries_.erase(position);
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
  for (const Entry& entry : entries_)
    copy->entries_.emplace_back(entry.first, entry.second ? entry.second->NewCopy() : Ref<TSLObject>());
  return copy;
}

void TSLDictionary::EncodeWithCoder(TSLCoder& coder) const {
  NestingGuard guard(*this);
  coder.BeginDictionary();
  for (const Entry& entry : entries_) {
    coder.EncodeName(entry.first, false);
    EncodeElement(entry.second.get(), coder);
  }
  coder.EndDictionary();
}

}  // namespace dalu::script
