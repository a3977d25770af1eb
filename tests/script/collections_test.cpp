/*
 * Exercises the script containers (array, dictionary, record factory, record and stack) with real
 * script objects, mostly by comparing exact error texts and the printed form from ObjectText.
 * Ownership is counted: new and Detach hand a count to the receiver, while a Ref holds one and
 * drops it when it goes. Removed elements go to the autorelease pool and live until it is drained,
 * so the tests drain it to see when an object really dies.
 */
#include <gtest/gtest.h>

#include <functional>

#include "script/brackets.h"
#include "script/collections.h"
#include "script/object_text.h"
#include "script/records.h"
#include "script/stack.h"
#include "script/values.h"
#include "tests/script/script_test_util.h"

namespace dalu::script {
namespace {

using test::ErrorOf;

// Takes over the count that comes with each pointer: AddObject adds the array's own, and the
// Release drops the one handed in. Elements must therefore come from new or Detach; a borrowed
// pointer would be released once too often. Null is allowed and becomes an empty slot. The flag
// makes the array a procedure.
Ref<TSLArray> ArrayOf(std::initializer_list<TSLObject*> elements, bool procedure = false) {
  auto array = MakeRef<TSLArray>(procedure);
  for (TSLObject* element : elements) {
    array->AddObject(element);
    if (element) element->Release();  // the array holds the only count
  }
  return array;
}

// The new object carries one count that belongs to the caller. ArrayOf takes it over, so these two
// fit straight into its list.
TSLLongint* Int(std::int32_t value) { return new TSLLongint(value); }
TSLString* Str(const std::string& text) { return new TSLString(text); }

class Collections : public ::testing::Test {
protected:
  // Runs after the test body has ended and its Refs are gone, so objects still waiting in the pool
  // do not last into the next test.
  void TearDown() override { TSLAutoreleasePool::Current().Drain(); }
};

TEST_F(Collections, DictionaryIgnoresCaseForNamesAndKeepsThemSorted) {
  auto dictionary = MakeRef<TSLDictionary>();
  dictionary->AddObjectWithName(TSLLongint::CreateWithLongint(1), "Abc");
  EXPECT_TRUE(dictionary->HasName("ABC"));
  // The duplicate is found although the case differs, and the message quotes the name as passed in
  // this call, not the stored Abc.
  EXPECT_EQ(ErrorOf([&] { dictionary->AddObjectWithName(TSLLongint::CreateWithLongint(2), "abc"); }),
            "Object with name 'abc' already exists in TSLDictionary");

  auto sorted = MakeRef<TSLDictionary>();
  // The names go in as b, A, c and come out in order of name, each with the case it was added in.
  for (const char* name : {"b", "A", "c"}) sorted->AddObjectWithName(TSLLongint::CreateWithLongint(0), name);
  EXPECT_EQ(ObjectText(sorted.get()), "< /A 0 /b 0 /c 0 >");
}

TEST_F(Collections, DictionaryErrors) {
  auto dictionary = MakeRef<TSLDictionary>();
  dictionary->AddObjectWithName(TSLString::CreateWithString("s"), "s");
  // Each call is wrapped in a function so that the table can pair it with its message. ErrorOf
  // runs the call and gives back the text of the error it raises.
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { dictionary->ObjectWithName("x"); }, "TSLDictionary error: no object named x"},
      {[&] { dictionary->RemoveObjectWithName("x"); }, "TSLDictionary error: no object to remove with name x"},
      {[&] { dictionary->ObjectAtIndex(1); }, "TSLDictionary error: no object to fetch at index 1"},
      {[&] { dictionary->NameAtIndex(-1); }, "TSLDictionary error: no object to fetch at index -1"},
      {[&] { dictionary->LongintWithName("s"); }, "Object with name s is not a TSLLongint object"},
      {[&] { dictionary->SetCount(0); }, "TSLDictionary error: count property is readonly"},
      {[&] { MakeRef<TSLClass>()->SetCount(0); }, "TSLClass error: count property is readonly"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message);
  // None of the refused calls, SetCount(0) among them, may have changed the dictionary.
  EXPECT_EQ(dictionary->GetCount(), 1);
}

TEST_F(Collections, DictionaryEqualityComparesNamesWithCase) {
  auto make = [](const char* name) {
    auto dictionary = MakeRef<TSLDictionary>();
    dictionary->AddObjectWithName(TSLLongint::CreateWithLongint(1), name);
    return dictionary;
  };
  // Lookup ignores case but equality does not: a and A are the same name to HasName, yet make two
  // dictionaries unequal. An object of another type is simply unequal and raises nothing.
  EXPECT_TRUE(make("a")->IsEqual(*make("a")));
  EXPECT_FALSE(make("a")->IsEqual(*make("A")));
  EXPECT_FALSE(make("a")->IsEqual(*ArrayOf({Int(1)})));
}

TEST_F(Collections, RemovedObjectsLiveUntilTheDrain) {
  auto dictionary = MakeRef<TSLDictionary>();
  bool destroyed = false;
  auto* probe = new test::Probe(&destroyed);
  dictionary->AddObjectWithName(probe, "p");
  // From here on the dictionary holds the only count. Removal leaves that count with the pool,
  // which is why RefCount is still 1 below and the probe dies with the drain, not before.
  probe->Release();
  dictionary->RemoveObjectWithName("p");
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(probe->RefCount(), 1);
  TSLAutoreleasePool::Current().Drain();
  EXPECT_TRUE(destroyed);
}

TEST_F(Collections, ArrayIndexing) {
  auto array = ArrayOf({Int(10), Int(20)});
  // The index equals the count, which is allowed and appends. In the table below, with three
  // elements, 4 is therefore the first index refused for an insert, while a fetch already fails at
  // 3.
  array->InsertObject(2, TSLLongint::CreateWithLongint(30));
  EXPECT_EQ(ObjectText(array.get()), "[ 10 20 30 ]");
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { array->InsertObject(4, TSLLongint::CreateWithLongint(0)); },
       "TSLArray.InsertObject: Index out of bounds (Elements: 3 Index: 4 )"},
      {[&] { array->InsertObject(-1, TSLLongint::CreateWithLongint(0)); },
       "TSLArray.InsertObject: Index out of bounds (Elements: 3 Index: -1 )"},
      {[&] { array->ObjectAtIndex(3); }, "TSLArray.ObjectAtIndex: no object to fetch at index 3"},
      {[&] { array->RemoveObjectAtIndex(5); }, "TSLArray.RemoveObjectAtIndex: no object to remove at index 5"},
      {[&] { array->StringAtIndex(0); }, "Object at index 0 is not a TSLString object"},
      {[&] { array->DictionaryAtIndex(1); }, "Object at index 1 is not a TSLDictionary object"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message);
  EXPECT_EQ(array->LongintAtIndex(2)->Value(), 30);
  // The removed element is handed back, so its value can still be read after it has left the
  // array.
  EXPECT_EQ(As<TSLLongint>(array->RemoveObjectAtIndex(0).get())->Value(), 10);
  EXPECT_EQ(ObjectText(array.get()), "[ 20 30 ]");

