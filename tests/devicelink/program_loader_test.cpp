/*
 * Loads small hex images through TProgramLoader into a RecordingDevice and compares the device
 * calls, the result and the progress reports. The loader reads items, joins single bytes into
 * words and sends them as a stream to flash, as single flash writes where streams are refused, or
 * as plain writes to memory. Failures, cancels and nested loads are provoked through the device's
 * result queues and through hooks that run inside a report or a device call. After a load ends in
 * whatever tested way, the loader must be free for the next one, and a stream it opened and did
 * not see refused must be ended.
 */
#include "devicelink/program_loader.h"

#include <gtest/gtest.h>

#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"
#include "tests/devicelink/hex_test_files.h"
#include "tests/devicelink/recording_device.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

using Calls = std::vector<std::string>;

// Bytes 12 34 56 78 at 80000 (two words) and the end record.
const std::string kTwoWords = test::Record(":020000040008") + "\r\n" +
                              test::Record(":0400000012345678") + "\r\n:00000001FF\r\n";

class ProgramLoaderTest : public ::testing::Test {
protected:
  // Writes the text to a file in the program folder and returns its path; the name's extension
  // decides how the loader reads it.
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = (dalu::test::ProgramDir() / name).string();
    dalu::test::WriteFile(path, text);
    return path;
  }

  void SetUp() override {
    loader.SetOnProgress(
        [this](std::uint8_t kind, const std::string& text, std::uint8_t percent, bool& cancel) {
          // An empty text is left out together with its space, so the final report reads "1 100".
          progress.push_back(std::to_string(kind) + (text.empty() ? "" : " " + text) + " " +
                             std::to_string(percent));
          // The hook is looked up at each report, so a test can set it after SetUp.
          if (onProgress) onProgress(cancel);
        });
  }

  test::RecordingDevice device;
  TProgramLoader loader{device};
  std::vector<std::string> progress;
  std::function<void(bool& cancel)> onProgress;
};

TEST_F(ProgramLoaderTest, FlashGoesThroughTheStreamLowByteFirst) {
  EXPECT_EQ(loader.Load(1, File("prog.h86", kTwoWords), true), resOk);
  // Bytes 12 34 become the word 3412, as the byte at the lower address is the low one. Addresses
  // advance by two because they count bytes here.
  EXPECT_EQ(device.calls, (Calls{"begin F1", "put 80000 3412", "put 80002 7856", "end"}));
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), "0 prog.h86 0");
  EXPECT_EQ(progress.back(), "1 100");
  EXPECT_FALSE(loader.Busy());
}

TEST_F(ProgramLoaderTest, ExtensionsDecideTheItemWidthWithoutRegardToCase) {
  EXPECT_EQ(ItemWidthForFile("a/prog.h86"), 1);
  EXPECT_EQ(ItemWidthForFile("PROG.Hex"), 1);
  EXPECT_EQ(ItemWidthForFile("x.hem"), 1);
  EXPECT_EQ(ItemWidthForFile("x.HEC"), 1);
  EXPECT_EQ(ItemWidthForFile("x.mcs"), 2);
  EXPECT_EQ(ItemWidthForFile("x.H32"), 4);
  // Width 0 stands for an extension that is not known.
  EXPECT_EQ(ItemWidthForFile("x.bin"), 0);
  EXPECT_EQ(loader.Load(1, File("prog.MCS", kTwoWords), true), resOk);
  // With width 2 the items are words already: they keep their byte order and their addresses
  // advance by one.
  EXPECT_EQ(device.calls, (Calls{"begin F1", "put 80000 1234", "put 80001 5678", "end"}));
}

TEST_F(ProgramLoaderTest, DeviceWithoutStreamsGetsSingleFlashWrites) {
  device.results["begin"] = {resServiceNotSupported};
  EXPECT_EQ(loader.Load(1, File("p.hex", kTwoWords), true), resOk);
  // The refused begin opened no stream, so no "end" follows.
  EXPECT_EQ(device.calls, (Calls{"begin F1", "flash 80000 3412", "flash 80002 7856"}));
}

TEST_F(ProgramLoaderTest, RefusedStreamWordSwitchesToSingleWritesWithoutEndStream) {
  // Only the first put is refused. The loader sends that word again as a single write, so it is
  // not lost, and stays with single writes although a second put would succeed.
  device.results["put"] = {resServiceNotSupported};
  EXPECT_EQ(loader.Load(1, File("p.hex", kTwoWords), true), resOk);
  EXPECT_EQ(device.calls,
            (Calls{"begin F1", "put 80000 3412", "flash 80000 3412", "flash 80002 7856"}));
}

