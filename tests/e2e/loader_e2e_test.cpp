// A firmware download end to end: a 64 KiB Intel-hex image made by srec_cat
// goes through TDeviceInterface and daluserv (which this test program
// starts) into the flash of a dalusim controller on COM1, after the eraser
// has cleared exactly the sectors the image touches.
#include <gtest/gtest.h>

#include <QProcess>

#include <random>
#include <sstream>

#include "devicelink/device_interface.h"
#include "devicelink/hex_reader.h"
#include "tests/e2e/device_link_session.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

// The image covers 0x86000 to 0x95FFF: all of sectors 2 and 3, but only the first 0x6000 bytes of
// sector 4, which runs on to 0x9FFFF.
constexpr std::uint32_t kImageStart = 0x86000;  // sector 2 of the flash at 0x80000
constexpr std::uint32_t kImageSize = 64 * 1024;

// The contiguous runs of a hex file's bytes, as blocks for the eraser.
class HexFileBlocks : public TBlockBounds {
public:
  // The reader yields one address and byte per call. Any result other than hexOk ends the loop, so
  // the end of the file and a read error look the same here. The check on Open is an EXPECT
  // because gtest's ASSERT macros cannot be used in a constructor.
  explicit HexFileBlocks(const std::string& path) {
    THexReader reader;
    EXPECT_EQ(reader.Open(path, 1), hexOk);
    std::int32_t address = 0;
    std::int32_t value = 0;
    while (reader.Read(address, value) == hexOk) {
      // Bounds are inclusive, so a byte extends the run only when it lies exactly one past the
      // last. Bytes at 0x86000, 0x86001 and 0x86010 give the runs 0x86000-0x86001 and
      // 0x86010-0x86010. The empty check comes first because back() needs an element.
      if (blocks_.empty() || blocks_.back().second + 1 != address) blocks_.push_back({address, address});
      blocks_.back().second = address;
    }
  }
  bool GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) override {
    if (index < 0 || static_cast<std::size_t>(index) >= blocks_.size()) return false;
    std::tie(first, last) = blocks_[static_cast<std::size_t>(index)];
    return true;
  }
  std::size_t Count() const { return blocks_.size(); }

private:
  std::vector<std::pair<std::int32_t, std::int32_t>> blocks_;
};

// The open sequence's boxes and the download window's caption and gauge.
class DownloadWindow : public e2e::RecordingDialogs {
public:
  void ShowDownload(const std::string& caption) override { messages.push_back(caption); }
  void SetDownloadGauge(int percent) override { lastGauge = percent; }
  // -1 is no percentage, so a value of 0 or more proves that the gauge was set.
  int lastGauge = -1;
};

// Gives no prefix: 0x86000 becomes "86000". Simulator commands take it like that, while the
// srec_cat argument adds its own "0x".
std::string Hex(std::uint32_t number) {
  std::ostringstream text;
  text << std::uppercase << std::hex << number;
  return text.str();
}

