#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace dalu::dos {

// One ring of the serial driver: 4096 bytes with a head (where the next byte
// goes) and a tail (where the next byte comes from), both taken modulo 4096.
// A full ring drops the newest byte, so it holds at most 4095.
class ComRing {
public:
  static constexpr std::uint16_t kSize = 4096;
  static constexpr std::uint16_t kCapacity = kSize - 1;

  // Stores `byte` at the head; answers false (and drops it) when the ring is full.
  bool Put(std::uint8_t byte);
  // The byte at the tail; the tail moves only when the ring is not empty,
  // so an empty ring answers the stale byte at the tail and stays as it is.
  std::uint8_t Take();
  bool Empty() const { return head_ == tail_; }
  std::uint16_t Count() const { return static_cast<std::uint16_t>((head_ + kSize - tail_) % kSize); }
  std::uint16_t Room() const { return kCapacity - Count(); }
  std::uint16_t Tail() const { return tail_; }
  // The bytes from the tail that lie in one piece (up to the head or the end
  // of the array), and dropping that many once they have been sent.
  std::span<const std::uint8_t> Contiguous() const;
  void Drop(std::uint16_t count) { tail_ = static_cast<std::uint16_t>((tail_ + count) % kSize); }
  void Clear() { head_ = tail_ = 0; }

private:
  static std::uint16_t Next(std::uint16_t index) { return (index + 1) % kSize; }

  std::array<std::uint8_t, kSize> bytes_{};
  std::uint16_t head_ = 0;
  std::uint16_t tail_ = 0;
};

}  // namespace dalu::dos
