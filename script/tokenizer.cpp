/*
 * Cuts script text into objects: NextObject lets the scanners try the text at the stream's mark,
 * skips what the first accepting one matched and sets the mark behind it.
 */
#include "script/tokenizer.h"

#include "script/sl_error.h"

namespace dalu::script {

void TSLStreamTokenizer::AddStandardScanners() {
  Ref<TSLScanner> scanners[] = {
      MakeRef<TSLNumberScanner>(),        MakeRef<TSLWhitespaceScanner>(), MakeRef<TSLStringScanner>(),
      MakeRef<TSLIdentScanner>(),         MakeRef<TSLArrayScanner>(),      MakeRef<TSLDictionaryScanner>(),
      MakeRef<TSLRecordFactoryScanner>(), MakeRef<TSLProcedureScanner>(),  MakeRef<TSLCommentScanner>(),
      MakeRef<TSLNilScanner>()};
  for (const Ref<TSLScanner>& scanner : scanners) AddScanner(scanner.get());
}

TSLScanner* TSLStreamTokenizer::AcceptingScanner() {
  for (const Ref<TSLScanner>& scanner : scanners_) {
    bool accepted = scanner->Scan(*stream_);
    // Done after a success too, so that the next scanner, or the Skip in NextObject, starts at the
    // mark.
    stream_->ResetToMark();
    if (accepted) return scanner.get();
  }
  return nullptr;
}

Ref<TSLObject> TSLStreamTokenizer::NextObject() {
  while (stream_ && !stream_->Eof()) {
    TSLScanner* scanner = AcceptingScanner();
    if (!scanner) Raise("Syntax error: invalid character in input stream!");
    stream_->Skip(scanner->Length());
    stream_->Mark();
    // A match that yields no object is consumed all the same, and the loop goes on behind it.
    if (Ref<TSLObject> object = scanner->TakeResult()) return object;
  }
  return {};
}

}  // namespace dalu::script