  auto two = ArrayOf({Int(1), Int(2)});
  EXPECT_EQ(ErrorOf([&] { two->InsertObject(3, TSLLongint::CreateWithLongint(0)); }),
            "TSLArray.InsertObject: Index out of bounds (Elements: 2 Index: 3 )");
}

TEST_F(Collections, ArraySetCount) {
  auto array = MakeRef<TSLArray>();
  // Growing fills the array with nulls. A null can be fetched as a plain element, but a typed
  // fetch refuses it with the same message as an object of the wrong type.
  array->SetCount(3);
  EXPECT_EQ(array->GetCount(), 3);
  EXPECT_EQ(array->ObjectAtIndex(2), nullptr);
  EXPECT_EQ(ErrorOf([&] { array->ArrayAtIndex(0); }), "Object at index 0 is not a TSLArray object");
  array->SetCount(0);
  EXPECT_EQ(array->GetCount(), 0);

  bool destroyed = false;
  auto* probe = new test::Probe(&destroyed);
  array->AddObject(probe);
  probe->Release();
  array->SetCount(0);
  EXPECT_FALSE(destroyed);  // released at the next drain, as a removed element
  TSLAutoreleasePool::Current().Drain();
  EXPECT_TRUE(destroyed);
}

TEST_F(Collections, CopyOfAProcedureIsAnEqualPlainArray) {
  auto procedure = ArrayOf({Int(1), new TSLName("add", true)}, true);
  // The copy is a plain array, and the name inside it is no longer executable. IsEqual still
  // holds, so equality does not look at those two marks. The elements are copied as well, as the
  // differing pointers in the last check show.
  Ref<TSLObject> copy = procedure->NewCopy();
  auto* copied = As<TSLArray>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(procedure->IsEqual(*copied));
  EXPECT_FALSE(copied->IsProcedure());
  EXPECT_FALSE(As<TSLName>(copied->ObjectAtIndex(1))->IsExecutable());
  EXPECT_NE(copied->ObjectAtIndex(0), procedure->ObjectAtIndex(0));
}

