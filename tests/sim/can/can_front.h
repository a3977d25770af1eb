#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "tests/sim/controller/controller_model.h"

namespace dalu::sim {

// Faults that a test arms on the CAN side of a simulated controller; the
// counters count down ("the next n requests").
struct CanFaults {
  int silent = 0;       // requests that get no reply at all
  int wrongCode = 0;    // replies whose first byte is not the request's code
  int badStatus = 0;    // erase and stream replies with status $10
  int shortReply = 0;   // replies of the code byte alone
};

// The controller's side of the CAN protocol: one request frame in, reply
// frames out. Transport-free: a bus adapter or a test drives it.
//
//  $10 a0 a1 a2          read   -> $10 0 v0 v1
//  $11 a0 a1 a2 v0 v1    write  -> $11 0
//  $12 a0 a1 a2 v0 v1    flash  -> $12 status
//  $20 a0 a1 a2 / $21 / $22     start / stop / reset -> the code, 0
//  $23 a0 a1 a2          erase  -> $23 1 (erasing), later $23 status
//  $32 1 a0 a1 a2        stream address -> $32 status block-length
//  $32 2 data...         data within a block, no reply
//  $32 3 data... / $32 4 data... block end / final data -> $32 status
//  $25                   abort  -> $22 0
//
// Statuses: 0, $11 protected, $12 bad address, $13 not empty, $14 flash
// error (time-out), $15 more data than the block holds.
class CanController {
public:
  static constexpr int kBlockLength = 16;
  static constexpr int kEraseDelayMs = 20;

  // Sends one reply frame after the delay (0: at once).
  using Sender = std::function<void(std::vector<std::uint8_t> data, int delayMs)>;

  CanController(ControllerModel& model, Sender sender);

  void Receive(std::span<const std::uint8_t> request);
  CanFaults& Faults() { return faults_; }
  // The block length that address frames answer (any value, for tests).
  void SetBlockLength(int length) { blockLength_ = length; }

  struct Counters {
    int requests = 0;
    int streamFrames = 0;
    int aborts = 0;
  };
  const Counters& Seen() const { return seen_; }

private:
  void Reply(std::vector<std::uint8_t> data, int delayMs = 0);
  void Stream(std::span<const std::uint8_t> request);
  std::uint8_t WriteStreamBytes(std::span<const std::uint8_t> bytes);
  std::uint8_t Status(FlashOutcome outcome) const;

  ControllerModel& model_;
  Sender sender_;
  CanFaults faults_;
  Counters seen_;
  int blockLength_ = kBlockLength;
  std::uint32_t streamAddress_ = 0;
  int bytesInBlock_ = 0;
  std::vector<std::uint8_t> pendingByte_;
};

}  // namespace dalu::sim
