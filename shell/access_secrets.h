#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace dalu::shell {

// The installation's two access secrets: the install password (the INSTALL
// login) and the developer access code (a [Defaults] value that stands for
// "Developer"). They are kept in SECRETS.INI in the program directory,
// section [Access], as "salt:hash" in hexadecimal: SHA-256 over the salt's
// bytes followed by the secret's bytes. scripts/set-secret writes them. A
// typed text is hashed with the stored salt and compared with the stored
// hash; the secrets themselves are never held, shown or logged.
class TAccessSecrets {
public:
  static constexpr const char* kFileName = "SECRETS.INI";
  static constexpr const char* kSection = "Access";
  static constexpr const char* kInstallPasswordKey = "InstallPassword";
  static constexpr const char* kDeveloperCodeKey = "DeveloperCode";

  // The secrets of that file. A missing or unreadable file, one that group
  // or others may write, and a key that is missing or not "salt:hash" leave
  // that secret unset: no text matches it.
  static TAccessSecrets Load(const std::filesystem::path& file);
  // SECRETS.INI of the program directory.
  static TAccessSecrets LoadInstalled();

  bool IsInstallPassword(const std::string& text) const;
  bool IsDeveloperCode(const std::string& text) const;

private:
  struct SaltedHash {
    std::string salt;
    std::string hash;
    bool Matches(const std::string& text) const;
  };
  static std::optional<SaltedHash> Parse(const std::string& value);

  std::optional<SaltedHash> installPassword_;
  std::optional<SaltedHash> developerCode_;
};

}  // namespace dalu::shell
