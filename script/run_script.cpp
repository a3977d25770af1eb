#include "script/run_script.h"

#include "script/tokenizer.h"

namespace dalu::script {

namespace {

// True while the text or a procedure it started still has objects to run.
bool HasMoreToRun(TSLContext& context, const TSLLookaheadStream& stream) {
  TSLStack& execution = context.ExecutionStack();
  if (execution.IsEmpty()) return false;
  return execution.GetCount() > 1 || !stream.Eof();
}

}  // namespace

void RunEveryObject(TSLInterpreter& interpreter, TSLLookaheadStream* stream) {
  Ref<TSLLookaheadStream> hold(stream);
  auto tokenizer = MakeRef<TSLStreamTokenizer>();
  tokenizer->InitWithStream(stream);
  tokenizer->AddStandardScanners();
  interpreter.InitWithTokenizer(tokenizer.get());
  while (HasMoreToRun(interpreter.Context(), *stream)) interpreter.RunObject();
}

}  // namespace dalu::script
