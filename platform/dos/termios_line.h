#pragma once

#include <memory>
#include <string>

#include "platform/dos/line_settings.h"
#include "platform/dos/serial_line.h"

namespace dalu::dos {

// A serial line on a Linux terminal device: raw mode, non-blocking, opened
// exclusively, DTR and RTS low. The line's settings from before the open are saved and put
// back by Close (and by the destructor, whatever happened).
class TermiosLine : public SerialLine {
public:
  // Opens `devicePath` and sets it to `settings`; throws rtl::Exception with
  // the system's reason.
  TermiosLine(const std::string& devicePath, const LineSettings& settings);
  ~TermiosLine() override;
  TermiosLine(const TermiosLine&) = delete;
  TermiosLine& operator=(const TermiosLine&) = delete;

  std::size_t Receive(std::span<std::uint8_t> into) override;
  std::size_t Transmit(std::span<const std::uint8_t> bytes) override;
  void Wait(bool wantTransmit, std::int64_t timeoutMs) override;
  void Close() override;

private:
  void Configure(const LineSettings& settings);

  struct SavedState;
  int fd_ = -1;
  std::unique_ptr<SavedState> saved_;
};

}  // namespace dalu::dos
