/*
 * Pins the exact mapping from a controller's version string to the PC release proposed for it, and
 * the wording of the question that names that release.
 */
#include "shell/release_compat.h"

#include <gtest/gtest.h>

namespace dalu::shell {
namespace {

TEST(ReleaseCompat, ProposesTheReleaseOfTheFirstMatchingRow) {
  const struct {
    std::string controller;
    // nullopt means that no release is proposed. The match is exact and case-sensitive: "r1.4.3"
    // and "R1.4.3 " miss although "R1.4.3" is a row, and "R1.3.1x" shows that a matching prefix is
    // not enough.
    std::optional<std::string> pcRelease;
  } cases[] = {
      {"R1.3.1", "Release 1.3.1"},    {"R1.3.9", "Release 1.3.9"},    {"R1.3.11", "Release 1.3.11"},
      {"R1.4.1", "Release 1.3.9"},    {"R1.4.3", "Release 1.3.9"},    {"R1.4.6", "Release 1.3.9"},
      {"R1.4.7", "Release 1.3.10"},   {"R1.4.8", "Release 1.3.11"},
      // The releases this program was made for, and versions the table does
      // not know, ask nothing.
      {"R1.3.12", std::nullopt},      {"R1.4.9", std::nullopt},       {"R1.5.0", std::nullopt},
      {"", std::nullopt},             {"r1.4.3", std::nullopt},       {"R1.4.3 ", std::nullopt},
      {"R1.3.1x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReleaseToUse(c.controller), c.pcRelease) << c.controller;
}

TEST(ReleaseCompat, TheQuestionNamesTheRelease) {
  EXPECT_EQ(ReleaseQuestion("Release 1.3.9"),
            "Controller and PC software version are not compatible. Use Corvak-Dalu Release 1.3.9 or reinstall the "
            "controller's software. Do you want to continue anyway?");
}

}  // namespace
}  // namespace dalu::shell
