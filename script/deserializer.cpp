/*
 * Joins a character file to an interpreter and hands out what the script leaves on the operand
 * stack. Open builds a lookahead stream over the file and a tokenizer over that stream, which the
 * interpreter then reads. Decoding and Execute raise unless Open came first, and Close must
 * precede another Open.
 */
#include "script/deserializer.h"

#include "script/sl_error.h"

namespace dalu::script {

TSLDeserializer::TSLDeserializer() : interpreter_(MakeRef<TSLInterpreter>()) {}

TSLDeserializer::~TSLDeserializer() {
  if (opened_) Close();
}

void TSLDeserializer::Open(TSLCharFile& file) {
  if (opened_) Raise("Deserializer was already opened!");
  opened_ = true;
  try {
    stream_ = MakeRef<TSLLookaheadFileStream>(&file);
    tokenizer_ = MakeRef<TSLStreamTokenizer>();
    tokenizer_->InitWithStream(stream_.get());
    TSLContext& context = interpreter_->Context();
    // The context outlives each file and Reset clears only its execution stack, so leftovers of an
    // aborted run are removed here.
    context.OperandStack().Clear();
    context.depth = 0;
    context.deferred = false;
    context.procedureDepth = 0;
    interpreter_->Reset();
    interpreter_->InitWithTokenizer(tokenizer_.get());
    RegisterScanners();
  } catch (...) {
    opened_ = false;
    stream_.Reset();
    tokenizer_.Reset();
    throw;
  }
}

void TSLDeserializer::CheckOpen() const {
  if (!opened_) Raise("Deserializer not opened!");
}

Ref<TSLObject> TSLDeserializer::DecodeObject() {
  CheckOpen();
  if (!interpreter_->RunObject()) return {};
  return interpreter_->Context().OperandStack().Pop();
}

bool TSLDeserializer::Execute() {
  CheckOpen();
  return interpreter_->Execute();
}

void TSLDeserializer::Close() {
  if (!opened_) Raise("Deserializer is not open. Close failed!");
  opened_ = false;
  stream_.Reset();
  tokenizer_.Reset();
  interpreter_->Reset();
}

}  // namespace dalu::script
