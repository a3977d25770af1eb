#include "devicelink/program_loader.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "devicelink/device_codes.h"
#include "devicelink/hex_writer.h"
#include "tests/devicelink/recording_device.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

using Calls = std::vector<std::string>;

struct Byte {
  std::int32_t address;
  std::uint8_t value;
};

// A hex file of byte items in the program directory; answers its path.
std::string WriteHex(const std::string& name, const std::vector<Byte>& bytes) {
  const std::string path = (dalu::test::ProgramDir() / name).string();
  THexWriter writer;
  EXPECT_EQ(writer.Open(path, 1), hexOk);
  for (const Byte& byte : bytes) writer.Write(byte.address, byte.value);
  EXPECT_EQ(writer.Close(), hexOk);
  return path;
}

// Bytes 01 02 03 04 from 0x8000: two words.
const std::vector<Byte> kFourBytes{{0x8000, 1}, {0x8001, 2}, {0x8002, 3}, {0x8003, 4}};

struct Progress {
  int kind;
  std::string text;
  int percent;
};

class ProgramLoaderTest : public ::testing::Test {
protected:
  ProgramLoaderTest() {
    loader.SetOnProgress([this](std::uint8_t kind, const std::string& text, std::uint8_t percent,
                                bool& cancel) {
      progress.push_back({kind, text, percent});
      if (onProgress) onProgress(cancel);
    });
  }

  std::vector<int> Kinds() const {
    std::vector<int> kinds;
    for (const Progress& step : progress) kinds.push_back(step.kind);
    return kinds;
  }

  test::RecordingDevice device;
  TProgramLoader loader{device};
  std::vector<Progress> progress;
  std::function<void(bool& cancel)> onProgress;
};

TEST_F(ProgramLoaderTest, StreamsFlashWordsLowByteFirst) {
  const std::string file = WriteHex("prog.h86", kFourBytes);
  EXPECT_EQ(loader.Load(1, file, true), resOk);
  EXPECT_EQ(device.log, (Calls{"BeginStream F1", "PutStreamWord 8000,201", "PutStreamWord 8002,403",
                               "EndStream"}));
  EXPECT_EQ(Kinds(), (std::vector<int>{0, 2, 2, 2, 1}));
  EXPECT_EQ(progress.front().text, "prog.h86");
  EXPECT_EQ(progress.back().percent, 100);
  EXPECT_FALSE(loader.Busy());
}

TEST_F(ProgramLoaderTest, FallsBackToSingleFlashWrites) {
  const std::string file = WriteHex("prog.hex", kFourBytes);
  device.results["BeginStream"] = {resServiceNotSupported};
  EXPECT_EQ(loader.Load(1, file, true), resOk);
  EXPECT_EQ(device.log, (Calls{"BeginStream F1", "WriteFlashValue 8000,201",
                               "WriteFlashValue 8002,403"}));
}

TEST_F(ProgramLoaderTest, StreamRefusedAtTheFirstWordGoesOnSingly) {
  const std::string file = WriteHex("prog.hex", kFourBytes);
  device.results["PutStreamWord"] = {resServiceNotSupported};
  EXPECT_EQ(loader.Load(1, file, true), resOk);
  EXPECT_EQ(device.log, (Calls{"BeginStream F1", "PutStreamWord 8000,201",
                               "WriteFlashValue 8000,201", "WriteFlashValue 8002,403"}));
}

TEST_F(ProgramLoaderTest, MemoryDownloadWritesValuesWithoutStream) {
  const std::string file = WriteHex("prog.hex", kFourBytes);
  EXPECT_EQ(loader.Load(1, file, false), resOk);
  EXPECT_EQ(device.log, (Calls{"WriteValue 8000,201", "WriteValue 8002,403"}));
}

// A byte without its partner goes into its word with $FF in the other half
// for flash (an erased cell stays erased); memory would be overwritten, so
// the load is refused there.
TEST_F(ProgramLoaderTest, PairsOnlyContiguousBytesAndPadsLoneOnes) {
  struct Case {
    const char* what;
    std::vector<Byte> bytes;
    Calls flashWrites;
  };
  const std::vector<Case> cases{
      {"odd length", {{0x100, 0x11}, {0x101, 0x22}, {0x102, 0x33}},
       {"WriteFlashValue 100,2211", "WriteFlashValue 102,FF33"}},
      {"odd start", {{0x101, 0x22}, {0x102, 0x33}, {0x103, 0x44}},
       {"WriteFlashValue 100,22FF", "WriteFlashValue 102,4433"}},
      {"gap", {{0x100, 0x11}, {0x104, 0x55}, {0x105, 0x66}},
       {"WriteFlashValue 100,FF11", "WriteFlashValue 104,6655"}},
      {"across 64 KiB", {{0xFFFF, 0x77}, {0x10000, 0x88}, {0x10001, 0x99}},
       {"WriteFlashValue FFFE,77FF", "WriteFlashValue 10000,9988"}},
  };
  device.results["BeginStream"] = std::vector<std::uint8_t>(cases.size(), resServiceNotSupported);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device.log.clear();
    EXPECT_EQ(loader.Load(1, WriteHex("odd.h86", c.bytes), true), resOk);
    EXPECT_EQ(device.Calls("WriteFlashValue"), c.flashWrites);
    device.log.clear();
    EXPECT_EQ(loader.Load(1, WriteHex("odd.h86", c.bytes), false), resUserFileProblem);
    for (const std::string& write : device.Calls("WriteValue"))
      EXPECT_EQ(write.find("FF"), std::string::npos) << write;
  }
}

