/*
 * Exercises the simulated controller's memory, status word, flash and fixture loader directly,
 * with no serial line or process in between. Each test builds its own models, so nothing carries
 * over from one test to another. Values go in through pokes, writes, flash operations or fixture
 * text and are checked by reading words back. Within a test the order of calls matters, because
 * later expectations rest on memory, sector protection and pending timeouts left by earlier calls.
 */
#include "tests/sim/controller/controller_model.h"

#include <gtest/gtest.h>

namespace dalu::sim {
namespace {

TEST(ControllerModel, WordsAreLittleEndianAndSparse) {
  ControllerModel model;
  EXPECT_EQ(model.ReadWord(0x200000), 0);
  model.PokeWord(0x200000, 0x1A2B);
  // The low byte lies at the lower address, so 0x1A2B is stored as 2B, 1A. The odd-address read
  // below pairs 1A with the untouched byte at 0x200002, which reads as 0, giving 0x001A.
  EXPECT_EQ(model.ReadByte(0x200000), 0x2B);
  EXPECT_EQ(model.ReadByte(0x200001), 0x1A);
  EXPECT_EQ(model.ReadWord(0x200001), 0x001A);
  EXPECT_TRUE(model.WriteWord(0x1000, 0xBEEF));
  EXPECT_EQ(model.ReadWord(0x1000), 0xBEEF);
  EXPECT_EQ(model.ReadWord(0x01001000), 0xBEEF);  // 24-bit addresses
}

TEST(ControllerModel, StatusWordFollowsStartStopAndReset) {
  ControllerModel model;
  EXPECT_EQ(model.ReadWord(ControllerModel::kStatusWord) & 1, 1);
  model.WriteWord(ControllerModel::kStatusWord, 0x0100);
  model.Start(0x80000);
  EXPECT_EQ(model.ReadWord(ControllerModel::kStatusWord), 0x0100);
  EXPECT_EQ(model.StartAddress(), 0x80000u);
  model.Stop();
  // Stop sets bit 0 and leaves the other bits alone, so the 0x0100 written earlier becomes 0x0101.
  EXPECT_EQ(model.ReadWord(ControllerModel::kStatusWord), 0x0101);
  model.Start(0x80000);
  model.Reset();
  EXPECT_TRUE(model.Stopped());
  EXPECT_EQ(model.ResetCount(), 1);
}

TEST(ControllerModel, ChipsHaveTheirSectorTablesAndTypeWord) {
  ControllerModel large(FlashChip::AM29F200B);
  ControllerModel small(FlashChip::AM29F100B);
  ASSERT_EQ(large.Sectors().size(), 7u);
  ASSERT_EQ(small.Sectors().size(), 5u);
  EXPECT_EQ(large.Sectors()[0].start, 0x80000u);
  EXPECT_EQ(large.Sectors()[0].end, 0x83FFFu);
  EXPECT_EQ(large.Sectors()[3].start, 0x88000u);
  EXPECT_EQ(large.Sectors()[6].end, 0xBFFFFu);
  // FlashEnd is exclusive: 0xA0000 is the first address past the small chip, which is why InFlash
  // refuses it below. A sector's `end`, in contrast, is its last byte.
  EXPECT_EQ(small.FlashEnd(), 0xA0000u);
  EXPECT_EQ(large.ReadWord(ControllerModel::kFlashTypeWord) >> 8, 2);
  EXPECT_EQ(small.ReadWord(ControllerModel::kFlashTypeWord) >> 8, 1);
  EXPECT_EQ(large.ReadWord(0x9FFFE), 0xFFFF);  // erased
  EXPECT_FALSE(small.InFlash(0xA0000));
}

TEST(ControllerModel, FlashProgrammingAndErasing) {
  ControllerModel model;
  EXPECT_EQ(model.ProgramWord(0x84000, 0x1234), FlashOutcome::Ok);
  EXPECT_EQ(model.ReadWord(0x84000), 0x1234);
  // Programming needs an erased word (0xFFFF); even writing the value already there is refused. An
  // odd address, or one just below the flash at 0x7FFFE, gives BadAddress.
  EXPECT_EQ(model.ProgramWord(0x84000, 0x1234), FlashOutcome::NotEmpty);
  EXPECT_EQ(model.ProgramWord(0x84001, 0x1234), FlashOutcome::BadAddress);
  EXPECT_EQ(model.ProgramWord(0x7FFFE, 0x1234), FlashOutcome::BadAddress);
  EXPECT_FALSE(model.WriteWord(0x84002, 0));  // memory writes do not reach the flash
  EXPECT_EQ(model.ReadWord(0x84002), 0xFFFF);
  EXPECT_EQ(model.EraseSector(0x85FFE), FlashOutcome::Ok);  // any address of sector 1
  EXPECT_EQ(model.ReadWord(0x84000), 0xFFFF);
  EXPECT_EQ(model.EraseSector(0x200000), FlashOutcome::BadAddress);
  // PokeWord reaches the flash without the programming rules, so a test can set up contents that
  // WriteWord would refuse.
  model.PokeWord(0x88000, 0x0001);
  EXPECT_EQ(model.EraseSector(0x8000), FlashOutcome::Ok);  // sector 3 by its offset in the chip
  EXPECT_EQ(model.ReadWord(0x88000), 0xFFFF);
}

TEST(ControllerModel, ProtectionAndInjectedTimeouts) {
  ControllerModel model;
  model.PokeWord(0x80000, 0xAAAA);
  model.ProtectSector(0, true);
  EXPECT_EQ(model.EraseSector(0x80000), FlashOutcome::Protected);
  EXPECT_EQ(model.ProgramWord(0x80002, 1), FlashOutcome::Protected);
  EXPECT_EQ(model.ReadWord(0x80000), 0xAAAA);
  model.ProtectSector(0, false);
  // The injected count is shared by erasing and programming: the erase and the program below use
  // up one each, change nothing in memory, and the third operation succeeds.
  model.InjectFlashTimeouts(2);
  EXPECT_EQ(model.EraseSector(0x80000), FlashOutcome::Timeout);
  EXPECT_EQ(model.ProgramWord(0x84000, 1), FlashOutcome::Timeout);
  EXPECT_EQ(model.ReadWord(0x80000), 0xAAAA);
  EXPECT_EQ(model.EraseSector(0x80000), FlashOutcome::Ok);
}

TEST(ControllerModel, LoadsItsFixtureFormat) {
  ControllerModel model;
  model.LoadText("# identification\n"
                 "200680 0064 4B58\r\n"
                 "\n"
                 "; a flash word\n"
                 "9FE40 3130\n");
  // Numbers in the fixture are hexadecimal, and further words on a line go to addresses two bytes
  // apart, so 4B58 lands at 0x200682. Blank lines, comment lines and a carriage return at the end
  // are accepted.
  EXPECT_EQ(model.ReadWord(0x200680), 0x0064);
  EXPECT_EQ(model.ReadWord(0x200682), 0x4B58);
  EXPECT_EQ(model.ReadWord(0x9FE40), 0x3130);
  // Three malformed lines: an address without a word, an address that is not hexadecimal, and a
  // word that does not fit in 16 bits.
  EXPECT_THROW(model.LoadText("200680\n"), std::runtime_error);
  EXPECT_THROW(model.LoadText("zz 1\n"), std::runtime_error);
  EXPECT_THROW(model.LoadText("100 10000\n"), std::runtime_error);
}

}  // namespace
}  // namespace dalu::sim
