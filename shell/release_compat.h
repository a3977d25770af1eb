#pragma once

#include <array>
#include <optional>
#include <string>

namespace dalu::shell {

// A controller software version and the PC release to use with it.
struct TReleaseCompat {
  const char* Controller;
  const char* PcRelease;
};

inline constexpr std::array<TReleaseCompat, 19> ReleaseCompatTable = {{
    {"R1.3.1", "Release 1.3.1"},   {"R1.3.2", "Release 1.3.2"},   {"R1.3.3", "Release 1.3.3"},
    {"R1.3.4", "Release 1.3.4"},   {"R1.3.5", "Release 1.3.5"},   {"R1.3.6", "Release 1.3.6"},
    {"R1.3.7", "Release 1.3.7"},   {"R1.3.8", "Release 1.3.8"},   {"R1.3.9", "Release 1.3.9"},
    {"R1.3.10", "Release 1.3.10"}, {"R1.3.11", "Release 1.3.11"}, {"R1.4.1", "Release 1.3.9"},
    {"R1.4.2", "Release 1.3.9"},   {"R1.4.3", "Release 1.3.9"},   {"R1.4.4", "Release 1.3.9"},
    {"R1.4.5", "Release 1.3.9"},   {"R1.4.6", "Release 1.3.9"},   {"R1.4.7", "Release 1.3.10"},
    {"R1.4.8", "Release 1.3.11"},
}};

// The PC release to propose for a controller's software version, or
// nothing when this program suits it: the versions this program was made
// for and those missing from the table.
std::optional<std::string> ReleaseToUse(const std::string& controllerVersion);

// The question whether to log in to a controller that wants `pcRelease`.
std::string ReleaseQuestion(const std::string& pcRelease);

}  // namespace dalu::shell
