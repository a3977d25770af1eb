#pragma once

#include <string>

namespace dalu::devicelink::test {

// A record line from ":" and its digits, with the checksum appended.
std::string Record(const std::string& withoutChecksum);

}  // namespace dalu::devicelink::test
