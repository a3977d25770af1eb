// The 37 built-in procedures that every context defines in its system
// dictionary, with the constants true and false.

#include <cstdint>
#include <functional>
#include <string>

#include "script/class_check.h"
#include "script/interpreter.h"
#include "script/procedures.h"
#include "script/run_tokenizers.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

namespace {

using RunFunction = void (*)(TSLInternalProcedure& self, TSLInterpreter& interpreter);
using RegisterFunction = void (*)(TSLPolymorphProcedure& self);

// A built-in that only implements Execute.
template <const char* Name, RunFunction Run>
class SimpleProcedure final : public TSLInternalProcedure {
public:
  // Name has to point to a named array such as kAdd, because a string literal cannot be a template
  // argument.
  const char* ClassName() const override { return Name; }
  void Execute(TSLInterpreter& interpreter) override { Run(*this, interpreter); }
};

// A built-in that dispatches on the class of an operand.
template <const char* Name, RegisterFunction Register>
class PolyProcedure final : public TSLPolymorphProcedure {
public:
  const char* ClassName() const override { return Name; }
  // Hands the object to its Register function, which adds one case for each operand class. Make
  // calls this once, before the object goes into the dictionary.
  void RegisterProcedures() override { Register(*this); }
};

// One class serves ge, gt, le and lt. Compare is a class template such as std::less, so the same
// operator can be made once for 32-bit integers and once for doubles.
template <const char* Name, template <class> class Compare>
class CompareProcedure final : public TSLCompareNumbers {
public:
  const char* ClassName() const override { return Name; }
  bool CompareLongints(std::int32_t a, std::int32_t b) const override { return Compare<std::int32_t>()(a, b); }
  // With a NaN on either side all four operators answer false, ge and le included.
  bool CompareDoubles(double a, double b) const override { return Compare<double>()(a, b); }
};

TSLStack& Operands(TSLInterpreter& interpreter) { return interpreter.Context().OperandStack(); }

// Raises the stack's own underflow error unless it holds count entries.
void Require(TSLStack& stack, int count) {
  // Positions count down from the top: 0, -1, -2. Needing 2 entries where there is 1 asks for
  // position -1, just the one that is missing.
  if (stack.GetCount() < count) stack.ObjectAtPosition(1 - count);
}

// Gives the top operand in place, without taking it: a change made through the reference changes
// the object on the stack.
template <class T>
T& Top(TSLStack& stack) {
  return CastTo<T>(stack.ObjectAtPosition(0));
}

void PushLongint(TSLStack& stack, std::int32_t value) { stack.Push(MakeRef<TSLLongint>(value)); }
// True has all bits set, so that the bitwise and, or and not serve as logic too: ~-1 is 0 and ~0
// is -1. Were true 1, not would give -2, which `if` still takes for true.
std::int32_t Truth(bool value) { return value ? -1 : 0; }

// 32-bit two's complement arithmetic (no undefined overflow).
std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
// Unsigned sums wrap at 2^32: 2147483647 + 1 becomes 0x80000000, which Wrap turns into
// -2147483648.
std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Puts a tokenizer for the procedure on the context and returns; the elements are read from it
// later, not inside this call. It is not set up as a loop, so an exit within the procedure goes on
// to the loop around it.
void RunOnce(TSLInterpreter& interpreter, TSLArray* procedure) {
  auto tokenizer = MakeRef<TSLArrayTokenizer>();
  tokenizer->InitWithArray(procedure, false);
  interpreter.Context().PushTokenizer(tokenizer.get());
}

// As RunOnce, but set up as a loop that goes through the procedure `passes` times, or without end
// for kEndless. This is the kind of entry at which Exit stops.
void RunLoop(TSLInterpreter& interpreter, TSLArray* procedure, std::int32_t passes) {
  auto tokenizer = MakeRef<TSLArrayTokenizer>();
  tokenizer->InitWithArray(procedure, true);
  tokenizer->SetPasses(passes);
  interpreter.Context().PushTokenizer(tokenizer.get());
}

// The text of a key taken as a name.
const std::string& NameKey(TSLObject* key) { return CastTo<TSLName>(key).Text(); }

// --- arithmetic

void Assign(TSLLongint& number, std::int32_t value) { number.SetLongint(value); }
// The overloads let NewResult overwrite a reused operand in the same way for each class.
void Assign(TSLDouble& number, double value) { number.SetDouble(value); }
void Assign(TSLString& string, std::string text) { string.SetText(std::move(text)); }

// A new object holding the value, made of the operand when nothing but the
// reference holds it: then no one can tell the two apart, and the step saves
// freeing one object and making another.
template <class T, class Value>
Ref<T> NewResult(Ref<T> operand, Value value) {
  // The caller has to move its reference in: one kept outside would raise the count to 2 and rule
  // out the reuse. An operand that a dictionary or a second stack entry also holds has such a
  // count, and overwriting it would change the value there.
  if (operand->RefCount() != 1) return MakeRef<T>(std::move(value));
  // The operand may have been marked executable by cvx, and the result must not inherit the mark.
  operand->SetExecutable(false);
  Assign(*operand, std::move(value));
  return operand;
}

// Takes two operands of class T and pushes one result. The top is the right-hand operand: `7 3
// sub` takes b = 3, then a = 7, and pushes 4. Only a is offered for reuse; when both operands are
// the same object, b still holds it, so the result is a new one.
template <class T, class Operation>
void Binary(TSLInterpreter& interpreter, Operation operation) {
  TSLStack& operands = Operands(interpreter);
  Ref<T> b = operands.TakeTyped<T>();
  Ref<T> a = operands.TakeTyped<T>();
  // Worked out in full before a is moved away and perhaps overwritten.
  auto value = operation(*a, *b);
  operands.Push(NewResult(std::move(a), std::move(value)));
}

void AddLongints(TSLPolymorphProcedure&, TSLInterpreter& i) {
  Binary<TSLLongint>(i, [](auto& a, auto& b) { return Wrap(Bits(a.Value()) + Bits(b.Value())); });
}
void AddDoubles(TSLPolymorphProcedure&, TSLInterpreter& i) {
  Binary<TSLDouble>(i, [](auto& a, auto& b) { return a.Value() + b.Value(); });
}
void AddStrings(TSLPolymorphProcedure&, TSLInterpreter& i) {
  // The lower operand comes first: "ab" and then "cd" give "abcd".
  Binary<TSLString>(i, [](auto& a, auto& b) { return a.Text() + b.Text(); });
}
void SubLongints(TSLPolymorphProcedure&, TSLInterpreter& i) {
  Binary<TSLLongint>(i, [](auto& a, auto& b) { return Wrap(Bits(a.Value()) - Bits(b.Value())); });
}
void SubDoubles(TSLPolymorphProcedure&, TSLInterpreter& i) {
  Binary<TSLDouble>(i, [](auto& a, auto& b) { return a.Value() - b.Value(); });
}
void MulLongints(TSLPolymorphProcedure&, TSLInterpreter& i) {
  // The low 32 bits of the product are kept: 65536 * 65536 is 2^32 and gives 0.
  Binary<TSLLongint>(i, [](auto& a, auto& b) { return Wrap(Bits(a.Value()) * Bits(b.Value())); });
}
void MulDoubles(TSLPolymorphProcedure&, TSLInterpreter& i) {
  Binary<TSLDouble>(i, [](auto& a, auto& b) { return a.Value() * b.Value(); });
}

// The 0 is the stack position whose class picks the case, here the top operand. The one below has
// no part in the choice; Binary takes it as the same class.
void RegisterAdd(TSLPolymorphProcedure& p) {
  p.RegisterProcedure(typeid(TSLLongint), 0, AddLongints);
  p.RegisterProcedure(typeid(TSLDouble), 0, AddDoubles);
  p.RegisterProcedure(typeid(TSLString), 0, AddStrings);
}
void RegisterSub(TSLPolymorphProcedure& p) {
  p.RegisterProcedure(typeid(TSLLongint), 0, SubLongints);
  p.RegisterProcedure(typeid(TSLDouble), 0, SubDoubles);
}
void RegisterMul(TSLPolymorphProcedure& p) {
  p.RegisterProcedure(typeid(TSLLongint), 0, MulLongints);
  p.RegisterProcedure(typeid(TSLDouble), 0, MulDoubles);
}

void And(TSLInternalProcedure&, TSLInterpreter& i) {
  Binary<TSLLongint>(i, [](auto& a, auto& b) { return a.Value() & b.Value(); });
}
void Or(TSLInternalProcedure&, TSLInterpreter& i) {
  Binary<TSLLongint>(i, [](auto& a, auto& b) { return a.Value() | b.Value(); });
}
void Not(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Ref<TSLLongint> a = operands.TakeTyped<TSLLongint>();
  // Read in a statement of its own: as arguments of one call, reading a and moving it away would
  // have no fixed order.
  std::int32_t value = ~a->Value();
  operands.Push(NewResult(std::move(a), value));
}

// --- comparison

bool PopEqual(TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  // Checked before the first Take, so a lone operand is still in place when the error is raised.
  Require(operands, 2);
  Ref<TSLObject> b = operands.Take();
  Ref<TSLObject> a = operands.Take();
  // A stack entry may hold no object. Two such entries are equal, one of them and an object are
  // not, and IsEqual is reached with two objects only.
  if (!a || !b) return a.get() == b.get();
  return a->IsEqual(*b);
}
void Eq(TSLInternalProcedure&, TSLInterpreter& i) {
  bool equal = PopEqual(i);
  PushLongint(Operands(i), Truth(equal));
}
void Ne(TSLInternalProcedure&, TSLInterpreter& i) {
  bool equal = PopEqual(i);
  PushLongint(Operands(i), Truth(!equal));
}

// --- stack

void Exch(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Require(operands, 2);
  operands.ExchangeTop();
}
// The taken reference is dropped at once, which frees the object unless something else holds it.
void Pop(TSLInternalProcedure&, TSLInterpreter& i) { Operands(i).Take(); }

// Pushes a copy made by NewCopy rather than a second reference, so a cvx on the new top leaves the
// original's mark alone. An entry without an object is repeated as it is.
void PushCopyAt(TSLStack& operands, int position) {
  TSLObject* object = operands.ObjectAtPosition(position);
  operands.Push(object ? object->NewCopy() : Ref<TSLObject>());
}
void Dup(TSLInternalProcedure&, TSLInterpreter& i) { PushCopyAt(Operands(i), 0); }
void Index(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  // The operand is off the stack before the count below is read, so 0 means the entry that was
  // under it. Negating in 64 bits keeps -2147483648 from overflowing.
  std::int64_t position = -static_cast<std::int64_t>(operands.TakeTyped<TSLLongint>()->Value());
  // With a, b and c on the stack, 2 gives position -2 and copies a, while 3 raises because 3 >= 3.
  // A negative operand gives a position above 0 and raises too.
  if (position > 0 || -position >= operands.GetCount())
    Raise("TSLStack error: no object to fetch at position " + std::to_string(position));
  PushCopyAt(operands, static_cast<int>(position));
}

// --- dictionaries

void Def(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Require(operands, 2);
  TSLDictionary& dictionary = i.Context().CurrentDictionary();
  // Looked up while both operands are still stacked, so a key of the wrong class raises before
  // either is taken. The text belongs to the key object, which `key` below keeps alive until the
  // value is stored.
  const std::string& name = NameKey(operands.ObjectAtPosition(-1));
  Ref<TSLObject> value = operands.Take();
  Ref<TSLObject> key = operands.Take();
  dictionary.SetObjectWithName(value.get(), name);
}
void Undef(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Require(operands, 2);
  Ref<TSLObject> key = operands.Take();
  std::string name;
  // A string is accepted as well as a name here, whereas def, known, get and put want a name as
  // the dictionary key.
  if (auto* keyName = As<TSLName>(key.get()))
    name = keyName->Text();
  else if (auto* keyString = As<TSLString>(key.get()))
    name = keyString->Text();
  else
    throw EInvalidCast();
  Ref<TSLDictionary> dictionary = operands.TakeTyped<TSLDictionary>();
  // A name that is not in the dictionary is passed over without an error.
  if (dictionary->HasName(name)) dictionary->RemoveObjectWithName(name);
}
void Known(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Require(operands, 2);
  Ref<TSLObject> key = operands.Take();
  // The name is a reference into the key object, so `key` has to stay in scope until the look-up
  // is done.
  const std::string& name = NameKey(key.get());
  Ref<TSLDictionary> dictionary = operands.TakeTyped<TSLDictionary>();
  PushLongint(operands, Truth(dictionary->HasName(name)));
}
void Dict(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  // The operand has to be there and be an integer, but its value is dropped: the new dictionary
  // does not depend on it.
  operands.TakeTyped<TSLLongint>();
  operands.Push(MakeRef<TSLDictionary>());
}
void Begin(TSLInternalProcedure&, TSLInterpreter& i) {
  Ref<TSLDictionary> dictionary = Operands(i).TakeTyped<TSLDictionary>();
  i.Context().DictionaryStack().Push(dictionary.get());
}
void End(TSLInternalProcedure&, TSLInterpreter& i) { i.Context().DictionaryStack().Take(); }
// Pushes the dictionary itself, not a copy, so a put through this operand changes the dictionary
// in use.
void Currentdict(TSLInternalProcedure&, TSLInterpreter& i) {
  Operands(i).Push(i.Context().DictionaryStack().ObjectAtPosition(0));
}

// --- get and put

void GetFromArray(TSLPolymorphProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  std::int32_t index = operands.TakeTyped<TSLLongint>()->Value();
  Ref<TSLArray> array = operands.TakeTyped<TSLArray>();
  // The local reference keeps the array, and with it the element, alive until the element is
  // pushed, even if the stack held the last one.
  operands.Push(array->ObjectAtIndex(index));
}
void GetFromDictionary(TSLPolymorphProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Ref<TSLObject> key = operands.Take();
  const std::string& name = NameKey(key.get());
  Ref<TSLDictionary> dictionary = operands.TakeTyped<TSLDictionary>();
  operands.Push(dictionary->ObjectWithName(name));
}
void PutIntoArray(TSLPolymorphProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  // Operands come off in the reverse of their written order: for `array index value put` the value
  // is first and the array last.
  Ref<TSLObject> value = operands.Take();
  std::int32_t index = operands.TakeTyped<TSLLongint>()->Value();
  Ref<TSLArray> array = operands.TakeTyped<TSLArray>();
  array->InsertObject(index, value.get());
}
void PutIntoDictionary(TSLPolymorphProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Ref<TSLObject> value = operands.Take();
  Ref<TSLObject> key = operands.Take();
  const std::string& name = NameKey(key.get());
  Ref<TSLDictionary> dictionary = operands.TakeTyped<TSLDictionary>();
  dictionary->AddObjectWithName(value.get(), name);
}

// The collection lies under the key, so position -1 picks the case.
void RegisterGet(TSLPolymorphProcedure& p) {
  p.RegisterProcedure(typeid(TSLArray), -1, GetFromArray);
  p.RegisterProcedure(typeid(TSLDictionary), -1, GetFromDictionary);
}
// Value and key both lie above the collection, which puts it at position -2.
void RegisterPut(TSLPolymorphProcedure& p) {
  p.RegisterProcedure(typeid(TSLArray), -2, PutIntoArray);
  p.RegisterProcedure(typeid(TSLDictionary), -2, PutIntoDictionary);
}

// --- conversions

void Cvlit(TSLInternalProcedure&, TSLInterpreter& i) { Top<TSLObject>(Operands(i)).SetExecutable(false); }
// The mark is set on the object itself, which stays on the stack; whatever else refers to that
// object sees it too.
void Cvx(TSLInternalProcedure&, TSLInterpreter& i) { Top<TSLObject>(Operands(i)).SetExecutable(true); }
void Cvn(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  operands.Push(MakeRef<TSLName>(operands.TakeTyped<TSLString>()->Text()));
}
// One body for both number classes: T is the class that RegisterCvs registers it for, so the typed
// take matches the operand that picked the case.
template <class T>
void NumberToString(TSLPolymorphProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  operands.Push(MakeRef<TSLString>(operands.TakeTyped<T>()->GetString()));
}
void RegisterCvs(TSLPolymorphProcedure& p) {
  p.RegisterProcedure(typeid(TSLLongint), 0, NumberToString<TSLLongint>);
  p.RegisterProcedure(typeid(TSLDouble), 0, NumberToString<TSLDouble>);
}

// --- control

void ExecName(TSLPolymorphProcedure&, TSLInterpreter& i) {
  Ref<TSLName> name = Operands(i).TakeTyped<TSLName>();
  // A literal name is made executable first, then carried out through its own ExecuteName.
  name->SetExecutable(true);
  name->ExecuteName(i);
}
// The temporary reference lasts to the end of the statement, so the array outlives the call to
// RunOnce; from then on the tokenizer needs a reference of its own.
void ExecArray(TSLPolymorphProcedure&, TSLInterpreter& i) { RunOnce(i, Operands(i).TakeTyped<TSLArray>().get()); }
void RegisterExec(TSLPolymorphProcedure& p) {
  p.RegisterProcedure(typeid(TSLName), 0, ExecName);
  p.RegisterProcedure(typeid(TSLArray), 0, ExecArray);
}

void If(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Ref<TSLArray> procedure = operands.TakeTyped<TSLArray>();
  // The condition is taken whether or not the procedure runs. Any value but 0 counts as true, not
  // just -1.
  if (operands.TakeTyped<TSLLongint>()->Value() != 0) RunOnce(i, procedure.get());
}
void IfElse(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  // Written as condition, then-part, else-part, so the else-part is on top.
  Ref<TSLArray> otherwise = operands.TakeTyped<TSLArray>();
  Ref<TSLArray> then = operands.TakeTyped<TSLArray>();
  // Both parts are off the stack by now; the one not chosen is released on return.
  RunOnce(i, operands.TakeTyped<TSLLongint>()->Value() != 0 ? then.get() : otherwise.get());
}
void Loop(TSLInternalProcedure&, TSLInterpreter& i) {
  // With no count of passes, it takes an exit or an error to leave this loop.
  RunLoop(i, Operands(i).TakeTyped<TSLArray>().get(), TSLArrayTokenizer::kEndless);
}
void Repeat(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Ref<TSLArray> procedure = operands.TakeTyped<TSLArray>();
  std::int32_t count = operands.TakeTyped<TSLLongint>()->Value();
  // A count below 1 becomes 0, so a negative number never reaches SetPasses.
  RunLoop(i, procedure.get(), count < 1 ? 0 : count);
}
// Operands are written initial, increment, limit, body. `0 2 10 {...} for` takes the body, then
// 10, 2 and 0, and leaves the counting to the tokenizer.
void For(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Ref<TSLArray> body = operands.TakeTyped<TSLArray>();
  // The body is already off, so three entries are still needed.
  Require(operands, 3);
  Ref<TSLObject> limit = operands.Take();
  Ref<TSLObject> increment = operands.Take();
  Ref<TSLObject> initial = operands.Take();
  auto tokenizer = MakeRef<TSLForTokenizer>();
  // The limit's class alone decides how to count. With an integer limit the other two may be any
  // number and are read through GetLongint.
  if (auto* longLimit = As<TSLLongint>(limit.get())) {
    tokenizer->InitWithLongints(CastTo<TSLNumber>(initial.get()).GetLongint(),
                                CastTo<TSLNumber>(increment.get()).GetLongint(), longLimit->Value(), body.get());
  } else {
    // With any other limit all three are cast to TSLDouble, with no conversion from an integer.
    tokenizer->InitWithDoubles(CastTo<TSLDouble>(initial.get()).Value(), CastTo<TSLDouble>(increment.get()).Value(),
                               CastTo<TSLDouble>(limit.get()).Value(), body.get());
  }
  i.Context().PushTokenizer(tokenizer.get());
}
void Forall(TSLInternalProcedure&, TSLInterpreter& i) {
  TSLStack& operands = Operands(i);
  Ref<TSLArray> body = operands.TakeTyped<TSLArray>();
  Require(operands, 1);
  Ref<TSLObject> collection = operands.Take();
  auto tokenizer = MakeRef<TSLForallTokenizer>();
  // The cast is to the common base class, so one tokenizer serves whatever kind of collection is
  // given.
  tokenizer->InitWithCollection(&CastTo<TSLCollection>(collection.get()), body.get());
  i.Context().PushTokenizer(tokenizer.get());
}
// Unwinds the execution stack down to and including the nearest loop. For an exit inside an `if`
// inside a repeat, the tokenizer of the `if` goes first, then that of the repeat, and execution
// carries on with what lies beneath.
void Exit(TSLInternalProcedure& self, TSLInterpreter& i) {
  TSLStack& execution = i.Context().ExecutionStack();
  while (!execution.IsEmpty()) {
    Ref<TSLObject> entry = execution.Take();
    // Entries that are not tokenizers, and tokenizers that are not loops, are dropped on the way.
    if (auto* tokenizer = As<TSLTokenizer>(entry.get()); tokenizer && tokenizer->IsLoop()) return;
  }
  // Reached only when the stack has been emptied without meeting a loop.
  Raise(std::string(self.ClassName()) + ".Execute: exit called without  enclosing loop");
}

// The class names of the built-ins.
constexpr char kAdd[] = "TSLAddProcedure", kAnd[] = "TSLAndProcedure", kBegin[] = "TSLBeginProcedure",
               kCurrentdict[] = "TSLCurrentdictProcedure", kCvlit[] = "TSLCvlitProcedure",
               kCvn[] = "TSLCvnProcedure", kCvs[] = "TSLCvsProcedure", kCvx[] = "TSLCvxProcedure",
               kDef[] = "TSLDefProcedure", kDict[] = "TSLDictProcedure", kDup[] = "TSLDupProcedure",
               kEnd[] = "TSLEndProcedure", kEq[] = "TSLEqProcedure", kExch[] = "TSLExchProcedure",
               kExec[] = "TSLExecProcedure", kExit[] = "TSLExitProcedure", kFor[] = "TSLForProcedure",
               kForall[] = "TSLForallProcedure", kGe[] = "TSLGeProcedure", kGet[] = "TSLGetProcedure",
               kGt[] = "TSLGtProcedure", kIf[] = "TSLIfProcedure", kIfElse[] = "TSLIfElseProcedure",
               kIndex[] = "TSLIndexProcedure", kKnown[] = "TSLKnownProcedure", kLe[] = "TSLLeProcedure",
               kLoop[] = "TSLLoopProcedure", kLt[] = "TSLLtProcedure", kMul[] = "TSLMulProcedure",
               kNe[] = "TSLNeProcedure", kNot[] = "TSLNotProcedure", kOr[] = "TSLOrProcedure",
               kPop[] = "TSLPopProcedure", kPut[] = "TSLPutProcedure", kUndef[] = "TSLUndefProcedure",
               kRepeat[] = "TSLRepeatProcedure", kSub[] = "TSLSubProcedure";

template <class T>
Ref<TSLObject> Make() {
  auto procedure = MakeRef<T>();
  // Called on the finished object, since a virtual call from a base constructor would not reach
  // the derived class. The test is made at compile time because other classes need not have the
  // method.
  if constexpr (std::is_base_of_v<TSLPolymorphProcedure, T>) procedure->RegisterProcedures();
  return procedure;
}

}  // namespace

