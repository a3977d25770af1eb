#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/sl_object.h"

namespace dalu::script {

class TSLString;
class TSLLongint;
class TSLDictionary;

class TSLCollection : public TSLObject {
public:
  static constexpr std::uint16_t kKind = kCollectionKind;
  using KindClass = TSLCollection;
  TSLCollection() { AddKind(kKind); }
  virtual void SetCount(int count) = 0;
  virtual int GetCount() const = 0;
  // Borrowed: the collection keeps its own count of the object.
  virtual TSLObject* ObjectAtIndex(int index) const = 0;

  // The same class (or a subclass), the same count and, index by index,
  // elements that are equal (the element of this collection decides).
  bool IsEqual(const TSLObject& other) const override;

protected:
  // Whether other is an instance of this object's class or of a subclass.
  virtual bool IsSameKind(const TSLObject& other) const = 0;
  // Additional checks per index (named collections compare the names).
  virtual bool IsEqualAt(const TSLCollection& other, int index) const;
};

class TSLArray;

// An ordered list of objects; a procedure when its procedure flag is set.
class TSLArray final : public TSLCollection {
public:
  static constexpr const char* kClassName = "TSLArray";
  static constexpr std::uint16_t kKind = kArrayKind;
  using KindClass = TSLArray;
  explicit TSLArray(bool procedure = false) : procedure_(procedure) { AddKind(kKind | kFlatKind); }
  // Holds the elements with the counts that the references hold.
  TSLArray(bool procedure, ObjectList elements) : elements_(std::move(elements)), procedure_(procedure) {
    AddKind(kKind | kFlatKind);
  }
  static TSLArray* Create();           // autoreleased
  static TSLArray* CreateProcedure();  // autoreleased, procedure flag set
  const char* ClassName() const override { return kClassName; }

  bool IsProcedure() const { return procedure_; }
  void SetProcedure(bool procedure) { procedure_ = procedure; }
  std::int16_t NestingDelta() const override { return 0; }

  // Grows with empty references or shrinks from the end.
  void SetCount(int count) override;
  int GetCount() const override { return static_cast<int>(elements_.size()); }
  TSLObject* ObjectAtIndex(int index) const override;
  void AddObject(TSLObject* object);
  void InsertObject(int index, TSLObject* object);
  // Autoreleases the element and removes it.
  Ref<TSLObject> RemoveObjectAtIndex(int index);
  void Reserve(int count) { elements_.reserve(static_cast<std::size_t>(count)); }

  TSLString* StringAtIndex(int index) const;
  TSLLongint* LongintAtIndex(int index) const;
  TSLArray* ArrayAtIndex(int index) const;
  TSLDictionary* DictionaryAtIndex(int index) const;

  // A plain array (never a procedure) of copies of the elements.
  Ref<TSLObject> NewCopy() const override;
  void EncodeWithCoder(TSLCoder& coder) const override;

  // Unchecked access for the interpreter's hot paths (index within bounds).
  TSLObject* ElementAt(int index) const { return elements_[static_cast<std::size_t>(index)].get(); }

protected:
  bool IsSameKind(const TSLObject& other) const override { return As<TSLArray>(&other); }

private:
  ObjectList elements_;
  bool procedure_ = false;
};

// Collections whose elements also have names.
class TSLNamedCollection : public TSLCollection {
public:
  virtual TSLObject* ObjectWithName(const std::string& name) const = 0;
  virtual std::string NameAtIndex(int index) const = 0;
  virtual bool HasName(const std::string& name) const = 0;

  void SetCount(int count) override;
  bool IsEqual(const TSLObject& other) const override;

protected:
  bool IsEqualAt(const TSLCollection& other, int index) const override;
};

// Counts every change that can alter what a name resolves to: a change of
// any dictionary or of a dictionary stack. Names remember what they resolved
// to together with this count.
class LookupGeneration {
public:
  static std::uint64_t Current() { return current_; }
  static void Advance() { ++current_; }

private:
  static inline std::uint64_t current_ = 1;
};

// Names compared as the class library's CompareText does: letters without
// regard to case (ASCII only), then by character code.
int CompareText(const std::string& a, const std::string& b);
// The text with a to z in upper case: texts with equal keys are equal
// for CompareText, and keys sort as CompareText sorts the texts.
std::string UpperKey(std::string_view text);

// Pairs of name and object, kept sorted by name without regard to case.
class TSLDictionary : public TSLNamedCollection {
public:
  static constexpr const char* kClassName = "TSLDictionary";
  static constexpr std::uint16_t kKind = kDictionaryKind;
  using KindClass = TSLDictionary;
  TSLDictionary() { AddKind(kKind); }
  static TSLDictionary* Create();  // autoreleased
  const char* ClassName() const override { return kClassName; }

  int GetCount() const override { return static_cast<int>(entries_.size()); }
  TSLObject* ObjectAtIndex(int index) const override;
  std::string NameAtIndex(int index) const override;
  TSLObject* ObjectWithName(const std::string& name) const override;
  bool HasName(const std::string& name) const override;

  // Refuses a name that is present already.
  void AddObjectWithName(TSLObject* object, const std::string& name);
  // Adds, or replaces the object of a name that is present (def).
  void SetObjectWithName(TSLObject* object, const std::string& name);
  // Autoreleases the object and removes the pair.
  Ref<TSLObject> RemoveObjectWithName(const std::string& name);
  // The object under the name, or none.
  TSLObject* FindObject(const std::string& name) const;
  // Whether a name with the key (UpperKey) is present, and its object.
  bool LookUpKey(const std::string& key, TSLObject*& object) const;

  TSLLongint* LongintWithName(const std::string& name) const;
  TSLArray* ArrayWithName(const std::string& name) const;
  TSLDictionary* DictionaryWithName(const std::string& name) const;

  Ref<TSLObject> NewCopy() const override;
  void EncodeWithCoder(TSLCoder& coder) const override;

protected:
  bool IsSameKind(const TSLObject& other) const override { return As<TSLDictionary>(&other); }

private:
  struct Entry {
    std::string name;
    std::string key;  // UpperKey of the name: the sort key
    Ref<TSLObject> object;
  };
  std::vector<Entry>::iterator LowerBound(const std::string& key);
  const Entry* FindKey(const std::string& key) const;
  const Entry& EntryAt(int index) const;
  // Raises when the name is present already.
  std::vector<Entry>::iterator PlaceFor(const std::string& name, const std::string& key, bool replace);

  std::vector<Entry> entries_;
};

// A dictionary in which dotted names look up their later parts. (Its copy is
// a plain dictionary.)
class TSLClass : public TSLDictionary {
public:
  static constexpr const char* kClassName = "TSLClass";
  const char* ClassName() const override { return kClassName; }

protected:
  bool IsSameKind(const TSLObject& other) const override { return As<TSLClass>(&other); }
};

}  // namespace dalu::script
