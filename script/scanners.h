#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>

#include "script/lookahead_stream.h"
#include "script/sl_object.h"

namespace dalu::script {

using CharSet = std::bitset<256>;
CharSet MakeCharSet(std::string_view characters);
inline bool Contains(const CharSet& set, char c) { return set.test(static_cast<unsigned char>(c)); }

// A scanner accepts text that starts with a character of its start set,
// makes the object of that text (or none, for blanks and comments) and says
// how many characters it took.
class TSLScanner : public TSLObject {
public:
  // Reads from the stream's mark onward; true when the text there is accepted.
  virtual bool Scan(TSLLookaheadStream& stream) = 0;

  const Ref<TSLObject>& Result() const { return result_; }
  Ref<TSLObject> TakeResult() { return std::move(result_); }
  std::int32_t Length() const { return length_; }
  const CharSet& StartSet() const { return startSet_; }

protected:
  explicit TSLScanner(CharSet startSet) : startSet_(startSet) {}
  // Resets result and length, reads the first character and checks it.
  bool Begin(TSLLookaheadStream& stream, char& first);
  bool Accept(std::int32_t length, Ref<TSLObject> result = {});

  CharSet startSet_;
  Ref<TSLObject> result_;
  std::int32_t length_ = 0;
};

// 12, -17, +4, $1F, 1.5, 1.5E3
class TSLNumberScanner : public TSLScanner {
public:
  static constexpr const char* kClassName = "TSLNumberScanner";
  TSLNumberScanner();
  const char* ClassName() const override { return kClassName; }
  bool Scan(TSLLookaheadStream& stream) override;
};

// A run of the blanks NUL, BS, TAB, LF, CR and space.
class TSLWhitespaceScanner : public TSLScanner {
public:
  static constexpr const char* kClassName = "TSLWhitespaceScanner";
  TSLWhitespaceScanner();
  const char* ClassName() const override { return kClassName; }
  bool Scan(TSLLookaheadStream& stream) override;
};

// 'text', with @n (CR), @l (LF), @' and @@ and any other @x giving x.
class TSLStringScanner : public TSLScanner {
public:
  static constexpr const char* kClassName = "TSLStringScanner";
  TSLStringScanner();
  const char* ClassName() const override { return kClassName; }
  bool Scan(TSLLookaheadStream& stream) override;
};

// name (executable) or /name (literal; the character after / is taken whatever it is).
class TSLIdentScanner : public TSLScanner {
public:
  static constexpr const char* kClassName = "TSLIdentScanner";
  TSLIdentScanner();
  const char* ClassName() const override { return kClassName; }
  bool Scan(TSLLookaheadStream& stream) override;

private:
  CharSet continuation_;
};

// One bracket character: the opening one gives a mark, the closing one its builder.
class TSLBracketScanner : public TSLScanner {
public:
  bool Scan(TSLLookaheadStream& stream) override;

protected:
  TSLBracketScanner(char opening, char closing);
  virtual Ref<TSLObject> MakeOpening() const;
  virtual Ref<TSLObject> MakeClosing() const = 0;

private:
  char opening_;
};

// [ ]
class TSLArrayScanner : public TSLBracketScanner {
public:
  static constexpr const char* kClassName = "TSLArrayScanner";
  TSLArrayScanner() : TSLBracketScanner('[', ']') {}
  const char* ClassName() const override { return kClassName; }

protected:
  Ref<TSLObject> MakeClosing() const override;
};

// < >
class TSLDictionaryScanner : public TSLBracketScanner {
public:
  static constexpr const char* kClassName = "TSLDictionaryScanner";
  TSLDictionaryScanner() : TSLBracketScanner('<', '>') {}
  const char* ClassName() const override { return kClassName; }

protected:
  Ref<TSLObject> MakeClosing() const override;
};

// ( )
class TSLRecordFactoryScanner : public TSLBracketScanner {
public:
  static constexpr const char* kClassName = "TSLRecordFactoryScanner";
  TSLRecordFactoryScanner() : TSLBracketScanner('(', ')') {}
  const char* ClassName() const override { return kClassName; }

protected:
  Ref<TSLObject> MakeClosing() const override;
};

// { }
class TSLProcedureScanner : public TSLBracketScanner {
public:
  static constexpr const char* kClassName = "TSLProcedureScanner";
  TSLProcedureScanner() : TSLBracketScanner('{', '}') {}
  const char* ClassName() const override { return kClassName; }

protected:
  Ref<TSLObject> MakeOpening() const override;
  Ref<TSLObject> MakeClosing() const override;
};

// % up to and including the next line end (CR or LF), or to the end of the text.
class TSLCommentScanner : public TSLScanner {
public:
  static constexpr const char* kClassName = "TSLCommentScanner";
  TSLCommentScanner();
  const char* ClassName() const override { return kClassName; }
  bool Scan(TSLLookaheadStream& stream) override;
};

// @ : the nil object.
class TSLNilScanner : public TSLScanner {
public:
  static constexpr const char* kClassName = "TSLNilScanner";
  TSLNilScanner();
  const char* ClassName() const override { return kClassName; }
  bool Scan(TSLLookaheadStream& stream) override;
};

}  // namespace dalu::script
