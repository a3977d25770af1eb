#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "tests/sim/controller/controller_model.h"

namespace dalu::sim {

// Faults that a test arms on the serial side of a simulated controller. The
// counters count down: "the next n times". Delays apply to every answer while
// they are set.
struct SerialFaults {
  int wrongEcho = 0;         // frames echoed with a wrong check sum
  int silentEcho = 0;        // frames that get no echo at all
  int wrongAnswerSum = 0;    // answers whose check byte is wrong
  int silentAnswer = 0;      // transactions that get no answer after "!"
  int wrongBlockSum = 0;     // block answers with status 0 and a wrong sum
  int shortBlockAnswer = 0;  // block answers of a single byte
  int echoDelayMs = 0;       // the echo goes out this late
  int answerDelayMs = 0;     // answers (and block answers) go out this late
  // The block length that the stream address commands answer, for any value
  // (odd, 0, 256 and more); unset: the controller's own, kBlockLength.
  std::optional<int> blockLength;
};

// The controller's side of the serial line protocol, fed with the bytes that
// arrive and answering through a sender. Transport-free: a pseudo-terminal
// link or a test drives it.
//
//  request    ":" cmd a23..16 a15..8 a7..0 d15..8 d7..0
//  echo       the sum of the six bytes after ":" (mod 256)
//  handshake  "!" goes on, "U" drops the frame
//  answer     hi lo (hi+lo mod 256)
//
// Commands: $00 read, $04 write, $06 program flash (status 0, $8001 not
// empty, $8002 timeout, $8008 protected, $8010 bad address), $0C start,
// $09 stop, $08 erase sector (0, $8004 timeout, $8008 protected, $8010),
// $FF reset, $16 and $14 stream to flash or memory (answer: block length).
// In a stream: "!" len bytes -> status sum; "D" len bytes resends the last
// block (rewound to its start; words that already hold the data count as
// written); $99 ends the run -> one status byte. Block statuses: 0, $81 not
// empty, $82 timeout, $88 protected, $84 bad address or no stream. A run of
// kResyncRun "U" bytes in any state drops what is under way, stream included.
class SerialController {
public:
  static constexpr int kBlockLength = 64;
  static constexpr int kResyncRun = 32;

  // Sends bytes back after the delay (0: at once).
  using Sender = std::function<void(std::vector<std::uint8_t> bytes, int delayMs)>;

  SerialController(ControllerModel& model, Sender sender);

  void Receive(std::span<const std::uint8_t> bytes);
  SerialFaults& Faults() { return faults_; }

  // What the controller saw, for tests that check the framing.
  struct Counters {
    int frames = 0;        // request frames complete
    int handshakesU = 0;   // frames dropped by "U"
    int blocks = 0;        // "!" blocks
    int resends = 0;       // "D" blocks
    int finals = 0;        // $99
    int resyncs = 0;       // runs of "U"
    int lastURun = 0;      // length of the last run of "U" that has ended
    std::vector<int> blockSizes;  // length byte of every block and resend
  };
  const Counters& Seen() const { return seen_; }
  bool InStream() const { return stream_.has_value(); }

private:
  enum class State { Idle, Frame, Handshake, BlockLength, BlockData };

  struct Stream {
    bool toFlash;
    std::uint32_t address;       // where the next block goes
    std::uint32_t blockStart;    // where the last block went
    std::uint8_t runStatus = 0;  // first error of the run
  };

  void Take(std::uint8_t byte);
  void Execute();
  std::uint16_t Command(std::uint8_t command, std::uint32_t address, std::uint16_t data);
  void FinishBlock();
  std::uint8_t WriteBlock(bool resend);
  void Send(std::vector<std::uint8_t> bytes, int delayMs) { sender_(std::move(bytes), delayMs); }
  static bool Take(int& counter);

  ControllerModel& model_;
  Sender sender_;
  SerialFaults faults_;
  Counters seen_;
  State state_ = State::Idle;
  std::vector<std::uint8_t> frame_;
  bool resendBlock_ = false;
  std::size_t blockLength_ = 0;
  std::vector<std::uint8_t> block_;
  std::optional<Stream> stream_;
  int uRun_ = 0;
};

}  // namespace dalu::sim
