#pragma once

#include <cstdint>
#include <vector>

#include "server/serial_port.h"
#include "server/server_device.h"
#include "server/stream_owner.h"

namespace dalu::server {

// The server's serial device: one controller on one COM port, installed at
// the address of the port number (the node argument is ignored).
//
// A transaction: ":" cmd a23..16 a15..8 a7..0 d15..8 d7..0; the controller
// echoes the sum of the six bytes after ":"; the server answers "!" when the
// echo matches, else "U" ($23); the controller answers hi lo (hi+lo).
// Streams send blocks "!" len bytes (resent as "D" len bytes) answered by
// status and sum, end each run with $99, and resynchronise after an error
// with 255 "U".
class TCommDevice : public TAbstractDevice, public TStreamDevice {
public:
  static constexpr std::int64_t kEchoWaitMs = 1000;
  static constexpr std::int64_t kBusyWaitMs = 5000;
  static constexpr std::int64_t kBlockAnswerWaitMs = 9000;
  static constexpr std::int64_t kResendWaitMs = 3000;
  static constexpr std::int64_t kFinalWaitMs = 3000;
  static constexpr std::int64_t kResyncDrainMs = 1000;
  static constexpr int kMaxResends = 3;
  static constexpr int kResyncBytes = 255;

  // Opens the port at 9600 baud, 8N1; raises EDeviceError "can not open COM"n.
  explicit TCommDevice(std::uint8_t port);

  void SetTrace(TTraceSink sink) override;
  std::uint8_t ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value) override;
  std::uint8_t WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t WriteFlashValue(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t StartProgram(std::uint8_t node, std::int32_t address) override;
  std::uint8_t StopProgram(std::uint8_t node) override;
  std::uint8_t ResetDevice(std::uint8_t node) override;
  std::uint8_t EraseSector(std::uint8_t node, std::int32_t address) override;
  std::uint8_t ReadBlock(std::uint8_t node, std::int32_t address, std::span<std::uint8_t> buffer) override;
  std::uint8_t WriteBlock(std::uint8_t node, std::int32_t address, std::span<const std::uint8_t> buffer) override;
  std::uint8_t BeginStream(std::uint8_t node, bool toFlash, std::uint8_t type) override;
  std::uint8_t PutStreamWord(std::uint8_t node, std::int32_t address, std::int32_t value) override;
  std::uint8_t EndStream(std::uint8_t node) override;
  std::uint8_t GetDeviceName(std::uint8_t node, std::string& name, std::size_t maxLength) override;
  void AbortStream(std::uint8_t node) override;
  bool StreamOpen() const override { return streamState_ != 0; }

  bool Busy() const { return busy_; }
  std::uint8_t StreamState() const { return streamState_; }

private:
  // One command: waits for the port to be free, runs one transaction.
  std::uint8_t Command(std::uint8_t command, std::int32_t address, std::int32_t data, std::int64_t waitMs,
                       std::uint16_t& reply);
  std::uint8_t Transaction(std::uint8_t command, std::uint32_t address, std::uint32_t data,
                           std::uint16_t& reply, std::int64_t waitMs);
  // Waits while the port is busy (closing a stream left idle too long).
  bool WaitFree();
  std::uint8_t AddressCommand();
  std::uint8_t SendBlock();
  std::uint8_t WaitBlockAnswer();
  std::uint8_t FinalFlush();
  void SendFrame(std::uint8_t kind, std::span<const std::uint8_t> block);
  void Resynchronise();
  // A stream error: resynchronise and answer the error.
  std::uint8_t StreamFailed(std::uint8_t result);

  TSerialPort port_;
  std::uint8_t portNumber_;
  std::int64_t deadline_ = 0;
  bool busy_ = false;
  bool inTransaction_ = false;
  std::uint8_t streamState_ = 0;
  std::uint32_t nextAddress_ = 0;
  std::uint16_t addressStep_ = 2;
  std::uint8_t streamCommand_ = 0x16;
  std::vector<std::uint8_t> blockBuffer_;
  std::uint16_t blockLength_ = 0;
  std::vector<std::uint8_t> lastBlock_;
  std::uint8_t blockSum_ = 0;
  bool answerPending_ = false;
  int resendCount_ = 0;
  std::int64_t lastStreamActivity_ = 0;
};

}  // namespace dalu::server
