#pragma once

#include <cstdint>

namespace dalu::server {

// A device whose streams hold its line for the client that began them. The
// manager aborts the stream when that client goes, so that a client that
// disappears in the middle of a download does not keep the port busy.
class TStreamDevice {
public:
  virtual ~TStreamDevice() = default;
  // Drops an open stream without writing its last block; nothing when no
  // stream is open.
  virtual void AbortStream(std::uint8_t node) = 0;
};

}  // namespace dalu::server
