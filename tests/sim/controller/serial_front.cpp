/*
 * Plays the controller's end of the serial line as a state machine fed one byte at a time. A frame
 * is collected, echoed as a sum and held until the handshake, and then Execute runs it on the
 * model and sends the answer. A stream command leaves a Stream behind, through which later blocks
 * are written until the final byte, a reset or a resync drops it. Apart from a silent echo, which
 * discards the frame, injected faults change only what is sent, so the command or block still
 * takes effect.
 */
#include "tests/sim/controller/serial_front.h"

#include <numeric>

namespace dalu::sim {
namespace {

constexpr std::uint8_t kFrameStart = ':';
// The same byte confirms a frame and opens a block; the current state decides which is meant.
constexpr std::uint8_t kGoOn = '!';
constexpr std::uint8_t kResync = 'U';
constexpr std::uint8_t kResend = 'D';
constexpr std::uint8_t kFinal = 0x99;
constexpr std::uint8_t kBlockBadAddress = 0x84;

std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// Programming and erasing report a timeout with different codes, so the caller passes its own.
std::uint16_t FlashStatus(FlashOutcome outcome, std::uint16_t timeout) {
  switch (outcome) {
    case FlashOutcome::Ok: return 0;
    case FlashOutcome::NotEmpty: return 0x8001;
    case FlashOutcome::Timeout: return timeout;
    case FlashOutcome::Protected: return 0x8008;
    case FlashOutcome::BadAddress: return 0x8010;
  }
  return 0x8010;
}

std::uint8_t BlockStatus(FlashOutcome outcome) {
  switch (outcome) {
    case FlashOutcome::Ok: return 0;
    case FlashOutcome::NotEmpty: return 0x81;
    case FlashOutcome::Timeout: return 0x82;
    case FlashOutcome::Protected: return 0x88;
    case FlashOutcome::BadAddress: return kBlockBadAddress;
  }
  return kBlockBadAddress;
}

}  // namespace

SerialController::SerialController(ControllerModel& model, Sender sender)
    : model_(model), sender_(std::move(sender)) {}

// Uses up one armed fault. Because it counts down when asked, it must be called only where the
// fault would really apply. An int variable selects this overload, a received byte the other one.
bool SerialController::Take(int& counter) {
  if (counter <= 0) return false;
  --counter;
  return true;
}

void SerialController::Receive(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) Take(byte);
}

void SerialController::Take(std::uint8_t byte) {
  // Runs of "U" are counted before the state is looked at, so they are noticed inside frames and
  // blocks too. Until the run is long enough, each "U" is also handled as an ordinary byte of the
  // current state.
  if (byte == kResync) {
    ++uRun_;
  } else {
    if (uRun_ > 0) seen_.lastURun = uRun_;
    uRun_ = 0;
  }
  // The test for equality makes a longer run count as one resync: the bytes after it find the Idle
  // state, which ignores them, while the run's length keeps growing for lastURun.
  if (uRun_ == kResyncRun) {
    ++seen_.resyncs;
    state_ = State::Idle;
    stream_.reset();
    return;
  }
  switch (state_) {
    case State::Idle:
      if (byte == kFrameStart) {
        frame_.clear();
        state_ = State::Frame;
      } else if ((byte == kGoOn || byte == kResend) && stream_) {
        resendBlock_ = byte == kResend;
        state_ = State::BlockLength;
      } else if (byte == kFinal) {
        ++seen_.finals;
        // The status has to be read before the stream is dropped on the next line.
        const std::uint8_t status = stream_ ? stream_->runStatus : kBlockBadAddress;
        stream_.reset();
        Send({status}, faults_.answerDelayMs);
      }
      break;
    case State::Frame:
      frame_.push_back(byte);
      if (frame_.size() < 6) break;
      ++seen_.frames;
      // The frame is forgotten here, so a "!" that follows does not execute it.
      if (Take(faults_.silentEcho)) {
        state_ = State::Idle;
        break;
      }
      Send({static_cast<std::uint8_t>(Sum(frame_) + (Take(faults_.wrongEcho) ? 1 : 0))}, faults_.echoDelayMs);
      state_ = State::Handshake;
      break;
    case State::Handshake:
      // Idle is the default outcome: a byte other than the three below drops the frame without an
      // answer.
      state_ = State::Idle;
      if (byte == kGoOn) {
        Execute();
      } else if (byte == kFrameStart) {
        frame_.clear();
        state_ = State::Frame;
      } else if (byte == kResync) {
        ++seen_.handshakesU;
      }
      break;
    case State::BlockLength:
      blockLength_ = byte;
      block_.clear();
      seen_.blockSizes.push_back(byte);
      // An empty block has no data byte that could finish it later, so it is finished here.
      if (blockLength_ == 0) FinishBlock();
      else state_ = State::BlockData;
      break;
    case State::BlockData:
      block_.push_back(byte);
      if (block_.size() == blockLength_) FinishBlock();
      break;
  }
}

