/*
 * Starts and ends script files by changing the execution stack: one procedure pushes a stream
 * tokenizer, the other takes entries off until such a tokenizer is gone.
 */
#include "script/script_file_procedures.h"

#include "script/char_file.h"
#include "script/interpreter.h"
#include "script/values.h"

namespace dalu::script {

void TSLRunScriptProcedure::Execute(TSLInterpreter& interpreter) {
  TSLContext& context = interpreter.Context();
  Ref<TSLString> name = context.OperandStack().TakeTyped<TSLString>();
  auto file = MakeRef<TSLCharFile>();
  file->SetFileName(name->Text());
  // Opening comes before the push, so a failed open leaves the execution stack unchanged.
  file->Open();
  auto tokenizer = MakeRef<TSLStreamTokenizer>();
  tokenizer->InitWithStream(MakeRef<TSLLookaheadFileStream>(file.get()).get());
  tokenizer->AddStandardScanners();
  context.PushTokenizer(tokenizer.get());
}

void TSLEndScriptProcedure::Execute(TSLInterpreter& interpreter) {
  TSLStack& execution = interpreter.Context().ExecutionStack();
  // Without a stream tokenizer the loop empties the stack.
  while (!execution.IsEmpty())
    if (As<TSLStreamTokenizer>(execution.Take().get())) return;
}

}  // namespace dalu::script