TEST_F(ProgramLoaderTest, ItemWidthFollowsTheExtensionInAnyCase) {
  EXPECT_EQ(ItemWidthForFile("a/prog.h86"), 1);
  EXPECT_EQ(ItemWidthForFile("prog.HEX"), 1);
  EXPECT_EQ(ItemWidthForFile("prog.Hem"), 1);
  EXPECT_EQ(ItemWidthForFile("prog.hec"), 1);
  EXPECT_EQ(ItemWidthForFile("prog.mcs"), 2);
  EXPECT_EQ(ItemWidthForFile("prog.H32"), 4);
  EXPECT_EQ(ItemWidthForFile("prog.bin"), 0);
  EXPECT_EQ(ItemWidthForFile("prog"), 0);

  // Wider items are written one to one; their addresses count items.
  const std::string path = (dalu::test::ProgramDir() / "words.mcs").string();
  THexWriter writer;
  ASSERT_EQ(writer.Open(path, 2), hexOk);
  writer.Write(0x40, 0x1234);
  writer.Write(0x41, 0x5678);
  ASSERT_EQ(writer.Close(), hexOk);
  EXPECT_EQ(loader.Load(1, path, false), resOk);
  EXPECT_EQ(device.log, (Calls{"WriteValue 40,1234", "WriteValue 41,5678"}));
}

TEST_F(ProgramLoaderTest, FileProblemsAnswerUsersFileProblemAndLeaveTheLoaderFree) {
  const std::string good = WriteHex("prog.h86", kFourBytes);
  const std::string noWidth = WriteHex("prog.bin", kFourBytes);
  dalu::test::WriteFile(dalu::test::ProgramDir() / "empty.h86", "");
  dalu::test::WriteFile(dalu::test::ProgramDir() / "damaged.h86",
                        dalu::test::ReadFile(good).replace(9, 2, "77"));
  const std::string missing = (dalu::test::ProgramDir() / "missing.h86").string();
  for (const std::string& file : {missing, noWidth}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(loader.Load(1, file, true), resUserFileProblem);
    EXPECT_TRUE(device.log.empty());
    EXPECT_TRUE(progress.empty());
  }
  for (const char* name : {"empty.h86", "damaged.h86"}) {
    SCOPED_TRACE(name);
    device.log.clear();
    progress.clear();
    EXPECT_EQ(loader.Load(1, (dalu::test::ProgramDir() / name).string(), true), resUserFileProblem);
    EXPECT_EQ(device.log, (Calls{"BeginStream F1", "EndStream"}));
    EXPECT_EQ(Kinds(), (std::vector<int>{0, 2, 1}));
  }
  device.log.clear();
  EXPECT_EQ(loader.Load(1, good, true), resOk);
  EXPECT_EQ(device.Calls("PutStreamWord").size(), 2u);
}

TEST_F(ProgramLoaderTest, DeviceFailureEndsTheLoadWithItsResult) {
  const std::string file = WriteHex("prog.h86", kFourBytes);
  device.results["PutStreamWord"] = {resOk, resFlashTimeout};
  EXPECT_EQ(loader.Load(1, file, true), resFlashTimeout);
  EXPECT_EQ(device.log, (Calls{"BeginStream F1", "PutStreamWord 8000,201", "PutStreamWord 8002,403",
                               "EndStream"}));
  device.log.clear();
  device.results["BeginStream"] = {resDeviceTimeout};
  EXPECT_EQ(loader.Load(1, file, true), resDeviceTimeout);
  EXPECT_EQ(device.log, (Calls{"BeginStream F1"}));
  EXPECT_EQ(Kinds().back(), 1);
}

TEST_F(ProgramLoaderTest, EndStreamFailureIsTheResult) {
  device.results["EndStream"] = {resFlashError};
  EXPECT_EQ(loader.Load(1, WriteHex("prog.h86", kFourBytes), true), resFlashError);
}

