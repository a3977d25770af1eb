/*
 * Keeps typed records whose values can be found by field name. The factory holds the record types
 * and the records; a record holds a type index, its values and an uncounted pointer back to the
 * factory, through which it resolves names. A type is defined first, then gets its fields, and
 * NewRecord then freezes its field list. Copying and encoding go through the types before the
 * records, the same order in which CreateWithArrays builds them.
 */
#include "script/records.h"

#include "script/class_check.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

namespace {
std::string Quoted(const std::string& text) { return "'" + text + "'"; }
}  // namespace

// --- TFieldNameList

const std::string& TFieldNameList::operator[](int index) const {
  if (index < 0 || index >= Count()) Raise("List index out of bounds (" + std::to_string(index) + ")");
  return names_[static_cast<std::size_t>(index)];
}

// A linear search in definition order; the position found is also the position of the field's
// value in a record.
int TFieldNameList::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareText(names_[static_cast<std::size_t>(i)], name) == 0) return i;
  return -1;
}

// --- TSLRecordFactory

TSLRecordFactory::TSLRecordFactory() : records_(MakeRef<TSLArray>()) {}

// A record may be held elsewhere and outlive the factory. Clearing its pointer turns later name
// lookups into the error raised by TSLRecord::Factory instead of a read of freed memory.
TSLRecordFactory::~TSLRecordFactory() {
  for (int i = 0; i < records_->GetCount(); ++i)
    if (auto* record = As<TSLRecord>(records_->ElementAt(i))) record->factory_ = nullptr;
}

TSLRecordFactory* TSLRecordFactory::Create() { return MakeAutoreleased<TSLRecordFactory>(); }

// The types come first because the records refer to them by index. For example, types [ ['P' 'X'
// 'Y'] ] with records [ [0 1 2] ] give one record of type P with X = 1 and Y = 2.
TSLRecordFactory* TSLRecordFactory::CreateWithArrays(TSLArray& types, TSLArray& records) {
  auto factory = MakeRef<TSLRecordFactory>();
  for (int t = 0; t < types.GetCount(); ++t) {
    TSLArray* type = types.ArrayAtIndex(t);
    std::string typeName = type->StringAtIndex(0)->Text();
    factory->DefineRecordType(typeName);
    for (int f = 1; f < type->GetCount(); ++f) factory->AddField(typeName, type->StringAtIndex(f)->Text());
  }
  factory->records_->Reserve(records.GetCount());
  for (int r = 0; r < records.GetCount(); ++r) {
    TSLArray* record = records.ArrayAtIndex(r);
    auto typeIndex = static_cast<std::int16_t>(record->LongintAtIndex(0)->Value());
    // The values go into a new array without the leading type index, so value 0 lines up with
    // field 0 and the caller's array is not changed.
    auto values = MakeRef<TSLArray>();
    values->Reserve(record->GetCount() - 1);
    for (int v = 1; v < record->GetCount(); ++v) values->AddObject(record->ElementAt(v));
    factory->AppendRecord(typeIndex, values.get());
  }
  // The local reference is handed to the autorelease pool rather than dropped. Until this point
  // the Ref owns the factory, so an error raised while building it frees it.
  TSLRecordFactory* result = factory.Detach();
  result->Autorelease();
  return result;
}

void TSLRecordFactory::SetCount(int) { Raise(std::string("Count property in ") + ClassName() + " is readonly"); }

TSLObject* TSLRecordFactory::ObjectAtIndex(int index) const {
  if (index < 0 || index >= GetCount())
    Raise("TSLRecordFactory error: no object to fetch at index " + std::to_string(index));
  return records_->ElementAt(index);
}

TSLRecord* TSLRecordFactory::RecordAtIndex(int index) const {
  return CheckedAtIndex<TSLRecord>(ObjectAtIndex(index), index);
}

