// Any bytes as script text: the tokenizer either delivers objects until the
// end or raises a syntax or conversion error; never a crash, a leak or a hang.

#include <cstdint>
#include <string>

#include "script/tokenizer.h"
#include "tests/fuzz/script_fuzz_support.h"

using namespace dalu::script;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InitScriptRuntime();
  auto tokenizer = MakeRef<TSLStreamTokenizer>();
  auto stream = MakeRef<TSLLookaheadStringStream>(std::string(reinterpret_cast<const char*>(data), size));
  tokenizer->InitWithStream(stream.get());
  tokenizer->AddStandardScanners();
  try {
    std::int32_t last = 0;
    while (Ref<TSLObject> object = tokenizer->NextObject()) {
      fuzz::Check(stream->Position() > last && stream->Position() <= static_cast<std::int32_t>(size));
      last = stream->Position();
      fuzz::Exercise(object.get());
    }
    fuzz::Check(stream->Eof());
  } catch (const std::exception&) {
  }
  TSLAutoreleasePool::Current().Drain();
  return 0;
}
