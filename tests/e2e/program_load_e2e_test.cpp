// Firmware into flash end to end: a 64 KiB Intel-hex image written by
// srec_cat, its sectors erased by the flash eraser and the image loaded by
// the file loader, through DeviceInterface and daluserv into dalusim's flash,
// then read back from the simulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "devicelink/device_interface.h"
#include "devicelink/script_image_readers.h"
#include "tests/support/program_start.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

// The 0x10000 bytes from here end at 0x8FFFF, which is exactly the end of sector 3.
constexpr std::uint32_t kImageStart = 0x80000;
constexpr std::uint32_t kImageBytes = 0x10000;
constexpr int kWordsPerRead = 256;

class OneBlock : public TBlockBounds {
public:
  // The last address is inclusive: 0x80000 + 0x10000 - 1 = 0x8FFFF. Giving 0x90000 instead would
  // pull in sector 4, whose contents the test expects to survive.
  bool GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) override {
    if (index > 0) return false;
    first = kImageStart;
    last = kImageStart + kImageBytes - 1;
    return true;
  }
};

// The words from `address` on, as the simulator holds them.
std::vector<std::uint16_t> ReadWords(sim::DalusimProcess& simulator, std::uint32_t address,
                                     int count) {
  std::vector<std::uint16_t> words;
  for (int done = 0; done < count; done += kWordsPerRead) {
    char command[64];
    // The address counts bytes but the count is in words, hence the factor 2: the second read of
    // the image starts at 0x80000 + 2 * 256 = 0x80200. The last read asks only for what is left,
    // so a count of 1 gives a single read of one word.
    std::snprintf(command, sizeof command, "COM1 read %X %X", address + 2 * done,
                  std::min(kWordsPerRead, count - done));
    std::istringstream answer(simulator.Control(command));
    std::string ok;
    answer >> ok;
    EXPECT_EQ(ok, "ok") << command;
    for (std::string word; answer >> word;)
      words.push_back(static_cast<std::uint16_t>(std::stoul(word, nullptr, 16)));
  }
  return words;
}

TEST(ProgramLoadEndToEnd, ImageFromSrecCatLandsInTheErasedSectors) {
  const std::string image = (test::ProgramDir() / "image.hex").string();
  const std::string binary = (test::ProgramDir() / "image.bin").string();
  // The end of the range is exclusive, which makes 0x10000 bytes. They are random and differ from
  // run to run, so the expected bytes have to be taken from this same file.
  ASSERT_EQ(
      std::system(("srec_cat -generate 0x80000 0x90000 -random -o " + image + " -intel").c_str()),
      0);
  // Moves the data down to address 0. Without the offset the binary file would begin with 0x80000
  // bytes of filling, and its index would not match the image's.
  ASSERT_EQ(
      std::system(
          ("srec_cat " + image + " -intel -offset -0x80000 -o " + binary + " -binary").c_str()),
      0);
  const std::string bytes = test::ReadFile(binary);
  // Fatal, because the comparison loop below indexes these bytes unchecked.
  ASSERT_EQ(bytes.size(), kImageBytes);

  sim::DalusimProcess simulator;
  ASSERT_TRUE(simulator.Start({"--comports", test::ProgramDir().string()}));
  // Old contents in the image's four sectors and in the next one.
  for (const char* old :
       {"COM1 write 80000 1111", "COM1 write 8FFFE 2222", "COM1 write 90000 3333"})
    ASSERT_EQ(simulator.Control(old), "ok");
  test::WriteFile("CORDALU.INI", "[devices]\r\nDevice1=COM1\r\n");
  TDeviceInterface interface({test::ProgramDir() / "CORDALU.INI", {}, nullptr});
  ASSERT_TRUE(test::OpenAsTheProgramDoes(interface));

  OneBlock block;
  std::vector<std::string> erased;
  interface.EraseForReader(
      1, block, [&](std::uint8_t kind, const std::string& text, std::uint8_t, bool&) {
        // Keeps one entry for a run of equal reports, so the list shows which sectors were erased
        // and in what order.
        if (kind == progressErasing && (erased.empty() || erased.back() != text))
          erased.push_back(text);
      });
  EXPECT_EQ(erased, (std::vector<std::string>{"Erasing sector 0", "Erasing sector 1",
                                              "Erasing sector 2", "Erasing sector 3"}));
  EXPECT_EQ(ReadWords(simulator, 0x80000, 1), std::vector<std::uint16_t>{0xFFFF});
  // The first word behind the image keeps its old value, so the erase stopped at the sector
  // boundary.
  EXPECT_EQ(ReadWords(simulator, 0x90000, 1), std::vector<std::uint16_t>{0x3333});

  interface.LoadProgramFile(1, image, true);
  const std::vector<std::uint16_t> words = ReadWords(simulator, kImageStart, kImageBytes / 2);
  ASSERT_EQ(words.size(), kImageBytes / 2);
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The lower address holds the low byte: bytes 12 34 are the word 0x3412. Without the casts a
    // char of 0x80 or more could be sign-extended and spoil the high byte.
    const auto expected = static_cast<std::uint16_t>(
        static_cast<std::uint8_t>(bytes[2 * i]) | static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    ASSERT_EQ(words[i], expected) << "word " << i;
  }
  // Checked again because now the loader, too, could have written past the end.
  EXPECT_EQ(ReadWords(simulator, 0x90000, 1), std::vector<std::uint16_t>{0x3333});
}