// Returns -1 instead of raising because the callers want opposite things: DefineRecordType needs
// the name to be absent, TypeIndex needs it to be there.
int TSLRecordFactory::FindType(const std::string& typeName) const {
  for (int i = 0; i < TypeCount(); ++i)
    if (CompareText(types_[static_cast<std::size_t>(i)].name, typeName) == 0) return i;
  return -1;
}

const TSLRecordFactory::RecordType& TSLRecordFactory::TypeAt(int typeIndex) const {
  if (typeIndex < 0 || typeIndex >= TypeCount())
    Raise(std::string(ClassName()) + " error: no recordtype at index " + std::to_string(typeIndex));
  return types_[static_cast<std::size_t>(typeIndex)];
}

void TSLRecordFactory::DefineRecordType(const std::string& typeName) {
  if (FindType(typeName) >= 0) Raise(std::string(ClassName()) + " error: recordtype " + Quoted(typeName) + " already exists");
  types_.push_back(RecordType{typeName, {}});
}

// The read-only test comes before the duplicate test, so a frozen type reports that it is read
// only even for a field it already has.
void TSLRecordFactory::AddField(const std::string& typeName, const std::string& fieldName) {
  RecordType& type = types_[static_cast<std::size_t>(TypeIndex(typeName))];
  if (!type.fields.Writable())
    Raise(std::string(ClassName()) + " error: recordtype " + Quoted(typeName) + " is read only");
  if (type.fields.IndexOf(fieldName) >= 0)
    Raise(std::string(ClassName()) + " error: fieldname " + Quoted(fieldName) + " in recordtype " + Quoted(typeName) +
          " already exists");
  type.fields.Add(fieldName);
}

int TSLRecordFactory::TypeIndex(const std::string& typeName) const {
  int index = FindType(typeName);
  if (index < 0) Raise(std::string(ClassName()) + " error: recordtype " + Quoted(typeName) + " not found");
  return index;
}

// Unlike TypeAt, this gives an empty name for an index out of range, so asking for a name does not
// raise on account of the index.
std::string TSLRecordFactory::TypeName(int typeIndex) const {
  if (typeIndex < 0 || typeIndex >= TypeCount()) return {};
  return types_[static_cast<std::size_t>(typeIndex)].name;
}

int TSLRecordFactory::FieldIndex(int typeIndex, const std::string& fieldName) const {
  const RecordType& type = TypeAt(typeIndex);
  int index = type.fields.IndexOf(fieldName);
  if (index < 0)
    Raise(std::string(ClassName()) + " error: no recordfield " + Quoted(fieldName) + " in record " + Quoted(type.name));
  return index;
}

bool TSLRecordFactory::HasField(int typeIndex, const std::string& fieldName) const {
  return TypeAt(typeIndex).fields.IndexOf(fieldName) >= 0;
}

// Two different errors are possible: TypeAt raises for the type index, the field list for the
// field index.
std::string TSLRecordFactory::FieldName(int typeIndex, int fieldIndex) const {
  return TypeAt(typeIndex).fields[fieldIndex];
}

// The record gets this factory as a plain pointer. A counted one would form a cycle with records_,
// and neither side would ever be freed.
void TSLRecordFactory::AppendRecord(int typeIndex, TSLArray* values) {
  auto record = MakeRef<TSLRecord>(static_cast<std::int16_t>(typeIndex), this, values);
  records_->AddObject(record.get());
}

TSLRecord* TSLRecordFactory::NewRecord(const std::string& typeName, TSLArray* values) {
  int typeIndex = TypeIndex(typeName);
  // Values are matched to fields by position, so the field list is fixed from the first record
  // made here. An unknown type name has already raised in TypeIndex, before anything changed.
  types_[static_cast<std::size_t>(typeIndex)].fields.SetWritable(false);
  AppendRecord(typeIndex, values);
  auto* record = static_cast<TSLRecord*>(records_->ElementAt(records_->GetCount() - 1));
  // The extra reference belongs to the autorelease pool, so the returned pointer stays good until
  // the pool is drained, even if the factory goes first.
  record->Retain();
  record->Autorelease();
  return record;
}

