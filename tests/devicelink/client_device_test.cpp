/*
 * Drives the client device against an in-memory link, so both the telegrams it sends and the way
 * it handles replies can be checked without a server. A request leaves through Execute, and its
 * reply comes back through the receiver that the device registered, either at once or later from a
 * timer. Replies find their request by the client tag, which holds the client id and a running
 * sequence number. Time-outs run on a virtual clock, while the tests that use timers need real
 * time and a running event loop.
 */
#include "devicelink/client_device.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include <QTimer>

#include "devicelink/device_codes.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/tick_source.h"

namespace dalu::devicelink {
namespace {

// A link that keeps what it is given; the test answers in its own time.
class RecordingLink : public TelegramLink {
public:
  // The returned id becomes the first two hex digits of the client tag, so 7 shows up as "07".
  std::uint8_t RegisterReceiver(Receiver receiver) override {
    receiver_ = std::move(receiver);
    return clientId;
  }
  // Records the request before answering, so sent is complete even when the reply is delivered
  // inside this call. With no answer function the request stays pending until a test calls Reply
  // or the wait ends.
  void Execute(const TelegramLines& lines) override {
    sent.push_back(lines);
    if (answer) Reply(answer(lines));
  }
  bool LinkIsClosed() const override { return closed; }

  // Needs a receiver registered beforehand; calling an empty one would throw.
  void Reply(const TelegramLines& reply) { receiver_(reply); }

