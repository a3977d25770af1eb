/*
 * Completes test records with the checksum that makes all their bytes add up to 0 modulo 256; for
 * ":0100100012" the sum 0x23 gives DD.
 */
#include "tests/devicelink/hex_test_files.h"

#include <cstdio>

namespace dalu::devicelink::test {

std::string Record(const std::string& withoutChecksum) {
  unsigned sum = 0;
  for (std::size_t i = 1; i + 1 < withoutChecksum.size(); i += 2)
    sum += static_cast<unsigned>(std::stoul(withoutChecksum.substr(i, 2), nullptr, 16));
  char checksum[3];
  // The outer mask turns 0x100 into 00 when the sum's low byte is 0.
  std::snprintf(checksum, sizeof checksum, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return withoutChecksum + checksum;
}

}  // namespace dalu::devicelink::test