TSLArray* TSLRecordFactory::TypeNames() const {
  TSLArray* names = TSLArray::Create();
  for (const RecordType& type : types_) names->AddObject(MakeRef<TSLString>(type.name).get());
  return names;
}

TSLArray* TSLRecordFactory::FieldNames(const std::string& typeName) const {
  const RecordType& type = types_[static_cast<std::size_t>(TypeIndex(typeName))];
  TSLArray* names = TSLArray::Create();
  for (int i = 0; i < type.fields.Count(); ++i) names->AddObject(MakeRef<TSLString>(type.fields[i]).get());
  return names;
}

// The types are defined again in the same order, so every record keeps its type index although
// NewRecord finds the type by name. Whether a type was writable is not copied: in the copy, a type
// is frozen only once a record of it has been added.
Ref<TSLObject> TSLRecordFactory::NewCopy() const {
  NestingGuard guard(*this);
  auto copy = MakeRef<TSLRecordFactory>();
  for (const RecordType& type : types_) {
    copy->DefineRecordType(type.name);
    for (int i = 0; i < type.fields.Count(); ++i) copy->AddField(type.name, type.fields[i]);
  }
  for (int i = 0; i < GetCount(); ++i) {
    TSLRecord* record = RecordAtIndex(i);
    Ref<TSLObject> values = record->Values().NewCopy();
    copy->NewRecord(record->TypeName(), static_cast<TSLArray*>(values.get()));
  }
  return copy;
}

// Writes the two arrays that CreateWithArrays takes: each type as its name followed by its fields,
// each record as its type index followed by its values. A change to one layout needs the same
// change in the other.
void TSLRecordFactory::EncodeWithCoder(TSLCoder& coder) const {
  NestingGuard guard(*this);
  coder.BeginRecordFactory();
  coder.BeginArray();
  for (const RecordType& type : types_) {
    coder.BeginArray();
    coder.EncodeString(type.name);
    for (int i = 0; i < type.fields.Count(); ++i) coder.EncodeString(type.fields[i]);
    coder.EndArray();
  }
  coder.EndArray();
  coder.BeginArray();
  for (int i = 0; i < GetCount(); ++i) {
    const TSLRecord* record = RecordAtIndex(i);
    coder.BeginArray();
    coder.EncodeLongint(record->TypeIndex());
    for (int v = 0; v < record->GetCount(); ++v) EncodeElement(record->Values().ElementAt(v), coder);
    coder.EndArray();
  }
  coder.EndArray();
  coder.EndRecordFactory();
}

// --- TSLRecord

TSLRecord::TSLRecord(std::int16_t typeIndex, TSLRecordFactory* factory, TSLArray* values)
    : typeIndex_(typeIndex), factory_(factory), values_(values ? Ref<TSLArray>(values) : MakeRef<TSLArray>()) {}

// Every lookup of a field or type name passes through here, while access by index does not, which
// is why a record without its factory can still be read by index.
const TSLRecordFactory& TSLRecord::Factory() const {
  if (!factory_) Raise("TSLRecord error: the record factory of this record no longer exists");
  return *factory_;
}

TSLObject* TSLRecord::ObjectAtIndex(int index) const {
  if (index < 0 || index >= GetCount()) Raise("TSLRecord error: no object to fetch at index " + std::to_string(index));
  return values_->ElementAt(index);
}

// The field's place in the type is used directly as the index into the values: the third field
// defined reads value 2.
TSLObject* TSLRecord::ObjectWithName(const std::string& field) const {
  return values_->ObjectAtIndex(Factory().FieldIndex(typeIndex_, field));
}

std::string TSLRecord::NameAtIndex(int index) const { return Factory().FieldName(typeIndex_, index); }

bool TSLRecord::HasName(const std::string& field) const { return Factory().HasField(typeIndex_, field); }

std::string TSLRecord::TypeName() const { return Factory().TypeName(typeIndex_); }

}  // namespace dalu::script
