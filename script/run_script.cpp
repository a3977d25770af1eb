#include "script/run_script.h"

#include "script/tokenizer.h"

namespace dalu::script {

void RunEveryObject(TSLInterpreter& interpreter, TSLLookaheadStream* stream) {
  Ref<TSLLookaheadStream> hold(stream);
  auto tokenizer = MakeRef<TSLStreamTokenizer>();
  tokenizer->InitWithStream(stream);
  tokenizer->AddStandardScanners();
  interpreter.InitWithTokenizer(tokenizer.get());
  // Running the objects one at a time to the end is running to the end.
  interpreter.Execute();
}

}  // namespace dalu::script
