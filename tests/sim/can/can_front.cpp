/*
 * Decodes one request frame at a time, carries it out on the controller model and passes the reply
 * frames to the sender. Receive dispatches on the first byte and drops frames too short for their
 * code. Streaming spans several frames: an address frame sets the position, and later data frames
 * advance it through shared block state. Armed faults are used up along the way, some before the
 * model is touched and some as the reply leaves.
 */
#include "tests/sim/can/can_front.h"

#include <utility>

namespace dalu::sim {
namespace {

// Needs at least three bytes, which callers check beforehand; 34 12 00 gives 0x1234.
std::uint32_t Address(std::span<const std::uint8_t> bytes) {
  return bytes[0] | (bytes[1] << 8) | (std::uint32_t(bytes[2]) << 16);
}

std::uint16_t Word(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint16_t>(low | (high << 8));
}

bool Take(int& counter) {
  if (counter <= 0) return false;
  --counter;
  return true;
}

constexpr std::uint8_t kStreamCode = 0x32;
constexpr std::uint8_t kBadStatus = 0x10;

}  // namespace

CanController::CanController(ControllerModel& model, Sender sender)
    : model_(model), sender_(std::move(sender)) {}

std::uint8_t CanController::Status(FlashOutcome outcome) const {
  switch (outcome) {
    case FlashOutcome::Ok: return 0;
    case FlashOutcome::Protected: return 0x11;
    case FlashOutcome::BadAddress: return 0x12;
    case FlashOutcome::NotEmpty: return 0x13;
    case FlashOutcome::Timeout: return 0x14;
  }
  return 0x14;
}

// Both faults count reply frames, not requests, so an erase with its two replies can use up two.
// Flipping the top bit turns code 0x21 into 0xA1.
void CanController::Reply(std::vector<std::uint8_t> data, int delayMs) {
  if (Take(faults_.shortReply)) data.resize(1);
  if (Take(faults_.wrongCode)) data[0] ^= 0x80;
  sender_(std::move(data), delayMs);
}

void CanController::Receive(std::span<const std::uint8_t> request) {
  if (request.empty()) return;
  ++seen_.requests;
  // Stream data frames get no reply anyway, so they must not use up a silent fault. A silenced
  // request returns before the switch and leaves the model unchanged, though it is still counted
  // as seen.
  const bool isDataFrame = request[0] == kStreamCode && request.size() >= 2 && request[1] == 2;
  if (!isDataFrame && Take(faults_.silent)) return;
  const std::uint8_t code = request[0];
  const bool addressed = request.size() >= 4;
  switch (code) {
    case 0x10:
      if (!addressed) return;
      {
        const std::uint16_t value = model_.ReadWord(Address(request.subspan(1)));
        Reply({code, 0, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
      }
      return;
    case 0x11:
    case 0x12:
      if (request.size() < 6) return;
      {
        const std::uint32_t address = Address(request.subspan(1));
        const std::uint16_t value = Word(request[4], request[5]);
        const std::uint8_t status =
            code == 0x11 ? (model_.WriteWord(address, value) ? 0 : 0x12)
                         : Status(model_.ProgramWord(address, value));
        Reply({code, status});
      }
      return;
    case 0x20:
      if (!addressed) return;
      model_.Start(Address(request.subspan(1)));
      Reply({code, 0});
      return;
    case 0x21:
      model_.Stop();
      Reply({code, 0});
      return;
    case 0x22:
      model_.Reset();
      Reply({code, 0});
      return;
    case 0x23:
      if (!addressed) return;
      {
        // An armed bad status replaces the erase, so the sector keeps its contents. Otherwise the
        // model erases at once and just the final status is delayed.
        const std::uint8_t status = Take(faults_.badStatus)
                                        ? kBadStatus
                                        : Status(model_.EraseSector(Address(request.subspan(1))));
        Reply({code, 1});
        Reply({code, status}, kEraseDelayMs);
      }
      return;
    case kStreamCode:
      Stream(request);
      return;
    case 0x25:
      ++seen_.aborts;
      bytesInBlock_ = 0;
      pendingByte_.clear();
      Reply({0x22, 0});
      return;
    default:
      return;
  }
}

std::uint8_t CanController::WriteStreamBytes(std::span<const std::uint8_t> bytes) {
  std::uint8_t status = 0;
  for (std::uint8_t byte : bytes) {
    // The count runs across the frames of a block. With a length of 4 the fifth byte stops here,
    // after two words have already been stored.
    if (++bytesInBlock_ > blockLength_) return 0x15;
    pendingByte_.push_back(byte);
    // A word may be split between frames, so an odd byte waits here for its partner.
    if (pendingByte_.size() < 2) continue;
    const std::uint16_t word = Word(pendingByte_[0], pendingByte_[1]);
    pendingByte_.clear();
    if (model_.InFlash(streamAddress_)) {
      const std::uint8_t result = Status(model_.ProgramWord(streamAddress_, word));
      // The first failure is the one reported; later words are still attempted.
      if (status == 0) status = result;
    } else {
      model_.WriteWord(streamAddress_, word);
    }
    streamAddress_ += 2;
  }
  return status;
}

void CanController::Stream(std::span<const std::uint8_t> request) {
  if (request.size() < 2) return;
  ++seen_.streamFrames;
  const std::uint8_t type = request[1];
  const auto payload = request.subspan(2);
  if (type == 1) {
    if (payload.size() < 3) return;
    streamAddress_ = Address(payload);
    bytesInBlock_ = 0;
    pendingByte_.clear();
    const std::uint8_t status = Take(faults_.badStatus) ? kBadStatus : 0;
    Reply({kStreamCode, status, static_cast<std::uint8_t>(blockLength_)});
    return;
  }
  const std::uint8_t status = WriteStreamBytes(payload);
  if (type == 2) return;
  // The address is kept, so a following block continues where this one ended without a new address
  // frame.
  bytesInBlock_ = 0;
  Reply({kStreamCode, Take(faults_.badStatus) ? kBadStatus : status});
}

}  // namespace dalu::sim