  std::uint8_t clientId = 7;
  bool closed = false;
  // When set, every request is answered at once with what it makes.
  std::function<TelegramLines(const TelegramLines&)> answer;
  std::vector<TelegramLines> sent;

private:
  Receiver receiver_;
};

// Works on a copy of the request, so the client tag is carried over unchanged and the reply
// matches its request. Line four holds the hexadecimal result, followed by a comma and the payload
// if there is one.
TelegramLines Answered(TelegramLines request, const std::string& lineFour) {
  request[kHandlerLine] = "1";
  request[kArgumentLine] = lineFour;
  return request;
}

class ClientDeviceTest : public ::testing::Test {
protected:
  // Must be declared before device, which is constructed with a reference to it and is destroyed
  // first.
  RecordingLink link;
  TClientDevice device{link};
};

TEST_F(ClientDeviceTest, FirstTelegramCarriesClientIdAndSequenceOne) {
  link.answer = [](const TelegramLines& request) { return Answered(request, "00"); };
  EXPECT_EQ(device.ClientId(), 7);
  EXPECT_EQ(device.StopProgram(3), resOk);
  ASSERT_EQ(link.sent.size(), 1u);
  // The tag "070001" is client id 07 followed by sequence 0001 in four hex digits; node 3 is
  // written as "03".
  EXPECT_EQ(link.sent[0], (TelegramLines{"21", "03", "", "070001", ""}));
}

struct RequestCase {
  const char* name;
  std::function<std::uint8_t(TClientDevice&)> call;
  // The tag line is left empty in the table, because its sequence number depends on how many
  // requests came before.
  TelegramLines request;
};

TEST_F(ClientDeviceTest, EveryServiceSendsItsLines) {
  std::string text;
  std::int32_t value = 0;
  // The buffer size is part of the request: two bytes at 0x100 are asked for as "100,2".
  std::vector<std::uint8_t> block(2);
  const RequestCase cases[] = {
      {"read",
       [&](TClientDevice& d) { return d.ReadValue(1, 0x200680, value); },
       {"10", "01", "", "", "200680"}},
      {"write",
       [](TClientDevice& d) { return d.WriteValue(2, 0x8000, -1); },
       {"11", "02", "", "", "8000,FFFFFFFF"}},
      {"flash",
       [](TClientDevice& d) { return d.WriteFlashValue(0x81, 0x80000, 0); },
       {"12", "81", "", "", "80000,0"}},
      {"start",
       [](TClientDevice& d) { return d.StartProgram(1, 0x10000); },
       {"20", "01", "", "", "10000"}},
      {"stop", [](TClientDevice& d) { return d.StopProgram(1); }, {"21", "01", "", "", ""}},
      {"reset", [](TClientDevice& d) { return d.ResetDevice(1); }, {"22", "01", "", "", ""}},
      {"erase",
       [](TClientDevice& d) { return d.EraseSector(1, 0x84000); },
       {"31", "01", "", "", "84000"}},
      {"block",
       [&](TClientDevice& d) { return d.ReadBlock(1, 0x100, block); },
       {"80", "01", "", "", "100,2"}},
      {"flash stream",
       [](TClientDevice& d) { return d.BeginStream(1, true, 1); },
       {"40", "01", "", "", "F1"}},
      {"memory stream",
       [](TClientDevice& d) { return d.BeginStream(1, false, 2); },
       {"40", "01", "", "", "M2"}},
      {"put",
       [](TClientDevice& d) { return d.PutStreamWord(1, 0x80010, 0xBEEF); },
       {"41", "01", "", "", "80010,BEEF"}},
      {"end", [](TClientDevice& d) { return d.EndStream(1); }, {"42", "01", "", "", ""}},
      {"name",
       [&](TClientDevice& d) { return d.GetDeviceName(5, text, 255); },
       {"01", "05", "", "", ""}},
      {"command",
       [&](TClientDevice& d) { return d.ExecuteCommand(0, "OpenDevice COM1", text, 255); },
       {"02", "00", "", "", "OpenDevice COM1"}},
  };
  // An error code without payload suits all the services alike, so one answer serves the whole
  // table and also shows that the code is passed back to the caller.
  link.answer = [](const TelegramLines& request) { return Answered(request, "30"); };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    link.sent.clear();
    EXPECT_EQ(c.call(device), resDeviceError);
    ASSERT_EQ(link.sent.size(), 1u);
    TelegramLines expected = c.request;
    // Takes over the tag really sent, so the comparison covers the other four lines.
    expected[kClientTagLine] = link.sent[0][kClientTagLine];
    EXPECT_EQ(link.sent[0], expected);
  }
}

TEST_F(ClientDeviceTest, ReadsThePayloadOnlyOnSuccess) {
  std::int32_t value = 5;
  // The payload is read as a 32-bit pattern, so FFFFFFFF comes back as -1.
  link.answer = [](const TelegramLines& request) { return Answered(request, "00,FFFFFFFF"); };
  EXPECT_EQ(device.ReadValue(1, 0x10, value), resOk);
  EXPECT_EQ(value, -1);
  link.answer = [](const TelegramLines& request) { return Answered(request, "00,0"); };
  EXPECT_EQ(device.ReadValue(1, 0x10, value), resOk);
  EXPECT_EQ(value, 0);
  // Set to a value no reply contains, so that a write on the failure path would show.
  value = 5;
  link.answer = [](const TelegramLines& request) { return Answered(request, "32"); };
  EXPECT_EQ(device.ReadValue(1, 0x10, value), resDeviceTimeout);
  EXPECT_EQ(value, 5);

  std::string name = "before";
  link.answer = [](const TelegramLines& request) {
    return Answered(request, "00,COM1 controller");
  };
  // The limit of 4 cuts "COM1 controller" down to "COM1".
  EXPECT_EQ(device.GetDeviceName(1, name, 4), resOk);
  EXPECT_EQ(name, "COM1");
  // An empty payload still counts as an answer and must clear the earlier text.
  link.answer = [](const TelegramLines& request) { return Answered(request, "00,"); };
  EXPECT_EQ(device.ExecuteCommand(0, "OpenDevice COM2", name, 255), resOk);
  EXPECT_EQ(name, "");
}

TEST_F(ClientDeviceTest, NonHexadecimalResultEscapesAsConversionError) {
  std::int32_t value = 0;
  // The result field is parsed as hexadecimal, and the conversion exception passes through
  // ReadValue to its caller.
  link.answer = [](const TelegramLines& request) { return Answered(request, "ok"); };
  EXPECT_THROW(device.ReadValue(1, 0x10, value), rtl::EConvertError);
}

TEST_F(ClientDeviceTest, BlockReadTakesBytesAcrossDataLines) {
  link.answer = [](const TelegramLines& request) {
    TelegramLines reply = Answered(request, "00");
    std::vector<std::uint8_t> data(300);
    // Multiplying by 7 modulo 256 repeats only after 256 bytes, so lost or shifted bytes are
    // noticed; index 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    SetBlockData(reply, data);
    return reply;
  };
  std::vector<std::uint8_t> buffer(300);
  EXPECT_EQ(device.ReadBlock(1, 0x200700, buffer), resOk);
  for (std::size_t i = 0; i < buffer.size(); ++i)
    ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(i * 7)) << i;
}

