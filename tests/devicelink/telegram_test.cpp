/*
 * Fixes the text form of the telegrams exchanged between client and server. A telegram is a list
 * of lines: service, node, handler number, client tag and argument line, then block data if there
 * is any. The tests build requests with BuildRequest, pass them through TransportText and
 * SplitTransportText, and read replies back with ResultOf, ValueOf, TextOf and ReadBlockData.
 * Numbers are bare hexadecimal digits, except for the handler number, which is decimal.
 */
#include "devicelink/telegram.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <optional>

#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"

namespace dalu::devicelink {
namespace {

// A server's reply to `request`: handler number 1 and line 4 as given.
TelegramLines Reply(TelegramLines request, std::string_view argumentLine) {
  // The argument line is stored unchecked, so a test can also make a malformed reply. The request
  // comes in by value, and the caller's own telegram stays as it was.
  SetHandlerNumber(request, 1);
  request[kArgumentLine] = argumentLine;
  return request;
}

TEST(Telegram, RequestLinesAndTheirTransportForm) {
  TelegramLines request = BuildRequest(svcWriteValue, 0x81, HexArguments({0x200680, -1}));
  EXPECT_EQ(request, (TelegramLines{"11", "81", "", "", "200680,FFFFFFFF"}));
  StampClientTag(request, 0x00, 1);
  // The tag is the client id in two digits followed by the sequence number in four: 00 and 0001.
  EXPECT_EQ(request[kClientTagLine], "000001");
  // The length is passed because the text ends in a NUL that belongs to it: 4 + 4 + 2 + 8 + 17
  // characters for the five lines and one for the NUL make 36.
  EXPECT_EQ(TransportText(request),
            std::string("11\r\n81\r\n\r\n000001\r\n200680,FFFFFFFF\r\n\0", 36));
}

TEST(Telegram, EncodingsOfTheEdgeCases) {
  // The argument line of a reply starts with the result in two digits; on success a comma and the
  // value follow. "00,8001" reads as 32769, because a word is not sign-extended.
  const struct {
    const char* what;
    std::string argumentLine;  // line 4 of the reply
    std::uint8_t result;
    std::optional<std::int32_t> value;  // read back on success
    std::string text;                   // the text of a failure
  } cases[] = {
      {"read of -1", "00,FFFFFFFF", resOk, -1, ""},
      {"read of 0", "00,0", resOk, 0, ""},
      {"read of a word", "00,8001", resOk, 0x8001, ""},
      {"unknown service",
       "53",
       resServerServiceNotSupported,
       {},
       "service not supported by server"},
      {"node not installed", "73", resNodeNotInstalled, {}, "Unknown Error"},
      {"not supported by the device",
       "34",
       resServiceNotSupported,
       {},
       "service not supported by device"},
      {"client time-out", "E1", resClientTimeout, {}, "client timeout"},
  };
  for (const auto& c : cases) {
    const TelegramLines reply = Reply(BuildRequest(svcReadValue, 1, "200680"), c.argumentLine);
    EXPECT_EQ(ResultOf(reply), c.result) << c.what;
    if (c.value) {
      EXPECT_EQ(ValueOf(reply), *c.value) << c.what;
    } else {
      EXPECT_EQ(DeviceResultText(c.result), c.text) << c.what;
    }
  }
  // HexValue writes no leading zeros and shows a negative number as its 32-bit pattern, whereas
  // HexByte and HexWord pad to two and four digits.
  EXPECT_EQ(HexValue(-1), "FFFFFFFF");
  EXPECT_EQ(HexValue(0), "0");
  EXPECT_EQ(HexValue(0x00ABCDEF), "ABCDEF");
  EXPECT_EQ(HexValue(std::numeric_limits<std::int32_t>::min()), "80000000");
  EXPECT_EQ(HexByte(0x0A), "0A");
  EXPECT_EQ(HexWord(0x0001), "0001");
}

TEST(Telegram, ServerWritesResultAndPayload) {
  TelegramLines telegram = BuildRequest(svcReadValue, 1, "FD80");
  SetResult(telegram, resOk, HexValue(-1));
  EXPECT_EQ(telegram[kArgumentLine], "00,FFFFFFFF");
  SetResult(telegram, resOk, "");
  EXPECT_EQ(telegram[kArgumentLine], "00,") << "an empty answer keeps its comma";
  SetResult(telegram, resDeviceTimeout, "ignored");
  EXPECT_EQ(telegram[kArgumentLine], "32") << "a failure carries no payload";
  // A telegram that is too short is filled with empty lines, so that the result lands on the
  // argument line.
  TelegramLines shortOne{"10", "01"};
  SetResult(shortOne, resServerServiceNotSupported);
  EXPECT_EQ(shortOne, (TelegramLines{"10", "01", "", "", "53"}));
}

TEST(Telegram, BlockReadOf300BytesTakesThreeDataLines) {
  std::vector<std::uint8_t> data(300);
  std::iota(data.begin(), data.end(), std::uint8_t{0});
  TelegramLines reply = BuildRequest(svcReadBlock, 2, HexArguments({0x8000, 300}));
  // Block data starts right after the argument line. A line already standing there must be gone
  // from the finished reply, or the receiver would take it for data.
  reply.push_back("stale line");
  SetResult(reply, resOk);
  SetBlockData(reply, data);
  // Five fixed lines and three of data. A data line holds at most 127 bytes, or 254 digits, so 300
  // bytes split into 127 + 127 + 46, and the last line has 92 digits.
  ASSERT_EQ(reply.size(), 8u);
  EXPECT_EQ(reply[5].size(), 254u);
  EXPECT_EQ(reply[6].size(), 254u);
  EXPECT_EQ(reply[7].size(), 92u);
  EXPECT_EQ(reply[5].substr(0, 6), "000102");
  // The second data line starts with byte 127, which is 7F. The last byte is number 299, and 299 -
  // 256 = 43 is 2B.
  EXPECT_EQ(reply[6].substr(0, 2), "7F");
  EXPECT_EQ(reply[7].substr(90), "2B");

  const TelegramLines received = SplitTransportText(TransportText(reply));
  // The filler makes bytes that ReadBlockData leaves out show up in the comparison.
  std::vector<std::uint8_t> buffer(300, 0xEE);
  ReadBlockData(received, buffer);
  EXPECT_EQ(buffer, data);
}

TEST(Telegram, EmptyLineTwoSurvivesTheTransport) {
  TelegramLines request = BuildRequest(svcStopProgram, 0x81);
  StampClientTag(request, 0x02, 0xFFFF);
  const TelegramLines received = SplitTransportText(TransportText(request));
  ASSERT_EQ(received.size(), 5u);
  // A request has no handler number yet. If the split dropped the empty line, the client tag would
  // move up into its place.
  EXPECT_EQ(received[kHandlerLine], "");
  EXPECT_EQ(ClientIdOf(received), 0x02);
  EXPECT_EQ(SequenceOf(received), 0xFFFF);
  EXPECT_EQ(received[kArgumentLine], "");
}

TEST(Telegram, ReceivedTextSplitsAtCrLfOrThePair) {
  // CR, LF or the pair CR LF ends a line, so "\n\r" in that order is two breaks and gives two
  // empty lines. A break at the end of the text adds no further line, and a NUL ends the text,
  // whatever follows it.
  const struct {
    std::string text;
    TelegramLines lines;
  } cases[] = {
      {"CORDALU\rCLIENTPORT", {"CORDALU", "CLIENTPORT"}},
      {"SRVPORT1", {"SRVPORT1"}},
      {"a\rb\nc\r\nd\r\n", {"a", "b", "c", "d"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\n\r", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"", {}},
      {std::string("x\r\n\0junk\r\n", 10), {"x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTransportText(c.text), c.lines) << c.text;
}

TEST(Telegram, NumbersReadAsHexadecimalAfterADollar) {
  EXPECT_EQ(ReadHex("FFFFFFFF"), -1);
  EXPECT_EQ(ReadHex("7FFFFFFF"), 0x7FFFFFFF);
  EXPECT_EQ(ReadHex("0"), 0);
  EXPECT_EQ(ReadHex("00000000ff"), 255);
  // Leading zeros do not count against the length, but "100000000" needs 33 bits. "$1" fails
  // because ReadHex puts a dollar in front itself, as the error text below shows.
  for (const char* bad : {"", "G1", "100000000", " 1", "1,2", "-1", "$1"}) {
    EXPECT_THROW(ReadHex(bad), rtl::EConvertError) << bad;
  }
  try {
    ReadHex("XY");
  } catch (const rtl::EConvertError& error) {
    EXPECT_EQ(error.Message(), "'$XY' is not a valid integer value");
  }
}

TEST(Telegram, ReplyWithoutHexadecimalResultFailsTheConversion) {
  EXPECT_THROW(ResultOf(Reply(BuildRequest(svcReadValue, 1), "OK")), rtl::EConvertError);
  // A reply without an argument line fails in the same way as one with bad digits.
  EXPECT_THROW(ResultOf(TelegramLines{"10", "01", "1", "000001"}), rtl::EConvertError);
  // An empty payload is no number, although TextOf accepts the same line and returns an empty
  // text.
  EXPECT_THROW(ValueOf(Reply(BuildRequest(svcReadValue, 1), "00,")), rtl::EConvertError);
}

TEST(Telegram, TextPayloadStartsAtTheFourthCharacter) {
  const TelegramLines reply = Reply(BuildRequest(svcGetDeviceName, 0x81), "00,Z100-KX on COM1");
  EXPECT_EQ(TextOf(reply, 255), "Z100-KX on COM1");
  // The second argument limits the length of the returned text.
  EXPECT_EQ(TextOf(reply, 4), "Z100");
  EXPECT_EQ(TextOf(Reply(BuildRequest(svcCommand, 0), "00,"), 255), "");
}

TEST(Telegram, HandlerNumberIsDecimal) {
  TelegramLines telegram = BuildRequest(svcReadValue, 1);
  EXPECT_EQ(HandlerNumberOf(telegram), -1);
  SetHandlerNumber(telegram, 12);
  EXPECT_EQ(telegram[kHandlerLine], "12");
  EXPECT_EQ(HandlerNumberOf(telegram), 12);
  // The whole line must be decimal: "1A" is not read as 1 but counts as no handler number, like an
  // empty line.
  telegram[kHandlerLine] = "1A";
  EXPECT_EQ(HandlerNumberOf(telegram), -1);
}

TEST(Telegram, LineBreaksAndOverlongArgumentsAreRefusedBeforeSending) {
  // A line break inside the argument would end the argument line early, and the receiver would see
  // the rest as lines of their own.
  for (const char* bad : {"OpenDevice COM1\r\nHideServer", "a\rb", "a\nb"}) {
    EXPECT_THROW(BuildRequest(svcCommand, 0, bad), rtl::Exception) << bad;
  }
  // 255 characters is the longest argument accepted.
  EXPECT_THROW(BuildRequest(svcCommand, 0, std::string(256, 'x')), rtl::Exception);
  EXPECT_EQ(BuildRequest(svcCommand, 0, std::string(255, 'x'))[kArgumentLine].size(), 255u);
}

TEST(DeviceResultText, EveryCodeOfTheTable) {
  const std::pair<std::uint8_t, const char*> table[] = {
      {0x20, "general protocol error"},
      {0x21, "protocol header error"},
      {0x22, "protocol frame size error"},
      {0x23, "protocol checksum error"},
      {0x30, "general device error"},
      {0x31, "device is busy"},
      {0x32, "device timeout"},
      {0x33, "device state error"},
      {0x34, "service not supported by device"},
      {0x35, "protected service"},
      {0x36, "address parameter error"},
      {0x37, "device buffer problem"},
      {0x38, "device connection failed"},
      {0x40, "general flash error"},
      {0x41, "flash timeout"},
      {0x42, "flash is not empty"},
      {0x43, "flash is protected"},
      {0x50, "socket is busy"},
      {0x51, "socket timeout"},
      {0x52, "socket does not exist"},
      {0x53, "service not supported by server"},
      {0x90, "Can't open port"},
      {0x91, "port is unknown"},
      {0xA0, "unknown command"},
      {0xA1, "command parameter error"},
      {0xA2, "command is not supported"},
      {0xE0, "the client device is busy"},
      {0xE1, "client timeout"},
      {0xE2, "User's file problem"},
      {0xE3, "Loading cancelled"},
  };
  for (const auto& [code, text] : table) EXPECT_EQ(DeviceResultText(code), text) << int(code);
  // Code 0x00, which means success, has no text of its own either, so the text is of use for
  // failures alone.
  for (const std::uint8_t unknown : {0x00, 0x01, 0x73, 0x77, 0x99, 0xFF}) {
    EXPECT_EQ(DeviceResultText(unknown), "Unknown Error") << int(unknown);
  }
}

}  // namespace
}  // namespace dalu::devicelink
