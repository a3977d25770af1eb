/*
 * Writes small hex files into the program folder and checks what THexReader makes of them: items,
 * addresses, the code that ends the reading, progress and file name. Most tests go through
 * ReadAll, which rewrites the one file at Path(), opens it with a new reader and reads until the
 * first answer other than hexOk. The end of a good file is such a code too, hexEndOfFile, so good
 * and faulty files are checked the same way. The tests of Open, Progress and Close drive a reader
 * of their own.
 */
#include "devicelink/hex_reader.h"

#include <gtest/gtest.h>

#include "tests/devicelink/hex_test_files.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

using test::Record;

struct Item {
  std::int32_t address;
  std::int32_t value;
  bool operator==(const Item&) const = default;
};

struct Outcome {
  std::vector<Item> items;
  std::uint16_t code;  // the answer that ended the reading
};

std::string Path() { return (dalu::test::ProgramDir() / "image.hex").string(); }

// Open must succeed even for a faulty or empty text, since faults are expected from Read. The
// items read before the fault are kept, so a test can tell how far the reader got.
Outcome ReadAll(const std::string& text, int width) {
  dalu::test::WriteFile(Path(), text);
  THexReader reader;
  EXPECT_EQ(reader.Open(Path(), width), hexOk);
  Outcome outcome{{}, hexOk};
  // The bound keeps a reader that never reports an end from hanging the test run.
  for (int i = 0; i < 100000; ++i) {
    Item item{};
    outcome.code = reader.Read(item.address, item.value);
    if (outcome.code != hexOk) break;
    outcome.items.push_back(item);
  }
  std::int32_t address = 0;
  std::int32_t value = 0;
  // One more Read after the end must repeat the code, not go on with the next line.
  EXPECT_EQ(reader.Read(address, value), outcome.code) << "the error sticks";
  return outcome;
}

const std::string kEnd = ":00000001FF\r\n";
// Count 04, address 0010, type 00, then the four data bytes; Record appends the checksum.
const std::string kFourBytes = Record(":0400100012345678") + "\r\n";

