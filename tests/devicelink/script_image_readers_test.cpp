/*
 * Checks the two readers that turn an image written in script syntax into a stream of address and
 * byte pairs: THexReaderSL for program images and TGrdReaderSL for tables. A test builds the image
 * text with ProgramImage and Block or with Table, writes it to disk through OpenFile, opens a
 * reader on that file and drains it with ReadAll. The images share one path on disk, so a test
 * finishes with one reader before it writes the next image. The last test passes both readers to
 * TProgramLoader and compares the calls that a RecordingDevice logged.
 */
#include "devicelink/script_image_readers.h"

#include <gtest/gtest.h>

#include "devicelink/device_codes.h"
#include "devicelink/program_loader.h"
#include "platform/rtl/exception.h"
#include "script/sl_error.h"
#include "tests/devicelink/recording_device.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

using script::Ref;
using script::TSLCharFile;

struct Item {
  std::int32_t address;
  std::int32_t value;
  // EXPECT_EQ needs this to compare single items and whole vectors of them.
  bool operator==(const Item&) const = default;
};

// GoogleTest finds this function through the argument's namespace, so a failed comparison shows
// addresses and values in hexadecimal and not as raw bytes.
void PrintTo(const Item& item, std::ostream* out) {
  *out << std::hex << "(0x" << item.address << ", 0x" << item.value << ")";
}

// A program image with the given blocks (each already in script syntax).
std::string ProgramImage(const std::string& blocks,
                         const std::string& header = "/FileType 'H86' /FileVersion 2") {
  // The header is a parameter so that a case can break the type or the version while the rest of
  // the image stays valid.
  return "< " + header + " /FileName 'FIRMWARE.H86' /BlockArray [ " + blocks + " ] >\r\n";
}

// The size is written as given and not derived from the strings, which lets a test make the two
// disagree. The offset is text, so a caller picks the notation: "$1000" is hexadecimal, "0"
// decimal.
std::string Block(const std::string& offset, int size, const std::string& strings) {
  return "< /BlockOffset " + offset + " /BlockSize " + std::to_string(size) +
         " /BlockDataArray [ " + strings + " ] > ";
}

// Rows and entries pair up by position. The first number of a row is its value and the second
// number of an entry its address, so row "[ $1234 7 ]" with entry "[ 1 $200100 ]" puts $1234 at
// 0x200100.
std::string Table(const std::string& rows, const std::string& entries,
                  const std::string& header = "/FileType 'GRD' /FileVersion 1") {
  return "< " + header + " /FileName 'AXIS.GRD' /DataDict < /RowDataArray [ " + rows +
         " ] > /ParameterDict < /ParameterArray [ " + entries + " ] > >";
}

// The file, opened at `at`.
Ref<TSLCharFile> OpenFile(const std::string& text, std::int32_t at = 0) {
  const std::string path = (dalu::test::ProgramDir() / "package-image.ipk").string();
  dalu::test::WriteFile(path, text);
  auto file = script::MakeRef<TSLCharFile>();
  file->SetFileName(path);
  file->Open();
  // The readers parse from the file's current position, so `at` can skip text that stands before
  // the image.
  file->Seek(at);
  return file;
}

// Reads until the reader answers something other than hexOk and checks that this last code is the
// expected one. The items read before an error are still returned, so a caller can check how far
// the reader got.
template <class Reader>
std::vector<Item> ReadAll(Reader& reader, std::uint16_t expectedEnd = hexEndOfFile) {
  std::vector<Item> items;
  Item item{};
  std::uint16_t code = hexOk;
  // The limit of 1000 items stops a reader that never ends. The code is then still hexOk, and the
  // check after the loop fails instead of the test hanging.
  while ((code = reader.Read(item.address, item.value)) == hexOk && items.size() < 1000)
    items.push_back(item);
  EXPECT_EQ(code, expectedEnd);
  return items;
}

