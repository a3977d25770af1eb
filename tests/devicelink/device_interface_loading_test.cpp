// The device interface's downloads and erase: the cancel flag of the
// download window stops the file loader, and every non-zero result of the
// loaders and the eraser becomes an exception.

#include <gtest/gtest.h>

#include "devicelink/device_codes.h"
#include "devicelink/device_interface.h"
#include "devicelink/hex_writer.h"
#include "platform/rtl/exception.h"
#include "tests/devicelink/recording_device.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

// The download window's cancel flag.
class DownloadWindow : public ConsoleLinkDialogs {
public:
  // The interface holds a pointer to this window, so a test can set the flag while a download is
  // running.
  bool DownloadCancelled() override { return cancelled; }
  void ClearDownloadCancelled() override { cancelled = false; }

  bool cancelled = false;
};

class Blocks : public TBlockBounds {
public:
  // Describes one block, 0x4000 to 0x4FFF. Returning false for a higher index ends the list and
  // leaves the outputs untouched.
  bool GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) override {
    if (index > 0) return false;
    first = 0x4000;
    last = 0x4FFF;
    return true;
  }
};

// The message of the exception that the call raises.
std::string Raised(const std::function<void()>& call) {
  // Other exception types pass through and fail the test; a call that raises nothing gives "no
  // exception".
  try {
    call();
  } catch (const rtl::Exception& error) {
    return error.Message();
  }
  return "no exception";
}

class DeviceInterfaceLoadingTest : public ::testing::Test {
protected:
  DeviceInterfaceLoadingTest() {
    auto recording = std::make_unique<test::RecordingDevice>();
    // The raw pointer is taken before ownership moves to the interface, and stays usable as long
    // as the interface lives.
    device = recording.get();
    interface = std::make_unique<TDeviceInterface>(
        TDeviceInterface::Setup{dalu::test::ProgramDir() / "CORDALU.INI", {}, &window},
        std::make_unique<test::ConnectedAtOnce>(), std::move(recording));
    file = (dalu::test::ProgramDir() / "sub" / "PROG.H86").string();
    std::filesystem::create_directories(dalu::test::ProgramDir() / "sub");
    THexWriter writer;
    writer.Open(file, 1);
    // Eight bytes from 0x4000 to 0x4007, which the loader writes as four words.
    for (int i = 0; i < 8; ++i) writer.Write(0x4000 + i, i);
    writer.Close();
  }

  void Open() {
    // Opening takes several steps; the limit of ten keeps a failure from looping forever.
    for (int step = 0; step < 10 && !interface->OpenStep(); ++step) {
    }
    ASSERT_TRUE(interface->Opened());
    // Drops the calls made while opening, so later counts start at zero.
    device->calls.clear();
  }

  std::size_t CallsOf(const std::string& operation) const {
    std::size_t count = 0;
    // The added space makes the whole operation name match; calls recorded without an argument,
    // such as "info", are not counted.
    for (const std::string& call : device->calls) count += call.starts_with(operation + " ");
    return count;
  }

  // Declared before interface, which keeps its address and is destroyed earlier.
  DownloadWindow window;
  test::RecordingDevice* device = nullptr;
  std::unique_ptr<TDeviceInterface> interface;
  std::string file;
};

TEST_F(DeviceInterfaceLoadingTest, CancelInTheWindowRaisesLoadingCancelled) {
  Open();
  window.cancelled = true;  // left from an earlier download: cleared first
  interface->LoadProgramFile(1, file, false);
  EXPECT_EQ(CallsOf("write"), 4u);

  // Sets the flag during the first write. That word is still finished, so the total goes from 4 to
  // 5.
  device->onCall = [this](const std::string&) { window.cancelled = true; };
  EXPECT_EQ(Raised([&] { interface->LoadProgramFile(1, file, false); }), "Loading cancelled");
  EXPECT_EQ(CallsOf("write"), 5u) << "stopped after the word in progress";
}

TEST_F(DeviceInterfaceLoadingTest, ResultsBecomeExceptions) {
  EXPECT_EQ(Raised([&] { interface->LoadProgramFile(1, file, true); }),
            "Device interface not open");
  Open();
  // Loading to flash goes through the word stream, so the failure is placed on "put" instead of
  // "write".
  device->results["put"] = {resFlashTimeout};
  EXPECT_EQ(Raised([&] { interface->LoadProgramFile(1, file, true); }), "flash timeout");

  THexReader reader;
  ASSERT_EQ(reader.Open(file, 1), hexOk);
  std::vector<int> kinds;
  const auto progress = [&](std::uint8_t kind, const std::string&, std::uint8_t, bool&) {
    kinds.push_back(kind);
  };
  // Results are used in order: the first word succeeds and the second raises the error.
  device->results["write"] = {resOk, resAddressParameterError};
  EXPECT_EQ(Raised([&] { interface->LoadFromReader(1, reader, false, progress); }),
            "address parameter error");
  EXPECT_EQ(kinds.front(), 0);
  // Progress closes with kind 1 even though the load failed.
  EXPECT_EQ(kinds.back(), 1);

  Blocks image;
  device->flash.SectorCount = 2;
  device->flash.ChipSize = 0x8000;
  device->flash.Sectors[0] = {0x0, 0x3FFF, 1, 0};
  // The block lies wholly in this sector, so the expected calls contain one erase, at 4000, and
  // the first sector is left alone.
  device->flash.Sectors[1] = {0x4000, 0x7FFF, 0, 0};
  kinds.clear();
  device->calls.clear();
  interface->EraseForReader(1, image, progress);
  EXPECT_EQ(device->calls, (std::vector<std::string>{"info", "erase 4000"}));
  EXPECT_EQ(kinds, (std::vector<int>{3, 4, 4, 1}));
  device->results["erase"] = {resFlashError};
  EXPECT_EQ(Raised([&] { interface->EraseForReader(1, image, progress); }), "general flash error");
}

}  // namespace
}  // namespace dalu::devicelink
