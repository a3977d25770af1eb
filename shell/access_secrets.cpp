/*
 * Loads two salted hashes from an INI file and tests typed text against them. Load reads the file
 * under its ownership and size checks, then looks up and parses each key separately, so a bad
 * entry does not affect the other. Whatever fails on the way ends as an empty optional, which
 * refuses all text, even an empty one.
 */
#include "shell/access_secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include <QByteArray>
#include <QCryptographicHash>

#include "platform/profile/ini_document.h"
#include "platform/rtl/program_dir.h"

namespace dalu::shell {
namespace {

// Far more than two keys need; a larger file is not ours.
constexpr off_t kMaxFileSize = 64 * 1024;
// SHA-256 yields 32 bytes, written as two digits each.
constexpr std::size_t kHashHexDigits = 64;

// Bytes need whole pairs of digits, and an empty text is refused so that an entry without a salt
// does not count.
bool IsHexText(const std::string& text) {
  if (text.empty() || text.size() % 2 != 0) return false;
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// The hash in lower-case hexadecimal.
std::string HashHex(const QByteArray& salt, const std::string& text) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(salt);
  hash.addData(Bytes(text));
  return hash.result().toHex().toStdString();
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every character is compared, whatever the first difference: the time a
// refusal takes tells nothing about the hash.
bool SameDigest(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Differing bits accumulate and are never cleared: 'a' against 'b' leaves 0x03, whatever
  // follows.
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// The file's text, or nothing when it cannot be read or anyone but its
// owner may change it (a secret that others can replace is no secret).
std::optional<std::string> ReadGuardedFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat status {};
  // The checks use the open descriptor, so they apply to the very file that is read even if the
  // path is replaced meanwhile. Mode 0644 passes; 0664 fails on the group's write bit.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
      status.st_size <= kMaxFileSize) {
    std::string content(static_cast<std::size_t>(status.st_size), '\0');
    // A short read counts as a failure, so a partial text is never parsed.
    if (::read(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size())) text = std::move(content);
  }
  ::close(fd);
  return text;
}

}  // namespace

TAccessSecrets TAccessSecrets::Load(const std::filesystem::path& file) {
  TAccessSecrets secrets;
  const std::optional<std::string> text = ReadGuardedFile(file);
  if (!text) return secrets;
  const profile::IniDocument document(*text);
  const auto secret = [&](const char* key) -> std::optional<SaltedHash> {
    const std::optional<std::string> value = document.Value(kSection, key);
    return value ? Parse(*value) : std::nullopt;
  };
  secrets.installPassword_ = secret(kInstallPasswordKey);
  secrets.developerCode_ = secret(kDeveloperCodeKey);
  return secrets;
}

TAccessSecrets TAccessSecrets::LoadInstalled() { return Load(rtl::ProgramFile(kFileName)); }

std::optional<TAccessSecrets::SaltedHash> TAccessSecrets::Parse(const std::string& value) {
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos) return std::nullopt;
  // The hash is lowered because SameDigest compares characters and HashHex writes lower case. The
  // salt can stay as it is, since decoding accepts both cases. A second colon would land in the
  // hash and fail the digit test.
  SaltedHash parsed{value.substr(0, colon), LowerCase(value.substr(colon + 1))};
  if (!IsHexText(parsed.salt) || !IsHexText(parsed.hash) || parsed.hash.size() != kHashHexDigits) return std::nullopt;
  return parsed;
}

bool TAccessSecrets::SaltedHash::Matches(const std::string& text) const {
  // The salt enters the hash as decoded bytes: "0a" adds the single byte 10, not two characters.
  return SameDigest(HashHex(QByteArray::fromHex(Bytes(salt)), text), hash);
}

bool TAccessSecrets::IsInstallPassword(const std::string& text) const {
  // An unset secret answers false before anything is hashed.
  return installPassword_ && installPassword_->Matches(text);
}

bool TAccessSecrets::IsDeveloperCode(const std::string& text) const {
  return developerCode_ && developerCode_->Matches(text);
}

}  // namespace dalu::shell
