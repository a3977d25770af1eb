/*
 * Drives a controller over a serial port with single checked commands and a streamed block
 * protocol for bulk writes. Commands pass through Command, which waits for the port and runs one
 * Transaction. A stream runs from BeginStream through PutStreamWord for each word to EndStream,
 * and holds busy_ throughout, so that commands wait until it ends, fails or goes stale. While
 * busy_ reserves the port, inTransaction_ marks an exchange in progress that AbortStream must not
 * cut into. Stream errors end in Resynchronise, which closes the stream and releases the port.
 */
#include "server/comm_device.h"

#include <algorithm>
#include <numeric>

#include "devicelink/device_codes.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"
#include "platform/rtl/flag_guard.h"

namespace dalu::server {

using rtl::FlagGuard;

using namespace devicelink;

namespace {

constexpr std::uint8_t kFrameStart = ':';
constexpr std::uint8_t kGoOn = '!';
constexpr std::uint8_t kResync = 'U';
constexpr std::uint8_t kResend = 'D';
constexpr std::uint8_t kEndRun = 0x99;
constexpr std::uint16_t kMaxBlockLength = 255;

std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
  // The sum is built in an unsigned int and cut to its low byte: 0x04 + 0xFF = 0x103 becomes 0x03.
  return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

std::int64_t After(std::int64_t ms) { return rtl::TickNow() + ms; }

// The status byte of a block answer or of the end of a run.
std::uint8_t BlockStatus(std::uint8_t status) {
  switch (status) {
    case 0x00: return resOk;
    case 0x81: return resFlashNotEmpty;
    case 0x82: return resFlashTimeout;
    case 0x88: return resFlashProtected;
    default: return resProtocolError;
  }
}

std::uint8_t FlashStatus(std::uint16_t reply, std::uint16_t timeoutStatus) {
  // The timeout code depends on the command: 0x8002 for a flash write, 0x8004 for a sector erase.
  // Either code under the other command counts as a protocol error.
  if (reply == 0) return resOk;
  if (reply == timeoutStatus) return resFlashTimeout;
  if (reply == 0x8008) return resFlashProtected;
  return resProtocolError;
}

}  // namespace

TCommDevice::TCommDevice(std::uint8_t port) : portNumber_(port) {
  if (!port_.Open(port, 9600, 8, comm::Parity::None, comm::StopBits::One)) {
    throw EDeviceError("can not open COM" + std::to_string(port), comm::LastOpenFailure());
  }
}

void TCommDevice::SetTrace(TTraceSink sink) { port_.SetTrace(std::move(sink)); }

bool TCommDevice::WaitFree() {
  // Fixed once for the whole call, so further turns of the loop do not extend the wait.
  const std::int64_t deadline = After(kBusyWaitMs);
  for (;;) {
    if (!busy_) return true;
    // Only a stream between exchanges can go stale. Aborting it clears busy_, and the next turn of
    // the loop then answers true.
    const bool streamIdle = streamState_ != 0 && !inTransaction_;
    const std::int64_t staleAt = lastStreamActivity_ + kStreamIdleMs;
    if (streamIdle && rtl::TickNow() > staleAt) {
      AbortStream(0);
      continue;
    }
    if (rtl::TickNow() > deadline) return false;
    // Waits until the earlier of the two times, so that a stream going stale before the deadline
    // is closed then and not at the deadline.
    forms::PumpUntil([this] { return !busy_; }, streamIdle ? std::min(deadline, staleAt) : deadline);
  }
}

std::uint8_t TCommDevice::Transaction(std::uint8_t command, std::uint32_t address, std::uint32_t data,
                                      std::uint16_t& reply, std::int64_t waitMs) {
  FlagGuard running(inTransaction_);
  // Discards leftover input, so that a late answer to an earlier command is not taken for the echo
  // of this one. An empty read ends the loop even if bytes are still reported.
  while (port_.BytesWaiting() > 0 && !port_.Read().empty()) {
  }
  const std::uint8_t frame[] = {kFrameStart,
                                command,
                                static_cast<std::uint8_t>(address >> 16),
                                static_cast<std::uint8_t>(address >> 8),
                                static_cast<std::uint8_t>(address),
                                static_cast<std::uint8_t>(data >> 8),
                                static_cast<std::uint8_t>(data)};
  port_.Write(frame);
  // The leading colon is not part of the sum: reading address 0x000010 sends 3A 00 00 00 10 00 00
  // and expects the echo 10.
  const std::uint8_t checkSum = Sum(std::span(frame).subspan(1));

  deadline_ = After(kEchoWaitMs);
  if (!port_.WaitForBytes(1, deadline_)) return resDeviceTimeout;
  const std::vector<std::uint8_t> echo = port_.Read();
  if (echo.empty()) return resDeviceTimeout;
  if (echo.front() != checkSum) {
    port_.Write(std::span(&kResync, 1));
    return resProtocolChecksumError;
  }
  port_.Write(std::span(&kGoOn, 1));

  deadline_ = After(waitMs);
  if (!port_.WaitForBytes(3, deadline_)) return resDeviceTimeout;
  const std::vector<std::uint8_t> answer = port_.Read();
  if (answer.size() < 3) return resDeviceTimeout;
  // The bytes are added as int, so the cast is needed to wrap the sum: 12 F0 adds up to 0x102 and
  // must be followed by 02. The reply is then 0x12F0.
  if (answer[2] != static_cast<std::uint8_t>(answer[0] + answer[1])) return resProtocolChecksumError;
  reply = static_cast<std::uint16_t>(answer[0] << 8 | answer[1]);
  return resOk;
}

std::uint8_t TCommDevice::Command(std::uint8_t command, std::int32_t address, std::int32_t data,
                                  std::int64_t waitMs, std::uint16_t& reply) {
  if (!WaitFree()) return resDeviceBusy;
  FlagGuard busy(busy_);
  return Transaction(command, static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(data), reply, waitMs);
}

std::uint8_t TCommDevice::ReadValue(std::uint8_t, std::int32_t address, std::int32_t& value) {
  std::uint16_t reply = 0;
  const std::uint8_t result = Command(0x00, address, 0, 1000, reply);
  // On failure the caller's value stays as it was.
  if (result == resOk) value = reply;
  return result;
}

std::uint8_t TCommDevice::WriteValue(std::uint8_t, std::int32_t address, std::int32_t value) {
  std::uint16_t reply = 0;
  // The frame carries 16 data bits, so only the low word goes out: -1 is sent as FF FF.
  return Command(0x04, address, value & 0xFFFF, 1000, reply);
}

std::uint8_t TCommDevice::WriteFlashValue(std::uint8_t, std::int32_t address, std::int32_t value) {
  std::uint16_t reply = 0;
  const std::uint8_t result = Command(0x06, address, value & 0xFFFF, 3000, reply);
  // A completed exchange does not mean that the flash was written: the reply holds the outcome and
  // is decoded only when the exchange itself succeeded.
  return result == resOk ? FlashStatus(reply, 0x8002) : result;
}

std::uint8_t TCommDevice::StartProgram(std::uint8_t, std::int32_t address) {
  std::uint16_t reply = 0;
  return Command(0x0C, address, 0, 1000, reply);
}

std::uint8_t TCommDevice::StopProgram(std::uint8_t) {
  std::uint16_t reply = 0;
  return Command(0x09, 0, 0, 1000, reply);
}

std::uint8_t TCommDevice::ResetDevice(std::uint8_t) {
  std::uint16_t reply = 0;
  return Command(0xFF, 0, 0, 3000, reply);
}

std::uint8_t TCommDevice::EraseSector(std::uint8_t, std::int32_t address) {
  std::uint16_t reply = 0;
  const std::uint8_t result = Command(0x08, address, 0, 9000, reply);
  return result == resOk ? FlashStatus(reply, 0x8004) : result;
}

std::uint8_t TCommDevice::ReadBlock(std::uint8_t node, std::int32_t address, std::span<std::uint8_t> buffer) {
  // Each word costs one full transaction and advances the address by 2. The buffer takes the low
  // byte first, although the wire carries the high byte first: 0x1234 is stored as 34 12. An error
  // returns at once and leaves the words read so far in the buffer.
  for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) {
    std::int32_t word = 0;
    const std::uint8_t result = ReadValue(node, address + static_cast<std::int32_t>(i), word);
    if (result != resOk) return result;
    buffer[i] = static_cast<std::uint8_t>(word);
    buffer[i + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  return resOk;
}

std::uint8_t TCommDevice::WriteBlock(std::uint8_t node, std::int32_t address, std::span<const std::uint8_t> buffer) {
  // Mirrors ReadBlock: the bytes 34 12 are written as 0x1234. After an error the earlier words
  // remain written.
  for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) {
    const std::int32_t word = buffer[i] | buffer[i + 1] << 8;
    const std::uint8_t result = WriteValue(node, address + static_cast<std::int32_t>(i), word);
    if (result != resOk) return result;
  }
  return resOk;
}

std::uint8_t TCommDevice::GetDeviceName(std::uint8_t, std::string& name, std::size_t maxLength) {
  name = ("COM" + std::to_string(portNumber_)).substr(0, maxLength);
  return resOk;
}

std::uint8_t TCommDevice::BeginStream(std::uint8_t, bool toFlash, std::uint8_t type) {
  if (!WaitFree()) return resDeviceBusy;
  if (streamState_ != 0) return resDeviceStateError;
  // Set without a guard because the port must stay reserved after this call returns; EndStream or
  // Resynchronise releases it.
  busy_ = true;
  std::uint8_t result = resOk;
  // The type sets how far the address moves for each 16-bit word: by 2 for type 1, by 1 for type
  // 2.
  if (type == 1) addressStep_ = 2;
  else if (type == 2) addressStep_ = 1;
  else result = resStreamTypeError;
  streamCommand_ = toFlash ? 0x16 : 0x14;
  // State 1 is an open stream with no address sent yet, 2 a stream with a run in progress, 0 no
  // stream.
  streamState_ = 1;
  answerPending_ = false;
  blockBuffer_.clear();
  lastStreamActivity_ = rtl::TickNow();
  return result;
}

std::uint8_t TCommDevice::PutStreamWord(std::uint8_t, std::int32_t address, std::int32_t value) {
  if (streamState_ != 1 && streamState_ != 2) return resDeviceStateError;
  FlagGuard running(inTransaction_);
  lastStreamActivity_ = rtl::TickNow();
  const auto wordAddress = static_cast<std::uint32_t>(address);
  std::uint8_t result = resOk;
  // The first word starts a run at its own address. Later words must follow on, or the run is
  // finished and a new one started: with step 2, a word at 0x100 may be followed by 0x102 within
  // the run, while 0x200 starts another.
  if (streamState_ == 1) {
    nextAddress_ = wordAddress;
    result = AddressCommand();
    streamState_ = 2;
  } else if (wordAddress != nextAddress_) {
    result = FinalFlush();
    if (result == resOk) {
      nextAddress_ = wordAddress;
      result = AddressCommand();
    }
  }
  // A full block goes out only when a further word arrives. The last block of a run, full or not,
  // is therefore still in the buffer when FinalFlush is called, which never finds it empty.
  if (result == resOk && blockBuffer_.size() >= blockLength_) result = SendBlock();
  if (result != resOk) return StreamFailed(result);
  blockBuffer_.push_back(static_cast<std::uint8_t>(value));
  blockBuffer_.push_back(static_cast<std::uint8_t>(value >> 8));
  nextAddress_ += addressStep_;
  lastStreamActivity_ = rtl::TickNow();
  return resOk;
}

std::uint8_t TCommDevice::EndStream(std::uint8_t) {
  if (streamState_ != 1 && streamState_ != 2) return resDeviceStateError;
  FlagGuard running(inTransaction_);
  // In state 1 no word was put, so there is no run to finish and nothing is sent.
  const std::uint8_t result = streamState_ == 2 ? FinalFlush() : resOk;
  if (result != resOk) return StreamFailed(result);
  streamState_ = 0;
  busy_ = false;
  return resOk;
}

void TCommDevice::AbortStream(std::uint8_t) {
  // During an exchange the resynchronising bytes would land in the middle of it, so the stream is
  // left alone.
  if (streamState_ == 0 || inTransaction_) return;
  Resynchronise();
}

// The block length that the controller asks for must be even and below 256:
// the buffer fills two bytes a word and a block's length travels in a byte.
std::uint8_t TCommDevice::AddressCommand() {
  std::uint16_t reply = 0;
  const std::uint8_t result = Transaction(streamCommand_, nextAddress_, 0, reply, 1000);
  if (result != resOk) return result;
  if (reply == 0 || reply > kMaxBlockLength || reply % 2 != 0) return resServiceNotSupported;
  blockLength_ = reply;
  blockBuffer_.clear();
  return resOk;
}

void TCommDevice::SendFrame(std::uint8_t kind, std::span<const std::uint8_t> block) {
  std::vector<std::uint8_t> frame{kind, static_cast<std::uint8_t>(block.size())};
  frame.insert(frame.end(), block.begin(), block.end());
  port_.Write(frame);
}

// The answer to a block is read only when the next block goes or at the end
// of the run, so the controller writes one block while the next is
// collected.
std::uint8_t TCommDevice::SendBlock() {
  // Only one answer may be outstanding: lastBlock_ and blockSum_ describe a single block and are
  // needed to check or resend it, so its answer must be in before they are overwritten below.
  if (answerPending_) {
    const std::uint8_t result = WaitBlockAnswer();
    if (result != resOk) return result;
  }
  lastBlock_ = blockBuffer_;
  blockSum_ = Sum(lastBlock_);
  SendFrame(kGoOn, lastBlock_);
  deadline_ = After(kBlockAnswerWaitMs);
  answerPending_ = true;
  resendCount_ = 0;
  blockBuffer_.clear();
  return resOk;
}

std::uint8_t TCommDevice::WaitBlockAnswer() {
  for (;;) {
    if (port_.BytesWaiting() >= 2) {
      const std::vector<std::uint8_t> answer = port_.Read();
      if (answer.size() != 2) return resProtocolFrameSizeError;
      const std::uint8_t status = answer[0];
      // A nonzero status fails at once. Only a zero status with a wrong sum leads to a resend, and
      // with kMaxResends at 3 a block goes out at most four times.
      if (status != 0) return BlockStatus(status);
      if (answer[1] == blockSum_) {
        answerPending_ = false;
        return resOk;
      }
      if (resendCount_ >= kMaxResends) return resProtocolError;
      SendFrame(kResend, lastBlock_);
      ++resendCount_;
      deadline_ = After(kResendWaitMs);
      continue;
    }
    // A single byte that waits past the deadline is a short answer; the
    // wait would otherwise never end.
    if (rtl::TickNow() > deadline_) {
      return port_.BytesWaiting() == 1 ? resProtocolFrameSizeError : resDeviceTimeout;
    }
    // The result is not needed, because the next turn checks both the byte count and the deadline
    // again.
    port_.WaitForBytes(2, deadline_);
  }
}

std::uint8_t TCommDevice::FinalFlush() {
  std::uint8_t result = SendBlock();
  // SendBlock has collected the answer to the block before; this call collects the one to the last
  // block, which must be good before the run is ended.
  if (result == resOk) result = WaitBlockAnswer();
  if (result != resOk) return result;
  port_.Write(std::span(&kEndRun, 1));
  if (!port_.WaitForBytes(1, After(kFinalWaitMs))) return resDeviceTimeout;
  const std::vector<std::uint8_t> status = port_.Read();
  if (status.empty()) return resDeviceTimeout;
  // The end of a run is answered by a single status byte, without a sum.
  return BlockStatus(status.front());
}

std::uint8_t TCommDevice::StreamFailed(std::uint8_t result) {
  // This also closes the stream, so further PutStreamWord and EndStream calls answer
  // resDeviceStateError until a new BeginStream.
  Resynchronise();
  return result;
}

void TCommDevice::Resynchronise() {
  {
    FlagGuard running(inTransaction_);
    const std::vector<std::uint8_t> run(kResyncBytes, kResync);
    port_.Write(run);
    // One fixed end for the whole drain: input that keeps arriving does not push it back, and what
    // is read is thrown away.
    const std::int64_t drainEnd = After(kResyncDrainMs);
    while (rtl::TickNow() <= drainEnd && port_.WaitForBytes(1, drainEnd)) {
      while (port_.BytesWaiting() > 0 && !port_.Read().empty()) {
      }
    }
  }
  // Released only after the drain, so that a waiting command does not start while old input is
  // still being discarded.
  busy_ = false;
  streamState_ = 0;
  answerPending_ = false;
  blockBuffer_.clear();
}

}  // namespace dalu::server