TEST(HexReaderSLTest, DeliversTheBlocksBytesInAddressOrder) {
  Ref<TSLCharFile> file = OpenFile(ProgramImage(Block("$1000", 3, "'0A0B' '0C'") +
                                                Block("$80000", 2, "'ff10'") + Block("0", 0, "")));
  THexReaderSL reader;
  EXPECT_EQ(reader.FileName(), "");
  ASSERT_EQ(reader.Open(*file), hexOk);
  EXPECT_EQ(reader.FileName(), "FIRMWARE.H86");
  EXPECT_EQ(reader.Progress(), 0);
  Item item{};
  ASSERT_EQ(reader.Read(item.address, item.value), hexOk);
  EXPECT_EQ(item, (Item{0x1000, 0x0A}));
  // One byte of five has been delivered: 3 in the first block and 2 in the second, so 1 / 5 gives
  // 20 percent.
  EXPECT_EQ(reader.Progress(), 20);
  EXPECT_EQ(ReadAll(reader),
            (std::vector<Item>{{0x1001, 0x0B}, {0x1002, 0x0C}, {0x80000, 0xFF}, {0x80001, 0x10}}));
  EXPECT_EQ(reader.Progress(), 100);
  // Reaching the end of the data does not close the reader, so a second Open is refused until
  // Close has been called.
  EXPECT_EQ(reader.Open(*file), hexAlreadyOpen);
  EXPECT_EQ(reader.Close(), hexOk);
  // A closed reader answers like one that has run out of data. It forgets the file name, but its
  // progress stays at 100.
  EXPECT_EQ(reader.Read(item.address, item.value), hexEndOfFile);
  EXPECT_EQ(reader.FileName(), "");
  EXPECT_EQ(reader.Progress(), 100);
}

