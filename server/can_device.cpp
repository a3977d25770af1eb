/*
 * Carries out device services over a CAN controller. An operation packs a request, sends it under
 * the node's identifier and waits in WaitReply until ReceiveFrame, called through the manager's
 * handler, has stored a matching reply. The two sides meet in per-node entries for the pending
 * mark, the expected code and length, and the reply bytes. A download is BeginStream,
 * PutStreamWord for each word, then EndStream; its state is held once per device, so only one
 * stream can be open at a time.
 */
#include "server/can_device.h"

#include <algorithm>

#include "platform/forms/message_pump.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/tick_source.h"
#include "server/fiber.h"

namespace dalu::server {
namespace {

using namespace devicelink;

constexpr std::uint32_t kRequestBase = 0x406;
constexpr std::uint32_t kReplyBase = 0x606;
// The node number sits in bits 3 to 8, which this mask leaves out: node 5 replies with 0x606 + 8 *
// 5 = 0x62E.
constexpr std::uint32_t kReplyMask = 0x607;

constexpr std::uint8_t kStreamCode = 0x32;
constexpr std::uint8_t kAbortCode = 0x25;
constexpr std::uint8_t kAbortReplyCode = 0x22;
constexpr std::uint8_t kEraseCommand = 0x23;
constexpr std::uint8_t kErasing = 1;

// The node answers each of these frames except kDataFrame, which is sent without waiting.
enum StreamFrame : std::uint8_t { kAddressFrame = 1, kDataFrame = 2, kBlockEndFrame = 3, kFinalFrame = 4 };
// BeginStream leads from closed to opened, the first word to running, and EndStream or an abort
// back to closed.
enum StreamState : std::uint8_t { kClosed = 0, kOpened = 1, kRunning = 2 };

// Keeps the number inside the 64-entry tables and the identifier's six node bits: 69 becomes 5.
std::uint8_t Node(std::uint8_t node) { return node & 63; }

// A node's status byte of a stream reply as a result code.
std::uint8_t StreamStatusResult(std::uint8_t status) {
  switch (status) {
    case 0x00: return resOk;
    case 0x10: return resDeviceError;
    case 0x11: return resFlashProtected;
    case 0x12: return resAddressParameterError;
    case 0x13: return resFlashNotEmpty;
    case 0x14: return resFlashError;
    case 0x15: return resDeviceBufferProblem;
    case 0x16: return resServiceNotSupported;
    default: return resProtocolError;
  }
}

void PutAddress(std::uint8_t* target, std::uint32_t address) {
  // Lowest byte first, 24 bits in all: 0x012345 is stored as 45 23 01, and higher address bits are
  // dropped.
  for (int i = 0; i < 3; ++i) target[i] = static_cast<std::uint8_t>(address >> (8 * i));
}

// Marks a node busy for the life of one operation.
class BusyGuard {
public:
  BusyGuard(std::bitset<256>& busy, std::uint8_t node) : busy_(busy), node_(node) { busy_.set(node_); }
  ~BusyGuard() { busy_.reset(node_); }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

private:
  std::bitset<256>& busy_;
  std::uint8_t node_;
};

}  // namespace

TCanDevice::TCanDevice(TCanManager& manager, std::uint8_t controller)
    : manager_(manager), controller_(controller) {
  if (!manager_.Ready()) manager_.Init(TCanInitParams{});
  if (!manager_.Ready()) throw rtl::Exception("CanManager not ready");
  filterNumber_ = manager_.AddHandler(
      controller_, kReplyBase, kReplyMask,
      [this](std::uint32_t identifier, const std::uint8_t* data, std::uint8_t length) {
        ReceiveFrame(identifier, data, length);
      });
}

// The handler captured this object, so it has to go before the object does; the manager must
// outlive the device.
TCanDevice::~TCanDevice() { manager_.RemoveHandler(controller_, filterNumber_); }

void TCanDevice::SetTrace(TTraceSink sink) { manager_.SetTrace(std::move(sink)); }

void TCanDevice::ReceiveFrame(std::uint32_t identifier, const std::uint8_t* data,
                              std::uint8_t length) {
  // Undoes the identifier's layout: 0x62E >> 3 is 197, and 197 & 63 is node 5.
  const std::uint8_t node = (identifier >> 3) & 63;
  // A reply too short for what the operation reads is ignored like one with
  // the wrong code: its missing bytes would be stale ones.
  if (length == 0 || data[0] != expectedCode_[node] || length < expectedLength_[node]) return;
  // Copies eight bytes whatever the length says, so data must point to a full frame buffer.
  std::copy(data, data + 8, replies_[node].begin());
  pending_.reset(node);
}

// Arms the node's entry for one reply and waits for it. A caller that expects two replies calls
// this twice, as EraseSector does.
bool TCanDevice::WaitReply(std::uint8_t node, std::uint8_t code, std::int64_t ms,
                           std::uint8_t minLength) {
  node = Node(node);
  pending_.set(node);
  expectedCode_[node] = code;
  expectedLength_[node] = minLength;
  const auto arrived = [&] {
    // Stops polling as soon as the awaited reply is in, which leaves any frame behind it for a
    // later poll.
    while (pending_.test(node) && manager_.Poll()) {
    }
    return !pending_.test(node);
  };
  // On a fiber the wait lets the requests of other nodes run meanwhile.
  const bool came = TFiber::Current() != nullptr ? TFiber::WaitUntil(arrived, rtl::TickNow() + ms)
                                                 : forms::PumpFor(arrived, ms);
  pending_.reset(node);
  return came;
}

bool TCanDevice::SendRequest(std::uint8_t node, std::span<const std::uint8_t> data) {
  return manager_.Send(controller_, kRequestBase + 8 * Node(node), data);
}

std::uint8_t TCanDevice::Transaction(std::uint8_t node, std::span<const std::uint8_t> request,
                                     std::int64_t waitMs, std::uint8_t minLength, Reply& reply) {
  node = Node(node);
  // Must be tested before the guard is made: the guard's destructor would otherwise clear the mark
  // of the operation already waiting.
  if (busy_.test(node)) return resDeviceBusy;
  BusyGuard guard(busy_, node);
  SendRequest(node, request);
  // A reply is recognised by repeating the request's first byte, so a request must not be empty.
  if (!WaitReply(node, request[0], waitMs, minLength)) return resDeviceTimeout;
  // Copied while the node is still marked busy, since the next reply overwrites the entry.
  reply = replies_[node];
  return resOk;
}

std::uint8_t TCanDevice::AddressedCommand(std::uint8_t command, std::uint8_t node,
                                          std::int32_t address, std::int64_t waitMs) {
  std::uint8_t request[4] = {command};
  PutAddress(request + 1, static_cast<std::uint32_t>(address));
  Reply reply;
  // One byte is enough here: the arrival of the echoed command counts as success, and further
  // reply bytes are not looked at.
  return Transaction(node, request, waitMs, 1, reply);
}

std::uint8_t TCanDevice::ValueCommand(std::uint8_t command, std::uint8_t node, std::int32_t address,
                                      std::int32_t value, std::int64_t waitMs) {
  std::uint8_t request[6] = {command};
  PutAddress(request + 1, static_cast<std::uint32_t>(address));
  // Only the low 16 bits of the value travel, low byte first: 0x1234 goes out as 34 12.
  request[4] = static_cast<std::uint8_t>(value);
  request[5] = static_cast<std::uint8_t>(value >> 8);
  Reply reply;
  return Transaction(node, request, waitMs, 1, reply);
}

std::uint8_t TCanDevice::ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value) {
  std::uint8_t request[4] = {svcReadValue};
  PutAddress(request + 1, static_cast<std::uint32_t>(address));
  Reply reply;
  const std::uint8_t result = Transaction(node, request, 1000, 4, reply);
  // Bytes 34 12 (hex) give 0x1234, so the result is 0 to 65535 and never negative. On failure the
  // caller's value is left untouched.
  if (result == resOk) value = reply[2] + 256 * reply[3];
  return result;
}

