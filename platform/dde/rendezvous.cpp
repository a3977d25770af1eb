/*
 * Settles where service sockets live and makes sure that the directory belongs to the current user
 * alone. OpenRendezvousDir picks the path, creates it if needed and verifies it; ServiceSocketPath
 * then adds the service name.
 */
#include "platform/dde/rendezvous.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dde/dde_error.h"

namespace dalu::dde {
namespace {

std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as unset, so the next choice applies.
  return value != nullptr && *value != '\0' ? std::filesystem::path(value)
                                            : std::filesystem::path();
}

}  // namespace

std::filesystem::path RendezvousDirPath() {
  if (auto configured = FromEnvironment("DALU_DDE_DIR"); !configured.empty()) return configured;
  if (auto runtime = FromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty())
    return runtime / "dalu-dde";
  return "/tmp/dalu-dde-" + std::to_string(geteuid());
}

void VerifyRendezvousDir(const std::filesystem::path& dir, uid_t uid) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a directory fails the directory check
  // below.
  if (lstat(dir.c_str(), &info) != 0) {
    throw DdeError("DDE directory " + dir.string() + " cannot be read: " + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode))
    throw DdeError("DDE directory " + dir.string() + " is not a directory");
  if (info.st_uid != uid)
    throw DdeError("DDE directory " + dir.string() + " belongs to another user");
  // Mode 0700 passes; 0750 leaves group bits set and is refused.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    throw DdeError("DDE directory " + dir.string() + " is open to other users");
  }
}

std::filesystem::path OpenRendezvousDir() {
  const std::filesystem::path dir = RendezvousDirPath();
  // An existing path is no error here: the verification decides whether it will do. Missing parent
  // directories are not created.
  if (mkdir(dir.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    throw DdeError("DDE directory " + dir.string() + " cannot be created: " + std::strerror(errno));
  }
  VerifyRendezvousDir(dir, geteuid());
  return dir;
}

std::filesystem::path ServiceSocketPath(const std::filesystem::path& dir,
                                        const std::string& canonicalName) {
  std::filesystem::path path = dir / canonicalName;
  // The terminating NUL must fit too: with the 108 bytes of Linux, a path of 107 is accepted and
  // one of 108 refused.
  if (path.native().size() >= sizeof(sockaddr_un::sun_path)) {
    throw DdeError("DDE directory " + dir.string() + " is too long a path for a socket");
  }
  return path;
}

}  // namespace dalu::dde