TEST_F(ProgramLoaderTest, CancelStopsBeforeTheNextWordAndAnswersLoadingCancelled) {
  std::vector<Byte> bytes;
  for (int i = 0; i < 20; ++i) bytes.push_back({0x8000 + i, static_cast<std::uint8_t>(i)});
  onProgress = [this](bool& cancel) {
    if (device.Calls("PutStreamWord").size() == 3) cancel = true;
  };
  EXPECT_EQ(loader.Load(1, WriteHex("prog.h86", bytes), true), resLoadingCancelled);
  EXPECT_EQ(device.Calls("PutStreamWord").size(), 3u);
  EXPECT_EQ(device.log.back(), "EndStream");
  EXPECT_EQ(Kinds().back(), 1);
}

// A load started while one runs (the device's waits pump messages) is
// refused at once and changes nothing of the running one.
TEST_F(ProgramLoaderTest, NestedLoadIsRefusedAndTheFirstGoesOn) {
  const std::string file = WriteHex("prog.h86", kFourBytes);
  THexReader other;
  ASSERT_EQ(other.Open(file, 1), hexOk);
  std::vector<std::uint8_t> nested;
  bool otherCalled = false;
  onProgress = [&](bool&) {
    if (!nested.empty()) return;
    nested.push_back(loader.Load(1, file, false));
    nested.push_back(loader.LoadFromReader(
        1, other, false, [&](std::uint8_t, const std::string&, std::uint8_t, bool&) {
          otherCalled = true;
        }));
  };
  EXPECT_EQ(loader.Load(1, file, true), resOk);
  EXPECT_EQ(nested, (std::vector<std::uint8_t>{resClientBusy, resClientBusy}));
  EXPECT_FALSE(otherCalled);
  EXPECT_EQ(device.log, (Calls{"BeginStream F1", "PutStreamWord 8000,201", "PutStreamWord 8002,403",
                               "EndStream"}));
  EXPECT_EQ(Kinds(), (std::vector<int>{0, 2, 2, 2, 1}));
  std::int32_t address = 0;
  std::int32_t value = 0;
  EXPECT_EQ(other.Read(address, value), hexOk) << "the refused load did not touch the reader";
}

TEST_F(ProgramLoaderTest, ExceptionLeavesNoStreamOpenAndTheLoaderFree) {
  const std::string file = WriteHex("prog.h86", kFourBytes);
  device.beforeCall = [](const std::string& call) {
    if (call == "PutStreamWord 8002,403") throw std::runtime_error("reply");
  };
  EXPECT_THROW(loader.Load(1, file, true), std::runtime_error);
  EXPECT_EQ(device.log.back(), "EndStream");
  EXPECT_EQ(Kinds().back(), 1) << "the download window is closed";
  EXPECT_FALSE(loader.Busy());
  device.beforeCall = nullptr;
  EXPECT_EQ(loader.Load(1, file, true), resOk);
}

// A reader that answers a scripted list of items.
class ListReader : public TAbstractHexReader {
public:
  explicit ListReader(std::vector<Byte> bytes) : bytes_(std::move(bytes)) {}
  std::uint16_t Read(std::int32_t& address, std::int32_t& value) override {
    if (next_ == bytes_.size()) return hexEndOfFile;
    address = bytes_[next_].address;
    value = bytes_[next_++].value;
    return hexOk;
  }
  std::uint16_t Close() override {
    ++closes;
    return hexOk;
  }
  int Progress() override { return static_cast<int>(next_ * 100 / bytes_.size()); }
  std::string FileName() const override { return "image.H86"; }

  int closes = 0;

private:
  std::vector<Byte> bytes_;
  std::size_t next_ = 0;
};

TEST_F(ProgramLoaderTest, LoadFromReaderUsesTheCallersReaderAndCallback) {
  ListReader reader(kFourBytes);
  std::vector<Progress> steps;
  const auto callback = [&](std::uint8_t kind, const std::string& text, std::uint8_t percent,
                            bool&) { steps.push_back({kind, text, percent}); };
  EXPECT_EQ(loader.LoadFromReader(3, reader, false, callback), resOk);
  EXPECT_EQ(device.log, (Calls{"WriteValue 8000,201", "WriteValue 8002,403"}));
  EXPECT_EQ(reader.closes, 1);
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].text, "image.H86");
  EXPECT_EQ(steps[1].percent, 50);
  EXPECT_EQ(steps[4].kind, 1);
  EXPECT_EQ(steps[4].percent, 100);
  EXPECT_TRUE(progress.empty()) << "the loader's own callback was replaced";
}

}  // namespace
}  // namespace dalu::devicelink