TEST_F(ClientDeviceTest, NoReplyTimesOutAfterTwentySecondsWithClientTimeout) {
  rtl::VirtualTickSource clock(10'000);
  rtl::ScopedTickSource installed(clock);
  EXPECT_EQ(device.ResetDevice(1), resClientTimeout);
  // The wait ends at the first tick beyond the limit, hence the extra millisecond.
  EXPECT_EQ(clock.NowMs(), 10'000 + TClientDevice::kReplyTimeoutMs + 1);
}

TEST_F(ClientDeviceTest, ClosedLinkCompletesAtOnceWithoutSending) {
  rtl::VirtualTickSource clock(10'000);
  rtl::ScopedTickSource installed(clock);
  // The link state is checked before sending: the clock does not move and no telegram is recorded.
  link.closed = true;
  EXPECT_EQ(device.ResetDevice(1), resClientTimeout);
  EXPECT_EQ(clock.NowMs(), 10'000);
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(ClientDeviceTest, LinkClosingDuringTheWaitEndsIt) {
  // The timer can fire only if the device runs the event loop while it waits, and the wait must
  // look at the link state again afterwards.
  QTimer::singleShot(20, [&] { link.closed = true; });
  const std::int64_t start = rtl::TickNow();
  EXPECT_EQ(device.ResetDevice(1), resClientTimeout);
  EXPECT_LT(rtl::TickNow() - start, TClientDevice::kReplyTimeoutMs / 2);
}

TEST_F(ClientDeviceTest, LateReplyIsDroppedAndLeavesTheNextRequestAlone) {
  {
    // The inner scope removes the virtual clock before the second request, which then runs on the
    // normal tick source.
    rtl::VirtualTickSource clock;
    rtl::ScopedTickSource installed(clock);
    EXPECT_EQ(device.ResetDevice(1), resClientTimeout);
  }
  // Carries the tag of the request that timed out, so it matches nothing that is still waiting.
  const TelegramLines late = Answered(link.sent[0], "00");
  link.Reply(late);

  std::int32_t value = 0;
  link.answer = [](const TelegramLines& request) { return Answered(request, "00,2A"); };
  EXPECT_EQ(device.ReadValue(1, 0x10, value), resOk);
  EXPECT_EQ(value, 0x2A);
  // The timed-out request used up sequence 1; numbers are not handed out again after a failure.
  EXPECT_EQ(SequenceOf(link.sent[1]), 2);
}

TEST_F(ClientDeviceTest, SequenceWrapsToZeroAfter65535) {
  link.answer = [](const TelegramLines& request) { return Answered(request, "00"); };
  // The first request has sequence 1, so index 65534 holds FFFF and the next one wraps to 0000.
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(device.StopProgram(1), resOk);
  EXPECT_EQ(link.sent[65534][kClientTagLine], "07FFFF");
  EXPECT_EQ(link.sent[65535][kClientTagLine], "070000");
}

// The outer request's reply arrives while an inner request (made from a
// timer) waits: it is kept, and the outer wait ends once the inner returns.
TEST_F(ClientDeviceTest, NestedRequestsFinishInnermostFirst) {
  std::vector<std::string> order;
  std::int32_t inner = 0;
  // The inner request starts after about 10 ms. The outer reply follows at about 20 ms and the
  // inner one at about 50 ms, so the outer result must survive until the inner call has returned.
  QTimer::singleShot(10, [&] {
    QTimer::singleShot(10, [&] { link.Reply(Answered(link.sent[0], "00,11")); });
    QTimer::singleShot(40, [&] { link.Reply(Answered(link.sent[1], "00,22")); });
    EXPECT_EQ(device.ReadValue(1, 0x20, inner), resOk);
    order.push_back("inner");
  });
  std::int32_t outer = 0;
  EXPECT_EQ(device.ReadValue(1, 0x10, outer), resOk);
  order.push_back("outer");
  EXPECT_EQ(outer, 0x11);
  EXPECT_EQ(inner, 0x22);
  EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(ClientDeviceTest, FlashInfoFollowsTheChipCode) {
  struct Case {
    std::string chipValue;
    std::string name;
    std::uint16_t sectors;
    std::uint32_t size;
  };
  // FFFF02FF must select the same chip as 200, so the upper half and the low byte may not
  // influence the choice. The value 0 falls to the smaller chip, as 100 does.
  const Case cases[] = {
      {"200", "AM29F200B", 7, 0x40000},
      {"100", "AM29F100B", 5, 0x20000},
      {"0", "AM29F100B", 5, 0x20000},
      {"FFFF02FF", "AM29F200B", 7, 0x40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chipValue);
    link.answer = [&](const TelegramLines& request) {
      // The chip code is fetched with an ordinary read of this address.
      EXPECT_EQ(request[kArgumentLine], "200686");
      return Answered(request, "00," + c.chipValue);
    };
    TFlashInfo info;
    EXPECT_EQ(device.GetFlashInfo(1, info), resOk);
    EXPECT_EQ(info.Name, c.name);
    EXPECT_EQ(info.SectorCount, c.sectors);
    EXPECT_EQ(info.ChipSize, c.size);
    EXPECT_EQ(info.Sectors[0].BootFlag, 1);
    EXPECT_EQ(info.Sectors[1].BootFlag, 0);
    EXPECT_EQ(info.Sectors[3].StartAddress, 0x8000u);
    EXPECT_EQ(info.Sectors[3].EndAddress, 0xFFFFu);
    // The last sector ends at the last byte of the chip: a size of 0x20000 gives 0x1FFFF.
    EXPECT_EQ(info.Sectors[c.sectors - 1].EndAddress, c.size - 1);
  }
}

TEST_F(ClientDeviceTest, FailedFlashInfoReadLeavesTheInfo) {
  link.answer = [](const TelegramLines& request) { return Answered(request, "73"); };
  TFlashInfo info;
  info.Name = "kept";
  EXPECT_EQ(device.GetFlashInfo(1, info), resNodeNotInstalled);
  EXPECT_EQ(info.Name, "kept");
}

TEST_F(ClientDeviceTest, WriteBlockIsAnsweredLocally) {
  const std::uint8_t data[2] = {1, 2};
  // No link answer is set here; a request sent by mistake would run into the time-out.
  EXPECT_EQ(device.WriteBlock(1, 0x100, data), resServiceNotSupported);
  EXPECT_TRUE(link.sent.empty());
}

}  // namespace
}  // namespace dalu::devicelink
