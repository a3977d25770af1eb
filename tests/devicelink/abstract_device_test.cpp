/*
 * Pins down what the device base class answers when nothing is overridden: each operation returns
 * resServiceNotSupported, but the outputs are treated differently. A derived device then replaces
 * one operation and is called through a base reference, which shows that the override is reached
 * while the others keep the base answer.
 */
#include "devicelink/abstract_device.h"

#include <gtest/gtest.h>

#include "devicelink/device_codes.h"

namespace dalu::devicelink {
namespace {

TEST(TAbstractDevice, BaseSupportsNothingAndSetsTheDefaultOutputs) {
  TAbstractDevice device;
  device.SetTrace([](const std::string&) {});
  // Starts at 99 so that the zero expected below must have been written by the base.
  std::int32_t value = 99;
  EXPECT_EQ(device.ReadValue(1, 0x200680, value), resServiceNotSupported);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(device.WriteValue(1, 0, 1), resServiceNotSupported);
  EXPECT_EQ(device.WriteFlashValue(1, 0, 1), resServiceNotSupported);
  EXPECT_EQ(device.StartProgram(1, 0), resServiceNotSupported);
  EXPECT_EQ(device.StopProgram(1), resServiceNotSupported);
  EXPECT_EQ(device.ResetDevice(1), resServiceNotSupported);
  EXPECT_EQ(device.EraseSector(1, 0x4000), resServiceNotSupported);
  // Flash info and the block buffer keep their contents, unlike the value above, so a caller must
  // look at the result before using them.
  TFlashInfo info;
  info.Name = "kept";
  EXPECT_EQ(device.GetFlashInfo(1, info), resServiceNotSupported);
  EXPECT_EQ(info.Name, "kept");
  std::uint8_t buffer[4] = {1, 2, 3, 4};
  EXPECT_EQ(device.ReadBlock(1, 0, buffer), resServiceNotSupported);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(device.WriteBlock(1, 0, buffer), resServiceNotSupported);
  EXPECT_EQ(device.BeginStream(1, true, 1), resServiceNotSupported);
  EXPECT_EQ(device.PutStreamWord(1, 0, 0), resServiceNotSupported);
  EXPECT_EQ(device.EndStream(1), resServiceNotSupported);
  std::string name;
  EXPECT_EQ(device.GetDeviceName(1, name, 255), resServiceNotSupported);
  EXPECT_EQ(name, "unknown");
  // The old text must be replaced by an empty answer, whereas the device name above becomes
  // "unknown".
  std::string answer = "old";
  EXPECT_EQ(device.ExecuteCommand(0, "OpenDevice COM1", answer, 255), resServiceNotSupported);
  EXPECT_EQ(answer, "");
}

// A device that overrides one operation keeps the base answer for the rest.
TEST(TAbstractDevice, DerivedDeviceOverridesSlotsItSupports) {
  struct NamedDevice : TAbstractDevice {
    std::uint8_t GetDeviceName(std::uint8_t node, std::string& name, std::size_t) override {
      name = "node " + std::to_string(node);
      return resOk;
    }
  } device;
  // Calling through the base type makes the test depend on virtual dispatch rather than on the
  // static type of the local struct.
  TAbstractDevice& base = device;
  std::string name;
  EXPECT_EQ(base.GetDeviceName(7, name, 255), resOk);
  EXPECT_EQ(name, "node 7");
  EXPECT_EQ(base.StopProgram(7), resServiceNotSupported);
}

}  // namespace
}  // namespace dalu::devicelink
