#include "tests/script/script_test_util.h"

#include "script/object_text.h"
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

}  // namespace dalu::script::test
