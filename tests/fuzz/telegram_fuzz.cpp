// Any bytes as the text of a received telegram: splitting keeps every line
// (and the lines come back unchanged through the transport form), and
// reading the reply's fields fails only with the conversion error.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "devicelink/telegram.h"
#include "platform/rtl/exception.h"

namespace {

using dalu::devicelink::TelegramLines;

void Check(bool holds) {
  if (!holds) std::abort();
}

template <typename Read>
void ReadingFailsOnlyByConversion(Read read) {
  try {
    read();
  } catch (const dalu::rtl::EConvertError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TelegramLines lines = dalu::devicelink::SplitTransportText(text);
  for (const std::string& line : lines)
    Check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  Check(dalu::devicelink::SplitTransportText(dalu::devicelink::TransportText(lines)) == lines);

  ReadingFailsOnlyByConversion([&] { dalu::devicelink::ResultOf(lines); });
  ReadingFailsOnlyByConversion([&] { dalu::devicelink::ValueOf(lines); });
  ReadingFailsOnlyByConversion([&] { dalu::devicelink::ClientIdOf(lines); });
  ReadingFailsOnlyByConversion([&] { dalu::devicelink::SequenceOf(lines); });
  ReadingFailsOnlyByConversion([&] {
    std::vector<std::uint8_t> block(size % 400);
    dalu::devicelink::ReadBlockData(lines, block);
  });
  Check(dalu::devicelink::TextOf(lines, 255).size() <= 255);
  dalu::devicelink::HandlerNumberOf(lines);
  return 0;
}
