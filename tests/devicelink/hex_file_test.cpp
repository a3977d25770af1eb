/*
 * Tests the reader and the writer of hex record files, first apart and then against each other.
 * Record builds lines with correct checksums, ReadText and ReadAll turn a text into its items and
 * the code that ended the reading, and Lines splits what the writer produced. Addresses count
 * items of the chosen width, not bytes. Both classes keep their first error and answer it again on
 * later calls, Close included.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "devicelink/hex_digits.h"
#include "devicelink/hex_reader.h"
#include "devicelink/hex_writer.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

struct Item {
  std::int32_t address;
  std::int32_t value;
  bool operator==(const Item&) const = default;
};

void PrintTo(const Item& item, std::ostream* out) {
  *out << std::hex << "(0x" << item.address << ", 0x" << item.value << ")";
}

// One record line with its checksum, without a line end.
std::string Record(int type, std::uint16_t offset, const std::vector<std::uint8_t>& bytes) {
  std::string line = ":";
  // The offset enters the sum as two separate bytes. The checksum brings the sum of the record's
  // bytes to 0 modulo 256: for kFourBytes they add up to 0x128, and 0x100 - 0x28 is 0xD8. The
  // outer mask at the end turns 0x100 into 00 when the low byte of the sum is 0.
  std::uint32_t sum = static_cast<std::uint32_t>(bytes.size()) + (offset >> 8) + (offset & 0xFF) +
                      static_cast<std::uint32_t>(type);
  AppendHexDigits(line, static_cast<std::uint32_t>(bytes.size()), 2);
  AppendHexDigits(line, offset, 4);
  AppendHexDigits(line, static_cast<std::uint32_t>(type), 2);
  for (const std::uint8_t byte : bytes) {
    AppendHexDigits(line, byte, 2);
    sum += byte;
  }
  AppendHexDigits(line, (0x100 - (sum & 0xFF)) & 0xFF, 2);
  return line;
}

const std::string kEnd = ":00000001FF";
// Four bytes 12 34 56 78 at offset 0010.
const std::string kFourBytes = ":0400100012345678D8";

std::string FilePath(const std::string& name) { return (test::ProgramDir() / name).string(); }

struct ReadResult {
  std::vector<Item> items;
  std::uint16_t code;
};

// Reads until the reader answers something other than an item.
ReadResult ReadAll(THexReader& reader) {
  ReadResult result{{}, hexOk};
  Item item{};
  while ((result.code = reader.Read(item.address, item.value)) == hexOk) {
    result.items.push_back(item);
    // Ends the loop for a reader that would answer hexOk for ever; the code then stays hexOk and
    // does not match an expected end.
    if (result.items.size() > 100000) break;
  }
  return result;
}

ReadResult ReadText(const std::string& text, int width) {
  test::WriteFile(FilePath("image.hex"), text);
  THexReader reader;
  EXPECT_EQ(reader.Open(FilePath("image.hex"), width), hexOk);
  return ReadAll(reader);
}

struct ReadCase {
  const char* what;
  std::string text;
  int width;
  std::vector<Item> items;
  std::uint16_t code;
};

TEST(HexReaderTest, ReadsRecordsAndAnswersEveryResultCode) {
  const std::vector<Item> bytes{{0x10, 0x12}, {0x11, 0x34}, {0x12, 0x56}, {0x13, 0x78}};
  std::vector<Item> words;
  // The 94 bytes of the long record make 47 items at width 2, numbered 0 to 46.
  for (std::int32_t i = 0; i < 47; ++i) words.push_back({i, 0x5A5A});
  std::string lowerCase = Record(0, 0x10, {0xAB, 0xCD, 0xEF, 0x12});
  for (char& c : lowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Values are built high byte first: 12 34 at width 2 is 0x1234, and the next item is at 0x11,
  // not 0x12. A type 04 record gives the upper 16 address bits, so 00 02 moves 0x10 to 0x20010.
  // After 0x1FFFF the offset wraps to 0 and the upper part stays, giving 0x10000. The length limit
  // is 200 characters: 94 bytes need 1 + 8 + 188 + 2 = 199, and 95 need 201. The shortest record,
  // with no data, has 11. A line with a wrong checksum delivers none of its items.
  const std::vector<ReadCase> cases{
      {"four bytes, width 1", kFourBytes + "\r\n" + kEnd + "\r\n", 1, bytes, hexEndOfFile},
      {"width 2 counts words", kFourBytes + "\r\n" + kEnd + "\r\n", 2,
       {{0x10, 0x1234}, {0x11, 0x5678}}, hexEndOfFile},
      {"width 4", kFourBytes + "\r\n" + kEnd + "\r\n", 4, {{0x10, 0x12345678}}, hexEndOfFile},
      {"type 04 moves the items up",
       Record(4, 0, {0x00, 0x02}) + "\r\n" + kFourBytes + "\r\n" + kEnd + "\r\n", 2,
       {{0x20010, 0x1234}, {0x20011, 0x5678}}, hexEndOfFile},
      {"LF line ends", kFourBytes + "\n" + kEnd + "\n", 1, bytes, hexEndOfFile},
      {"CR line ends", kFourBytes + "\r" + kEnd + "\r", 1, bytes, hexEndOfFile},
      {"no line end after the end record", kFourBytes + "\r\n" + kEnd, 1, bytes, hexEndOfFile},
      {"lower-case digits read like upper case", lowerCase + "\n" + kEnd + "\n", 1,
       {{0x10, 0xAB}, {0x11, 0xCD}, {0x12, 0xEF}, {0x13, 0x12}}, hexEndOfFile},
      {"the offset counts items and wraps within 16 bits",
       Record(4, 0, {0x00, 0x01}) + "\n" + Record(0, 0xFFFF, {1, 2}) + "\n" + kEnd, 1,
       {{0x1FFFF, 1}, {0x10000, 2}}, hexEndOfFile},
      {"a record of 94 bytes: 199 characters",
       Record(0, 0, std::vector<std::uint8_t>(94, 0x5A)) + "\n" + kEnd, 2, words, hexEndOfFile},
      {"a record of 95 bytes: 201 characters",
       Record(0, 0, std::vector<std::uint8_t>(95, 0x5A)) + "\n" + kEnd, 1, {}, hexLineTooLong},
      {"wrong checksum", ":0400100012345678D9\r\n" + kEnd, 1, {}, hexChecksumError},
      {"items before a bad line are delivered",
       kFourBytes + "\n" + ":0400140012345678D9\n" + kEnd, 1, bytes, hexChecksumError},
      {"no end record: reading past the end", kFourBytes + "\r\n", 1, bytes, hexReadError},
      {"empty file", "", 1, {}, hexReadError},
      {"line of 10 characters", ":000000010\r\n", 1, {}, hexLineTooShort},
      {"empty line", "\r\n" + kEnd, 1, {}, hexLineTooShort},
      {"data shorter than the byte count", ":0500100012345678D3\n" + kEnd, 1, {}, hexLineTooShort},
      {"data longer than the byte count", ":03001000123456785D\n" + kEnd, 1, {}, hexLineTooLong},
      {"line longer than 200 characters", ":" + std::string(200, '0') + "\n" + kEnd, 1, {},
       hexLineTooLong},
      {"no colon", "04001000123456780D8\n" + kEnd, 1, {}, hexNoColon},
      {"record type 02", Record(2, 0, {0x10, 0x00}) + "\n" + kEnd, 1, {}, hexBadRecordType},
      {"byte count not a multiple of the width", Record(0, 0, {1, 2, 3}) + "\n" + kEnd, 2, {},
       hexBadItemWidth},
      {"type 04 with one byte", Record(4, 0, {1}) + "\n" + kEnd, 1, {}, hexBadAddressRecord},
      {"end record with data", Record(1, 0, {0}) + "\n", 1, {}, hexBadEndRecord},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult result = ReadText(c.text, c.width);
    EXPECT_EQ(result.items, c.items);
    EXPECT_EQ(result.code, c.code);
  }
}

TEST(HexReaderTest, ErrorSticksForEveryLaterRead) {
  // A valid record follows the bad one, so a reader that went on to the next line would answer
  // hexOk on the second read.
  test::WriteFile(FilePath("bad.hex"), ":0400100012345678D9\r\n" + kFourBytes + "\r\n" + kEnd);
  THexReader reader;
  ASSERT_EQ(reader.Open(FilePath("bad.hex"), 1), hexOk);
  std::int32_t address = 0;
  std::int32_t value = 0;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reader.Read(address, value), hexChecksumError);
  EXPECT_EQ(reader.Close(), hexChecksumError);
}

TEST(HexReaderTest, OpenAndCloseAnswerTheirCodes) {
  test::WriteFile(FilePath("a-rather-long-name.h86"), kFourBytes + "\r\n" + kEnd);
  THexReader reader;
  EXPECT_EQ(reader.Progress(), hexCantOpen);
  EXPECT_EQ(reader.Open(FilePath("missing.hex"), 1), hexCantOpen);
  EXPECT_EQ(reader.Open(test::ProgramDir().string(), 1), hexCantOpen);
  // Widths 1 to 4 are the accepted range. A refused Open leaves the reader closed, or the good
  // Open that follows would answer hexAlreadyOpen.
  EXPECT_EQ(reader.Open(FilePath("a-rather-long-name.h86"), 0), hexBadItemWidth);
  EXPECT_EQ(reader.Open(FilePath("a-rather-long-name.h86"), 5), hexBadItemWidth);
  ASSERT_EQ(reader.Open(FilePath("a-rather-long-name.h86"), 1), hexOk);
  // The name comes without its directory and is cut to 12 characters, which here drops the
  // extension too.
  EXPECT_EQ(reader.FileName(), "a-rather-lon");
  EXPECT_EQ(reader.Open(FilePath("a-rather-long-name.h86"), 1), hexAlreadyOpen);
  EXPECT_EQ(reader.Close(), hexOk);
  EXPECT_EQ(reader.Close(), hexOk);
  // Opening again starts afresh.
  ASSERT_EQ(reader.Open(FilePath("a-rather-long-name.h86"), 2), hexOk);
  EXPECT_EQ(ReadAll(reader).items.size(), 2u);
}

TEST(HexReaderTest, ProgressFollowsTheFile) {
  std::string text;
  for (int record = 0; record < 100; ++record)
    text += Record(0, static_cast<std::uint16_t>(record * 16), std::vector<std::uint8_t>(16, 1)) +
            "\r\n";
  text += kEnd + "\r\n";
  test::WriteFile(FilePath("progress.hex"), text);
  THexReader reader;
  ASSERT_EQ(reader.Open(FilePath("progress.hex"), 1), hexOk);
  EXPECT_EQ(reader.Progress(), 0);
  std::int32_t address = 0;
  std::int32_t value = 0;
  // A record takes 43 characters and CR LF, 45 bytes, so the file has 100 * 45 + 13 = 4513 bytes.
  // 800 items are 50 records or 2250 bytes, just under 50 percent; the bounds leave room for
  // rounding.
  for (int i = 0; i < 800; ++i) reader.Read(address, value);
  EXPECT_GE(reader.Progress(), 48);
  EXPECT_LE(reader.Progress(), 51);
  ReadAll(reader);
  EXPECT_EQ(reader.Progress(), 100);

  test::WriteFile(FilePath("empty.hex"), "");
  THexReader empty;
  ASSERT_EQ(empty.Open(FilePath("empty.hex"), 1), hexOk);
  // With a size of 0 there is no fraction to work out, and the file counts as fully read, although
  // reading from it is an error.
  EXPECT_EQ(empty.Progress(), 100);
  EXPECT_EQ(empty.Read(address, value), hexReadError);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // start stands behind the last CR LF found, so text left without a line end makes the two
  // differ.
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

TEST(HexWriterTest, GathersConsecutiveItemsIntoRecordsOf32Bytes) {
  THexWriter writer;
  ASSERT_EQ(writer.Open(FilePath("out.hex"), 1), hexOk);
  std::vector<std::uint8_t> first;
  std::vector<std::uint8_t> second;
  for (int i = 0; i < 40; ++i) {
    const auto byte = static_cast<std::uint8_t>(i * 5 + 1);
    (i < 32 ? first : second).push_back(byte);
    EXPECT_EQ(writer.Write(0x8000 + i, byte), hexOk);
  }
  // The gap after 0x8027 ends the second record, and the new upper address part 0001 calls for a
  // type 04 record first. Its checksum is 0x100 - (2 + 4 + 1) = F9.
  EXPECT_EQ(writer.Write(0x10000, 0x1AB), hexOk);  // only the low byte is written
  EXPECT_EQ(writer.Close(), hexOk);
  EXPECT_EQ(Lines(test::ReadFile(FilePath("out.hex"))),
            (std::vector<std::string>{Record(0, 0x8000, first), Record(0, 0x8020, second),
                                      ":020000040001F9", Record(0, 0, {0xAB}), kEnd}));
}

TEST(HexWriterTest, WidthThreeEndsRecordsAtSixtyFourDigitsOrMore) {
  THexWriter writer;
  ASSERT_EQ(writer.Open(FilePath("wide.hex"), 3), hexOk);
  std::vector<Item> items;
  for (int i = 0; i < 50; ++i) items.push_back({i, 0x010203 * (i + 1)});
  for (const Item& item : items) writer.Write(item.address, item.value);
  ASSERT_EQ(writer.Close(), hexOk);
  // 11 items of 3 bytes make 66 digits: the twelfth starts a new record.
  std::vector<std::string> heads;
  for (const std::string& line : Lines(test::ReadFile(FilePath("wide.hex"))))
    heads.push_back(line.substr(0, 9));
  // Each head is colon, byte count, offset and type. Eleven items are 33 bytes, 0x21, and the
  // offsets rise by 11 items: 0x0B, 0x16, 0x21, 0x2C. The last 50 - 44 = 6 items fill 18 bytes,
  // 0x12.
  EXPECT_EQ(heads, (std::vector<std::string>{":21000000", ":21000B00", ":21001600", ":21002100",
                                             ":12002C00", ":00000001"}));
  THexReader reader;
  ASSERT_EQ(reader.Open(FilePath("wide.hex"), 3), hexOk);
  EXPECT_EQ(ReadAll(reader).items, items);
}

TEST(HexWriterTest, OpenWriteAndCloseAnswerTheirCodes) {
  THexWriter writer;
  EXPECT_EQ(writer.Write(0, 0), hexCantOpen);
  EXPECT_EQ(writer.Open(FilePath("missing-dir/out.hex"), 1), hexCantOpen);
  EXPECT_EQ(writer.Open(FilePath("out.hex"), 0), hexBadItemWidth);
  EXPECT_EQ(writer.Open(FilePath("out.hex"), 5), hexBadItemWidth);
  test::WriteFile(FilePath("out.hex"), "an older, longer file that is replaced\r\n");
  // Opening replaces the old content, and closing without an item still writes the end record.
  ASSERT_EQ(writer.Open(FilePath("out.hex"), 2), hexOk);
  EXPECT_EQ(writer.Open(FilePath("out.hex"), 2), hexAlreadyOpen);
  EXPECT_EQ(writer.Close(), hexOk);
  EXPECT_EQ(test::ReadFile(FilePath("out.hex")), kEnd + "\r\n");
}

TEST(HexWriterTest, WriteErrorSticks) {
  THexWriter writer;
  // On Linux /dev/full opens normally, but writing to it fails for lack of space. Output is
  // buffered, so the first items may still succeed; the loop runs until the error reaches the
  // caller, with a bound in case it never does.
  ASSERT_EQ(writer.Open("/dev/full", 1), hexOk);
  std::uint16_t code = hexOk;
  for (int i = 0; i < 200000 && code == hexOk; ++i) code = writer.Write(i, i);
  EXPECT_EQ(code, hexWriteError);
  EXPECT_EQ(writer.Write(0, 0), hexWriteError);
  EXPECT_EQ(writer.Close(), hexWriteError);
}

TEST(HexWriterTest, ErrorOnlyAtTheLastFlushIsAWriteError) {
  THexWriter writer;
  ASSERT_EQ(writer.Open("/dev/full", 1), hexOk);
  // A single item stays in memory, so Write has nothing to report and only Close can notice the
  // failure.
  EXPECT_EQ(writer.Write(0, 1), hexOk);
  EXPECT_EQ(writer.Close(), hexWriteError);
}

// Items with gaps, odd starts and jumps across 64 KiB come back as written.
TEST(HexWriterTest, RoundTripsThroughTheReader) {
  for (const int width : {1, 2, 4}) {
    SCOPED_TRACE("width " + std::to_string(width));
    std::mt19937 random(static_cast<unsigned>(width));
    // Width 4 needs its own case, as shifting a 32-bit value by 32 is undefined. Width 2 gives
    // 0xFFFF.
    const std::uint32_t valueMask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
    std::vector<Item> items;
    std::uint32_t address = 0x7FF0;
    // About one step in twenty jumps by up to 0x9000 items; the others go on by 1 and let records
    // fill up. Even 3000 of the largest jumps stay below 2^31, so the address fits the signed
    // field. The seed is the width, which makes a failing run repeatable.
    for (int i = 0; i < 3000; ++i) {
      const std::uint32_t step = random() % 20 == 0 ? 1 + random() % 0x9000 : 1;
      address += step;
      items.push_back({static_cast<std::int32_t>(address),
                       static_cast<std::int32_t>(random() & valueMask)});
    }
    THexWriter writer;
    ASSERT_EQ(writer.Open(FilePath("round.hex"), width), hexOk);
    for (const Item& item : items) ASSERT_EQ(writer.Write(item.address, item.value), hexOk);
    ASSERT_EQ(writer.Close(), hexOk);
    THexReader reader;
    ASSERT_EQ(reader.Open(FilePath("round.hex"), width), hexOk);
    const ReadResult result = ReadAll(reader);
    // Checked apart from the items, because a file that lost its end record would deliver the same
    // items and then answer hexReadError.
    EXPECT_EQ(result.code, hexEndOfFile);
    EXPECT_EQ(result.items, items);
  }
}

}  // namespace
}  // namespace dalu::devicelink
