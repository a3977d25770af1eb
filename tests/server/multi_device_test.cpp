/*
 * Checks the table that maps an address to a device and a sub-address, with recording devices
 * behind it. The tests cover three duties: answering for addresses without a device, forwarding
 * calls with the node replaced, and handing the trace sink to the devices. The recorded calls show
 * which node and arguments came through.
 */
#include "server/multi_device.h"

#include <gtest/gtest.h>

#include "tests/server/recording_device.h"

namespace dalu::server {
namespace {

TEST(TMultiDevice, EmptyAddressAnswers73ForEveryService) {
  TMultiDevice table;
  std::int32_t value = 5;
  std::string text = "kept";
  std::uint8_t buffer[4] = {};
  EXPECT_EQ(table.ReadValue(9, 0, value), 0x73);
  // The error must leave output parameters as they were: value keeps its 5, and text its "kept"
  // below.
  EXPECT_EQ(value, 5);
  EXPECT_EQ(table.WriteValue(9, 0, 0), 0x73);
  EXPECT_EQ(table.WriteFlashValue(9, 0, 0), 0x73);
  EXPECT_EQ(table.StartProgram(9, 0), 0x73);
  EXPECT_EQ(table.StopProgram(9), 0x73);
  EXPECT_EQ(table.ResetDevice(9), 0x73);
  EXPECT_EQ(table.EraseSector(9, 0), 0x73);
  EXPECT_EQ(table.ReadBlock(9, 0, buffer), 0x73);
  EXPECT_EQ(table.WriteBlock(9, 0, buffer), 0x73);
  EXPECT_EQ(table.BeginStream(9, true, 1), 0x73);
  EXPECT_EQ(table.PutStreamWord(9, 0, 0), 0x73);
  EXPECT_EQ(table.EndStream(9), 0x73);
  EXPECT_EQ(table.GetDeviceName(255, text, 255), 0x73);
  EXPECT_EQ(table.ExecuteCommand(0, "x", text, 255), 0x73);
  EXPECT_EQ(text, "kept");
}

TEST(TMultiDevice, ForwardsWithTheSubAddressInPlaceOfTheNode) {
  TMultiDevice table;
  test::RecordingDevice device;
  device.result = 0x41;
  // Addresses 128 to 191 share one device under the sub-addresses 0 to 63. So 130 arrives as node
  // 2 and 191 as node 63, while 192 is just past the end and stays empty.
  for (int i = 0; i < 64; ++i) table.Install(static_cast<std::uint8_t>(128 + i), static_cast<std::uint8_t>(i), &device);
  EXPECT_EQ(table.WriteFlashValue(130, 0x80010, -1), 0x41);
  EXPECT_EQ(table.PutStreamWord(191, 0x80000, 0x1234), 0x41);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"WriteFlashValue 2 80010 FFFFFFFF",
                                                    "PutStreamWord 63 80000 1234"}));
  EXPECT_EQ(table.ReadValue(192, 0, device.value), 0x73);
}

TEST(TMultiDevice, TraceReachesEveryAddressAndEveryLaterInstall) {
  TMultiDevice table;
  test::RecordingDevice shared;
  test::RecordingDevice late;
  table.Install(1, 0, &shared);
  table.Install(2, 0, &shared);
  EXPECT_EQ(shared.traceCalls, 2);  // Install hands over the (empty) sink
  std::vector<std::string> lines;
  table.SetTableTrace([&](const std::string& line) { lines.push_back(line); });
  // The sink is handed over once per address, not once per device: two addresses on the shared
  // device raise its count from 2 to 4.
  EXPECT_EQ(shared.traceCalls, 4);
  ASSERT_TRUE(shared.trace);
  table.Install(3, 0, &late);
  ASSERT_TRUE(late.trace);
  late.trace("hello");
  EXPECT_EQ(lines, std::vector<std::string>{"hello"});
  // An empty sink replaces the old one in the devices too, so they no longer hold the lambda that
  // refers to lines.
  table.SetTableTrace({});
  EXPECT_FALSE(late.trace);
}

}  // namespace
}  // namespace dalu::server
