#include "devicelink/program_eraser.h"

#include <gtest/gtest.h>

#include "devicelink/device_codes.h"
#include "tests/devicelink/recording_device.h"

namespace dalu::devicelink {
namespace {

using Calls = std::vector<std::string>;

struct Block {
  std::int32_t offset;
  std::int32_t size;
};

// Block bounds as the script-format program image gives them.
class Blocks : public TBlockBounds {
public:
  Blocks(std::initializer_list<Block> blocks) : blocks_(blocks) {}
  bool GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) override {
    if (index < 0 || static_cast<std::size_t>(index) >= blocks_.size()) return false;
    first = blocks_[static_cast<std::size_t>(index)].offset;
    last = first + blocks_[static_cast<std::size_t>(index)].size - 1;
    return true;
  }

private:
  std::vector<Block> blocks_;
};

struct Step {
  int kind;
  std::string text;
  int percent;
  bool operator==(const Step&) const = default;
};

void PrintTo(const Step& step, std::ostream* out) {
  *out << "(" << step.kind << ", \"" << step.text << "\", " << step.percent << ")";
}

class ProgramEraserTest : public ::testing::Test {
protected:
  std::uint8_t Erase(TBlockBounds& image) {
    return eraser.Erase(1, image, [this](std::uint8_t kind, const std::string& text,
                                         std::uint8_t percent, bool& cancel) {
      steps.push_back({kind, text, percent});
      if (cancelAt == steps.size()) cancel = true;
    });
  }

  test::RecordingDevice device;
  TProgramEraser eraser{device};
  std::vector<Step> steps;
  std::size_t cancelAt = 0;
};

TEST_F(ProgramEraserTest, ErasesTheSectorsOfTheBlocksWithProgress) {
  Blocks image{{0x80000, 0x4000}, {0x84000, 0x2000}, {0x86000, 0x2000}};
  EXPECT_EQ(Erase(image), resOk);
  EXPECT_EQ(device.log, (Calls{"GetFlashInfo", "EraseSector 0", "EraseSector 4000",
                               "EraseSector 6000"}));
  EXPECT_EQ(steps, (std::vector<Step>{{3, "Searching sectors to erase...", 0},
                                      {4, "Erasing sector 0", 0},
                                      {4, "Erasing sector 0", 33},
                                      {4, "Erasing sector 1", 33},
                                      {4, "Erasing sector 1", 66},
                                      {4, "Erasing sector 2", 66},
                                      {4, "Erasing sector 2", 100},
                                      {1, "", 0}}));
}

TEST_F(ProgramEraserTest, MarksEverySectorABlockOverlapsAndStopsAtTheTerminator) {
  struct Case {
    const char* what;
    Blocks image;
    Calls erased;
  };
  std::vector<Case> cases;
  cases.push_back({"across a sector boundary", {{0x3000, 0x2000}}, {"EraseSector 0", "EraseSector 4000"}});
  cases.push_back({"across several, modulo the chip", {{0x47000, 0x1A000}},
                   {"EraseSector 6000", "EraseSector 8000", "EraseSector 10000", "EraseSector 20000"}});
  cases.push_back({"blocks after the zero-size block are not erased",
                   {{0x8000, 0x100}, {0x20000, 0}, {0x30000, 0x100}}, {"EraseSector 8000"}});
  cases.push_back({"wrapping round the chip's end", {{0x3FF00, 0x200}},
                   {"EraseSector 0", "EraseSector 30000"}});
  cases.push_back({"a block as large as the chip", {{0x100, 0x40000}},
                   {"EraseSector 0", "EraseSector 4000", "EraseSector 6000", "EraseSector 8000",
                    "EraseSector 10000", "EraseSector 20000", "EraseSector 30000"}});
  cases.push_back({"blocks in one sector erase it once", {{0x10000, 0x10}, {0x18000, 0x10}},
                   {"EraseSector 10000"}});
  cases.push_back({"an empty image", {{0x10000, 0}}, {}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    device.log.clear();
    steps.clear();
    EXPECT_EQ(Erase(c.image), resOk);
    EXPECT_EQ(device.Calls("EraseSector"), c.erased);
    EXPECT_EQ(steps.back(), (Step{1, "", 0}));
  }
}

TEST_F(ProgramEraserTest, CancelStopsAfterTheSectorInProgress) {
  Blocks image{{0x0, 0x8000}};
  cancelAt = 2;  // during "Erasing sector 0"
  EXPECT_EQ(Erase(image), resLoadingCancelled);
  EXPECT_EQ(device.Calls("EraseSector"), (Calls{"EraseSector 0"}));
  EXPECT_EQ(steps.back(), (Step{1, "", 0}));
}

TEST_F(ProgramEraserTest, DeviceFailuresAreTheResult) {
  Blocks image{{0x0, 0x8000}};
  device.results["GetFlashInfo"] = {resDeviceTimeout};
  EXPECT_EQ(Erase(image), resDeviceTimeout);
  EXPECT_EQ(device.log, (Calls{"GetFlashInfo"}));
  EXPECT_TRUE(steps.empty());

  device.log.clear();
  device.results["EraseSector"] = {resOk, resFlashProtected};
  EXPECT_EQ(Erase(image), resFlashProtected);
  EXPECT_EQ(device.Calls("EraseSector"), (Calls{"EraseSector 0", "EraseSector 4000"}));
  EXPECT_EQ(steps.back(), (Step{1, "", 0}));
}

TEST_F(ProgramEraserTest, SmallChipHasFiveSectors) {
  device.flash.SectorCount = 5;
  device.flash.ChipSize = 0x20000;
  Blocks image{{0x2FF00, 0x200}};  // 0xFF00 to 0x100FF on this chip
  EXPECT_EQ(Erase(image), resOk);
  EXPECT_EQ(device.Calls("EraseSector"), (Calls{"EraseSector 8000", "EraseSector 10000"}));
}

}  // namespace
}  // namespace dalu::devicelink
