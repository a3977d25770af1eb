#pragma once

#include <vector>

#include "script/lookahead_stream.h"
#include "script/scanners.h"
#include "script/sl_object.h"

namespace dalu::script {

// A source of objects for the interpreter's execution stack.
class TSLTokenizer : public TSLObject {
public:
  static constexpr std::uint16_t kKind = kTokenizerKind;
  using KindClass = TSLTokenizer;
  TSLTokenizer() { AddKind(kKind); }
  // The next object, or none when this source has nothing more now.
  virtual Ref<TSLObject> NextObject() = 0;
  // False when the tokenizer leaves the execution stack with the object it
  // has just delivered.
  virtual bool HasMoreObjects() const { return true; }
  // HasMoreObjects, without the call for the staying kinds.
  bool Stays() const { return IsKind(kStayingKind) || HasMoreObjects(); }
  // True for the loops that `exit` leaves.
  virtual bool IsLoop() const { return false; }
};

// Turns script text into objects: at the current position the text is
// offered to each scanner in the order they were added; the first that
// accepts makes the object.
class TSLStreamTokenizer : public TSLTokenizer {
public:
  static constexpr const char* kClassName = "TSLStreamTokenizer";
  TSLStreamTokenizer() { AddKind(kStayingKind); }
  const char* ClassName() const override { return kClassName; }
  bool HasMoreObjects() const final { return true; }

  void InitWithStream(TSLLookaheadStream* stream) { stream_ = Ref<TSLLookaheadStream>(stream); }
  void AddScanner(TSLScanner* scanner) { scanners_.emplace_back(scanner); }
  // The ten scanners of the script syntax, in their order: number, blanks,
  // string, name, array, dictionary, record factory, procedure, comment, nil.
  void AddStandardScanners();

  // The next object of the text, or none at its end.
  Ref<TSLObject> NextObject() override;

  TSLLookaheadStream* Stream() const { return stream_.get(); }

private:
  TSLScanner* AcceptingScanner();

  Ref<TSLLookaheadStream> stream_;
  std::vector<Ref<TSLScanner>> scanners_;
};

}  // namespace dalu::script