TEST_F(Collections, EncodingWritesTheLiteralForms) {
  test::RecordingCoder coder;
  auto inner = MakeRef<TSLDictionary>();
  inner->AddObjectWithName(TSLString::CreateWithString("v"), "k");
  // The temporary Ref adds a count to the dictionary and Detach passes it to ArrayOf, so inner
  // keeps its own. In the written form null appears as @ and the double has a d in front: d0.5.
  auto array = ArrayOf({Int(1), nullptr, Ref<TSLObject>(inner.get()).Detach(), new TSLDouble(0.5)});
  array->EncodeWithCoder(coder);
  ArrayOf({new TSLMark('['), new TSLProcedureBuilder, new TSLArrayBuilder}, true)->EncodeWithCoder(coder);
  EXPECT_EQ(coder.text, "[ 1 @ < /k 'v' > d0.5 ] { '[' '}' }");
}

TEST_F(Collections, SelfContainingCollectionsRaiseInsteadOfRecursing) {
  auto array = MakeRef<TSLArray>();
  // The array now contains itself, so a plain recursive walk would never end. Copying, comparing,
  // encoding and printing each stop at a depth limit and raise an error instead of using up the
  // machine stack. Comparing the array with itself raises too, so identical pointers are not a
  // shortcut to equality.
  array->AddObject(array.get());
  test::RecordingCoder coder;
  const std::string nesting = "TSLArray error: nesting deeper than 256 levels";
  EXPECT_EQ(ErrorOf([&] { array->NewCopy(); }), nesting);
  EXPECT_EQ(ErrorOf([&] { array->IsEqual(*array); }), nesting);
  EXPECT_EQ(ErrorOf([&] { array->EncodeWithCoder(coder); }), nesting);
  EXPECT_EQ(ErrorOf([&] { ObjectText(array.get()); }), nesting);

  auto dictionary = MakeRef<TSLDictionary>();
  dictionary->AddObjectWithName(dictionary.get(), "me");
  EXPECT_EQ(ErrorOf([&] { dictionary->NewCopy(); }), "TSLDictionary error: nesting deeper than 256 levels");
  // Break the cycles, so that both are freed.
  array->SetCount(0);
  // Without this the dictionary would keep a count on itself, and dropping the Ref could never
  // bring it to zero.
  dictionary->RemoveObjectWithName("me");
}

TEST_F(Collections, DeepButFiniteNestingIsFreedWithoutRecursion) {
  Ref<TSLArray> outer = MakeRef<TSLArray>();
  // Each pass wraps the previous array in a new one, and the assignment leaves the wrapper holding
  // its only count. The depth limit of 256 applies to walking and not to building, so 200000
  // levels are possible. Dropping the outermost array then ends the next one and so on inwards,
  // which must not become one nested call per level.
  for (int i = 0; i < 200000; ++i) {
    auto next = MakeRef<TSLArray>();
    next->AddObject(outer.get());
    outer = next;
  }
  outer.Reset();  // must not exhaust the machine stack
  SUCCEED();
}

TEST_F(Collections, RecordFactoryFromArrays) {
  // A type is an array of its name followed by the field names. A record is the index of its type
  // followed by the field values, so [ 0 1 2 ] below is a Point with x = 1 and y = 2.
  auto types = ArrayOf({ArrayOf({Str("Point"), Str("x"), Str("y")}).Detach()});
  auto record = ArrayOf({Int(0), Int(1), Int(2)});
  // The copied Ref brings a count of its own, which Detach gives away. The local record stays
  // valid for the check that it was not changed.
  auto records = ArrayOf({Ref<TSLArray>(record).Detach()});
  TSLRecordFactory* factory = TSLRecordFactory::CreateWithArrays(*types, *records);
  ASSERT_EQ(factory->GetCount(), 1);
  TSLRecord* point = factory->RecordAtIndex(0);
  // The leading type index is not a field, so two values remain. Field names are found without
  // case, as the lookup of X shows.
  EXPECT_EQ(point->GetCount(), 2);
  EXPECT_EQ(As<TSLLongint>(point->ObjectWithName("X"))->Value(), 1);
  EXPECT_EQ(point->TypeName(), "Point");
  EXPECT_EQ(point->NameAtIndex(1), "y");
  // The caller's arrays are left as they were: a second factory from the
  // same arrays gets the same records.
  EXPECT_EQ(ObjectText(record.get()), "[ 0 1 2 ]");
  TSLRecordFactory* again = TSLRecordFactory::CreateWithArrays(*types, *records);
  EXPECT_TRUE(factory->IsEqual(*again));
  factory->AddField("Point", "z");  // types made from arrays stay writable
  EXPECT_EQ(factory->FieldName(0, 2), "z");
}

