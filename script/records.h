#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/collections.h"

namespace dalu::script {

// The field names of one record type in definition order, looked up without
// regard to case. Writable until the first record of the type is made.
class TFieldNameList {
public:
  int Count() const { return static_cast<int>(names_.size()); }
  // Raises the string list's index error out of range.
  const std::string& operator[](int index) const;
  int IndexOf(const std::string& name) const;  // -1 when absent
  void Add(const std::string& name) { names_.push_back(name); }
  bool Writable() const { return writable_; }
  void SetWritable(bool writable) { writable_ = writable; }

private:
  std::vector<std::string> names_;
  bool writable_ = true;
};

class TSLRecord;

// Typed records with named fields: the record types and the records.
class TSLRecordFactory : public TSLCollection {
public:
  static constexpr const char* kClassName = "TSLRecordFactory";
  TSLRecordFactory();
  ~TSLRecordFactory() override;
  static TSLRecordFactory* Create();  // autoreleased
  // Builds a factory from the literal form ( [types...] [records...] ): each
  // type an array of strings (type name, then field names), each record an
  // array of its type index and its values. The caller's arrays stay as
  // they are.
  static TSLRecordFactory* CreateWithArrays(TSLArray& types, TSLArray& records);  // autoreleased
  const char* ClassName() const override { return kClassName; }

  void SetCount(int count) override;
  int GetCount() const override { return records_->GetCount(); }
  TSLObject* ObjectAtIndex(int index) const override;
  TSLRecord* RecordAtIndex(int index) const;

  void DefineRecordType(const std::string& typeName);
  void AddField(const std::string& typeName, const std::string& fieldName);
  int TypeIndex(const std::string& typeName) const;
  std::string TypeName(int typeIndex) const;  // empty out of range
  int FieldIndex(int typeIndex, const std::string& fieldName) const;
  bool HasField(int typeIndex, const std::string& fieldName) const;
  std::string FieldName(int typeIndex, int fieldIndex) const;
  int TypeCount() const { return static_cast<int>(types_.size()); }

  // A record of the type with the values (retained); the type is no longer
  // writable afterwards.
  TSLRecord* NewRecord(const std::string& typeName, TSLArray* values);
  TSLArray* TypeNames() const;                              // autoreleased array of strings
  TSLArray* FieldNames(const std::string& typeName) const;  // autoreleased array of strings

  Ref<TSLObject> NewCopy() const override;
  void EncodeWithCoder(TSLCoder& coder) const override;

protected:
  bool IsSameKind(const TSLObject& other) const override { return As<TSLRecordFactory>(&other); }

private:
  struct RecordType {
    std::string name;
    TFieldNameList fields;
  };
  const RecordType& TypeAt(int typeIndex) const;
  int FindType(const std::string& typeName) const;  // -1 when absent
  void AppendRecord(int typeIndex, TSLArray* values);

  Ref<TSLArray> records_;
  std::vector<RecordType> types_;
};

// One record: its type index, its factory and its values. The factory owns
// its records; when the factory goes, its records stay usable by index and
// raise an error for anything that needs the type.
class TSLRecord : public TSLNamedCollection {
public:
  static constexpr const char* kClassName = "TSLRecord";
  TSLRecord(std::int16_t typeIndex, TSLRecordFactory* factory, TSLArray* values);
  const char* ClassName() const override { return kClassName; }

  int GetCount() const override { return values_->GetCount(); }
  TSLObject* ObjectAtIndex(int index) const override;
  TSLObject* ObjectWithName(const std::string& field) const override;
  std::string NameAtIndex(int index) const override;
  bool HasName(const std::string& field) const override;

  std::int16_t TypeIndex() const { return typeIndex_; }
  std::string TypeName() const;
  TSLArray& Values() const { return *values_; }

protected:
  bool IsSameKind(const TSLObject& other) const override { return As<TSLRecord>(&other); }

private:
  friend class TSLRecordFactory;
  const TSLRecordFactory& Factory() const;

  std::int16_t typeIndex_;
  TSLRecordFactory* factory_;  // not counted; cleared when the factory is destroyed
  Ref<TSLArray> values_;
};

}  // namespace dalu::script
