#pragma once

#include <string>

#include "script/char_file.h"
#include "script/interpreter.h"
#include "script/tokenizer.h"

namespace dalu::script {

// A decoder of archives written in the script syntax.
class TSLDecoder : public TSLObject {
public:
  virtual std::string ArchiveTag() const = 0;
  virtual void Open(TSLCharFile& file) = 0;
  virtual Ref<TSLObject> DecodeObject() = 0;
  virtual bool Execute() = 0;
  virtual void Close() = 0;
};

// Wraps an interpreter around a file and hands back its top-level objects
// one at a time (archives tagged "SLAF", packages).
class TSLDeserializer : public TSLDecoder {
public:
  static constexpr const char* kClassName = "TSLDeserializer";
  TSLDeserializer();
  ~TSLDeserializer() override;
  const char* ClassName() const override { return kClassName; }

  std::string ArchiveTag() const override { return "SLAF"; }
  // Reads the file from its current position. The dictionary stack keeps what
  // earlier runs defined; operands, depth and the collecting of a procedure
  // start afresh.
  void Open(TSLCharFile& file) override;
  // The next top-level object (run as it is read), or none at the end.
  Ref<TSLObject> DecodeObject() override;
  bool Execute() override;
  void Close() override;

  bool IsOpen() const { return opened_; }
  TSLInterpreter& Interpreter() { return *interpreter_; }

private:
  void CheckOpen() const;
  // The ten scanners of the script syntax, in their order, on the tokenizer.
  void RegisterScanners() { tokenizer_->AddStandardScanners(); }

  Ref<TSLInterpreter> interpreter_;
  bool opened_ = false;
  Ref<TSLLookaheadFileStream> stream_;
  Ref<TSLStreamTokenizer> tokenizer_;
};

}  // namespace dalu::script