TEST_F(Collections, RecordFactoryTypesAndFields) {
  auto factory = MakeRef<TSLRecordFactory>();
  factory->DefineRecordType("Point");
  factory->AddField("Point", "x");
  // A failed FieldName reports the list's own index error, whereas the neighbouring calls name the
  // factory and the type or field in question.
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { factory->DefineRecordType("POINT"); }, "TSLRecordFactory error: recordtype 'POINT' already exists"},
      {[&] { factory->AddField("Line", "a"); }, "TSLRecordFactory error: recordtype 'Line' not found"},
      {[&] { factory->AddField("Point", "X"); },
       "TSLRecordFactory error: fieldname 'X' in recordtype 'Point' already exists"},
      {[&] { factory->FieldIndex(1, "x"); }, "TSLRecordFactory error: no recordtype at index 1"},
      {[&] { factory->FieldIndex(0, "q"); }, "TSLRecordFactory error: no recordfield 'q' in record 'Point'"},
      {[&] { factory->FieldName(0, 1); }, "List index out of bounds (1)"},
      {[&] { factory->ObjectAtIndex(0); }, "TSLRecordFactory error: no object to fetch at index 0"},
      {[&] { factory->SetCount(1); }, "Count property in TSLRecordFactory is readonly"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message);
  // An index outside the types raises nothing here, unlike in FieldIndex.
  EXPECT_EQ(factory->TypeName(5), "");

  // The first record locks its type. A field added later would have no value in the records that
  // exist, so AddField is refused from now on.
  TSLRecord* record = factory->NewRecord("point", ArrayOf({Int(7)}).get());
  EXPECT_EQ(record->RefCount(), 2);  // the factory's and the pool's
  EXPECT_EQ(ErrorOf([&] { factory->AddField("Point", "y"); }), "TSLRecordFactory error: recordtype 'Point' is read only");
  EXPECT_EQ(ObjectText(factory->FieldNames("Point")), "[ 'x' ]");
  EXPECT_EQ(ObjectText(factory->TypeNames()), "[ 'Point' ]");

  test::RecordingCoder coder;
  factory->EncodeWithCoder(coder);
  // The written form has the two arrays that CreateWithArrays takes: the types with their field
  // names, then the records, each led by its type index. [ 0 7 ] is a Point with x = 7.
  EXPECT_EQ(coder.text, "( [ [ 'Point' 'x' ] ] [ [ 0 7 ] ] )");

  Ref<TSLObject> copy = factory->NewCopy();
  EXPECT_TRUE(factory->IsEqual(*copy));
  // The lock on the type is copied too. The cast is needed because NewCopy returns the base type.
  EXPECT_EQ(ErrorOf([&] { static_cast<TSLRecordFactory*>(copy.get())->AddField("Point", "y"); }),
            "TSLRecordFactory error: recordtype 'Point' is read only");
  EXPECT_EQ(ErrorOf([&] { record->EncodeWithCoder(coder); }), "TSLRecord error: EncodeWithCoder method not implemented");
}

TEST_F(Collections, RecordOutlivingItsFactoryRaisesAClearError) {
  auto factory = MakeRef<TSLRecordFactory>();
  factory->DefineRecordType("T");
  factory->AddField("T", "f");
  // This Ref keeps the record alive by itself: the drain drops the pool's count and the Reset
  // below drops the factory's.
  Ref<TSLRecord> record(factory->NewRecord("T", ArrayOf({Int(3)}).get()));
  TSLAutoreleasePool::Current().Drain();
  factory.Reset();
  // The values belong to the record, so access by index still works. Names are looked up in the
  // factory, so access by name has to raise once it is gone.
  EXPECT_EQ(As<TSLLongint>(record->ObjectAtIndex(0))->Value(), 3);
  EXPECT_EQ(ErrorOf([&] { record->ObjectWithName("f"); }),
            "TSLRecord error: the record factory of this record no longer exists");
  EXPECT_EQ(ErrorOf([&] { record->ObjectAtIndex(1); }), "TSLRecord error: no object to fetch at index 1");
}