std::uint8_t TCanDevice::WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) {
  return ValueCommand(svcWriteValue, node, address, value, 1000);
}

std::uint8_t TCanDevice::WriteFlashValue(std::uint8_t node, std::int32_t address,
                                         std::int32_t value) {
  return ValueCommand(svcWriteFlashValue, node, address, value, 2000);
}

std::uint8_t TCanDevice::StartProgram(std::uint8_t node, std::int32_t address) {
  return AddressedCommand(svcStartProgram, node, address, 1000);
}

std::uint8_t TCanDevice::StopProgram(std::uint8_t node) {
  const std::uint8_t request[1] = {svcStopProgram};
  Reply reply;
  return Transaction(node, request, 1000, 1, reply);
}

std::uint8_t TCanDevice::ResetDevice(std::uint8_t node) {
  const std::uint8_t request[1] = {svcResetDevice};
  Reply reply;
  return Transaction(node, request, 1000, 1, reply);
}

// Does not use Transaction because an erase may bring two replies, and the node has to stay busy
// until the second.
std::uint8_t TCanDevice::EraseSector(std::uint8_t node, std::int32_t address) {
  std::uint8_t request[4] = {kEraseCommand};
  PutAddress(request + 1, static_cast<std::uint32_t>(address));
  node = Node(node);
  if (busy_.test(node)) return resDeviceBusy;
  BusyGuard guard(busy_, node);
  SendRequest(node, request);
  if (!WaitReply(node, kEraseCommand, 1000, 2)) return resDeviceTimeout;
  // Any status other than kErasing is final and is returned as it came, without the mapping that
  // stream replies get.
  if (replies_[node][1] != kErasing) return replies_[node][1];
  if (!WaitReply(node, kEraseCommand, 3000, 2)) return resDeviceTimeout;
  return replies_[node][1];
}

