#pragma once

#include <cstdint>

namespace dalu::server {

// A device whose streams hold its line for the client that began them: the
// device's lane keeps other clients' requests back while a stream is open,
// and aborts the stream when its client goes, so that a client that
// disappears in the middle of a download does not keep the port busy.
class TStreamDevice {
public:
  // A stream whose owner sends nothing for this long is closed by the next
  // request of another client that waits for the line.
  static constexpr std::int64_t kStreamIdleMs = 10000;

  virtual ~TStreamDevice() = default;
  virtual bool StreamOpen() const = 0;
  // Drops an open stream without writing its last block; nothing when no
  // stream is open.
  virtual void AbortStream(std::uint8_t node) = 0;
};

}  // namespace dalu::server
