/*
 * Checks the ring buffer of bytes: Put refuses a byte when the ring is full, and Take returns the
 * oldest one.
 */
#include "platform/dos/com_ring.h"

#include <gtest/gtest.h>

namespace dalu::dos {
namespace {

TEST(ComRing, KeepsAtMost4095BytesAndDropsTheNewest) {
  ComRing ring;
  for (int i = 0; i < ComRing::kCapacity; ++i) ASSERT_TRUE(ring.Put(static_cast<std::uint8_t>(i)));
  EXPECT_FALSE(ring.Put(0xAA));
  EXPECT_EQ(ring.Count(), 4095);
  EXPECT_EQ(ring.Room(), 0);
  for (int i = 0; i < ComRing::kCapacity; ++i) ASSERT_EQ(ring.Take(), static_cast<std::uint8_t>(i));
  EXPECT_TRUE(ring.Empty());
}

TEST(ComRing, TakingFromAnEmptyRingLeavesTheTailWhereItIs) {
  ComRing ring;
  ring.Put(7);
  EXPECT_EQ(ring.Take(), 7);
  // If Take moved the tail of an empty ring, the next byte put in would be skipped.
  const std::uint16_t tail = ring.Tail();
  ring.Take();
  EXPECT_EQ(ring.Tail(), tail);
  EXPECT_TRUE(ring.Empty());
  ring.Put(8);
  EXPECT_EQ(ring.Take(), 8);
}

TEST(ComRing, WrapsAroundTheEndOfItsArray) {
  ComRing ring;
  for (int i = 0; i < 4000; ++i) {
    ring.Put(0);
    ring.Take();
  }
  for (int i = 0; i < 200; ++i) ring.Put(static_cast<std::uint8_t>(i));
  EXPECT_EQ(ring.Count(), 200);
  // Both ends stand at index 4000, so the 200 bytes fill the last 96 places and continue with 104
  // at the start of the array. Contiguous shows just the first part.
  EXPECT_EQ(ring.Contiguous().size(), ComRing::kSize - 4000u);  // up to the end of the array
  ring.Drop(static_cast<std::uint16_t>(ring.Contiguous().size()));
  EXPECT_EQ(ring.Contiguous().size(), 200u - (ComRing::kSize - 4000u));
  // The 96 dropped bytes had the values 0 to 95.
  EXPECT_EQ(ring.Take(), 96);
}

}  // namespace
}  // namespace dalu::dos