TEST_F(ProgramLoaderTest, MemoryDownloadUsesNoStream) {
  EXPECT_EQ(loader.Load(1, File("p.hex", kTwoWords), false), resOk);
  EXPECT_EQ(device.calls, (Calls{"write 80000 3412", "write 80002 7856"}));
}

TEST_F(ProgramLoaderTest, LoneBytesArePaddedForFlashAndRefusedForMemory) {
  // 10 11 | gap | 13 | odd last byte 20.
  const std::string image = test::Record(":020010000A0B") + "\r\n" + test::Record(":010013000D") +
                            "\r\n" + test::Record(":0100200020") + "\r\n:00000001FF\r\n";
  EXPECT_EQ(loader.Load(1, File("p.hex", image), true), resOk);
  // The byte 0D at 13 is the high half of the word at 12, so FF fills the low half and gives DFF.
  // The byte 20 at address 20 gets FF above it.
  EXPECT_EQ(device.calls, (Calls{"begin F1", "put 10 B0A", "put 12 DFF", "put 20 FF20", "end"}));
  device.calls.clear();
  // In memory a filler byte would overwrite the neighbour's value, so the load stops at the first
  // lone byte. The complete word before it has been written by then.
  EXPECT_EQ(loader.Load(1, File("p.hex", image), false), resUserFileProblem);
  EXPECT_EQ(device.calls, (Calls{"write 10 B0A"}));
}

TEST_F(ProgramLoaderTest, DamagedImageIsAUserFileProblemAndTheStreamEnds) {
  // The second record's bytes add up to 0x11C, which calls for the checksum E4, not FF.
  const std::string damaged = test::Record(":0400000012345678") + "\r\n:0400040012345678FF\r\n";
  EXPECT_EQ(loader.Load(1, File("p.hex", damaged), true), resUserFileProblem);
  // The words of the good record have already gone out when the fault is found; none of the
  // damaged record follow.
  EXPECT_EQ(device.calls, (Calls{"begin F1", "put 0 3412", "put 2 7856", "end"}));
  EXPECT_EQ(progress.back(), "1 100");
  EXPECT_FALSE(loader.Busy());
}

TEST_F(ProgramLoaderTest, FilesThatCannotBeReadAreUserFileProblems) {
  // A file that is not there, an extension without a width and a file without records.
  const std::string cases[] = {(dalu::test::ProgramDir() / "missing.hex").string(),
                               File("prog.bin", kTwoWords), File("empty.hex", "")};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(loader.Load(1, path, true), resUserFileProblem);
    EXPECT_FALSE(loader.Busy());
  }
  // The refused files leave nothing behind that blocks a proper load.
  EXPECT_EQ(loader.Load(1, File("p.hex", kTwoWords), true), resOk);
}

TEST_F(ProgramLoaderTest, DeviceErrorStopsTheDownload) {
  // The second of three words fails, so the third is not sent, but the open stream is still ended.
  device.results["put"] = {resOk, resFlashTimeout};
  const std::string three = test::Record(":06000000010203040506") + "\r\n:00000001FF\r\n";
  EXPECT_EQ(loader.Load(1, File("p.hex", three), true), resFlashTimeout);
  EXPECT_EQ(device.calls, (Calls{"begin F1", "put 0 201", "put 2 403", "end"}));
}

TEST_F(ProgramLoaderTest, CancelStopsBeforeTheNextWord) {
  onProgress = [this](bool& cancel) {
    // Two calls are "begin" and the first "put", so the cancel comes from a report made after the
    // first word.
    if (device.calls.size() == 2) cancel = true;
  };
  const std::string three = test::Record(":06000000010203040506") + "\r\n:00000001FF\r\n";
  EXPECT_EQ(loader.Load(1, File("p.hex", three), true), resLoadingCancelled);
  EXPECT_EQ(device.calls, (Calls{"begin F1", "put 0 201", "end"}));
}

TEST_F(ProgramLoaderTest, SecondLoadDuringALoadIsRefusedAndTheFirstGoesOn) {
  std::uint8_t nested = resOk;
  // The file is written once, before the load, so the nested call does not rewrite it while it is
  // being read.
  const std::string path = File("p.hex", kTwoWords);
  onProgress = [&](bool&) {
    // The nested call must be refused before it reports anything, or its report would enter this
    // hook again with the call count still at 2.
    if (device.calls.size() == 2) nested = loader.Load(1, path, true);
  };
  EXPECT_EQ(loader.Load(1, path, true), resOk);
  EXPECT_EQ(nested, resClientBusy);
  EXPECT_EQ(device.calls, (Calls{"begin F1", "put 80000 3412", "put 80002 7856", "end"}));
}

