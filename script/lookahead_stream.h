#pragma once

#include <cstdint>
#include <string>

#include "script/sl_object.h"

namespace dalu::script {

// A character source with one mark, read by the scanners: a scanner reads
// from the mark onward, the tokenizer goes back to the mark and skips what
// the accepting scanner took.
class TSLLookaheadStream : public TSLObject {
public:
  virtual char ReadChar() = 0;
  virtual void Mark() = 0;
  virtual void ResetToMark() = 0;
  virtual void Skip(std::int32_t count) = 0;
  virtual bool Eof() const = 0;
  virtual std::int32_t Position() const = 0;
};

// A stream over a text held in memory (script text handed over by a host,
// tests). Reading past the end raises, as the file stream does.
class TSLLookaheadStringStream : public TSLLookaheadStream {
public:
  static constexpr const char* kClassName = "TSLLookaheadStringStream";
  explicit TSLLookaheadStringStream(std::string text) : text_(std::move(text)) {}
  const char* ClassName() const override { return kClassName; }

  char ReadChar() override;
  void Mark() override { mark_ = position_; }
  void ResetToMark() override { position_ = mark_; }
  void Skip(std::int32_t count) override;
  bool Eof() const override { return position_ >= Size(); }
  std::int32_t Position() const override { return position_; }

private:
  std::int32_t Size() const { return static_cast<std::int32_t>(text_.size()); }

  std::string text_;
  std::int32_t position_ = 0;
  std::int32_t mark_ = 0;
  bool markPending_ = true;
};

}  // namespace dalu::script
