/*
 * Checks the text THexWriter produces, both line by line against expected records and by reading
 * it back with THexReader. WriteLines does the writing for most tests: it opens the file at
 * Path(), writes the items, closes and returns the lines. The file stays there afterwards, which
 * the round trip relies on. The last tests cover refused opens and a disk that takes no data.
 */
#include "devicelink/hex_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "devicelink/hex_reader.h"
#include "platform/rtl/string_list.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

std::string Path() { return (dalu::test::ProgramDir() / "out.h86").string(); }

struct Item {
  std::int32_t address;
  std::int32_t value;
  bool operator==(const Item&) const = default;
};

std::vector<std::string> WriteLines(const std::vector<Item>& items, int width) {
  THexWriter writer;
  EXPECT_EQ(writer.Open(Path(), width), hexOk);
  for (const Item& item : items) EXPECT_EQ(writer.Write(item.address, item.value), hexOk);
  EXPECT_EQ(writer.Close(), hexOk);
  // The file is read only after Close, when the last data record and the end record are in it.
  const std::string text = dalu::test::ReadFile(Path());
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  rtl::StringList lines;
  lines.SetText(text);
  return {lines.begin(), lines.end()};
}

// Values count up from 0 while addresses count up from the given start.
std::vector<Item> Consecutive(std::int32_t from, int count) {
  std::vector<Item> items;
  for (int i = 0; i < count; ++i) items.push_back({from + i, i});
  return items;
}

TEST(HexWriter, OneByteAndTheEndRecord) {
  EXPECT_EQ(WriteLines({{0x10, 0x12}}, 1),
            (std::vector<std::string>{":0100100012DD", ":00000001FF"}));
}

TEST(HexWriter, RecordsOfThirtyTwoBytesAndAnAddressRecordOnAJump) {
  // The 40 bytes split into a record of 32 (count 20 hex) at 8000 and one of 8 at 8020. The item
  // at 0x10000 needs new upper address bits, so a type 04 record with 0001 precedes it.
  std::vector<Item> items = Consecutive(0x8000, 40);
  items.push_back({0x10000, 0xAB});
  const std::vector<std::string> lines = WriteLines(items, 1);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(0, 9), ":20800000");
  // 11 characters are the colon, count, address, type and checksum; 32 bytes take 64 digits.
  EXPECT_EQ(lines[0].size(), 11u + 64);
  EXPECT_EQ(lines[1].substr(0, 9), ":08802000");
  EXPECT_EQ(lines[2], ":020000040001F9");
  EXPECT_EQ(lines[3], ":01000000AB54");
  EXPECT_EQ(lines[4], ":00000001FF");
}

TEST(HexWriter, ThreeByteItemsStillEndTheirRecords) {
  // 32 is no multiple of 3, so a record has to end on reaching or passing 32 bytes, not on
  // equality. Eleven items make 33 bytes (21 hex), and the twelfth starts a record at address 0B,
  // because addresses count items.
  const std::vector<std::string> lines = WriteLines(Consecutive(0, 12), 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 9), ":21000000");
  EXPECT_EQ(lines[1].substr(0, 9), ":03000B00");
}

TEST(HexWriter, RoundTripThroughTheReader) {
  // The fixed seed gives the same items on each run.
  std::mt19937 random(6);
  for (const int width : {1, 2, 4}) {
    SCOPED_TRACE(width);
    // Width 4 is handled apart because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t mask = width == 4 ? 0xFFFFFFFF : (1u << (8 * width)) - 1;
    std::vector<Item> items;
    // The start lies 16 below 0x20000, so runs of neighbours soon cross a 64 KB boundary. About
    // one step in twenty jumps instead, by 0 to 0x2FFFF.
    std::int32_t address = 0x1FFF0;
    for (int i = 0; i < 2000; ++i) {
      address += random() % 20 == 0 ? static_cast<std::int32_t>(random() % 0x30000) : 1;
      items.push_back({address, static_cast<std::int32_t>(random() & mask)});
    }
    WriteLines(items, width);
    THexReader reader;
    ASSERT_EQ(reader.Open(Path(), width), hexOk);
    std::vector<Item> read;
    Item item{};
    while (reader.Read(item.address, item.value) == hexOk) read.push_back(item);
    // This tells a proper end from a fault that stopped the loop early.
    EXPECT_EQ(reader.Close(), hexEndOfFile);
    EXPECT_EQ(read, items);
  }
}

TEST(HexWriter, OpenRefusesBadWidthsTwiceAndUncreatableFiles) {
  THexWriter writer;
  EXPECT_EQ(writer.Open(Path(), 5), hexBadItemWidth);
  EXPECT_EQ(writer.Open((dalu::test::ProgramDir() / "missing" / "x.hex").string(), 1), hexCantOpen);
  // The failed opens leave the writer closed, so Write is refused, yet a later Open works.
  EXPECT_EQ(writer.Write(0, 0), hexCantOpen);
  EXPECT_EQ(writer.Open(Path(), 1), hexOk);
  EXPECT_EQ(writer.Open(Path(), 1), hexAlreadyOpen);
}

TEST(HexWriter, FullDiskIsReported) {
  THexWriter writer;
  ASSERT_EQ(writer.Open("/dev/full", 1), hexOk);
  // The device opens normally but fails writes for lack of space. Buffering can delay the error,
  // so the single results are ignored and Close has to report it.
  for (const Item& item : Consecutive(0, 20000)) writer.Write(item.address, item.value);
  EXPECT_NE(writer.Close(), hexOk);
}

}  // namespace
}  // namespace dalu::devicelink
