/*
 * Checks how a parameter turns gets and sets into device reads and writes, and how a file value
 * does without the device. The fake link supplies words, logs accesses and can be told to fail or
 * to report a running program. Flags, node type and that program state together decide which
 * address is used and whether the device is asked at all. A get reads the device once and then
 * answers from memory until Refresh.
 */
#include <gtest/gtest.h>

#include "parameters/parameter.h"
#include "platform/rtl/exception.h"
#include "tests/parameters/description_fixture.h"

namespace dalu::parameters::test {
namespace {

using Writes = std::vector<std::pair<uint32_t, uint32_t>>;
using Reads = std::vector<uint32_t>;

constexpr uint32_t kStatus = TDeviceServices::kStatusWordAddress;

// One parameter of each kind; ids name what they are.
const std::string kRecords =
    "1,x,$10,0,16,0,$3,0,0,0,100,7,1,Plain default\n"  // no device value
    "2,x,$12,0,16,0,$103,0,0,0,100,7,2,Device word\n"
    "3,x,$14,0,272,0,$1,0,0,0,0,0,3,Status\n"             // status without device value
    "4,x,$16,$20,16,0,$511,0,0,0,0,3,4,Read-only twin\n"  // stored twice, nobody writes
    "5,x,$18,0,17,0,$103,0,0,0,0,0,5,Signed\n"
    "6,x,$40,0,32,0,$103,0,0,0,0,0,6,Text\n"
    "7,x,$1A,$30,16,0,$503,0,0,0,0,3,7,Writable twin\n"
    "8,x,$1C,0,48,0,$103,0,0,0,0,0,-1,Bits\n";

TEST(ParameterAddress, DeviceValueLivesInPage20AndTheDefaultIsTheHighWord) {
  LoadedDescription d(
      DescriptionText("1,x,$1234,$10,16,0,$103,0,0,0,0,3,-1,P\n"
                      "\n"));
  // With flag $100 the primary address is page 0x0020 plus word A, and the default 3 moves to the
  // high word of the secondary address. Without the flag, as below, the default goes with word A
  // and the secondary address is word B alone.
  EXPECT_EQ(d.Parameter(1).PrimaryAddress(), 0x00201234u);
  EXPECT_EQ(d.Parameter(1).SecondaryAddress(), 0x00030010u);
  LoadedDescription plain(DescriptionText("1,x,$1234,$10,16,0,$3,0,0,0,0,3,-1,P\n"));
  EXPECT_EQ(plain.Parameter(1).PrimaryAddress(), 0x00031234u);
  EXPECT_EQ(plain.Parameter(1).SecondaryAddress(), 0x00000010u);
}

TEST(OnlineValue, WithoutDeviceValueTheDefaultAnswersAndTheControllerIsNotAsked) {
  LoadedDescription d(DescriptionText(kRecords));
  EXPECT_EQ(d.Parameter(1).GetWord(), 7);
  // The set is dropped without an error, and neither call leaves an entry in the log.
  d.Parameter(1).SetWord(9);
  EXPECT_TRUE(d.link.Log().empty());
}

TEST(OnlineValue, StatusWordIsAlwaysReadAndNeverWritten) {
  LoadedDescription d(DescriptionText(kRecords));
  // Only the low 16 bits count, so 0xABCD1234 reads as 0x1234. The address is $14 with the default
  // 0 in the high word.
  d.link.Put(0x00000014, 0xABCD1234);
  EXPECT_EQ(d.Parameter(3).GetWord(), 0x1234);
  d.Parameter(3).SetWord(5);
  EXPECT_EQ(d.link.ReadAddresses(), Reads{0x00000014});
  EXPECT_TRUE(d.link.Writes().empty());
}

TEST(OnlineValue, ReadsOnceUntilRefreshAndASetDoesNotCountAsARead) {
  LoadedDescription d(DescriptionText(kRecords));
  TParameter& word = d.Parameter(2);
  d.link.Put(0x00200012, 41);
  EXPECT_EQ(word.GetWord(), 41);
  // The device changes behind the parameter's back: the get still answers 41, and only Refresh
  // makes the next get read again.
  d.link.Put(0x00200012, 42);
  EXPECT_EQ(word.GetWord(), 41);
  word.Refresh();
  EXPECT_EQ(word.GetWord(), 42);
  EXPECT_EQ(d.link.ReadAddresses(), (Reads{0x00200012, 0x00200012}));

  LoadedDescription fresh(DescriptionText(kRecords));
  // The first get after a set still reads the device and so answers 6, not the 5 just written.
  fresh.Parameter(2).SetWord(5);
  fresh.link.Put(0x00200012, 6);
  EXPECT_EQ(fresh.Parameter(2).GetWord(), 6);
}

TEST(OnlineValue, ReadOnlyTwinIsReadFromTheSecondaryAddressWhileTheProgramRuns) {
  struct Case {
    bool running;
    uint32_t expected;
  };
  for (const Case c : {Case{true, 0x00030020}, Case{false, 0x00200016}}) {
    LoadedDescription d(DescriptionText(kRecords));
    d.link.SetProgramRunning(c.running);
    d.link.Put(0x00030020, 111);
    d.link.Put(0x00200016, 222);
    EXPECT_EQ(d.Parameter(4).GetWord(), c.running ? 111 : 222);
    // The status word is read first, as it tells whether the program runs. The secondary address
    // joins the default 3 and word $20; the primary one is page 0x0020 with $16.
    EXPECT_EQ(d.link.ReadAddresses(), (Reads{kStatus, c.expected}));
  }
}

TEST(OnlineValue, WritableTwinIsReadFromThePrimaryAddressWithoutAskingTheStatus) {
  LoadedDescription d(DescriptionText(kRecords));
  // Flags $503 contain the write bit $02, which parameter 4 with $511 lacks. That alone spares the
  // status read and keeps the primary address.
  d.Parameter(7).GetWord();
  EXPECT_EQ(d.link.ReadAddresses(), Reads{0x0020001A});
}

TEST(OnlineValue, WritesByNodeType) {
  LoadedDescription d(DescriptionText(kRecords));
  d.Parameter(2).SetWord(0xFFFE);
  // A signed value is extended to 32 bits, -2 becoming 0xFFFFFFFE, while the plain word 0xFFFE
  // goes out with a zero high half.
  d.Parameter(5).SetSigned(-2);
  d.Parameter(8).SetBits(0x8001);
  EXPECT_EQ(d.link.Writes(),
            (Writes{{0x00200012, 0x0000FFFE}, {0x00200018, 0xFFFFFFFE}, {0x0020001C, 0x00008001}}));
  EXPECT_EQ(d.Parameter(5).GetSigned(), -2);
}

TEST(OnlineValue, TextIsPackedTwoCharactersAWordAndEndedByAZeroByte) {
  struct Case {
    std::string text;
    Writes words;
  };
  // The first character takes the low byte: 'A' 0x41 and 'B' 0x42 make 0x4241. An even length
  // needs one more word for the ending zero, whereas with "ABC" the high byte of the last word is
  // that zero.
  const Case cases[] = {
      {"AB", {{0x00200040, 0x4241}, {0x00200042, 0}}},
      {"ABC", {{0x00200040, 0x4241}, {0x00200042, 0x0043}}},
      {"", {{0x00200040, 0}}},
  };
  for (const Case& c : cases) {
    LoadedDescription d(DescriptionText(kRecords));
    d.Parameter(6).SetText(c.text);
    EXPECT_EQ(d.link.Writes(), c.words) << c.text;
  }
}

// The controller's text field has 8 words: a longer text must not overwrite
// the memory behind it.
TEST(OnlineValue, TextWriteStaysInsideTheEightWordField) {
  for (const std::string text : {"0123456789ABCDEF", "0123456789ABCDEFGHIJ"}) {
    LoadedDescription d(DescriptionText(kRecords));
    d.Parameter(6).SetText(text);
    const Writes writes = d.link.Writes();
    // Sixteen characters fill the 8 words from 0x00200040 to 0x0020004E, which leaves no room for
    // an ending zero. The 20-character text is cut to the same 16, its last word holding "EF".
    ASSERT_EQ(writes.size(), 8u) << text;
    EXPECT_EQ(writes.back(), (std::pair<uint32_t, uint32_t>{0x0020004E, 0x4645}));
    EXPECT_EQ(d.Parameter(6).GetText(), "0123456789ABCDEF");
  }
}

TEST(OnlineValue, TextReadStopsAtZeroAt0xFFAndAfterSixteenCharacters) {
  LoadedDescription d(DescriptionText(kRecords));
  d.link.Put(0x00200040, 0x4241);
  // The low byte 0x43 is still taken as 'C'; the 0xFF in the high byte then ends the text.
  d.link.Put(0x00200042, 0xFF43);
  EXPECT_EQ(d.Parameter(6).GetText(), "ABC");

  LoadedDescription full(DescriptionText(kRecords));
  // Nine words are filled, one more than the field has, so a read that went too far would show in
  // both the text and the read count.
  for (uint32_t i = 0; i < 9; ++i) full.link.Put(0x00200040 + 2 * i, 0x5958);
  EXPECT_EQ(full.Parameter(6).GetText(), "XYXYXYXYXYXYXYXY");
  EXPECT_EQ(full.link.ReadAddresses().size(), 8u);
}

TEST(OnlineValue, StoreFlagAlsoWritesTheSecondaryAddressWhileTheProgramRuns) {
  struct Case {
    bool storeFlag;
    bool running;
    Writes writes;
  };
  // The second write needs both the store flag and a running program, and it follows the one to
  // the primary address. 0x00030030 is the default 3 joined with word $30.
  const Case cases[] = {
      {true, true, {{0x0020001A, 9}, {0x00030030, 9}}},
      {true, false, {{0x0020001A, 9}}},
      {false, true, {{0x0020001A, 9}}},
  };
  for (const Case& c : cases) {
    LoadedDescription d(DescriptionText(kRecords));
    if (c.storeFlag) d.services.SetStoreFlag();
    d.link.SetProgramRunning(c.running);
    d.Parameter(7).SetWord(9);
    EXPECT_EQ(d.link.Writes(), c.writes) << c.storeFlag << c.running;
  }
}

TEST(OnlineValue, AFailedWriteKeepsTheOldValueAndPassesTheErrorOn) {
  LoadedDescription d(DescriptionText(kRecords));
  d.link.Put(0x00200012, 41);
  // This get puts 41 into the parameter's memory. The failed set must not replace it with 50.
  EXPECT_EQ(d.Parameter(2).GetWord(), 41);
  d.link.FailWritesAt(0x00200012);
  EXPECT_THROW(d.Parameter(2).SetWord(50), rtl::Exception);
  EXPECT_EQ(d.Parameter(2).GetWord(), 41);
}

TEST(OnlineValue, ReadsOnAnObjectThatIsNotOpenFail) {
  // The parts are put together by hand here, because the object must stay closed. Loading works
  // all the same; the first get fails before anything reaches the link.
  FakeDeviceLink link;
  TDeviceServices services(link);
  TParameterFactory factory(services);
  factory.Load(WriteDescription("T04.INI", DescriptionText(kRecords)),
               TParameterFactory::ftOnlineValues);
  try {
    factory.FindParameter(2)->GetWord();
    FAIL() << "read on a closed object";
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Device not open!");
  }
  EXPECT_TRUE(link.Log().empty());
}

TEST(FileValue, KeepsValuesInMemoryAndAnswersTheDefaultWithoutDeviceValue) {
  LoadedDescription d(DescriptionText(kRecords), TParameterFactory::ftFileValues);
  d.Parameter(1).SetWord(9);
  d.Parameter(2).SetWord(9);
  d.Parameter(5).SetSigned(-3);
  d.Parameter(6).SetText("a long text of more than sixteen characters");
  // Parameter 1 has no device value, so the 9 set above is ignored and its default 7 answers. The
  // 16-character limit of the device's text field does not apply to values in memory.
  EXPECT_EQ(d.Parameter(1).GetWord(), 7);
  EXPECT_EQ(d.Parameter(2).GetWord(), 9);
  EXPECT_EQ(d.Parameter(5).GetSigned(), -3);
  EXPECT_EQ(d.Parameter(6).GetText(), "a long text of more than sixteen characters");
  EXPECT_TRUE(d.link.Log().empty());
}

TEST(FileValue, StatusWordTakesAddressWordBAsItsValue) {
  LoadedDescription d(DescriptionText("1,x,$10,$77,272,0,$1,0,0,0,0,5,-1,S\n"),
                      TParameterFactory::ftFileValues);
  // Word B, $77, takes the place of the 5 in the default field.
  EXPECT_EQ(d.Parameter(1).DefaultValue(), 0x77);
}

TEST(ParameterKinds, BoundsAndSelectionPredicates) {
  LoadedDescription d(
      DescriptionText("1,x,0,0,17,0,$3,0,0,$FFFE,$7FFF,0,1,Signed\n"
                      "2,x,0,0,64,0,$3,0,0,$FFFE,$FFFF,0,2,Plain\n"
                      "3,x,0,0,32,0,$3,0,0,5,6,0,3,Text\n"
                      "4,x,0,0,16,0,$143,0,0,0,0,0,-1,Selection\n"
                      "5,x,0,0,16,0,$3,0,0,1,2,1,-1,Choice\n"));
  // The node type decides how the same bits are read: $FFFE is -2 for type 17 and 0xFFFE for type
  // 64. MinWord gives the bits unchanged. A text answers 0 although its record holds 5 and 6.
  EXPECT_EQ(d.Parameter(1).MinLong(), -2);
  EXPECT_EQ(d.Parameter(1).MaxLong(), 0x7FFF);
  EXPECT_EQ(d.Parameter(2).MinLong(), 0xFFFE);
  EXPECT_EQ(d.Parameter(3).MinLong(), 0);
  EXPECT_EQ(d.Parameter(3).MinWord(), 0);
  EXPECT_EQ(d.Parameter(1).MinWord(), 0xFFFE);
  // Record 4 has flag $40, so the record after it is its choice even though its own next index is
  // -1; hence parent position 3.
  EXPECT_TRUE(d.Parameter(4).IsSelection());
  EXPECT_TRUE(d.Parameter(5).IsSelectionEntry());
  EXPECT_FALSE(d.Parameter(2).IsSelectionEntry());
  EXPECT_EQ(d.Parameter(5).ParentIndex(), 3);
}

}  // namespace
}  // namespace dalu::parameters::test