// Sends one frame of the open stream and, except for data frames, waits for the node's verdict. An
// address frame carries nextAddress_; the others carry the buffered bytes, at most six after the
// two header bytes. Either way the buffer is empty afterwards.
std::uint8_t TCanDevice::SendStreamFrame(std::uint8_t type) {
  std::uint8_t frame[8] = {kStreamCode, type};
  std::size_t length = 2;
  if (type == kAddressFrame) {
    PutAddress(frame + 2, nextAddress_);
    length = 5;
    bytesInBlock_ = 0;
  } else {
    std::copy_n(streamBuffer_.begin(), bufferCount_, frame + 2);
    length += bufferCount_;
    if (type != kDataFrame) bytesInBlock_ = 0;
  }
  bufferCount_ = 0;
  SendRequest(streamNode_, std::span(frame, length));
  if (type == kDataFrame) return resOk;
  // The reply to an address frame also needs its third byte, the block length read below.
  const std::uint8_t minLength = type == kAddressFrame ? 3 : 2;
  if (!WaitReply(streamNode_, kStreamCode, 1000, minLength)) return resDeviceTimeout;
  const Reply& reply = replies_[Node(streamNode_)];
  const std::uint8_t result = StreamStatusResult(reply[1]);
  if (result != resOk || type != kAddressFrame) return result;
  blockLength_ = reply[2];
  // A block of zero or an odd number of bytes would never end on a word.
  if (blockLength_ == 0 || blockLength_ % 2 != 0) return resServiceNotSupported;
  return resOk;
}

// Sends nothing yet, because the address frame needs the address that comes with the first word.
std::uint8_t TCanDevice::BeginStream(std::uint8_t node, bool, std::uint8_t type) {
  if (streamState_ != kClosed) return resDeviceStateError;
  streamNode_ = node;
  // The step is what the address grows by per word: with type 1, words follow at 100, 102, 104;
  // with type 2, at 100, 101, 102.
  if (type == 1) addressStep_ = 2;
  if (type == 2) addressStep_ = 1;
  streamState_ = kOpened;
  return resOk;
}

// Closes the stream by aborting it and passes on the error that caused this, whatever the abort
// itself brings.
std::uint8_t TCanDevice::FailStream(std::uint8_t result) {
  AbortStream(streamNode_);
  return result;
}

// Buffers one word and sends frames as needed. A full buffer goes out only when another word
// arrives, so the last bytes remain for the final frame. With a block length of 8, the fourth word
// sends six bytes as a data frame, and the fifth sends the remaining two as the block end.
std::uint8_t TCanDevice::PutStreamWord(std::uint8_t, std::int32_t address, std::int32_t value) {
  if (streamState_ != kOpened && streamState_ != kRunning) return resDeviceStateError;
  const auto wordAddress = static_cast<std::uint32_t>(address);
  std::uint8_t result = resOk;
  if (streamState_ == kOpened) {
    nextAddress_ = wordAddress;
    result = SendStreamFrame(kAddressFrame);
    streamState_ = kRunning;
  } else if (wordAddress != nextAddress_) {
    // A jump in the address ends the current run first, which flushes its buffered bytes, and then
    // opens a new run at the new address.
    result = SendStreamFrame(kFinalFrame);
    if (result == resOk) {
      nextAddress_ = wordAddress;
      result = SendStreamFrame(kAddressFrame);
    }
  }
  if (result != resOk) return FailStream(result);
  if (bufferCount_ == streamBuffer_.size() || bytesInBlock_ == blockLength_) {
    // When the buffer is full and the block complete at once, as with a block length of 6, the
    // block end wins, since it also restarts the block count.
    result = SendStreamFrame(bytesInBlock_ == blockLength_ ? kBlockEndFrame : kDataFrame);
    if (result != resOk) return FailStream(result);
  }
  streamBuffer_[bufferCount_++] = static_cast<std::uint8_t>(value);
  streamBuffer_[bufferCount_++] = static_cast<std::uint8_t>(value >> 8);
  bytesInBlock_ += 2;
  nextAddress_ += addressStep_;
  return resOk;
}

std::uint8_t TCanDevice::EndStream(std::uint8_t) {
  if (streamState_ != kOpened && streamState_ != kRunning) return resDeviceStateError;
  // A stream that never got a word has sent nothing, so there is nothing to finish.
  const std::uint8_t result = streamState_ == kRunning ? SendStreamFrame(kFinalFrame) : resOk;
  // Closed even when the final frame failed, so that a new BeginStream is possible.
  streamState_ = kClosed;
  return result;
}

void TCanDevice::AbortStream(std::uint8_t node) {
  const std::uint8_t abort[1] = {kAbortCode};
  SendRequest(node, abort);
  // The answer is not needed: a silent node only costs the two seconds, and the stream is closed
  // regardless.
  WaitReply(node, kAbortReplyCode, 2000);
  streamState_ = kClosed;
}

std::uint8_t TCanDevice::GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength) {
  // Made up locally without asking the node: controller 1 and node 5 give CAN1:5, cut to CAN1 when
  // maxLength is 4.
  name = ("CAN" + std::to_string(controller_) + ":" + std::to_string(node)).substr(0, maxLength);
  return resOk;
}

}  // namespace dalu::server