// Hands out a fixed list of items without a file and counts how often it is closed.
class ScriptedReader : public TAbstractHexReader {
public:
  std::uint16_t Read(std::int32_t& address, std::int32_t& value) override {
    if (next >= items.size()) return hexEndOfFile;
    address = items[next].first;
    value = items[next].second;
    ++next;
    return hexOk;
  }
  std::uint16_t Close() override {
    ++closes;
    return hexOk;
  }
  int Progress() override {
    // The lower limit of 1 avoids a division by zero for an empty list.
    return static_cast<int>(next * 100 / std::max<std::size_t>(items.size(), 1));
  }
  std::string FileName() const override { return "PACKAGE.H86"; }

  std::vector<std::pair<std::int32_t, std::int32_t>> items{{0x100, 0xAA}, {0x101, 0xBB}};
  std::size_t next = 0;
  int closes = 0;
};

TEST_F(ProgramLoaderTest, ReaderLoadUsesTheCallersReaderAndCallback) {
  ScriptedReader reader;
  std::vector<int> kinds;
  EXPECT_EQ(loader.LoadFromReader(1, reader, true,
                                  [&](std::uint8_t kind, const std::string&, std::uint8_t, bool&) {
                                    kinds.push_back(kind);
                                  }),
            resOk);
  EXPECT_EQ(device.calls, (Calls{"begin F1", "put 100 BBAA", "end"}));
  EXPECT_EQ(kinds, (std::vector<int>{0, 2, 2, 1}));
  // The loader closes a reader it was given, and does so exactly once.
  EXPECT_EQ(reader.closes, 1);
  // The callback passed with the call replaces the one set by SetOnProgress for this load.
  EXPECT_TRUE(progress.empty());
}

// A parameter table gives both bytes of a row at the row's address.
TEST_F(ProgramLoaderTest, TwoBytesAtOneAddressMakeItsWord) {
  ScriptedReader reader;
  reader.items = {{0x2001, 0x34}, {0x2001, 0x12}, {0x3000, 0x78}, {0x3000, 0x56}};
  EXPECT_EQ(loader.LoadFromReader(1, reader, false, nullptr), resOk);
  // The first byte at an address is the low one: 34 then 12 make 1234. The odd address 2001 is
  // kept and not rounded down to an even one.
  EXPECT_EQ(device.calls, (Calls{"write 2001 1234", "write 3000 5678"}));
}

TEST_F(ProgramLoaderTest, NestedReaderLoadLeavesTheRunningOneAlone) {
  ScriptedReader outer;
  ScriptedReader inner;
  std::uint8_t nested = resOk;
  int outerCallbacks = 0;
  EXPECT_EQ(loader.LoadFromReader(1, outer, false,
                                  [&](std::uint8_t, const std::string&, std::uint8_t, bool&) {
                                    ++outerCallbacks;
                                    if (outerCallbacks == 2)
                                      nested = loader.LoadFromReader(1, inner, false, nullptr);
                                  }),
            resOk);
  EXPECT_EQ(nested, resClientBusy);
  // The outer load keeps its own callback and makes all its reports. The refused reader is neither
  // read nor closed, so it stays with its caller.
  EXPECT_EQ(outerCallbacks, 4);
  EXPECT_EQ(inner.next, 0u);
  EXPECT_EQ(inner.closes, 0);
}

TEST_F(ProgramLoaderTest, ExceptionLeavesTheLoaderReusable) {
  device.onCall = [](const std::string& call) {
    // The device has already noted the call when this throws.
    if (call.starts_with("put")) throw rtl::EConvertError("'$' is not a valid integer value");
  };
  ScriptedReader reader;
  // The exception reaches the caller, but on its way out the stream is ended, the reader closed
  // and the busy state cleared.
  EXPECT_THROW(loader.LoadFromReader(1, reader, true, nullptr), rtl::EConvertError);
  EXPECT_FALSE(loader.Busy());
  EXPECT_EQ(reader.closes, 1);
  EXPECT_EQ(device.calls.back(), "end");
  device.onCall = nullptr;
  EXPECT_EQ(loader.Load(1, File("p.hex", kTwoWords), true), resOk);
}

}  // namespace
}  // namespace dalu::devicelink