// A program image in script form inside a package section, as the package
// installer finds it: its blocks' sectors are erased and the image loaded
// through the reader loader.
TEST(ProgramLoadEndToEnd, PackageImageLandsInItsBlocksSectors) {
  // Two blocks with data, 4 bytes in sector 1 and 2 bytes at the start of sector 3, then one of
  // size 0 that causes no erase step below. Sector 2 lies between them and belongs to no block.
  const std::string image =
      "< /FileType 'H86' /FileVersion 2 /FileName 'PROG.H86' /BlockArray [ "
      "< /BlockOffset $84100 /BlockSize 4 /BlockDataArray [ '1122' '3344' ] > "
      "< /BlockOffset $88000 /BlockSize 2 /BlockDataArray [ 'A0B0' ] > "
      "< /BlockOffset 0 /BlockSize 0 /BlockDataArray [ ] > ] >\r\n";
  test::WriteFile("PROG.IPK", "< /Package 1 >\r\n%@FILE:prog.h86\r\n" + image);
  auto file = script::MakeRef<script::TSLCharFile>();
  file->SetFileName((test::ProgramDir() / "PROG.IPK").string());
  file->Open();
  script::TSLFileIndexer sections;
  sections.IndexFile(*file);
  // The package begins with its own script, so the file has to stand at the start of the section
  // before the reader opens it.
  file->Seek(sections.PositionOf("prog.h86"));
  THexReaderSL reader;
  ASSERT_EQ(reader.Open(*file), hexOk);

  sim::DalusimProcess simulator;
  ASSERT_TRUE(simulator.Start({"--comports", test::ProgramDir().string()}));
  for (const char* old :
       {"COM1 write 84000 1111", "COM1 write 86000 2222", "COM1 write 8FFFE 3333"})
    ASSERT_EQ(simulator.Control(old), "ok");
  test::WriteFile("CORDALU.INI", "[devices]\r\nDevice1=COM1\r\n");
  TDeviceInterface interface({test::ProgramDir() / "CORDALU.INI", {}, nullptr});
  ASSERT_TRUE(test::OpenAsTheProgramDoes(interface));

  std::vector<std::string> steps;
  const auto progress = [&](std::uint8_t kind, const std::string& text, std::uint8_t, bool&) {
    // Repeated texts are kept here, unlike in the test above, so the list holds each report of
    // these two kinds.
    if (kind == progressErasing || kind == progressStart) steps.push_back(text);
  };
  // One reader serves both calls: first it gives the eraser its block bounds, then the loader its
  // data. Erasing has to come first, or it would wipe what was loaded.
  interface.EraseForReader(1, reader, progress);
  interface.LoadFromReader(1, reader, true, progress);
  // Each erased sector is reported twice. The start of the load follows with the name from the
  // image, in capitals, and not with the section's lower-case name.
  EXPECT_EQ(steps, (std::vector<std::string>{"Erasing sector 1", "Erasing sector 1",
                                             "Erasing sector 3", "Erasing sector 3", "PROG.H86"}));
  // The block starts only at 0x84100, yet the old value at the start of the sector is gone: whole
  // sectors are erased, not just the bytes of a block.
  EXPECT_EQ(ReadWords(simulator, 0x84000, 1), std::vector<std::uint16_t>{0xFFFF});
  // The hex text lists bytes by rising address, so '1122' is 11 then 22 and reads back as the word
  // 0x2211.
  EXPECT_EQ(ReadWords(simulator, 0x84100, 2), (std::vector<std::uint16_t>{0x2211, 0x4433}));
  EXPECT_EQ(ReadWords(simulator, 0x86000, 1), std::vector<std::uint16_t>{0x2222})
      << "sector 2 kept";
  EXPECT_EQ(ReadWords(simulator, 0x88000, 1), std::vector<std::uint16_t>{0xB0A0});
  // The last word of sector 3, far behind the two bytes loaded there, had held 0x3333.
  EXPECT_EQ(ReadWords(simulator, 0x8FFFE, 1), std::vector<std::uint16_t>{0xFFFF});
}

}  // namespace
}  // namespace dalu::devicelink