// The words that dalusim holds from `address`.
std::vector<std::uint16_t> FlashWords(sim::DalusimProcess& simulator, std::uint32_t address,
                                      std::uint32_t count) {
  std::istringstream answer(simulator.Control("COM1 read " + Hex(address) + " " + Hex(count), 30'000));
  std::string status;
  answer >> status;
  EXPECT_EQ(status, "ok");
  std::vector<std::uint16_t> words;
  // A short answer just gives fewer words, so a caller that indexes the result has to check its
  // size first.
  for (std::string word; answer >> word;) words.push_back(static_cast<std::uint16_t>(std::stoul(word, nullptr, 16)));
  return words;
}

TEST(LoaderEndToEnd, ErasesItsSectorsThenLoadsA64KiBImageIntoFlash) {
  sim::DalusimProcess simulator;
  ASSERT_TRUE(simulator.Start({"--comports", test::ProgramDir().string()}));
  // A mark at both ends of every sector of the 256 KB chip.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> sectors{
      {0x80000, 0x83FFF}, {0x84000, 0x85FFF}, {0x86000, 0x87FFF}, {0x88000, 0x8FFFF},
      {0x90000, 0x9FFFF}, {0xA0000, 0xAFFFF}, {0xB0000, 0xBFFFF}};
  // Sector ends are inclusive byte addresses and a word takes two bytes, so the last word of
  // sector 0 is at 0x83FFF - 1 = 0x83FFE. The mark A55A differs from the erased value FFFF, which
  // makes an erase visible.
  for (const auto& [start, end] : sectors)
    for (const std::uint32_t address : {start, end - 1})
      ASSERT_EQ(simulator.Control("COM1 write " + Hex(address) + " A55A"), "ok");

  std::vector<char> image(kImageSize);
  // The fixed seed gives the same image on every run.
  std::mt19937 random(9);
  for (char& byte : image) byte = static_cast<char>(random());
  const std::string binary = (test::ProgramDir() / "firmware.bin").string();
  const std::string hexFile = (test::ProgramDir() / "FIRMWARE.hex").string();
  test::WriteFile(binary, std::string(image.begin(), image.end()));
  // The binary file has no addresses of its own. The offset moves its byte 0 to 0x86000 in the hex
  // file.
  ASSERT_EQ(QProcess::execute("srec_cat", {QString::fromStdString(binary), "-binary", "-offset",
                                           QString::fromStdString("0x" + Hex(kImageStart)), "-o",
                                           QString::fromStdString(hexFile), "-intel"}),
            0)
      << "srec_cat (Debian package srecord) must be installed";

  test::WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\n");
  // Declared before the interface, which gets a pointer to it, so that it is destroyed after it.
  DownloadWindow window;
  TDeviceInterface interface(TDeviceInterface::Setup{test::ProgramDir() / "CORDALU.INI", {}, &window});
  ASSERT_TRUE(e2e::OpenAsTheProgramDoes(interface));
  ASSERT_EQ(interface.Devices().Count(), 1);

  HexFileBlocks blocks(hexFile);
  ASSERT_GE(blocks.Count(), 1u);
  std::vector<std::string> erased;
  // Equal texts in a row are kept once, so the list shows the order of the sectors and not how
  // often each was reported.
  interface.EraseForReader(1, blocks, [&](std::uint8_t kind, const std::string& text, std::uint8_t, bool&) {
    if (kind == progressErasing && (erased.empty() || erased.back() != text)) erased.push_back(text);
  });
  EXPECT_EQ(erased, (std::vector<std::string>{"Erasing sector 2", "Erasing sector 3", "Erasing sector 4"}));
  // The image stops at 0x95FFF, so this last word of sector 4 can have lost its mark only through
  // the erase.
  EXPECT_EQ(FlashWords(simulator, 0x9FFFE, 1), std::vector<std::uint16_t>{0xFFFF}) << "sector 4 erased whole";
  for (const int untouched : {0, 1, 5, 6})
    for (const std::uint32_t address : {sectors[untouched].first, sectors[untouched].second - 1})
      EXPECT_EQ(FlashWords(simulator, address, 1), std::vector<std::uint16_t>{0xA55A})
          << "sector " << untouched << " kept at " << Hex(address);

  interface.LoadProgramFile(1, hexFile, true);
  // The whole list is compared, so this also shows that opening the interface left no message.
  EXPECT_EQ(window.messages, std::vector<std::string>{"Loading: FIRMWARE.hex"});
  EXPECT_EQ(window.lastGauge, 100);

  const std::vector<std::uint16_t> words = FlashWords(simulator, kImageStart, kImageSize / 2);
  ASSERT_EQ(words.size(), kImageSize / 2);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Words are stored low byte first: bytes 12 34 make 0x3412. The casts to uint8_t matter where
    // char is signed, since a byte such as 0x80 would otherwise set all the upper bits.
    const auto expected = static_cast<std::uint16_t>(static_cast<std::uint8_t>(image[2 * i]) |
                                                     static_cast<std::uint8_t>(image[2 * i + 1]) << 8);
    // Counting gives one failure at the end instead of up to 32768.
    differing += words[i] != expected;
  }
  EXPECT_EQ(differing, 0u) << "words read back differently";
  // 0x96000 is the first word after the image, still in sector 4: erased, but not written by the
  // load.
  EXPECT_EQ(FlashWords(simulator, kImageStart + kImageSize, 1), std::vector<std::uint16_t>{0xFFFF});
  EXPECT_EQ(simulator.Control("COM1 status").find("stream=0") != std::string::npos, true);
}

}  // namespace
}  // namespace dalu::devicelink
