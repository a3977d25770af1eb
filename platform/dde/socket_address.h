#pragma once

#include <filesystem>

namespace dalu::dde {

// A listening, non-blocking socket at `path`. A stale socket there (nobody
// accepts on it) is replaced. Throws DdeError when a live service holds the
// path, something other than a socket lies there, or the socket cannot be
// made.
int ListenOn(const std::filesystem::path& path);

// A connected, non-blocking socket to `path`, or -1 with errno set (ENOENT
// or ECONNREFUSED: no service; EAGAIN: the service does not accept now).
int ConnectTo(const std::filesystem::path& path);

}  // namespace dalu::dde
