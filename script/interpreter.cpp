/*
 * Runs script objects over three stacks: tokenizers on the execution stack supply objects, the
 * operand stack gathers values, and the dictionary stack gives names their meaning. RunSteps
 * fetches one object per step and pushes or executes it; executing a name may push another
 * tokenizer, whose objects then come next. Builders search the operand stack for their opening
 * mark and replace it and what lies above with one object. While a procedure is being collected,
 * objects are pushed without being executed until its closing brace.
 */
#include "script/interpreter.h"

#include "script/brackets.h"
#include "script/class_check.h"
#include "script/procedures.h"
#include "script/records.h"
#include "script/run_tokenizers.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

// --- TSLContext

TSLContext::TSLContext()
    : operands_(MakeRef<TSLStack>()), execution_(MakeRef<TSLStack>()), dictionaries_(MakeRef<TSLStack>()) {
  // A new context may lie where a freed one lay: no name may take what it
  // resolved there for this one.
  LookupGeneration::Advance();
  dictionaries_->SetHoldsDictionaries();
  auto system = MakeRef<TSLDictionary>();
  RegisterBuiltins(*system);
  dictionaries_->Push(system.get());
}

TSLDictionary& TSLContext::CurrentDictionary() { return CastTo<TSLDictionary>(dictionaries_->ObjectAtPosition(0)); }

TSLObject* TSLContext::FindInDictionaryStack(const std::string& key) const {
  TSLObject* found = nullptr;
  // The last index is the top of the stack, so a name in an upper dictionary hides the same name
  // below it.
  for (int i = dictionaries_->GetCount() - 1; i >= 0; --i)
    if (auto* dictionary = As<TSLDictionary>(dictionaries_->ObjectAtIndex(i)))
      if (dictionary->LookUpKey(key, found)) return found;
  return nullptr;
}

void TSLContext::NotFound(const std::string& part) const {
  Raise(std::string(kClassName) + ".ResolveName: object with name '" + part + "' not found");
}

TSLObject* TSLContext::ResolveAndRemember(const TSLName& name) {
  if (name.IsDotted()) return ResolveName(name.Text());
  TSLObject* found = FindInDictionaryStack(name.Key());
  if (!found) NotFound(name.Text());
  // Reached only after a successful lookup, so a failed one is repeated in full. Dotted names
  // return earlier and are not remembered.
  name.resolvedIn_ = this;
  name.resolvedGeneration_ = LookupGeneration::Current();
  name.resolved_ = found;
  return found;
}

TSLObject* TSLContext::ResolveName(const std::string& text) {
  std::string rest = text;
  TSLDictionary* scope = nullptr;
  // For a.b.c, a comes from the dictionary stack and must be a TSLClass, b is sought only inside a
  // and must be one too, and c is returned whatever its type.
  for (;;) {
    std::size_t dot = rest.find('.');
    std::string part = rest.substr(0, dot);
    TSLObject* found = scope ? scope->FindObject(part) : FindInDictionaryStack(UpperKey(part));
    if (!found) NotFound(part);
    if (dot == std::string::npos) return found;
    scope = As<TSLClass>(found);
    if (!scope) Raise(std::string(kClassName) + ".ResolveName: object with name '" + part + "' isn't from type TSLClass");
    rest = rest.substr(dot + 1);
  }
}

TSLTokenizer* TSLContext::DropStrays() {
  while (!execution_->IsEmpty()) {
    if (auto* tokenizer = As<TSLTokenizer>(execution_->Top())) return tokenizer;
    execution_->Take();
  }
  return nullptr;
}

bool TSLContext::DropExhausted() {
  // The last tokenizer stays though it has nothing left, so a later request asks it again.
  if (execution_->GetCount() == 1) return false;
  execution_->Take();
  return true;
}

// --- TSLInterpreter

TSLInterpreter::TSLInterpreter() : context_(MakeRef<TSLContext>()) {}

void TSLInterpreter::InitWithTokenizer(TSLTokenizer* tokenizer) {
  // A run that raised leaves the state at Running, so Reset must come before another tokenizer is
  // accepted.
  if (state_ == State::Running) Raise(std::string(ClassName()) + ".InitWithTokenizer: wrong state");
  context_->ExecutionStack().Clear();
  context_->PushTokenizer(tokenizer);
  state_ = State::Running;
}

