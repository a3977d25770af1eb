#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace dalu::dde {

// Where services meet their clients: $DALU_DDE_DIR if set, else
// $XDG_RUNTIME_DIR/dalu-dde, else /tmp/dalu-dde-<uid>. Not created.
std::filesystem::path RendezvousDirPath();

// The rendezvous directory, created with mode 0700 when missing. Throws
// DdeError when it is not a directory of its own (a symbolic link or another
// file), another user owns it, or group or others have any access to it.
std::filesystem::path OpenRendezvousDir();

// The checks of OpenRendezvousDir on an existing path, for the owner `uid`.
void VerifyRendezvousDir(const std::filesystem::path& dir, uid_t uid);

// The socket of a service: `canonicalName` must come from
// CanonicalServiceName. Throws DdeError when the path does not fit a Unix
// socket address.
std::filesystem::path ServiceSocketPath(const std::filesystem::path& dir,
                                        const std::string& canonicalName);

}  // namespace dalu::dde
