/*
 * Looks up a typed login ID, ignoring case, in a fixed table of access levels.
 */
#include "shell/user_levels.h"

#include "parameters/parameter_const.h"
#include "platform/rtl/string_list.h"

namespace dalu::shell {
namespace {

using namespace dalu::parameters;

// INSTALL has the DEVELOPER masks and differs only in its ID and password source.
constexpr TUserLevel kUserLevels[] = {
    {"USER", kPasswordIds[0], kUserRead, kUserWrite},
    {"SERVICE", kPasswordIds[1], kServiceRead, kServiceWrite},
    {"DEVELOPER", kPasswordIds[2], kDeveloperRead, kDeveloperWrite},
    {"INSTALL", 0, kDeveloperRead, kDeveloperWrite},
};

}  // namespace

const TUserLevel* FindUserLevel(const std::string& id) {
  for (const TUserLevel& level : kUserLevels) {
    // The result points into the static table, so the caller must not free it.
    if (rtl::SameText(id, level.Id)) return &level;
  }
  return nullptr;
}

}  // namespace dalu::shell
