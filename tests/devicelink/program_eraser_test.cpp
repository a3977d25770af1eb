/*
 * Runs TProgramEraser against a RecordingDevice that describes a seven-sector chip, and compares
 * the erase calls and progress reports with the expected ones. A BlockList supplies the address
 * ranges of the program image; the eraser maps them onto the chip and erases each touched sector
 * once, in ascending order. The fixture's Erase collects the reports as text and can ask for a
 * cancel at a chosen one. Calls and reports pile up in the fixture, so a test with several runs
 * clears the calls in between.
 */
#include "devicelink/program_eraser.h"

#include <gtest/gtest.h>

#include "devicelink/client_device.h"
#include "devicelink/device_codes.h"
#include "tests/devicelink/recording_device.h"

namespace dalu::devicelink {
namespace {

using Calls = std::vector<std::string>;

class BlockList : public TBlockBounds {
public:
  explicit BlockList(std::vector<std::pair<std::int32_t, std::int32_t>> blocks)
      : blocks_(std::move(blocks)) {}
  // False tells the caller that the list has ended; the bounds are then left untouched.
  bool GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) override {
    ++asked;
    if (index >= static_cast<int>(blocks_.size())) return false;
    first = blocks_[index].first;
    last = blocks_[index].second;
    return true;
  }
  int asked = 0;

private:
  std::vector<std::pair<std::int32_t, std::int32_t>> blocks_;
};

// The 256 KB chip of the controllers: sectors 0 to 6.
TFlashInfo BigChip() {
  TFlashInfo info;
  info.SectorCount = 7;
  info.ChipSize = 0x40000;
  // First and last address of each sector, both inclusive, and together covering the chip without
  // gaps.
  const std::uint32_t bounds[7][2] = {{0x0, 0x3FFF},     {0x4000, 0x5FFF},   {0x6000, 0x7FFF},
                                      {0x8000, 0xFFFF},  {0x10000, 0x1FFFF}, {0x20000, 0x2FFFF},
                                      {0x30000, 0x3FFFF}};
  for (int i = 0; i < 7; ++i)
    info.Sectors[i] = {bounds[i][0], bounds[i][1], i == 0 ? std::uint8_t{1} : std::uint8_t{0}, 0};
  return info;
}

class ProgramEraserTest : public ::testing::Test {
protected:
  std::uint8_t Erase(TBlockBounds& image) {
    return eraser.Erase(
        1, image,
        [this](std::uint8_t kind, const std::string& text, std::uint8_t percent, bool& cancel) {
          progress.push_back(std::to_string(kind) + " " + text + " " + std::to_string(percent));
          // Counts reports from 1. As the report has just been added, the size is at least 1 here
          // and the default 0 never cancels.
          if (cancelAt == progress.size()) cancel = true;
        });
  }

  void SetUp() override { device.flash = BigChip(); }

  test::RecordingDevice device;
  TProgramEraser eraser{device};
  std::vector<std::string> progress;
  std::size_t cancelAt = 0;
};

TEST_F(ProgramEraserTest, ErasesTheSectorsOfTheBlocksModuloTheChip) {
  // Addresses are taken modulo the chip size 0x40000: 0x80000 becomes 0, 0x84000 becomes 0x4000
  // and 0x86000 becomes 0x6000.
  BlockList image({{0x80000, 0x83FFF}, {0x84000, 0x85FFF}, {0x86000, 0x87FFF}});
  EXPECT_EQ(Erase(image), resOk);
  EXPECT_EQ(device.calls, (Calls{"info", "erase 0", "erase 4000", "erase 6000"}));
  // Each sector is reported before and after its erasing, with the share of finished sectors: 0,
  // 33, 66 and 100 for three. The closing report has kind 1, no text and 0 percent, hence the two
  // spaces.
  EXPECT_EQ(progress,
            (Calls{"3 Searching sectors to erase... 0", "4 Erasing sector 0 0",
                   "4 Erasing sector 0 33", "4 Erasing sector 1 33", "4 Erasing sector 1 66",
                   "4 Erasing sector 2 66", "4 Erasing sector 2 100", "1  0"}));
}

TEST_F(ProgramEraserTest, MarksEverySectorABlockTouches) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> blocks;
    Calls erased;
  };
  // Both bounds are inclusive: 0x85000 to 0x90000 maps to 0x5000 to 0x10000, whose last byte alone
  // draws in the sector at 10000. 0xBFFF0 to 0xC0010 wraps to 0x3FFF0 to 0x10 and touches the last
  // and the first sector. 0 to 0x4FFFF would shrink to 0 to 0xFFFF if only its ends were reduced,
  // so its length must count as well. A block whose last address is below its first ends the list,
  // and the block after it is not erased.
  const Case cases[] = {
      {"across a boundary", {{0x83000, 0x84FFF}}, {"erase 0", "erase 4000"}},
      {"across three",
       {{0x85000, 0x90000}},
       {"erase 4000", "erase 6000", "erase 8000", "erase 10000"}},
      {"around the chip's end", {{0xBFFF0, 0xC0010}}, {"erase 0", "erase 30000"}},
      {"larger than the chip",
       {{0x0, 0x4FFFF}},
       {"erase 0", "erase 4000", "erase 6000", "erase 8000", "erase 10000", "erase 20000",
        "erase 30000"}},
      {"one block twice", {{0x80000, 0x800FF}, {0x80100, 0x801FF}}, {"erase 0"}},
      {"stops at the empty block",
       {{0x80000, 0x800FF}, {0x90000, 0x8FFFF}, {0xA0000, 0xA00FF}},
       {"erase 0"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.calls.clear();
    BlockList image(c.blocks);
    EXPECT_EQ(Erase(image), resOk);
    Calls expected{"info"};
    expected.insert(expected.end(), c.erased.begin(), c.erased.end());
    EXPECT_EQ(device.calls, expected);
  }
}

TEST_F(ProgramEraserTest, CancelStopsAfterTheSectorInProgress) {
  BlockList image({{0x80000, 0x87FFF}});
  // The second report announces sector 0. The cancel given there still lets that sector be erased,
  // but the other two of the block are left alone.
  cancelAt = 2;
  EXPECT_EQ(Erase(image), resLoadingCancelled);
  EXPECT_EQ(device.calls, (Calls{"info", "erase 0"}));
  EXPECT_EQ(progress.back(), "1  0");
}

TEST_F(ProgramEraserTest, DeviceFailuresAreAnswered) {
  BlockList image({{0x80000, 0x87FFF}});
  device.results["info"] = {resDeviceTimeout};
  EXPECT_EQ(Erase(image), resDeviceTimeout);
  EXPECT_EQ(device.calls, (Calls{"info"}));
  // Without the chip's layout the eraser gives up before its first report.
  EXPECT_TRUE(progress.empty());

  device.calls.clear();
  // Results are used up in order: the first sector succeeds, the second fails, and the third is
  // not tried. The queue for "info" is empty again, so that call succeeds this time.
  device.results["erase"] = {resOk, resFlashProtected};
  EXPECT_EQ(Erase(image), resFlashProtected);
  EXPECT_EQ(device.calls, (Calls{"info", "erase 0", "erase 4000"}));
}

}  // namespace
}  // namespace dalu::devicelink
