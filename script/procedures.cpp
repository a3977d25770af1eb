/*
 * Runs a native procedure by the class of one of its operands. RegisterProcedure fills a small
 * table, Execute tries its first entry, and Dispatch searches the whole table or ends in an error.
 * The number comparisons are built on this, with one handler template for both number classes.
 */
#include "script/procedures.h"

#include <string>

#include "script/interpreter.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

void TSLPolymorphProcedure::Execute(TSLInterpreter& interpreter) {
  TSLStack& operands = interpreter.Context().OperandStack();
  // The first entry settles most calls (its class in the same program).
  if (entryCount_ > 0) {
    const Entry& first = entries_[0];
    const TSLObject* operand = operands.ObjectAtPosition(first.position);
    // Only addresses are compared here. A miss proves nothing yet, so Dispatch starts again from
    // the first entry and compares the type information by value as well.
    if (operand && &typeid(*operand) == first.operandClass) return first.handler(*this, interpreter);
  }
  Dispatch(interpreter);
}

void TSLPolymorphProcedure::Dispatch(TSLInterpreter& interpreter) {
  TSLStack& operands = interpreter.Context().OperandStack();
  TSLObject* operand = nullptr;
  for (int i = 0; i < entryCount_; ++i) {
    const Entry& entry = entries_[i];
    operand = operands.ObjectAtPosition(entry.position);
    // Type information is unique within the program, so comparing its
    // address settles the usual case without comparing names.
    if (operand && (&typeid(*operand) == entry.operandClass || typeid(*operand) == *entry.operandClass)) {
      entry.handler(*this, interpreter);
      return;
    }
  }
  // The error names the operand the last entry looked at; a null one, or an empty table, is
  // reported as nil.
  NoHandler(operand);
}

void TSLPolymorphProcedure::NoHandler(const TSLObject* operand) const {
  Raise(std::string("Procedure '") + ClassName() + "' doesn't work on object with class " +
        (operand ? operand->ClassName() : TSLNil::kClassName));
}

void TSLPolymorphProcedure::RegisterProcedures() { Raise(std::string(ClassName()) + ".RegisterProcedures not overwritten"); }

// Order matters: the first matching entry wins, and the first one registered also gets the short
// path in Execute. Keeping a pointer to the class is sound because type information lives as long
// as the program.
void TSLPolymorphProcedure::RegisterProcedure(const std::type_info& operandClass, int position, Handler handler) {
  if (entryCount_ >= kMaxEntries) Raise("Procedure array has only " + std::to_string(kMaxEntries) + " entries");
  entries_[entryCount_++] = Entry{&operandClass, position, handler};
}

namespace {

template <class T>
void CompareHandler(TSLPolymorphProcedure& self, TSLInterpreter& interpreter) {
  auto& compare = static_cast<TSLCompareNumbers&>(self);
  TSLStack& operands = interpreter.Context().OperandStack();
  // The top operand is the right-hand one, so it comes off first: with 1 below 2, b is 2 and a is
  // 1, and the comparison gets (1, 2).
  Ref<T> b = operands.TakeTyped<T>();
  Ref<T> a = operands.TakeTyped<T>();
  bool result;
  if constexpr (std::is_same_v<T, TSLLongint>)
    result = compare.CompareLongints(a->Value(), b->Value());
  else
    result = compare.CompareDoubles(a->Value(), b->Value());
  operands.Push(MakeRef<TSLLongint>(result ? 1 : 0));
}

}  // namespace

// Both entries look at position 0, so a single operand picks the handler, which then takes both
// operands as that class.
void TSLCompareNumbers::RegisterProcedures() {
  RegisterProcedure(typeid(TSLLongint), 0, CompareHandler<TSLLongint>);
  RegisterProcedure(typeid(TSLDouble), 0, CompareHandler<TSLDouble>);
}

}  // namespace dalu::script
