#pragma once

#include <cstdint>
#include <typeinfo>

#include "script/sl_object.h"

namespace dalu::script {

// A procedure whose execute action is native code: the built-ins and the
// hosts' procedures derive from it and implement Execute, which takes its
// operands from the interpreter's operand stack and pushes its results there.
class TSLInternalProcedure : public TSLObject {
public:
  static constexpr std::uint16_t kKind = kProcedureKind;
  using KindClass = TSLInternalProcedure;
  TSLInternalProcedure() {
    AddKind(kKind);
    SetExecutable(true);
  }
  bool HasExecuteAction() const override { return true; }
  void OnExecute(TSLInterpreter& interpreter) override { Execute(interpreter); }
  virtual void Execute(TSLInterpreter& interpreter) = 0;
};

// Dispatches on the class of an operand: the first entry whose class is
// exactly that of the operand at its position runs its handler.
class TSLPolymorphProcedure : public TSLInternalProcedure {
public:
  static constexpr int kMaxEntries = 7;
  using Handler = void (*)(TSLPolymorphProcedure& self, TSLInterpreter& interpreter);

  void Execute(TSLInterpreter& interpreter) override;
  // Fills the table (called once after creation).
  virtual void RegisterProcedures();
  void RegisterProcedure(const std::type_info& operandClass, int position, Handler handler);

private:
  // The dispatch through the whole table.
  void Dispatch(TSLInterpreter& interpreter);
  [[noreturn]] void NoHandler(const TSLObject* operand) const;

  struct Entry {
    const std::type_info* operandClass;
    int position;
    Handler handler;
  };
  Entry entries_[kMaxEntries] = {};
  std::int16_t entryCount_ = 0;
};

// lt, le, gt, ge: two longints or two doubles, lower compared with top; 1 or 0.
class TSLCompareNumbers : public TSLPolymorphProcedure {
public:
  void RegisterProcedures() override;
  virtual bool CompareLongints(std::int32_t a, std::int32_t b) const = 0;
  virtual bool CompareDoubles(double a, double b) const = 0;
};

}  // namespace dalu::script
