/*
 * Turns script text into one comparable string, either by scanning alone or by running it on an
 * interpreter. A scanning error leaves ScanText as an exception, while RunText catches what a run
 * raises and writes it into its answer.
 */
#include "tests/script/script_test_util.h"

#include "script/interpreter.h"
#include "script/object_text.h"
#include "script/run_script.h"
#include "script/tokenizer.h"
#include "script/values.h"

namespace dalu::script::test {

void RecordingCoder::EncodeDouble(double value) { Add("d" + TSLDouble(value).GetString()); }

std::string ScanText(const std::string& text) {
  TSLStreamTokenizer tokenizer;
  tokenizer.InitWithStream(MakeRef<TSLLookaheadStringStream>(text).get());
  tokenizer.AddStandardScanners();
  std::string out;
  while (Ref<TSLObject> object = tokenizer.NextObject()) {
    if (!out.empty()) out += ' ';
    if (As<TSLDouble>(object.get())) out += 'd';
    out += ObjectText(object.get());
  }
  return out;
}

std::string RunText(const std::string& text) {
  auto interpreter = MakeRef<TSLInterpreter>();
  std::string error;
  try {
    RunEveryObject(*interpreter, MakeRef<TSLLookaheadStringStream>(text).get());
  } catch (const std::exception& e) {
    // Kept aside so that the operands left by the failed run are written first.
    error = std::string("error: ") + e.what();
  }
  std::string out;
  TSLStack& operands = interpreter->Context().OperandStack();
  for (int i = 0; i < operands.GetCount(); ++i) {
    if (!out.empty()) out += " | ";
    out += ObjectText(operands.ObjectAtIndex(i));
  }
  if (!error.empty()) out += (out.empty() ? "" : " | ") + error;
  // Comes last, once every operand has been turned into text; out holds no script objects.
  TSLAutoreleasePool::Current().Drain();
  return out;
}

}  // namespace dalu::script::test
