/*
 * Moves bytes through a fixed circular array: Put advances only the head, Take and Drop only the
 * tail, and equal indices mean empty.
 */
#include "platform/dos/com_ring.h"

namespace dalu::dos {

bool ComRing::Put(std::uint8_t byte) {
  // The head's slot never holds a waiting byte, so writing it before the full check loses nothing.
  bytes_[head_] = byte;
  const std::uint16_t next = Next(head_);
  if (next == tail_) return false;
  head_ = next;
  return true;
}

std::uint8_t ComRing::Take() {
  const std::uint8_t byte = bytes_[tail_];
  if (!Empty()) tail_ = Next(tail_);
  return byte;
}

std::span<const std::uint8_t> ComRing::Contiguous() const {
  const std::uint16_t end = head_ >= tail_ ? head_ : kSize;
  return std::span<const std::uint8_t>(bytes_).subspan(tail_, end - tail_);
}

}  // namespace dalu::dos
