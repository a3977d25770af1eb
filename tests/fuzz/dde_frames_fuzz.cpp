// Any bytes as the stream of a DDE connection, cut into chunks at the
// positions the input's first byte chooses: the decoder never fails
// otherwise than by saying Malformed, and what it decodes encodes back to
// exactly the bytes it took.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dde/wire.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 16;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  dalu::dde::MessageDecoder decoder;
  std::string reencoded;
  bool malformed = false;
  for (std::size_t at = 0; at < stream.size() && !malformed; at += chunk) {
    decoder.Append(stream.substr(at, chunk));
    dalu::dde::Message message;
    for (;;) {
      const auto status = decoder.Next(message);
      if (status == dalu::dde::MessageDecoder::Status::NeedMore) break;
      if (status == dalu::dde::MessageDecoder::Status::Malformed) {
        malformed = true;
        break;
      }
      Check(message.payload.size() <= dalu::dde::kMaxPayloadLength);
      reencoded += dalu::dde::EncodeMessage(message.type, message.payload);
    }
  }
  Check(stream.starts_with(reencoded));
  if (!malformed) Check(reencoded.size() + decoder.Buffered() == stream.size());
  return 0;
}