TEST(HexReader, ItemsByWidth) {
  struct Case {
    int width;
    std::vector<Item> items;
  };
  // Bytes are joined with the first one highest, and the address grows by one per item, not per
  // byte: with width 2, bytes 12 34 give 0x1234 at 0x10 and 56 78 give 0x5678 at 0x11.
  const Case cases[] = {
      {1, {{0x10, 0x12}, {0x11, 0x34}, {0x12, 0x56}, {0x13, 0x78}}},
      {2, {{0x10, 0x1234}, {0x11, 0x5678}}},
      {4, {{0x10, 0x12345678}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const Outcome outcome = ReadAll(kFourBytes + kEnd, c.width);
    EXPECT_EQ(outcome.items, c.items);
    EXPECT_EQ(outcome.code, hexEndOfFile);
  }
}

TEST(HexReader, ExtendedAddressMovesTheItemsUp) {
  // The type 04 record holds the upper 16 bits of the address: 0002 gives 0x20000, and the data
  // record's 0x10 is added to it. The step between items stays one.
  const Outcome outcome = ReadAll(Record(":020000040002") + "\r\n" + kFourBytes + kEnd, 2);
  EXPECT_EQ(outcome.items, (std::vector<Item>{{0x20010, 0x1234}, {0x20011, 0x5678}}));
}

TEST(HexReader, LineEndsOfEveryKindAndLowerCaseDigits) {
  const std::string data = Record(":02000000abcd");
  for (const std::string end : {"\r", "\n", "\r\n"}) {
    // PrintToString shows the control characters in escaped form, so a failure names the line end.
    SCOPED_TRACE(testing::PrintToString(end));
    const Outcome outcome = ReadAll(data + end + ":00000001ff" + end, 1);
    EXPECT_EQ(outcome.items, (std::vector<Item>{{0, 0xAB}, {1, 0xCD}}));
    EXPECT_EQ(outcome.code, hexEndOfFile);
  }
  EXPECT_EQ(ReadAll(data + "\n" + ":00000001FF", 1).code, hexEndOfFile) << "no line end at the end";
}

TEST(HexReader, FaultsEndTheReadingWithTheirCode) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t itemsBefore;
    std::uint16_t code;
  };
  // itemsBefore shows that a record is checked as a whole before its items are given out. The
  // first case has four items from the good record and none from the second, whose bytes add up to
  // 0x12D and would need the checksum D3, not FF. A file that stops without an end record gives
  // its items first and then hexReadError.
  const Case cases[] = {
      {"checksum", kFourBytes + ":0400140012345679FF\r\n" + kEnd, 4, hexChecksumError},
      {"no end record", kFourBytes, 4, hexReadError},
      {"empty file", "", 0, hexReadError},
      {"short line", ":00000001\r\n", 0, hexLineTooShort},
      {"no colon", "000000001FF\r\n", 0, hexNoColon},
      {"over 200 characters", ":" + std::string(201, '0') + "\r\n", 0, hexLineTooLong},
      {"data shorter than its count", Record(":04001000123456") + "\r\n", 0, hexLineTooShort},
      {"data longer than its count", Record(":03001000123456") + "78\r\n", 0, hexLineTooLong},
      {"record type 02", Record(":020000021000") + "\r\n", 0, hexBadRecordType},
      {"end record with data", Record(":01000001AA") + "\r\n", 0, hexBadEndRecord},
      {"address record of one byte", Record(":0100000401") + "\r\n", 0, hexBadAddressRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = ReadAll(c.text, 1);
    EXPECT_EQ(outcome.items.size(), c.itemsBefore);
    EXPECT_EQ(outcome.code, c.code);
  }
  // The record is well formed, but its three bytes cannot be split into items of two.
  EXPECT_EQ(ReadAll(Record(":03001000123456") + "\r\n", 2).code, hexBadItemWidth);
}

TEST(HexReader, OpenRefusesWidthsTwiceAndMissingFiles) {
  dalu::test::WriteFile(Path(), kEnd);
  THexReader reader;
  // Widths 0 and 5 lie just outside the range. The refused calls leave the reader closed, so the
  // same object can still open the file further down.
  EXPECT_EQ(reader.Open(Path(), 0), hexBadItemWidth);
  EXPECT_EQ(reader.Open(Path(), 5), hexBadItemWidth);
  EXPECT_EQ(reader.Open(Path() + ".missing", 1), hexCantOpen);
  // Without an open file Progress answers with an error code in place of a percentage.
  EXPECT_EQ(reader.Progress(), hexCantOpen);
  EXPECT_EQ(reader.Open(Path(), 1), hexOk);
  EXPECT_EQ(reader.Open(Path(), 1), hexAlreadyOpen);
}

TEST(HexReader, ProgressFollowsTheFileAndFileNameIsShort) {
  const std::string first = kFourBytes;
  const std::string text = first + Record(":04001400AABBCCDD") + "\r\n" + kEnd;
  const std::string path = (dalu::test::ProgramDir() / "firmware-release.h86").string();
  dalu::test::WriteFile(path, text);
  THexReader reader;
  // Width 4 makes each data record a single item, so each successful Read uses up exactly one
  // line.
  ASSERT_EQ(reader.Open(path, 4), hexOk);
  // The name comes without its folder and is cut to 12 characters.
  EXPECT_EQ(reader.FileName(), "firmware-rel");
  EXPECT_EQ(reader.Progress(), 0);
  std::int32_t address = 0;
  std::int32_t value = 0;
  ASSERT_EQ(reader.Read(address, value), hexOk);
  // The first line has 21 of the 55 characters, so 2100 / 55 gives 38 after the fraction is
  // dropped.
  EXPECT_EQ(reader.Progress(), static_cast<int>(first.size() * 100 / text.size()));
  ASSERT_EQ(reader.Read(address, value), hexOk);
  ASSERT_EQ(reader.Read(address, value), hexEndOfFile);
  EXPECT_EQ(reader.Progress(), 100);
  // Close hands back the code that ended the reading, and after it the reader counts as not open.
  EXPECT_EQ(reader.Close(), hexEndOfFile);
  EXPECT_EQ(reader.Progress(), hexCantOpen);
}

TEST(HexReader, EmptyFileHasFullProgress) {
  dalu::test::WriteFile(Path(), "");
  THexReader reader;
  ASSERT_EQ(reader.Open(Path(), 1), hexOk);
  // With a size of 0 there is no quotient to form, so the answer is fixed at 100.
  EXPECT_EQ(reader.Progress(), 100);
}

}  // namespace
}  // namespace dalu::devicelink
