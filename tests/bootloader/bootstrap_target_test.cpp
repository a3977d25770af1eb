// The simulated target itself: what it takes as a program line, so that an
// image that equals the file's data means something.
#include "tests/sim/bootstrap/bootstrap_target.h"

#include <gtest/gtest.h>

namespace dalu::sim {
namespace {

// Small and unequal sizes, so a few bytes pass both stages and a mix-up of the two would show.
BootstrapConfig SmallLoaders() {
  BootstrapConfig config;
  config.preloaderSize = 2;
  config.loaderSize = 3;
  return config;
}

// A target past its loader, ready for program lines.
BootstrapTarget TargetAtLines() {
  BootstrapTarget target(SmallLoaders());
  // NUL wakes the target, 1 and 2 fill the preloader, and 3, 4 and 5 the loader.
  for (const std::uint8_t byte : {0x00, 1, 2, 3, 4, 5}) target.Receive(byte);
  EXPECT_EQ(target.CurrentStage(), Stage::Lines);
  return target;
}

// The target must stay silent until the carriage return; its answer to that is the verdict on the
// line.
std::optional<Reply> SendLine(BootstrapTarget& target, const std::string& line) {
  for (const char c : line) EXPECT_FALSE(target.Receive(static_cast<std::uint8_t>(c)));
  return target.Receive(0x0D);
}

TEST(BootstrapTarget, AnswersNullThenTakesPreloaderAndLoaderBySize) {
  BootstrapTarget target(SmallLoaders());
  EXPECT_FALSE(target.Receive(0x41));  // nothing but NUL wakes the boot-strap loader
  EXPECT_EQ(target.Receive(0x00)->byte, 0xC5);
  EXPECT_FALSE(target.Receive(1));
  // The preloader's last byte gets no answer; only NUL and the loader's last byte do.
  EXPECT_FALSE(target.Receive(2));
  EXPECT_FALSE(target.Receive(3));
  EXPECT_FALSE(target.Receive(4));
  EXPECT_EQ(target.Receive(5)->byte, 0x0E);
  EXPECT_EQ(target.Preloader(), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(target.Loader(), (std::vector<std::uint8_t>{3, 4, 5}));
}

// The bytes of an accepted line add up to 0 modulo 256: 03+00+30+00+02+33+7A is E2, and the
// checksum 1E makes it 100. The lines with a wrong count or an unknown type have a checksum that
// fits, so they can only be refused for the fault they are named after.
TEST(BootstrapTarget, ChecksEachLinesSyntaxAndChecksum) {
  const struct {
    const char* name;
    std::string line;
    bool accepted;
  } cases[] = {
      {"data record", ":0300300002337A1E", true},
      {"lower-case digits", ":0300300002337a1e", true},
      {"end record", ":00000001FF", true},
      {"extended segment", ":020000021200EA", true},
      {"wrong checksum", ":0300300002337A1F", false},
      {"count does not match", ":0400300002337A1D", false},
      {"odd number of digits", ":0300300002337A1E0", false},
      {"not a hex digit", ":03003000023G7A1E", false},
      {"too short", ":000001FF", false},
      {"unknown record type", ":00000006FA", false},
      {"no colon", "0300300002337A1E", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new target for each case, so RefusedLines() counts this line alone.
    BootstrapTarget target = TargetAtLines();
    const auto reply = SendLine(target, c.line);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->byte, c.accepted ? 0x0D : 0x15);
    EXPECT_EQ(target.RefusedLines(), c.accepted ? 0 : 1);
  }
}

// The segment is shifted by 4 bits and the linear address by 16. The later record replaces the
// base and does not add to it: 0x80000 + 0xFFFF is 0x8FFFF, while a sum with the old base would
// give 0xA1FFF. The address records count as accepted lines too, which makes four.
TEST(BootstrapTarget, KeepsDataAtTheExtendedAddress) {
  BootstrapTarget target = TargetAtLines();
  SendLine(target, HexRecord(0x02, 0, {0x12, 0x00}));  // segment $1200: base $12000
  SendLine(target, HexRecord(0x00, 0x0010, {0xAA, 0xBB}));
  SendLine(target, HexRecord(0x04, 0, {0x00, 0x08}));  // linear $0008: base $80000
  SendLine(target, HexRecord(0x00, 0xFFFF, {0xCC}));
  const std::map<std::uint32_t, std::uint8_t> expected = {
      {0x12010, 0xAA}, {0x12011, 0xBB}, {0x8FFFF, 0xCC}};
  EXPECT_EQ(target.Image(), expected);
  EXPECT_EQ(target.AcceptedLines().size(), 4u);
}

}  // namespace
}  // namespace dalu::sim