TEST_F(Collections, RecordWithATypeIndexOutsideTheTypesFailsByName) {
  auto types = MakeRef<TSLArray>();
  auto records = ArrayOf({ArrayOf({Int(4), Int(1)}).Detach()});
  // There are no types, and the record claims index 4. Building the factory accepts this; the
  // error appears when a name is looked up.
  TSLRecordFactory* factory = TSLRecordFactory::CreateWithArrays(*types, *records);
  EXPECT_EQ(ErrorOf([&] { factory->RecordAtIndex(0)->ObjectWithName("a"); }),
            "TSLRecordFactory error: no recordtype at index 4");
  // With the arguments swapped, a number stands where the type name should be, and this is refused
  // while the factory is being built.
  EXPECT_EQ(ErrorOf([&] { TSLRecordFactory::CreateWithArrays(*records, *types); }),
            "Object at index 0 is not a TSLString object");
}

TEST_F(Collections, StackPopsAndPositions) {
  auto stack = MakeRef<TSLStack>();
  auto* a = new TSLString("a");
  stack->Push(a);
  // Adopt takes over the count from new without adding one. A Ref built from the plain pointer
  // would add a second count that nobody drops.
  stack->Push(Ref<TSLObject>::Adopt(new TSLString("b")));
  stack->Push(a);
  a->Release();
  // The same object was pushed twice, so the popped one is a itself and another entry for it
  // remains at the bottom.
  EXPECT_EQ(stack->Pop().get(), a);
  EXPECT_EQ(ObjectText(stack->ObjectAtIndex(0)), "'a'");
  // Index 0 is the bottom of the stack, but position 0 is the top. With two entries, positions 1
  // and -2 are both outside.
  EXPECT_EQ(ObjectText(stack->ObjectAtPosition(0)), "'b'");
  EXPECT_EQ(stack->GetCount(), 2);
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { stack->ObjectAtPosition(1); }, "TSLStack error: no object to fetch at position 1"},
      {[&] { stack->ObjectAtPosition(-2); }, "TSLStack error: no object to fetch at position -2"},
      {[&] { stack->ObjectAtIndex(2); }, "TSLStack error: no object to fetch at index 2"},
      {[&] { stack->SetCount(0); }, "Count property in TSLStack is readonly"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.call), c.message);

  stack->Clear();
  // Pop on an empty stack answers null, whereas the typed PopString raises.
  EXPECT_EQ(stack->Pop().get(), nullptr);
  EXPECT_EQ(ErrorOf([&] { stack->PopString(); }), "Object at index 0 is not a TSLString object");
}

TEST_F(Collections, TypedPopRemovesTheEntryAlsoWhenTheCheckFails) {
  auto stack = MakeRef<TSLStack>();
  for (int i = 0; i < 4; ++i) stack->Push(TSLLongint::CreateWithLongint(i));
  stack->Push(TSLDouble::CreateWithDouble(1.5));
  // The double is the fifth entry, hence index 4 in the message. It is gone even though the check
  // failed, so the next PopLongint finds 3 and TakeTyped after it finds 2.
  EXPECT_EQ(ErrorOf([&] { stack->PopLongint(); }), "Object at index 4 is not a TSLLongint object");
  EXPECT_EQ(stack->GetCount(), 4);
  EXPECT_EQ(stack->PopLongint()->Value(), 3);
  EXPECT_EQ(stack->TakeTyped<TSLLongint>()->Value(), 2);
}

TEST_F(Collections, StackIsCapped) {
  auto stack = MakeRef<TSLStack>();
  // One object is pushed over and over, so the cap counts entries and not distinct objects. The
  // push beyond it fails and leaves the count at the limit.
  Ref<TSLObject> one = MakeRef<TSLLongint>(1);
  for (int i = 0; i < TSLStack::kMaxCount; ++i) stack->Push(one.get());
  EXPECT_EQ(ErrorOf([&] { stack->Push(one.get()); }), "TSLStack error: stack overflow (more than 65535 entries)");
  EXPECT_EQ(stack->GetCount(), TSLStack::kMaxCount);
}

}  // namespace
}  // namespace dalu::script
