/*
 * Decides whether a controller's version calls for another PC release, and words the question that
 * proposes it.
 */
#include "shell/release_compat.h"

namespace dalu::shell {
namespace {

// The controller releases this program was made for.
constexpr const char* kOwnReleases[] = {"R1.3.12", "R1.4.9"};

}  // namespace

// Versions must match as whole texts, so "R1.3.1" is not taken for "R1.3.12". "R1.4.2" gives
// "Release 1.3.9", while "R1.4.9" and an unlisted version give nothing.
std::optional<std::string> ReleaseToUse(const std::string& controllerVersion) {
  for (const char* own : kOwnReleases) {
    if (controllerVersion == own) return std::nullopt;
  }
  for (const TReleaseCompat& row : ReleaseCompatTable) {
    if (controllerVersion == row.Controller) return row.PcRelease;
  }
  return std::nullopt;
}

// The argument already contains the word "Release", as in the table.
std::string ReleaseQuestion(const std::string& pcRelease) {
  return "Controller and PC software version are not compatible. Use Corvak-Dalu " + pcRelease +
         " or reinstall the controller's software. Do you want to continue anyway?";
}

}  // namespace dalu::shell