TEST(HexReaderSLTest, EndsAtTheFirstBlockOfSizeZero) {
  struct Case {
    const char* what;
    std::string blocks;
    std::vector<Item> items;
  };
  // The size matters in one way here: 0 ends the image, even if the block has data or other blocks
  // follow. Otherwise the digits decide, so size 1 with '1122' still gives two bytes, at 0x100 and
  // 0x101.
  const std::vector<Case> cases{
      {"first block of size 0", Block("$100", 0, "'11'") + Block("$200", 1, "'22'"), {}},
      {"no terminator", Block("$100", 1, "'11'"), {{0x100, 0x11}}},
      {"blocks after the terminator",
       Block("$100", 1, "'11'") + Block("0", 0, "") + Block("$300", 1, "'33'"),
       {{0x100, 0x11}}},
      {"no blocks", "", {}},
      {"the digits, not the size, bound a block",
       Block("$100", 1, "'1122'"),
       {{0x100, 0x11}, {0x101, 0x22}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<TSLCharFile> file = OpenFile(ProgramImage(c.blocks));
    THexReaderSL reader;
    ASSERT_EQ(reader.Open(*file), hexOk);
    EXPECT_EQ(ReadAll(reader), c.items);
  }
}

TEST(HexReaderSLTest, BadDataStrings) {
  // Three digits make one whole byte and a rest: 0A is delivered first, then the single 0 gives
  // hexLineTooShort.
  Ref<TSLCharFile> odd = OpenFile(ProgramImage(Block("$10", 2, "'0A0'")));
  THexReaderSL reader;
  ASSERT_EQ(reader.Open(*odd), hexOk);
  EXPECT_EQ(ReadAll(reader, hexLineTooShort), (std::vector<Item>{{0x10, 0x0A}}));
  reader.Close();

  // An empty data string is an error as well; it is not skipped like a block without bytes.
  Ref<TSLCharFile> empty = OpenFile(ProgramImage(Block("$10", 2, "''")));
  ASSERT_EQ(reader.Open(*empty), hexOk);
  EXPECT_EQ(ReadAll(reader, hexLineTooShort), std::vector<Item>{});
  reader.Close();

  // Digits are converted when they are read, not in Open. Open therefore succeeds and 0A arrives
  // before ZZ throws, so a caller of Read must expect an exception besides the result codes.
  Ref<TSLCharFile> notHex = OpenFile(ProgramImage(Block("$10", 2, "'0AZZ'")));
  ASSERT_EQ(reader.Open(*notHex), hexOk);
  std::int32_t address = 0;
  std::int32_t value = 0;
  EXPECT_EQ(reader.Read(address, value), hexOk);
  EXPECT_THROW(reader.Read(address, value), rtl::EConvertError);
}

TEST(HexReaderSLTest, OpenRefusesWhatIsNoProgramImage) {
  const std::string blocks = Block("$10", 1, "'01'");
  // All of these end in hexCantOpen and not in an exception, even the text that breaks off inside
  // a string. Tags are compared with their case, and both the tag and the version must have the
  // right script type.
  const std::vector<std::pair<const char*, std::string>> cases{
      {"version 3", ProgramImage(blocks, "/FileType 'HEX' /FileVersion 3")},
      {"version as a string", ProgramImage(blocks, "/FileType 'HEX' /FileVersion '2'")},
      {"no version", ProgramImage(blocks, "/FileType 'HEX'")},
      {"tag in lower case", ProgramImage(blocks, "/FileType 'h86' /FileVersion 2")},
      {"tag of a table", ProgramImage(blocks, "/FileType 'GRD' /FileVersion 2")},
      {"tag as a name", ProgramImage(blocks, "/FileType /H86 /FileVersion 2")},
      {"no block array", "< /FileType 'HEM' /FileVersion 2 >"},
      {"block without its size", ProgramImage("< /BlockOffset 0 /BlockDataArray [ ] >")},
      {"first block without its data", ProgramImage("< /BlockOffset 0 /BlockSize 1 >")},
      {"an array", "[ 1 2 3 ]"},
      {"an empty file", ""},
      {"a syntax error", "< /FileType 'H86"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    Ref<TSLCharFile> file = OpenFile(text);
    THexReaderSL reader;
    EXPECT_EQ(reader.Open(*file), hexCantOpen);
    EXPECT_FALSE(reader.Opened());
    // A refused file leaves nothing behind: no name and no blocks.
    EXPECT_EQ(reader.FileName(), "");
    std::int32_t first = 0;
    std::int32_t last = 0;
    EXPECT_FALSE(reader.GetBlockBounds(0, first, last));
  }
  for (const char* tag : {"H86", "HEX", "HEM", "HEC"}) {
    Ref<TSLCharFile> file =
        OpenFile(ProgramImage(blocks, std::string("/FileType '") + tag + "' /FileVersion 2"));
    THexReaderSL reader;
    EXPECT_EQ(reader.Open(*file), hexOk) << tag;
  }
}

TEST(HexReaderSLTest, ReadsTheObjectAtTheFilesPosition) {
  // The image stands between other package text. Seeking past the package header puts the reader
  // on the image's "<", and the unfinished "junk (" after the closing ">" must not disturb it, so
  // the reader stops at the end of that one object.
  const std::string package = "< /Install true >\r\n%@FILE:prog.h86\r\n";
  Ref<TSLCharFile> file = OpenFile(package + ProgramImage(Block("$20", 1, "'5A'")) + "junk (",
                                   static_cast<std::int32_t>(package.size()));
  THexReaderSL reader;
  ASSERT_EQ(reader.Open(*file), hexOk);
  EXPECT_EQ(ReadAll(reader), (std::vector<Item>{{0x20, 0x5A}}));
}

TEST(HexReaderSLTest, BlockBoundsForTheEraser) {
  // The bounds come from the declared sizes, not from the data, which is a single byte in both
  // blocks. 16384 is 0x4000, so the first block ends at 0x80000 + 0x4000 - 1 = 0x83FFF.
  Ref<TSLCharFile> file = OpenFile(ProgramImage(Block("$80000", 16384, "'00'") +
                                                Block("$84000", 8192, "'00'") + Block("0", 0, "")));
  THexReaderSL reader;
  std::int32_t first = 0;
  std::int32_t last = 0;
  EXPECT_FALSE(reader.GetBlockBounds(0, first, last));
  ASSERT_EQ(reader.Open(*file), hexOk);
  ASSERT_TRUE(reader.GetBlockBounds(0, first, last));
  EXPECT_EQ(first, 0x80000);
  EXPECT_EQ(last, 0x83FFF);
  ASSERT_TRUE(reader.GetBlockBounds(1, first, last));
  EXPECT_EQ(first, 0x84000);
  EXPECT_EQ(last, 0x85FFF);
  ASSERT_TRUE(reader.GetBlockBounds(2, first, last));
  // The terminating block counts as a block too. Its size of 0 gives an empty range whose last
  // address lies one below its first, so a caller must not take it for a range with bytes in it.
  EXPECT_EQ(last, first - 1);
  EXPECT_FALSE(reader.GetBlockBounds(3, first, last));
  EXPECT_FALSE(reader.GetBlockBounds(-1, first, last));
}

TEST(GrdReaderSLTest, DeliversEachRowLowByteFirstAtItsAddress) {
  Ref<TSLCharFile> file = OpenFile(Table("[ $1234 7 ] [ -2 ]", "[ 1 $200100 ] [ 2 $200102 ]"));
  TGrdReaderSL reader;
  ASSERT_EQ(reader.Open(*file), hexOk);
  EXPECT_EQ(reader.FileName(), "AXIS.GRD");
  Item item{};
  ASSERT_EQ(reader.Read(item.address, item.value), hexOk);
  // A row yields two bytes at the same address, the low one first: $1234 gives 0x34, then 0x12.
  // The 7 after it is not delivered.
  EXPECT_EQ(item, (Item{0x200100, 0x34}));
  // Two rows make four bytes, and one of them has been read.
  EXPECT_EQ(reader.Progress(), 25);
  // -2 is 0xFFFE as a word, hence FE and then FF.
  EXPECT_EQ(ReadAll(reader),
            (std::vector<Item>{{0x200100, 0x12}, {0x200102, 0xFE}, {0x200102, 0xFF}}));
  EXPECT_EQ(reader.Progress(), 100);
}

TEST(GrdReaderSLTest, RowsAndEntriesThatDoNotMatch) {
  // The shorter list ends the data without an error. Progress counts by the entries: two of them
  // stand for four bytes, and the two bytes delivered make 50 percent.
  Ref<TSLCharFile> fewerRows = OpenFile(Table("[ 1 ]", "[ 0 $10 ] [ 0 $12 ]"));
  TGrdReaderSL reader;
  ASSERT_EQ(reader.Open(*fewerRows), hexOk);
  EXPECT_EQ(ReadAll(reader), (std::vector<Item>{{0x10, 1}, {0x10, 0}}));
  EXPECT_EQ(reader.Progress(), 50);
  reader.Close();

  // With a row too many, the third Read starts the second row, finds no entry for it and throws.
  // The caller keeps no Ref to the file here, and the reads after Open still have to work.
  ASSERT_EQ(reader.Open(*OpenFile(Table("[ 1 ] [ 2 ]", "[ 0 $10 ]"))), hexOk);
  std::int32_t address = 0;
  std::int32_t value = 0;
  reader.Read(address, value);
  reader.Read(address, value);
  EXPECT_THROW(reader.Read(address, value), script::EScriptError);
  reader.Close();

  // If either list is empty, the first Read reports the end; a row without any entry does not
  // throw in this case.
  for (const std::string& text : {Table("", "[ 0 $10 ]"), Table("[ 1 ]", "")}) {
    ASSERT_EQ(reader.Open(*OpenFile(text)), hexOk);
    EXPECT_EQ(ReadAll(reader), std::vector<Item>{});
    reader.Close();
  }
}

TEST(GrdReaderSLTest, OpenRefusesWhatIsNoTable) {
  // A table needs version 1 where a program image needs version 2, and the tags of the two kinds
  // are not interchangeable. "42" is valid script but no dictionary.
  const std::vector<std::pair<const char*, std::string>> cases{
      {"version 2", Table("", "", "/FileType 'GRD' /FileVersion 2")},
      {"tag of a program", Table("", "", "/FileType 'H86' /FileVersion 1")},
      {"no data dictionary", "< /FileType 'GRID' /FileVersion 1 /ParameterDict < > >"},
      {"rows not an array",
       "< /FileType 'GR2' /FileVersion 1 /DataDict < /RowDataArray 5 > "
       "/ParameterDict < /ParameterArray [ ] > >"},
      {"a number", "42"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    TGrdReaderSL reader;
    EXPECT_EQ(reader.Open(*OpenFile(text)), hexCantOpen);
  }
  for (const char* tag : {"GRID", "GRD", "GR2"}) {
    TGrdReaderSL reader;
    EXPECT_EQ(reader.Open(
                  *OpenFile(Table("", "", std::string("/FileType '") + tag + "' /FileVersion 1"))),
              hexOk)
        << tag;
  }
}

// Both image kinds download as words; the table's two bytes at one address
// make that address's word.
TEST(ScriptImageDownloadTest, ProgramAndTableLoadAsWords) {
  test::RecordingDevice device;
  TProgramLoader loader(device);
  THexReaderSL program;
  // The loader joins two bytes to a word with the lower address as the low byte: 01 at 0x8000 and
  // 02 at 0x8001 become "put 8000 201".
  ASSERT_EQ(program.Open(*OpenFile(ProgramImage(Block("$8000", 4, "'0102' '0304'")))), hexOk);
  std::vector<std::string> started;
  const auto progress = [&](std::uint8_t kind, const std::string& text, std::uint8_t, bool&) {
    if (kind == progressStart) started.push_back(text);
  };
  EXPECT_EQ(loader.LoadFromReader(1, program, true, progress), resOk);
  EXPECT_EQ(device.calls,
            (std::vector<std::string>{"begin F1", "put 8000 201", "put 8002 403", "end"}));

  device.calls.clear();
  TGrdReaderSL table;
  ASSERT_EQ(table.Open(*OpenFile(Table("[ $1234 ] [ $ABCD ]", "[ 0 $200100 ] [ 0 $200102 ]"))),
            hexOk);
  EXPECT_EQ(loader.LoadFromReader(1, table, false, progress), resOk);
  // With false as the third argument the loader sends single writes and no stream, so there is no
  // begin or end.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"write 200100 1234", "write 200102 ABCD"}));
  // The text of the start message is the name stored inside the image, not the path on disk.
  EXPECT_EQ(started, (std::vector<std::string>{"FIRMWARE.H86", "AXIS.GRD"}));
  EXPECT_FALSE(table.Opened()) << "the loader closes the reader";
}

}  // namespace
}  // namespace dalu::devicelink
