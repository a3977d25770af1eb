#include <gtest/gtest.h>

#include "devicelink/device_codes.h"
#include "devicelink/grd_reader_sl.h"
#include "devicelink/hex_reader_sl.h"
#include "devicelink/program_eraser.h"
#include "devicelink/program_loader.h"
#include "platform/rtl/exception.h"
#include "script/sl_error.h"
#include "tests/devicelink/recording_device.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

struct Item {
  std::int32_t address;
  std::int32_t value;
  bool operator==(const Item&) const = default;
};

class ScriptImageTest : public ::testing::Test {
protected:
  void TearDown() override { script::TSLAutoreleasePool::Current().Drain(); }

  // The file holding `text`, open at its start.
  script::TSLCharFile& File(const std::string& text) {
    dalu::test::WriteFile("image.slaf", text);
    file = script::MakeRef<script::TSLCharFile>();
    file->SetFileName((dalu::test::ProgramDir() / "image.slaf").string());
    file->Open();
    return *file;
  }

  static std::vector<Item> ReadAll(TAbstractHexReader& reader,
                                   std::uint16_t expectedEnd = hexEndOfFile) {
    std::vector<Item> items;
    Item item{};
    std::uint16_t code = hexOk;
    while ((code = reader.Read(item.address, item.value)) == hexOk) items.push_back(item);
    EXPECT_EQ(code, expectedEnd);
    return items;
  }

  script::Ref<script::TSLCharFile> file;
};

std::string ProgramImage(const std::string& blocks, const std::string& type = "'H86'",
                         const std::string& version = "2") {
  return "< /FileType " + type + " /FileVersion " + version +
         " /FileName 'PROG.H86' /BlockArray [ " + blocks + " ] >\r\n";
}

std::string Block(int offset, int size, const std::string& strings) {
  return "< /BlockOffset " + std::to_string(offset) + " /BlockSize " + std::to_string(size) +
         " /BlockDataArray [ " + strings + " ] >";
}

TEST_F(ScriptImageTest, ProgramImageDeliversItsBytesBlockByBlock) {
  THexReaderSL reader;
  ASSERT_EQ(
      reader.Open(File(ProgramImage(Block(0x1000, 3, "'0A0B' '0C'") + Block(0x2000, 2, "'ff01'") +
                                    Block(0x3000, 0, "") + Block(0x4000, 1, "'99'")))),
      hexOk);
  EXPECT_EQ(reader.FileName(), "PROG.H86");
  EXPECT_EQ(reader.Progress(), 0);
  EXPECT_EQ(ReadAll(reader),
            (std::vector<Item>{
                {0x1000, 0x0A}, {0x1001, 0x0B}, {0x1002, 0x0C}, {0x2000, 0xFF}, {0x2001, 0x01}}));
  EXPECT_EQ(reader.Progress(), 83);  // 5 of 3 + 2 + 0 + 1 bytes
  std::int32_t first = 0;
  std::int32_t last = 0;
  ASSERT_TRUE(reader.GetBlockBounds(1, first, last));
  EXPECT_EQ(first, 0x2000);
  EXPECT_EQ(last, 0x2001);
  ASSERT_TRUE(reader.GetBlockBounds(2, first, last));
  EXPECT_EQ(last, first - 1);
  EXPECT_FALSE(reader.GetBlockBounds(4, first, last));
  EXPECT_EQ(reader.Open(*file), hexAlreadyOpen);
  EXPECT_EQ(reader.Close(), hexOk);
  EXPECT_EQ(reader.FileName(), "");
  EXPECT_EQ(reader.Progress(), 100);
  EXPECT_FALSE(reader.GetBlockBounds(0, first, last));
  std::int32_t address = 0;
  std::int32_t value = 0;
  EXPECT_EQ(reader.Read(address, value), hexEndOfFile);
}

TEST_F(ScriptImageTest, FirstBlockOfSizeZeroEndsTheImageAtOnce) {
  THexReaderSL reader;
  ASSERT_EQ(reader.Open(File(ProgramImage(Block(0x1000, 0, "'0A'") + Block(0x2000, 1, "'0B'")))),
            hexOk);
  EXPECT_TRUE(ReadAll(reader).empty());
}

TEST_F(ScriptImageTest, ImagesThatAreNotProgramImagesCannotBeOpened) {
  const std::string cases[] = {
      ProgramImage(Block(0, 1, "'00'"), "'H86'", "3"),
      ProgramImage(Block(0, 1, "'00'"), "'h86'"),
      ProgramImage(Block(0, 1, "'00'"), "'GRD'"),
      ProgramImage(Block(0, 1, "'00'"), "'H86'", "'2'"),
      ProgramImage(Block(0, 1, "'00'"), "/H86"),
      "[ 1 2 3 ]",
      "< /FileType 'HEX' /FileVersion 2 >",
      ProgramImage("< /BlockOffset 0 /BlockDataArray [ '00' ] >"),
      "< /FileType 'HEX' /FileVersion 2 /BlockArray [ ",
      "",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    THexReaderSL reader;
    EXPECT_EQ(reader.Open(File(text)), hexCantOpen);
    EXPECT_EQ(reader.Progress(), 100);
    std::int32_t address = 0;
    std::int32_t value = 0;
    EXPECT_EQ(reader.Read(address, value), hexEndOfFile);
  }
  for (const char* type : {"'HEX'", "'HEM'", "'HEC'"}) {
    THexReaderSL reader;
    EXPECT_EQ(reader.Open(File(ProgramImage(Block(0, 1, "'00'"), type))), hexOk) << type;
  }
}