namespace {

// Marks the interpreter busy for one run, so that a message handler that a
// waiting host procedure lets run cannot enter it again, and postpones every
// drain of the autorelease pool meanwhile.
class RunGuard {
public:
  RunGuard(bool& busy, const TSLInterpreter& interpreter, const char* operation) : busy_(busy) {
    // Raising inside the constructor means the destructor does not run, so the outer run's busy
    // flag stays set.
    if (busy_) Raise(std::string(interpreter.ClassName()) + "." + operation + ": interpreter is already running");
    busy_ = true;
  }
  ~RunGuard() { busy_ = false; }
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;

private:
  bool& busy_;
  TSLAutoreleasePool::Hold hold_;
};

}  // namespace

void TSLInterpreter::CountStep() {
  // With a limit of 2, two steps pass and the third raises. The end of input costs no step because
  // RunSteps returns before counting.
  if (stepsLeft_ == 0) Raise(std::string(ClassName()) + ": step limit reached");
  --stepsLeft_;
}

bool TSLInterpreter::RunSteps(bool oneObject) {
  TSLContext& context = *context_;
  TSLStack& operands = context.OperandStack();
  for (;;) {
    Ref<TSLObject> object = context.NextObject();
    if (!object) return false;
    if (stepLimited_) CountStep();
    // The depth changes before the object runs, since TSLProcedureMark derives procedureDepth from
    // it. In { { 1 } } the braces give depths 1, 2, 1 and 0; procedureDepth is 0, so only the last
    // brace ends the collecting and is executed.
    if (std::int16_t delta = object->DepthChange()) {
      context.depth += delta;
      if (context.deferred && delta < 0 && context.depth == context.procedureDepth) {
        // Another closing bracket can bring the depth back too, as the ] in { 1 ], but only a
        // TSLProcedureBuilder may end a procedure.
        if (!As<TSLProcedureBuilder>(object.get())) {
          operands.Push(object);
          Raise("Syntax error: procedure closed by a bracket of another kind");
        }
        context.deferred = false;
      }
    }
    if (context.deferred || !object->IsExecutable()) {
      operands.Push(std::move(object));
    } else if (auto* name = As<TSLName>(object.get())) {
      // The execute action of every name, called without the virtual dispatch.
      name->ExecuteName(*this);
    } else if (object->HasExecuteAction()) {
      // The reference keeps the object alive while it runs, whatever its
      // action does to the stacks that hold it.
      object->OnExecute(*this);
    } else {
      operands.Push(std::move(object));
    }
    // Open brackets hold the depth above 0, so [ 1 2 ] is run as a whole and the loop stops after
    // the ].
    if (oneObject && context.depth == 0) return true;
  }
}

void TSLInterpreter::CheckEndOfInput() const {
  if (context_->depth != 0 || context_->deferred) Raise("Syntax error: unexpected end of input");
}

bool TSLInterpreter::Execute() {
  if (state_ == State::New) Raise(std::string(ClassName()) + ".Execute: wrong state");
  if (state_ == State::Finished) return true;
  RunGuard guard(busy_, *this, "Execute");
  RunSteps(false);
  CheckEndOfInput();
  state_ = State::Finished;
  return true;
}

bool TSLInterpreter::RunObject() {
  RunGuard guard(busy_, *this, "RunObject");
  // Running out of input raises only inside an open bracket or procedure. The result tells whether
  // operands remain, not whether this call read an object.
  if (!RunSteps(true)) CheckEndOfInput();
  state_ = State::Finished;
  return !context_->OperandStack().IsEmpty();
}

void TSLInterpreter::Reset() {
  context_->ExecutionStack().Clear();
  state_ = State::New;
}

// --- name execution

void TSLName::ExecuteName(TSLInterpreter& interpreter) {
  TSLContext& context = interpreter.Context();
  TSLObject* found = context.ResolveName(*this);
  if (found->IsExecutable()) {
    if (auto* procedure = As<TSLInternalProcedure>(found)) {
      // What the object tokenizer would deliver next step, run directly.
      Ref<TSLObject> hold(procedure);
      // The hold keeps the procedure alive should it replace or remove its own name.
      procedure->Execute(interpreter);
      return;
    }
    auto tokenizer = MakeRef<TSLObjectTokenizer>();
    tokenizer->InitWithObject(found);
    context.PushTokenizer(tokenizer.get());
  } else if (auto* array = As<TSLArray>(found); array && array->IsProcedure()) {
    // Later steps of RunSteps deliver the elements, not a nested call, so script procedures
    // calling each other do not deepen the C++ call stack.
    auto tokenizer = MakeRef<TSLArrayTokenizer>();
    tokenizer->InitWithArray(array, false);
    context.PushTokenizer(tokenizer.get());
  } else {
    context.OperandStack().Push(found);
  }
}

