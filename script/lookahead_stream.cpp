/*
 * Reads a text held in memory; reading past its end raises, while skipping stops at either end.
 */
#include "script/lookahead_stream.h"

#include <algorithm>

#include "script/sl_error.h"

namespace dalu::script {

char TSLLookaheadStringStream::ReadChar() {
  if (markPending_) {
    mark_ = position_;
    markPending_ = false;
  }
  if (Eof()) Raise("Try to read past the end of the file");
  return text_[static_cast<std::size_t>(position_++)];
}

void TSLLookaheadStringStream::Skip(std::int32_t count) {
  // The 64-bit sum cannot overflow. At position 8 of 10, skipping 5 stops at 10.
  std::int64_t target = static_cast<std::int64_t>(position_) + count;
  position_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, Size()));
}

}  // namespace dalu::script
