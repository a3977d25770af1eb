#pragma once

#include "script/interpreter.h"
#include "script/lookahead_stream.h"

namespace dalu::script {

// Runs every top-level object of the text in turn: a stream tokenizer with
// the standard scanners goes onto the interpreter, which runs until the text
// and everything it started are done.
void RunEveryObject(TSLInterpreter& interpreter, TSLLookaheadStream* stream);

}  // namespace dalu::script
