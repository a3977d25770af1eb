/*
 * Turns device operations into request telegrams and makes the asynchronous link look synchronous.
 * An operation packs its arguments into text, Request builds the telegram, and SendTelegram lists
 * it in pending_ and pumps messages until ReceiveReply, called from the link meanwhile, has put
 * the reply in place of the request. Outputs are written only when the result is resOk. Because
 * messages are pumped, other handlers may run and issue further requests before an operation
 * returns.
 */
#include "devicelink/client_device.h"

#include <algorithm>
#include <array>

#include "devicelink/device_codes.h"
#include "platform/forms/message_pump.h"
#include "platform/rtl/tick_source.h"

namespace dalu::devicelink {
namespace {

// Bottom-boot layouts of the two flash chips; the smaller one has the first
// five sectors only.
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 7> kSectorBounds{{
    {0x0, 0x3FFF},
    {0x4000, 0x5FFF},
    {0x6000, 0x7FFF},
    {0x8000, 0xFFFF},
    {0x10000, 0x1FFFF},
    {0x20000, 0x2FFFF},
    {0x30000, 0x3FFFF},
}};

// GetFlashInfo reads this address to tell the two chips apart.
constexpr std::int32_t kFlashChipAddress = 0x200686;

}  // namespace

// The registered callback holds this object's address, so the device must stay alive for as long
// as the link can deliver replies.
TClientDevice::TClientDevice(TelegramLink& link) : link_(link) {
  clientId_ = link_.RegisterReceiver([this](const TelegramLines& reply) { ReceiveReply(reply); });
}

TClientDevice::~TClientDevice() = default;

void TClientDevice::SendTelegram(TelegramLines& lines) {
  // Wraps from 65535 to 0, which is harmless as long as no two waiting requests share a number.
  ++sequence_;
  StampClientTag(lines, clientId_, sequence_);
  // The entry lives on this stack frame and points to the caller's lines, so it must not stay in
  // pending_ after the return.
  TTelegramEntry entry{&lines, true, sequence_, rtl::TickNow()};
  pending_.push_back(&entry);
  // Takes the entry off the list on every way out, exceptions included.
  struct Unlist {
    std::vector<TTelegramEntry*>& list;
    TTelegramEntry* entry;
    ~Unlist() { list.erase(std::find(list.begin(), list.end(), entry)); }
  } unlist{pending_, &entry};

  // A link that is known to be gone cannot bring a reply: waiting the full
  // time-out for each request would stall a start-up scan for an hour.
  if (!link_.LinkIsClosed()) {
    // The entry is already listed at this point because the link may pump messages while
    // executing, and the reply may then arrive before Execute returns.
    link_.Execute(lines);
    // The time-out counts from before the sending, so time spent in Execute is part of it. A
    // nested request runs inside this pump, and the outer one can notice its own reply only after
    // the nested one has returned.
    forms::PumpUntil([&] { return !entry.pending || link_.LinkIsClosed(); },
                     entry.startTick + kReplyTimeoutMs);
  }
  // Covers a closed link as well as a real time-out; callers see the same result for both.
  if (entry.pending) SetResult(lines, resClientTimeout);
}

void TClientDevice::ReceiveReply(const TelegramLines& reply) {
  const std::uint16_t sequence = SequenceOf(reply);
  // A reply that comes after its request has timed out finds no entry and is dropped. The pending
  // flag keeps a second reply with the same number from overwriting the first.
  for (TTelegramEntry* entry : pending_) {
    if (entry->pending && entry->sequence == sequence) {
      *entry->lines = reply;
      entry->pending = false;
      return;
    }
  }
}

std::uint8_t TClientDevice::Request(std::uint8_t service, std::uint8_t node,
                                    const std::string& arguments, TelegramLines& reply) {
  // The same lines serve as request and reply: SendTelegram overwrites them, so the result read
  // afterwards is the device's or the client time-out.
  reply = BuildRequest(service, node, arguments);
  SendTelegram(reply);
  return ResultOf(reply);
}

std::uint8_t TClientDevice::Request(std::uint8_t service, std::uint8_t node,
                                    const std::string& arguments) {
  TelegramLines reply;
  return Request(service, node, arguments, reply);
}

std::uint8_t TClientDevice::RequestText(std::uint8_t service, std::uint8_t node,
                                        const std::string& arguments, std::string& text,
                                        std::size_t maxLength) {
  TelegramLines reply;
  const std::uint8_t result = Request(service, node, arguments, reply);
  if (result == resOk) text = TextOf(reply, maxLength);
  return result;
}

// On failure the value keeps what the caller had in it, unlike in the base class, which sets it to
// 0.
std::uint8_t TClientDevice::ReadValue(std::uint8_t node, std::int32_t address,
                                      std::int32_t& value) {
  TelegramLines reply;
  const std::uint8_t result = Request(svcReadValue, node, HexValue(address), reply);
  if (result == resOk) value = ValueOf(reply);
  return result;
}

std::uint8_t TClientDevice::WriteValue(std::uint8_t node, std::int32_t address,
                                       std::int32_t value) {
  return Request(svcWriteValue, node, HexArguments({address, value}));
}

std::uint8_t TClientDevice::WriteFlashValue(std::uint8_t node, std::int32_t address,
                                            std::int32_t value) {
  return Request(svcWriteFlashValue, node, HexArguments({address, value}));
}

std::uint8_t TClientDevice::StartProgram(std::uint8_t node, std::int32_t address) {
  return Request(svcStartProgram, node, HexValue(address));
}

std::uint8_t TClientDevice::StopProgram(std::uint8_t node) {
  return Request(svcStopProgram, node, "");
}

std::uint8_t TClientDevice::ResetDevice(std::uint8_t node) {
  return Request(svcResetDevice, node, "");
}

std::uint8_t TClientDevice::EraseSector(std::uint8_t node, std::int32_t address) {
  return Request(svcEraseSector, node, HexValue(address));
}

std::uint8_t TClientDevice::ReadBlock(std::uint8_t node, std::int32_t address,
                                      std::span<std::uint8_t> buffer) {
  TelegramLines reply;
  // The size of the buffer is the number of bytes requested, so the caller chooses the length by
  // sizing the span.
  const auto count = static_cast<std::int32_t>(buffer.size());
  const std::uint8_t result = Request(svcReadBlock, node, HexArguments({address, count}), reply);
  if (result == resOk) ReadBlockData(reply, buffer);
  return result;
}

std::uint8_t TClientDevice::BeginStream(std::uint8_t node, bool toFlash, std::uint8_t itemWidth) {
  // The target letter stands directly before the hexadecimal item width, with F for flash and M
  // otherwise.
  return Request(svcBeginStream, node, (toFlash ? "F" : "M") + HexValue(itemWidth));
}

std::uint8_t TClientDevice::PutStreamWord(std::uint8_t node, std::int32_t address,
                                          std::int32_t value) {
  return Request(svcPutStreamWord, node, HexArguments({address, value}));
}

std::uint8_t TClientDevice::EndStream(std::uint8_t node) { return Request(svcEndStream, node, ""); }

std::uint8_t TClientDevice::GetDeviceName(std::uint8_t node, std::string& name,
                                          std::size_t maxLength) {
  return RequestText(svcGetDeviceName, node, "", name, maxLength);
}

std::uint8_t TClientDevice::ExecuteCommand(std::uint8_t node, const std::string& command,
                                           std::string& answer, std::size_t maxLength) {
  return RequestText(svcCommand, node, command, answer, maxLength);
}

// Has no service of its own: the chip is identified by an ordinary ReadValue and the layout comes
// from the table above. If the read fails, its result is passed on and info stays unchanged.
std::uint8_t TClientDevice::GetFlashInfo(std::uint8_t node, TFlashInfo& info) {
  std::int32_t chip = 0;
  const std::uint8_t result = ReadValue(node, kFlashChipAddress, chip);
  if (result != resOk) return result;
  // The second lowest byte decides: 0x0200 gives 2 and so the large chip, while any other value
  // there selects the small one.
  const bool bigChip = ((chip >> 8) & 0xFF) == 2;
  // Clears what the caller had in it, so that a five-sector chip does not keep old entries in the
  // sectors after them.
  info = TFlashInfo{};
  info.Name = bigChip ? "AM29F200B" : "AM29F100B";
  info.SectorCount = bigChip ? 7 : 5;
  info.ChipSize = bigChip ? 0x40000 : 0x20000;
  for (int i = 0; i < info.SectorCount; ++i) {
    info.Sectors[i].StartAddress = kSectorBounds[i].first;
    info.Sectors[i].EndAddress = kSectorBounds[i].second;
    info.Sectors[i].BootFlag = i == 0 ? 1 : 0;
    info.Sectors[i].EraseMark = 0;
  }
  return resOk;
}

}  // namespace dalu::devicelink