// --- brackets

int FindMark(TSLStack& operands, char bracket) {
  // Summing from the top passes over nested pairs. When the last brace of { { 1 } } runs, the sums
  // are -1, -1, 0 and 1, so the inner mark is rejected and the outer one is found at -3.
  int sum = 0;
  for (int position = 0; position > -operands.GetCount(); --position) {
    TSLObject* object = operands.ObjectAtPosition(position);
    if (!object) continue;
    sum += object->DepthChange();
    auto* mark = As<TSLMark>(object);
    if (mark && mark->Bracket() == bracket && sum == 1) return position;
  }
  return 1;
}

namespace {

// The objects above the mark at the position, lowest first, taken off the
// stack together with the mark.
Ref<TSLArray> TakeAboveMark(TSLStack& operands, int markPosition, bool procedure) {
  // The position is minus the number of objects above the mark: at -2 two are taken, which leaves
  // the mark on top for the next Take.
  auto array = MakeRef<TSLArray>(procedure, operands.TakeTop(-markPosition));
  operands.Take();
  return array;
}

int RequireMark(TSLStack& operands, char bracket, const char* what) {
  int position = FindMark(operands, bracket);
  if (position > 0) Raise(std::string("Syntax error: ") + what + " not opened");
  return position;
}

}  // namespace

void TSLProcedureMark::OnExecute(TSLInterpreter& interpreter) {
  TSLContext& context = interpreter.Context();
  if (!context.deferred) {
    context.deferred = true;
    context.procedureDepth = context.depth - 1;
  }
  context.OperandStack().Push(this);
}

void TSLArrayBuilder::OnExecute(TSLInterpreter& interpreter) {
  TSLStack& operands = interpreter.Context().OperandStack();
  int position = RequireMark(operands, '[', "Array");
  operands.Push(TakeAboveMark(operands, position, false));
}

void TSLProcedureBuilder::OnExecute(TSLInterpreter& interpreter) {
  TSLStack& operands = interpreter.Context().OperandStack();
  int position = RequireMark(operands, '{', "Procedure");
  operands.Push(TakeAboveMark(operands, position, true));
}

void TSLDictionaryBuilder::OnExecute(TSLInterpreter& interpreter) {
  TSLStack& operands = interpreter.Context().OperandStack();
  int position = RequireMark(operands, '<', "Dictionary");
  if (position % 2 != 0) Raise("Syntax error: Odd number of elements in dictionary");
  auto dictionary = MakeRef<TSLDictionary>();
  // With two pairs the position is -4: names lie at -3 and -1, their objects at -2 and 0. Nothing
  // is taken until the pairs are added, so a duplicate name raises with the operands still in
  // place.
  for (int p = position + 1; p <= 0; p += 2) {
    auto& name = CastTo<TSLName>(operands.ObjectAtPosition(p));
    dictionary->AddObjectWithName(operands.ObjectAtPosition(p + 1), name.Text());
  }
  // Includes the mark: at position -4 this takes five objects.
  for (int p = position; p <= 0; ++p) operands.Take();
  operands.Push(dictionary.get());
}

void TSLRecordFactoryBuilder::OnExecute(TSLInterpreter& interpreter) {
  TSLStack& operands = interpreter.Context().OperandStack();
  int position = RequireMark(operands, '(', "RecordFactory");
  // Exactly two arrays must lie above the mark. The records are on top and come off first, then
  // the types, and last the mark.
  if (position != -2) Raise("Syntax error: RecordFactory format error");
  Ref<TSLArray> records = operands.TakeTyped<TSLArray>();
  Ref<TSLArray> types = operands.TakeTyped<TSLArray>();
  TSLRecordFactory* factory = TSLRecordFactory::CreateWithArrays(*types, *records);
  operands.Take();
  operands.Push(factory);
}

}  // namespace dalu::script
