#pragma once

#include "script/sl_object.h"

namespace dalu::script {

// The objects of the bracket characters. An opening bracket leaves a mark
// on the operand stack; the closing one, when run, gathers everything above
// its mark into an array, a dictionary, a record factory or a procedure.

// [ < ( : not executable.
class TSLMark : public TSLObject {
public:
  static constexpr const char* kClassName = "TSLMark";
  static constexpr std::uint16_t kKind = kMarkKind;
  using KindClass = TSLMark;
  explicit TSLMark(char bracket) : bracket_(bracket) { AddKind(kKind); }
  const char* ClassName() const override { return kClassName; }
  char Bracket() const { return bracket_; }
  std::int16_t NestingDelta() const override { return 1; }
  void EncodeWithCoder(TSLCoder& coder) const override;

private:
  char bracket_;
};

// { : starts collecting a procedure.
class TSLProcedureMark : public TSLMark {
public:
  static constexpr const char* kClassName = "TSLProcedureMark";
  TSLProcedureMark() : TSLMark('{') { SetExecutable(true); }
  const char* ClassName() const override { return kClassName; }
  bool HasExecuteAction() const override { return true; }
  void OnExecute(TSLInterpreter& interpreter) override;
};

// The closing brackets: executable, each with its own action.
class TSLBuilder : public TSLObject {
public:
  TSLBuilder() { SetExecutable(true); }
  std::int16_t NestingDelta() const override { return -1; }
  bool HasExecuteAction() const override { return true; }
  void EncodeWithCoder(TSLCoder&) const override {}
};

// ]
class TSLArrayBuilder : public TSLBuilder {
public:
  static constexpr const char* kClassName = "TSLArrayBuilder";
  const char* ClassName() const override { return kClassName; }
  void OnExecute(TSLInterpreter& interpreter) override;
};

// >
class TSLDictionaryBuilder : public TSLBuilder {
public:
  static constexpr const char* kClassName = "TSLDictionaryBuilder";
  const char* ClassName() const override { return kClassName; }
  void OnExecute(TSLInterpreter& interpreter) override;
};

// )
class TSLRecordFactoryBuilder : public TSLBuilder {
public:
  static constexpr const char* kClassName = "TSLRecordFactoryBuilder";
  const char* ClassName() const override { return kClassName; }
  void OnExecute(TSLInterpreter& interpreter) override;
};

// }
class TSLProcedureBuilder : public TSLBuilder {
public:
  static constexpr const char* kClassName = "TSLProcedureBuilder";
  const char* ClassName() const override { return kClassName; }
  void OnExecute(TSLInterpreter& interpreter) override;
  void EncodeWithCoder(TSLCoder& coder) const override;
};

}  // namespace dalu::script
