#pragma once

#include "script/procedures.h"

namespace dalu::script {

// The procedures with which a package runs further script files: the
// installer defines them under "runscript" and "endscript".

// runscript: file name (string) →. Opens the file (its open error is
// raised) and puts a tokenizer over it on the execution stack: the file's
// script runs next.
class TSLRunScriptProcedure : public TSLInternalProcedure {
public:
  static constexpr const char* kClassName = "TSLRunScriptProcedure";
  const char* ClassName() const override { return kClassName; }
  void Execute(TSLInterpreter& interpreter) override;
};

// endscript: →. Ends the script file being run: unwinds the execution stack
// down to and including the tokenizer of that file.
class TSLEndScriptProcedure : public TSLInternalProcedure {
public:
  static constexpr const char* kClassName = "TSLEndScriptProcedure";
  const char* ClassName() const override { return kClassName; }
  void Execute(TSLInterpreter& interpreter) override;
};

}  // namespace dalu::script
