/*
 * Checks reference counts, the autorelease pool, block reuse and the conversions of the script
 * values. An object made with new starts at a count of 1 owned by its creator, so these tests end
 * each such object with Release or Autorelease. Autorelease only books a release, which Drain on
 * the current pool carries out later; a pointer handed out autoreleased is therefore good until
 * the next drain. Probe makes the moment of destruction visible through a flag.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/exception.h"
#include "script/values.h"
#include "tests/script/script_test_util.h"

namespace dalu::script {
namespace {

using test::ErrorOf;
using test::Probe;

TEST(ObjectCounts, RetainReleaseAndDestroy) {
  bool destroyed = false;
  auto* probe = new Probe(&destroyed);
  EXPECT_EQ(probe->RefCount(), 1);
  probe->Retain();
  EXPECT_EQ(probe->RefCount(), 2);
  probe->Release();
  EXPECT_FALSE(destroyed);
  probe->Release();
  EXPECT_TRUE(destroyed);
}

// Two counts and two bookings: the count stays 2 until the drain, which must give back one count
// per booking. Releasing once per distinct object would stop at 1 and leave the probe alive.
TEST(ObjectCounts, DrainReleasesOncePerAutorelease) {
  InitScriptRuntime();
  bool destroyed = false;
  auto* probe = new Probe(&destroyed);
  probe->Retain();
  probe->Autorelease();
  probe->Autorelease();
  EXPECT_EQ(probe->RefCount(), 2);
  TSLAutoreleasePool::Current().Drain();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(TSLAutoreleasePool::Current().PendingCount(), 0u);
}

// The drain destroys outer, whose destructor books inner while the drain is still running. The
// same call must go on until nothing is pending, or inner would survive with PendingCount at 1.
TEST(ObjectCounts, DrainAlsoReleasesWhatDestructorsAutorelease) {
  bool innerDestroyed = false, outerDestroyed = false;
  auto* inner = new Probe(&innerDestroyed);
  // outer takes no count on inner; its destructor books the release of the count that new gave.
  auto* outer = new Probe(&outerDestroyed, inner);
  outer->Autorelease();
  TSLAutoreleasePool::Current().Drain();
  EXPECT_TRUE(outerDestroyed);
  EXPECT_TRUE(innerDestroyed);
  EXPECT_EQ(TSLAutoreleasePool::Current().PendingCount(), 0u);
}

TEST(ObjectCounts, DrainWaitsWhileAHoldIsInForce) {
  bool destroyed = false;
  (new Probe(&destroyed))->Autorelease();
  {
    TSLAutoreleasePool::Hold hold;
    // Under a hold the drain leaves the booking pending instead of losing it, so the drain after
    // the block can still destroy the probe.
    TSLAutoreleasePool::Current().Drain();
    EXPECT_FALSE(destroyed);
  }
  TSLAutoreleasePool::Current().Drain();
  EXPECT_TRUE(destroyed);
}

// 40001 is past 32767, the top of a signed 16-bit count, which would wrap to -25535.
TEST(ObjectCounts, CountsBeyondSixteenBits) {
  auto* string = new TSLString("x");
  for (int i = 0; i < 40000; ++i) string->Retain();
  EXPECT_EQ(string->RefCount(), 40001);
  for (int i = 0; i < 40000; ++i) string->Release();
  EXPECT_EQ(string->RefCount(), 1);
  string->Release();
}

TEST(ObjectCounts, RefHoldsItsOwnCount) {
  auto* string = new TSLString("x");
  {
    // The Ref adds a count of its own and gives back just that one, so the creator still owes its
    // release.
    Ref<TSLString> ref(string);
    EXPECT_EQ(string->RefCount(), 2);
  }
  EXPECT_EQ(string->RefCount(), 1);
  string->Release();
}

TEST(ObjectMemory, AFreedBlockServesTheNextObjectOfItsSizeConstructedAfresh) {
  if (!ObjectMemory::kRecycles) GTEST_SKIP() << "the sanitizer build allocates every object on its own";
  // Freed blocks are kept by size, so a double can take over a longint's block only while both
  // classes are equally large.
  static_assert(sizeof(TSLLongint) == sizeof(TSLDouble));
  auto* number = new TSLLongint(5);
  number->Retain();
  // Changes the flag as well as the count, so that state left over in the block would show in the
  // next object.
  number->SetExecutable(true);
  // The address is kept for comparison only; after the second Release nothing may be read through
  // it.
  const void* block = number;
  number->Release();
  number->Release();
  auto* reused = new TSLDouble(2.5);
  EXPECT_EQ(static_cast<const void*>(reused), block);
  EXPECT_EQ(reused->RefCount(), 1);
  EXPECT_FALSE(reused->IsExecutable());
  EXPECT_FALSE(reused->IsKind(TSLObject::kLongintKind));
  EXPECT_EQ(reused->Value(), 2.5);
  auto* other = new TSLLongint(7);  // both alive: two blocks
  EXPECT_NE(static_cast<const void*>(other), block);
  EXPECT_EQ(other->Value(), 7);
  reused->Release();
  other->Release();
}

TEST(ObjectMemory, AListKeepsABoundedNumberOfBlocks) {
  if (!ObjectMemory::kRecycles) GTEST_SKIP() << "the sanitizer build allocates every object on its own";
  std::vector<TSLLongint*> numbers;
  // Twice kMaxKept objects alive at once use up whatever blocks earlier tests left in the list, so
  // the count starts from a known 0.
  for (int i = 0; i < 2 * ObjectMemory::kMaxKept; ++i) numbers.push_back(new TSLLongint(i));
  EXPECT_EQ(ObjectMemory::KeptBlocks(sizeof(TSLLongint)), 0);
  // The first kMaxKept releases fill the list and the rest must not lengthen it. Reading each
  // value first shows that no two live objects shared a block.
  for (int i = 0; i < 2 * ObjectMemory::kMaxKept; ++i) {
    EXPECT_EQ(numbers[i]->Value(), i);
    numbers[i]->Release();
  }
  EXPECT_EQ(ObjectMemory::KeptBlocks(sizeof(TSLLongint)), ObjectMemory::kMaxKept);
}

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while -2.7 goes to the
// nearest, -3. 2147483647.4 exceeds the largest longint but rounds into range, so the limit
// applies to the rounded value.
TEST(Numbers, LongintRoundsHalvesToEven) {
  struct Case {
    double in;
    std::int32_t out;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-2.7, -3}, {2147483647.4, 2147483647}};
  for (const Case& c : cases) {
    TSLLongint number;
    number.SetDouble(c.in);
    EXPECT_EQ(number.Value(), c.out) << c.in;
  }
}

TEST(Numbers, ConversionsOutOfRangeRaiseConvertError) {
  TSLLongint longint;
  // The tie rounds to the even 2147483648, one past the largest longint.
  EXPECT_THROW(longint.SetDouble(2147483647.5), rtl::EConvertError);
  EXPECT_THROW(longint.SetDouble(1e300), rtl::EConvertError);
  EXPECT_THROW(TSLDouble(-3e9).GetLongint(), rtl::EConvertError);
  // NaN compares false with both limits, so a plain below-or-above test would let it through.
  EXPECT_THROW(TSLDouble(0.0 / 0.0).GetLongint(), rtl::EConvertError);
  // GetLongint cuts towards zero where SetDouble rounds: -2.7 gives -2 here and -3 there. Likewise
  // -2147483648.9 is accepted because its whole part still fits.
  EXPECT_EQ(TSLDouble(-2.7).GetLongint(), -2);
  EXPECT_EQ(TSLDouble(-2147483648.9).GetLongint(), -2147483647 - 1);
}

// Text carries at most 15 significant digits, so 2/3 ends in a rounded 7. 123456789012345 stays
// plain and 1E15 takes an exponent; on the small side 0.0001 is plain and 0.00001 becomes 1E-5.
TEST(Numbers, DoubleText) {
  struct Case {
    double in;
    const char* text;
  } cases[] = {{0.1, "0.1"},          {-3.0, "-3"},         {1500.0, "1500"},   {0.0, "0"},
               {1.0 / 3, "0.333333333333333"},              {123456789012345.0, "123456789012345"},
               {1e15, "1E15"},        {1e20, "1E20"},       {0.0001, "0.0001"}, {0.00001, "1E-5"},
               {1.5e-7, "1.5E-7"},    {-2.5, "-2.5"},       {2.0 / 3, "0.666666666666667"}};
  for (const Case& c : cases) EXPECT_EQ(TSLDouble(c.in).GetString(), c.text) << c.in;
}

TEST(Numbers, SetStringAndItsErrors) {
  TSLLongint longint;
  longint.SetString("$1F");
  EXPECT_EQ(longint.Value(), 31);
  longint.SetString("-17");
  EXPECT_EQ(longint.Value(), -17);
  // Hex digits fill the 32-bit pattern, so $FFFFFFFF is -1, whereas decimal text must lie in the
  // signed range.
  longint.SetString("$FFFFFFFF");
  EXPECT_EQ(longint.Value(), -1);
  longint.SetString("-2147483648");
  EXPECT_EQ(longint.Value(), -2147483647 - 1);
  EXPECT_EQ(ErrorOf([&] { longint.SetString("12x"); }), "'12x' is not a valid integer value");
  EXPECT_THROW(longint.SetString("2147483648"), rtl::EConvertError);
  EXPECT_THROW(longint.SetString("$100000000"), rtl::EConvertError);
  EXPECT_THROW(longint.SetString(""), rtl::EConvertError);
  // A failed SetString leaves the old value, here the one set before the four failures.
  EXPECT_EQ(longint.Value(), -2147483647 - 1);

  TSLDouble real;
  real.SetString("1.5E3");
  EXPECT_EQ(real.Value(), 1500.0);
  real.SetString("-0.25");
  EXPECT_EQ(real.Value(), -0.25);
  EXPECT_EQ(ErrorOf([&] { real.SetString("1,5"); }), "'1,5' is not a valid floating point value");
  EXPECT_THROW(real.SetString("1E999"), rtl::EConvertError);
  EXPECT_THROW(real.SetString("inf"), rtl::EConvertError);
  EXPECT_EQ(real.Value(), -0.25);
}

// True is stored as -1 in a longint but as 1.0 in a double. Reading tests for nonzero without
// rounding first: -0.5 is true although it would round to 0.
TEST(Numbers, Booleans) {
  TSLLongint longint;
  longint.SetBoolean(true);
  EXPECT_EQ(longint.Value(), -1);
  longint.SetLongint(7);
  EXPECT_TRUE(longint.GetBoolean());
  longint.SetBoolean(false);
  EXPECT_EQ(longint.Value(), 0);
  EXPECT_FALSE(longint.GetBoolean());
  TSLDouble real;
  real.SetBoolean(true);
  EXPECT_EQ(real.Value(), 1.0);
  real.SetDouble(-0.5);
  EXPECT_TRUE(real.GetBoolean());
}

// Equality needs the same class and the same value, so 5 and 5.0 differ in both directions. Case
// counts in texts; the executable flag of a name does not.
TEST(Values, Equality) {
  TSLLongint five(5), otherFive(5);
  TSLDouble fiveReal(5.0);
  TSLString a("a"), upperA("A"), alsoA("a");
  TSLName nameA("a"), executableA("a", true);
  EXPECT_TRUE(five.IsEqual(otherFive));
  EXPECT_FALSE(five.IsEqual(fiveReal));
  EXPECT_FALSE(fiveReal.IsEqual(five));
  EXPECT_FALSE(a.IsEqual(nameA));
  EXPECT_FALSE(a.IsEqual(upperA));
  EXPECT_TRUE(a.IsEqual(alsoA));
  EXPECT_TRUE(nameA.IsEqual(executableA));
}

TEST(Values, CopiesStartLiteral) {
  TSLName name("abc", true);
  Ref<TSLObject> copy = name.NewCopy();
  auto* copiedName = As<TSLName>(copy.get());
  ASSERT_NE(copiedName, nullptr);
  EXPECT_EQ(copiedName->Text(), "abc");
  EXPECT_FALSE(copiedName->IsExecutable());
  EXPECT_EQ(copy->RefCount(), 1);

  // The temporary dies with this statement, so the copy must stand alone. Its one count is already
  // booked in the pool, hence it is read before the drain.
  TSLObject* autoreleased = TSLLongint(4).CopyObject();
  EXPECT_EQ(autoreleased->RefCount(), 1);
  EXPECT_EQ(As<TSLLongint>(autoreleased)->Value(), 4);
  TSLAutoreleasePool::Current().Drain();
}

TEST(Values, TextsAreCutAt255) {
  EXPECT_EQ(TSLString(std::string(300, 'x')).Text().size(), 255u);
  EXPECT_EQ(TSLName::CreateWithString(std::string(300, 'y'))->Text().size(), 255u);
}

TEST(Values, NotImplementedOperations) {
  TSLNil* nil = TSLNil::Instance();
  EXPECT_EQ(ErrorOf([&] { nil->CopyObject(); }), "TSLNil error: CopyObject method not implemented");
  EXPECT_EQ(ErrorOf([&] { nil->IsEqual(*nil); }), "TSLNil error: IsEqual method not implemented");
  TSLObject plain;
  test::RecordingCoder coder;
  EXPECT_EQ(ErrorOf([&] { plain.EncodeWithCoder(coder); }), "TSLObject error: EncodeWithCoder method not implemented");
  // The coder appends to one text, so the order of these calls is the order of the expected
  // tokens; the refused call above added none.
  TSLLongint(-4).EncodeWithCoder(coder);
  TSLDouble(2.5).EncodeWithCoder(coder);
  TSLString("s").EncodeWithCoder(coder);
  TSLName("n", true).EncodeWithCoder(coder);
  TSLName("m").EncodeWithCoder(coder);
  nil->EncodeWithCoder(coder);
  EXPECT_EQ(coder.text, "-4 d2.5 's' n /m @");
}

}  // namespace
}  // namespace dalu::script