void SerialController::Execute() {
  const std::uint32_t address = static_cast<std::uint32_t>(frame_[1] << 16 | frame_[2] << 8 | frame_[3]);
  const auto data = static_cast<std::uint16_t>(frame_[4] << 8 | frame_[5]);
  const std::uint16_t reply = Command(frame_[0], address, data);
  // The command has already run by now; only its answer is lost.
  if (Take(faults_.silentAnswer)) return;
  const auto high = static_cast<std::uint8_t>(reply >> 8);
  const auto low = static_cast<std::uint8_t>(reply);
  const auto sum = static_cast<std::uint8_t>(high + low + (Take(faults_.wrongAnswerSum) ? 1 : 0));
  Send({high, low, sum}, faults_.answerDelayMs);
}

std::uint16_t SerialController::Command(std::uint8_t command, std::uint32_t address, std::uint16_t data) {
  switch (command) {
    case 0x00: return model_.ReadWord(address);
    case 0x04: model_.WriteWord(address, data); return 0;
    case 0x06: return FlashStatus(model_.ProgramWord(address, data), 0x8002);
    case 0x08: return FlashStatus(model_.EraseSector(address), 0x8004);
    case 0x09: model_.Stop(); return 0;
    case 0x0C: model_.Start(address); return 0;
    case 0xFF:
      model_.Reset();
      stream_.reset();
      return 0;
    case 0x14:
    case 0x16:
      // A new stream replaces one that is still open and starts with status 0. Setting both
      // addresses alike lets a resend before the first block write at the start address.
      stream_ = Stream{command == 0x16, address, address};
      // An injected length changes only this answer; blocks are taken at whatever length their own
      // length byte gives.
      return static_cast<std::uint16_t>(faults_.blockLength.value_or(kBlockLength));
    default: return 0xFFFF;
  }
}

void SerialController::FinishBlock() {
  state_ = State::Idle;
  if (resendBlock_) ++seen_.resends;
  else ++seen_.blocks;
  // The block is written before any fault is looked at. If both block faults are armed, the short
  // answer goes first and the wrong sum stays armed for a later block.
  const std::uint8_t status = WriteBlock(resendBlock_);
  const std::uint8_t sum = Sum(block_);
  if (Take(faults_.shortBlockAnswer)) {
    Send({status}, faults_.answerDelayMs);
  } else if (Take(faults_.wrongBlockSum)) {
    Send({0, static_cast<std::uint8_t>(sum + 1)}, faults_.answerDelayMs);
  } else {
    Send({status, sum}, faults_.answerDelayMs);
  }
}

// Writes the block at the stream's address (a resend at the last block's
// start) and moves the address on.
std::uint8_t SerialController::WriteBlock(bool resend) {
  if (!stream_) return kBlockBadAddress;
  Stream& stream = *stream_;
  const std::uint32_t start = resend ? stream.blockStart : stream.address;
  stream.blockStart = start;
  // The address moves on even when writing fails. After four bytes at 0x84000 the next block goes
  // to 0x84004, while a resend goes back to 0x84000.
  stream.address = start + static_cast<std::uint32_t>(block_.size());
  // An odd length sets an error before the loop, so nothing of the block is written.
  std::uint8_t status = block_.size() % 2 == 0 ? 0 : kBlockBadAddress;
  for (std::size_t i = 0; status == 0 && i + 1 < block_.size(); i += 2) {
    const std::uint32_t address = start + static_cast<std::uint32_t>(i);
    // Block data comes low byte first, unlike the frame: 0x34, 0x12 gives 0x1234.
    const auto word = static_cast<std::uint16_t>(block_[i] | block_[i + 1] << 8);
    if (!stream.toFlash) {
      if (!model_.WriteWord(address, word)) status = kBlockBadAddress;
    } else if (!(resend && model_.ReadWord(address) == word)) {
      status = BlockStatus(model_.ProgramWord(address, word));
    }
  }
  // The first error stays until the end of the run; later good blocks or resends do not clear it.
  if (status != 0 && stream.runStatus == 0) stream.runStatus = status;
  return status;
}

}  // namespace dalu::sim