TEST_F(ScriptImageTest, BrokenDataStrings) {
  struct Case {
    std::string strings;
    std::size_t itemsBefore;
  };
  const Case cases[] = {{"'0A0'", 1}, {"'0A' ''", 1}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strings);
    THexReaderSL reader;
    ASSERT_EQ(reader.Open(File(ProgramImage(Block(0x100, 2, c.strings)))), hexOk);
    EXPECT_EQ(ReadAll(reader, hexLineTooShort).size(), c.itemsBefore);
  }
  THexReaderSL reader;
  ASSERT_EQ(reader.Open(File(ProgramImage(Block(0x100, 1, "'ZZ'")))), hexOk);
  std::int32_t address = 0;
  std::int32_t value = 0;
  EXPECT_THROW(reader.Read(address, value), rtl::EConvertError);
}

std::string ParameterTable(const std::string& rows, const std::string& entries,
                           const std::string& type = "'GRD'", const std::string& version = "1") {
  return "< /FileType " + type + " /FileVersion " + version +
         " /FileName 'TABLE.GRD' /DataDict < /RowDataArray [ " + rows +
         " ] > /ParameterDict < /ParameterArray [ " + entries + " ] > >\r\n";
}

TEST_F(ScriptImageTest, ParameterTableDeliversEachValueLowByteFirst) {
  TGrdReaderSL reader;
  ASSERT_EQ(
      reader.Open(File(ParameterTable("[ $1234 7 ] [ -1 ]", "[ 'P1' $8000 ] [ 'P2' $8002 ]"))),
      hexOk);
  EXPECT_EQ(reader.FileName(), "TABLE.GRD");
  EXPECT_EQ(ReadAll(reader),
            (std::vector<Item>{{0x8000, 0x34}, {0x8000, 0x12}, {0x8002, 0xFF}, {0x8002, 0xFF}}));
  EXPECT_EQ(reader.Progress(), 100);
}

TEST_F(ScriptImageTest, ParameterTableEdges) {
  for (const char* type : {"'GRID'", "'GR2'"}) {
    TGrdReaderSL reader;
    EXPECT_EQ(reader.Open(File(ParameterTable("[ 1 ]", "[ 'P' 16 ]", type))), hexOk) << type;
  }
  TGrdReaderSL wrongVersion;
  EXPECT_EQ(wrongVersion.Open(File(ParameterTable("[ 1 ]", "[ 'P' 16 ]", "'GRD'", "2"))),
            hexCantOpen);
  TGrdReaderSL programImage;
  EXPECT_EQ(programImage.Open(File(ProgramImage(Block(0, 1, "'00'")))), hexCantOpen);

  TGrdReaderSL empty;
  ASSERT_EQ(empty.Open(File(ParameterTable("[ 1 ]", ""))), hexOk);
  EXPECT_TRUE(ReadAll(empty).empty());

  TGrdReaderSL moreRows;
  ASSERT_EQ(moreRows.Open(File(ParameterTable("[ 1 ] [ 2 ]", "[ 'P' 16 ]"))), hexOk);
  std::int32_t address = 0;
  std::int32_t value = 0;
  EXPECT_EQ(moreRows.Read(address, value), hexOk);
  EXPECT_EQ(moreRows.Read(address, value), hexOk);
  EXPECT_THROW(moreRows.Read(address, value), script::EScriptError);
}

TEST_F(ScriptImageTest, ParameterTableLoadsWordsIntoMemory) {
  TGrdReaderSL reader;
  ASSERT_EQ(
      reader.Open(File(ParameterTable("[ $1234 ] [ $00AB ]", "[ 'P1' $8000 ] [ 'P2' $8002 ]"))),
      hexOk);
  test::RecordingDevice device;
  TProgramLoader loader(device);
  EXPECT_EQ(loader.LoadFromReader(1, reader, false, nullptr), resOk);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"write 8000 1234", "write 8002 AB"}));
}

TEST_F(ScriptImageTest, ProgramImageErasesItsSectorsAndLoadsIntoFlash) {
  THexReaderSL reader;
  ASSERT_EQ(reader.Open(File(ProgramImage(Block(0x84000, 4, "'01020304'") +
                                          Block(0x8C000, 2, "'0506'") + Block(0, 0, "")))),
            hexOk);
  test::RecordingDevice device;
  device.flash.SectorCount = 5;
  device.flash.ChipSize = 0x20000;
  const std::uint32_t bounds[5][2] = {
      {0, 0x3FFF}, {0x4000, 0x5FFF}, {0x6000, 0x7FFF}, {0x8000, 0xFFFF}, {0x10000, 0x1FFFF}};
  for (int i = 0; i < 5; ++i) device.flash.Sectors[i] = {bounds[i][0], bounds[i][1], 0, 0};
  TProgramEraser eraser(device);
  EXPECT_EQ(eraser.Erase(1, reader, nullptr), resOk);
  TProgramLoader loader(device);
  EXPECT_EQ(loader.LoadFromReader(1, reader, true, nullptr), resOk);
  EXPECT_EQ(device.calls,
            (std::vector<std::string>{"info", "erase 4000", "erase 8000", "begin F1",
                                      "put 84000 201", "put 84002 403", "put 8C000 605", "end"}));
}

}  // namespace
}  // namespace dalu::devicelink