// Makes a new set of objects on each call, so no two dictionaries filled here share a built-in. A
// new built-in needs its function, a class name constant and a row in this table.
void TSLContext::RegisterBuiltins(TSLDictionary& dictionary) {
  // The table's references keep the objects alive until the dictionary has been given them all.
  const std::pair<const char*, Ref<TSLObject>> builtins[] = {
      {"add", Make<PolyProcedure<kAdd, RegisterAdd>>()},
      {"and", Make<SimpleProcedure<kAnd, And>>()},
      {"begin", Make<SimpleProcedure<kBegin, Begin>>()},
      {"currentdict", Make<SimpleProcedure<kCurrentdict, Currentdict>>()},
      {"cvlit", Make<SimpleProcedure<kCvlit, Cvlit>>()},
      {"cvn", Make<SimpleProcedure<kCvn, Cvn>>()},
      {"cvs", Make<PolyProcedure<kCvs, RegisterCvs>>()},
      {"cvx", Make<SimpleProcedure<kCvx, Cvx>>()},
      {"def", Make<SimpleProcedure<kDef, Def>>()},
      {"dict", Make<SimpleProcedure<kDict, Dict>>()},
      {"dup", Make<SimpleProcedure<kDup, Dup>>()},
      {"end", Make<SimpleProcedure<kEnd, End>>()},
      {"eq", Make<SimpleProcedure<kEq, Eq>>()},
      {"exch", Make<SimpleProcedure<kExch, Exch>>()},
      {"exec", Make<PolyProcedure<kExec, RegisterExec>>()},
      {"exit", Make<SimpleProcedure<kExit, Exit>>()},
      {"for", Make<SimpleProcedure<kFor, For>>()},
      {"forall", Make<SimpleProcedure<kForall, Forall>>()},
      {"ge", Make<CompareProcedure<kGe, std::greater_equal>>()},
      {"get", Make<PolyProcedure<kGet, RegisterGet>>()},
      {"gt", Make<CompareProcedure<kGt, std::greater>>()},
      {"if", Make<SimpleProcedure<kIf, If>>()},
      {"ifelse", Make<SimpleProcedure<kIfElse, IfElse>>()},
      {"index", Make<SimpleProcedure<kIndex, Index>>()},
      {"known", Make<SimpleProcedure<kKnown, Known>>()},
      {"le", Make<CompareProcedure<kLe, std::less_equal>>()},
      {"loop", Make<SimpleProcedure<kLoop, Loop>>()},
      {"lt", Make<CompareProcedure<kLt, std::less>>()},
      {"mul", Make<PolyProcedure<kMul, RegisterMul>>()},
      {"ne", Make<SimpleProcedure<kNe, Ne>>()},
      {"not", Make<SimpleProcedure<kNot, Not>>()},
      {"or", Make<SimpleProcedure<kOr, Or>>()},
      {"pop", Make<SimpleProcedure<kPop, Pop>>()},
      {"put", Make<PolyProcedure<kPut, RegisterPut>>()},
      {"undef", Make<SimpleProcedure<kUndef, Undef>>()},
      {"repeat", Make<SimpleProcedure<kRepeat, Repeat>>()},
      {"sub", Make<PolyProcedure<kSub, RegisterSub>>()},
  };
  for (const auto& [name, procedure] : builtins) dictionary.AddObjectWithName(procedure.get(), name);
  // The same two values that Truth gives, so the result of a comparison equals one of these
  // constants.
  dictionary.AddObjectWithName(MakeRef<TSLLongint>(-1).get(), "true");
  dictionary.AddObjectWithName(MakeRef<TSLLongint>(0).get(), "false");
}

}  // namespace dalu::script
