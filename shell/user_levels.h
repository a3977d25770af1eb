#pragma once

#include <cstdint>
#include <string>

namespace dalu::shell {

// A user ID of the login and the access level it stands for: where its
// password comes from and the masks the parameter model gets.
struct TUserLevel {
  const char* Id;  // upper case; a typed ID is compared after upper-casing
  // The controller parameter whose text is the password; 0: the
  // installation's install password instead (no parameter tree is loaded).
  std::uint16_t PasswordId;
  std::uint16_t ReadMask;
  std::uint16_t WriteMask;

  bool IsInstall() const { return PasswordId == 0; }
};

// The level of a typed ID (any case), or nil for an unknown ID.
const TUserLevel* FindUserLevel(const std::string& id);

}  // namespace dalu::shell
