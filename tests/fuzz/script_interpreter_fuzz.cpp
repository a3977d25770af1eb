// Any bytes as a script run object after object, with a step limit: it ends
// or raises a script error; never a crash, a leak or a hang.

#include <cstdint>
#include <string>

#include "script/run_script.h"
#include "tests/fuzz/script_fuzz_support.h"

using namespace dalu::script;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InitScriptRuntime();
  auto interpreter = MakeRef<TSLInterpreter>();
  fuzz::Bound(*interpreter);
  try {
    RunEveryObject(*interpreter,
                   MakeRef<TSLLookaheadStringStream>(std::string(reinterpret_cast<const char*>(data), size)).get());
  } catch (const std::exception&) {
  }
  TSLContext& context = interpreter->Context();
  fuzz::Check(context.OperandStack().GetCount() <= TSLStack::kMaxCount);
  fuzz::ExerciseStack(context.OperandStack());
  fuzz::ExerciseStack(context.DictionaryStack());
  TSLAutoreleasePool::Current().Drain();
  return 0;
}
