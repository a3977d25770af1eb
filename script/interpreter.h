#pragma once

#include <cstdint>
#include <string>

#include "script/collections.h"
#include "script/stack.h"
#include "script/tokenizer.h"
#include "script/values.h"

namespace dalu::script {

// The interpreter's three stacks and its bracket bookkeeping.
class TSLContext : public TSLObject {
public:
  static constexpr const char* kClassName = "TSLContext";
  // Three empty stacks; the system dictionary with the built-ins and the
  // constants true and false is the only entry of the dictionary stack.
  TSLContext();
  const char* ClassName() const override { return kClassName; }

  TSLStack& OperandStack() { return *operands_; }
  TSLStack& ExecutionStack() { return *execution_; }
  TSLStack& DictionaryStack() { return *dictionaries_; }
  // The dictionary on top of the dictionary stack (def and the hosts define
  // their names there); raises when the stack is empty or its top is not one.
  TSLDictionary& CurrentDictionary();

  // Searches the dictionary stack from the top; a dotted name looks its
  // later parts up inside TSLClass objects.
  TSLObject* ResolveName(const std::string& text);
  // The same for a name object, which remembers what it resolved to until a
  // dictionary or the dictionary stack changes: only such a change can drop
  // the dictionaries' counts of the object.
  TSLObject* ResolveName(const TSLName& name) {
    if (name.resolvedIn_ == this && name.resolvedGeneration_ == LookupGeneration::Current()) return name.resolved_;
    return ResolveAndRemember(name);
  }
  // Adds the 37 built-in procedures under their names in their order, then
  // the constants true (-1) and false (0).
  static void RegisterBuiltins(TSLDictionary& dictionary);
  // The next object of the topmost tokenizer, or none.
  Ref<TSLObject> NextObject() {
    while (TSLTokenizer* tokenizer = TopTokenizer()) {
      if (Ref<TSLObject> object = tokenizer->NextObject()) {
        if (!tokenizer->Stays()) execution_->Take();
        return object;
      }
      if (!DropExhausted()) break;
    }
    return {};
  }
  void PushTokenizer(TSLTokenizer* tokenizer) { execution_->Push(tokenizer); }

  bool deferred = false;
  std::int32_t depth = 0;
  std::int32_t procedureDepth = 0;

private:
  // The tokenizer on top of the execution stack, or none; anything else a
  // host left there is dropped.
  TSLTokenizer* TopTokenizer() {
    auto* tokenizer = As<TSLTokenizer>(execution_->Top());
    return tokenizer || execution_->IsEmpty() ? tokenizer : DropStrays();
  }
  TSLTokenizer* DropStrays();
  // Pops the top tokenizer, which has nothing more, unless it is the only
  // one; false when it stays.
  bool DropExhausted();
  TSLObject* ResolveAndRemember(const TSLName& name);
  // The object under the key in the topmost dictionary that has it.
  TSLObject* FindInDictionaryStack(const std::string& key) const;
  [[noreturn]] void NotFound(const std::string& part) const;

  Ref<TSLStack> operands_;
  Ref<TSLStack> execution_;
  Ref<TSLStack> dictionaries_;
};

// Runs script objects: each step takes the next object from the execution
// stack, pushes it onto the operand stack and, unless a procedure is being
// collected, runs it when it is executable.
class TSLInterpreter : public TSLObject {
public:
  static constexpr const char* kClassName = "TSLInterpreter";
  enum class State : std::uint8_t { New = 0, Running = 1, Finished = 4 };

  TSLInterpreter();
  const char* ClassName() const override { return kClassName; }

  TSLContext& Context() { return *context_; }
  State GetState() const { return state_; }

  // Allowed when new or finished: the tokenizer becomes the only entry of the
  // execution stack.
  void InitWithTokenizer(TSLTokenizer* tokenizer);
  // Runs until no object is left.
  bool Execute();
  // Runs until one top-level object is complete; true when the operand stack
  // holds at least one object.
  bool RunObject();
  // Empties the execution stack; new again.
  void Reset();

  // Bounds the number of steps from now on; every step beyond the bound
  // raises. Tools that run untrusted text use it.
  void SetStepLimit(std::uint64_t steps) {
    stepLimited_ = true;
    stepsLeft_ = steps;
  }

private:
  // Runs steps until no object is left (false) or, with oneObject, until the
  // depth is 0 after a step (true).
  bool RunSteps(bool oneObject);
  void CountStep();
  void CheckEndOfInput() const;

  Ref<TSLContext> context_;
  State state_ = State::New;
  bool busy_ = false;
  bool stepLimited_ = false;
  std::uint64_t stepsLeft_ = 0;
};

// Finds the mark of a builder on the operand stack: its position from the
// top (0, -1, ...), or 1 when there is none.
int FindMark(TSLStack& operands, char bracket);

}  // namespace dalu::script
