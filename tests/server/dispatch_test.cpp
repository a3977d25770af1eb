#include "server/dispatch.h"

#include <gtest/gtest.h>

#include "tests/server/recording_device.h"

namespace dalu::server {
namespace {

// The numbers in the lines are hexadecimal text. The third line stays empty, and the fourth is the
// tag that the reply must bring back.
TelegramLines Request(const std::string& service, const std::string& arguments, const std::string& node = "05") {
  return {service, node, "", "000001", arguments};
}

struct DispatchCase {
  const char* service;
  const char* arguments;
  std::uint8_t deviceResult;
  const char* call;   // what the device was asked, "" for nothing
  const char* reply;  // line 4 of the reply
};

// An empty call means that the request was refused before it reached the device: 53 for a service
// number that isn't served, 21 for a service or argument that can't be read, 36 for a block length
// that is too great. For example, 123456789 has nine hex digits, more than 32 bits hold, and gives
// 21; a length of 10000 hex, 65536 bytes, gives 36. Otherwise the device's own result is passed
// on, and text or a value follows only when that result is 00.
TEST(DispatchTelegram, ServiceTable) {
  const DispatchCase cases[] = {
      {"01", "ignored", 0x00, "GetDeviceName 5 FF", "00,COM5"},
      {"01", "", 0x34, "GetDeviceName 5 FF", "34"},
      {"02", "OpenDevice COM2", 0x00, "ExecuteCommand 5 [OpenDevice COM2]", "00,COM5"},
      {"02", "a,b c", 0xA0, "ExecuteCommand 5 [a,b c]", "A0"},
      {"10", "1A2B", 0x00, "ReadValue 5 1A2B", "00,FFFFFFFF"},
      {"10", "200686", 0x32, "ReadValue 5 200686", "32"},
      {"11", "FD80,1", 0x00, "WriteValue 5 FD80 1", "00"},
      {"11", "FD80,FFFFFFFF", 0x00, "WriteValue 5 FD80 FFFFFFFF", "00"},
      {"12", "80010,ABCD", 0x43, "WriteFlashValue 5 80010 ABCD", "43"},
      {"20", "80000", 0x00, "StartProgram 5 80000", "00"},
      {"21", "", 0x00, "StopProgram 5", "00"},
      {"22", "junk is ignored", 0x00, "ResetDevice 5", "00"},
      {"31", "84000", 0x41, "EraseSector 5 84000", "41"},
      {"40", "M2", 0x00, "BeginStream 5 1 1", "00"},
      {"41", "80000,12", 0x00, "PutStreamWord 5 80000 12", "00"},
      {"42", "", 0x33, "EndStream 5", "33"},
      {"99", "", 0x00, "", "53"},
      {"33", "", 0x00, "", "53"},
      {"ZZ", "", 0x00, "", "21"},
      {"10", "12G4", 0x00, "", "21"},
      {"10", "", 0x00, "", "21"},
      {"10", "123456789", 0x00, "", "21"},
      {"11", "FD80", 0x00, "", "21"},
      {"11", "FD80,x", 0x00, "", "21"},
      {"31", "", 0x00, "", "21"},
      {"80", "100,10000", 0x00, "", "36"},
      {"80", "100,FFFFFFFF", 0x00, "", "36"},
  };
  for (const DispatchCase& c : cases) {
    // A new device for each row, so the first recorded call belongs to this row.
    test::RecordingDevice device;
    device.result = c.deviceResult;
    // As 32 bits, -1 is written FFFFFFFF, so a read must treat the value as unsigned.
    device.value = -1;
    device.text = "COM5";
    TelegramLines telegram = Request(c.service, c.arguments);
    DispatchTelegram(device, telegram);
    const std::string call = device.calls.empty() ? "" : device.calls.front();
    EXPECT_EQ(call, c.call) << c.service << " " << c.arguments;
    ASSERT_EQ(telegram.size(), 5u);
    EXPECT_EQ(telegram[4], c.reply) << c.service << " " << c.arguments;
    EXPECT_EQ(telegram[0], c.service);
    EXPECT_EQ(telegram[3], "000001");
  }
}

TEST(DispatchTelegram, ReadValueWritesTheValueWithoutLeadingZeros) {
  for (auto [value, text] : {std::pair{0, "00,0"}, std::pair{0x1A2B, "00,1A2B"}, std::pair{-1, "00,FFFFFFFF"}}) {
    test::RecordingDevice device;
    device.value = value;
    TelegramLines telegram = Request("10", "0");
    DispatchTelegram(device, telegram);
    EXPECT_EQ(telegram[4], text);
  }
}

TEST(DispatchTelegram, NodeIsTheLowByteOfLineOne) {
  test::RecordingDevice device;
  // 182 hex is 386; its low byte, 82 hex, is node 130.
  TelegramLines telegram = Request("21", "", "182");
  DispatchTelegram(device, telegram);
  EXPECT_EQ(device.calls, std::vector<std::string>{"StopProgram 130"});
}

TEST(DispatchTelegram, BlockReadOf300BytesAnswersThreeDataLines) {
  test::RecordingDevice device;
  // The device repeats these three bytes until the requested length is filled.
  device.block = {0x00, 0xAB, 0x07};
  TelegramLines telegram = Request("80", "100,12C");
  telegram.push_back("a stray line the reply drops");
  DispatchTelegram(device, telegram);
  EXPECT_EQ(device.calls, std::vector<std::string>{"ReadBlock 5 100 12C"});
  // 12C hex is 300 bytes. A data line takes 127 bytes, two digits each, so the lines hold 127, 127
  // and 46 bytes, or 254, 254 and 92 characters. With the five lines before them that makes eight,
  // and the stray line is gone.
  ASSERT_EQ(telegram.size(), 8u);
  EXPECT_EQ(telegram[4], "00");
  EXPECT_EQ(telegram[5].size(), 254u);
  EXPECT_EQ(telegram[6].size(), 254u);
  EXPECT_EQ(telegram[7].size(), 92u);
  EXPECT_EQ(telegram[5].substr(0, 8), "00AB0700");
  // byte 127 is the first of line 6: 127 mod 3 = 1
  EXPECT_EQ(telegram[6].substr(0, 2), "AB");
}

TEST(DispatchTelegram, FailedBlockReadHasNoDataLines) {
  test::RecordingDevice device;
  device.result = 0x32;
  TelegramLines telegram = Request("80", "100,4");
  DispatchTelegram(device, telegram);
  // The result takes the place of the arguments, and no line follows it.
  EXPECT_EQ(telegram, (TelegramLines{"80", "05", "", "000001", "32"}));
}

TEST(DispatchTelegram, ShortTelegrams) {
  test::RecordingDevice device;
  device.text = "COM1";
  TelegramLines threeLines{"01", "01", "7"};
  DispatchTelegram(device, threeLines);
  EXPECT_EQ(threeLines, (TelegramLines{"01", "01", "7", "", "00,COM1"}));
  TelegramLines fourLines{"02", "00", "7", "000002"};
  DispatchTelegram(device, fourLines);
  // This service needs an argument, so its absence gives 21 and the device isn't asked, as the
  // call list at the end shows. StopProgram below needs none and goes through.
  EXPECT_EQ(fourLines[4], "21");
  TelegramLines stop{"21", "01", "7", "000003"};
  DispatchTelegram(device, stop);
  EXPECT_EQ(stop[4], "00");
  EXPECT_EQ(device.calls, (std::vector<std::string>{"GetDeviceName 1 FF", "StopProgram 1"}));
}

}  // namespace
}  // namespace dalu::server
