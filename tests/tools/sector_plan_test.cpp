/*
 * Checks which flash sectors a load file would touch, without a real file or device. A list-backed
 * reader feeds addresses to ScanSectors, which leaves its marks in the TFlashInfo it is given;
 * SectorsToErase and TouchesProtectedSector then read those marks. The scan must therefore come
 * first, and a chip description that has been scanned is not reused for another case.
 */
#include "tools/sector_plan.h"

#include <gtest/gtest.h>

#include "devicelink/hex_reader.h"

namespace dalu::tools {
namespace {

using devicelink::TFlashInfo;

// Items from a list, then the reader's final answer.
class TListReader : public devicelink::TAbstractHexReader {
public:
  TListReader(std::vector<std::int32_t> addresses, std::uint16_t end = devicelink::hexEndOfFile)
      : addresses_(std::move(addresses)), end_(end) {}
  // At the end of the list the final answer is returned with address and value left alone, and
  // further calls return it again. A bad end code thus simulates a file that breaks off after some
  // good items.
  std::uint16_t Read(std::int32_t& address, std::int32_t& value) override {
    if (next_ == addresses_.size()) return end_;
    address = addresses_[next_++];
    value = 0;
    return devicelink::hexOk;
  }
  std::uint16_t Close() override { return devicelink::hexOk; }
  int Progress() override { return 0; }
  std::string FileName() const override { return "test.h86"; }

private:
  std::vector<std::int32_t> addresses_;
  std::size_t next_ = 0;
  std::uint16_t end_;
};

// A 64 KiB chip: a protected boot sector 0-0x3FFF, then 0x4000-0x7FFF,
// a gap, and 0x9000-0xFFFF.
TFlashInfo Chip(std::uint32_t chipSize = 0x10000) {
  TFlashInfo info;
  info.ChipSize = chipSize;
  info.SectorCount = 3;
  info.Sectors[0] = {0x0000, 0x3FFF, 1, 0};
  info.Sectors[1] = {0x4000, 0x7FFF, 0, 0};
  info.Sectors[2] = {0x9000, 0xFFFF, 0, 0};
  return info;
}

TEST(SectorPlan, MarksTheSectorsTheItemsFallInto) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> addresses;
    std::uint32_t chipSize;
    std::vector<std::uint32_t> erased;
    bool protectedHit;
  };
  // Folding is modulo the chip size: 0x14005 becomes 0x4005, and -0x7000 + 0x10000 becomes 0x9000.
  // 0x8800 lies in the gap between 0x7FFF and 0x9000. With chip size 0 there is nothing to fold
  // by, and even 0x4000 marks no sector.
  const Case cases[] = {
      {"one sector", {0x4000, 0x4001, 0x7FFF}, 0x10000, {0x4000}, false},
      {"two in sector order", {0x9000, 0x4100, 0x9001}, 0x10000, {0x4000, 0x9000}, false},
      {"protected", {0x4000, 0x0010}, 0x10000, {0x0000, 0x4000}, true},
      {"folded by the chip size", {0x14000 + 5}, 0x10000, {0x4000}, false},
      {"negative address folded up", {-0x7000}, 0x10000, {0x9000}, false},
      {"between sectors", {0x8800}, 0x10000, {}, false},
      {"chip size 0", {0x4000}, 0, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFlashInfo info = Chip(c.chipSize);
    TListReader reader(c.addresses);
    const TSectorScan scan = ScanSectors(reader, info, nullptr);
    EXPECT_TRUE(scan.Complete());
    // Items outside the sectors are counted too, and they do not make the scan incomplete.
    EXPECT_EQ(scan.Items, static_cast<int>(c.addresses.size()));
    EXPECT_EQ(SectorsToErase(info), c.erased);
    EXPECT_EQ(TouchesProtectedSector(info), c.protectedHit);
  }
}

TEST(SectorPlan, ADamagedFileIsNotComplete) {
  TFlashInfo info = Chip();
  TListReader reader({0x4000}, devicelink::hexChecksumError);
  const TSectorScan scan = ScanSectors(reader, info, nullptr);
  EXPECT_FALSE(scan.Complete());
  // The reader's last code is kept as the scan's result, so a caller can tell why it stopped.
  EXPECT_EQ(scan.Result, devicelink::hexChecksumError);
}

TEST(SectorPlan, CallsBackEveryThousandItems) {
  TFlashInfo info = Chip();
  TListReader reader(std::vector<std::int32_t>(2500, 0x4000));
  int dots = 0;
  ScanSectors(reader, info, [&] { ++dots; });
  // 2500 items give calls at 1000 and 2000; the remaining 500 give none.
  EXPECT_EQ(dots, 2);
}

TEST(SectorPlan, ErasingLineHasSixHexDigits) {
  EXPECT_EQ(ErasingLine(0x4000), "Erasing sector at address 004000");
  EXPECT_EQ(ErasingLine(0x8F000), "Erasing sector at address 08F000");
}

}  // namespace
}  // namespace dalu::tools
