/*
 * Opens both ends of a Unix-domain stream connection: ListenOn binds and listens for the service,
 * ConnectTo connects a client. ListenOn also uses ConnectTo to find out whether a socket file in
 * its way still has a listener behind it. The descriptor returned by either belongs to the caller.
 */
#include "platform/dde/socket_address.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dde/dde_error.h"

namespace dalu::dde {
namespace {

// Once this many connections wait to be accepted, a non-blocking connect fails with EAGAIN, which
// IsStaleSocket does not take for a dead service.
constexpr int kListenBacklog = 64;

sockaddr_un AddressOf(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The comparison leaves room for the closing NUL: with the 108-byte sun_path of Linux, 107 bytes
  // fit and 108 throw.
  if (path.native().size() >= sizeof(address.sun_path)) {
    throw DdeError("DDE socket path " + path.string() + " is too long");
  }
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  return address;
}

int NewSocket() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw DdeError(std::string("Cannot create a DDE socket: ") + std::strerror(errno));
  return fd;
}

bool Bind(int fd, const sockaddr_un& address) {
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

// A socket file that nobody accepts on is left over by a service that died.
bool IsStaleSocket(const std::filesystem::path& path) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link is not taken for a socket and ListenOn leaves
  // it in place.
  if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  const int probe = ConnectTo(path);
  if (probe >= 0) {
    ::close(probe);
    return false;
  }
  return errno == ECONNREFUSED;
}

}  // namespace

int ListenOn(const std::filesystem::path& path) {
  const sockaddr_un address = AddressOf(path);
  const int fd = NewSocket();
  bool bound = Bind(fd, address);
  // errno is tested first because the probe in IsStaleSocket can change it.
  if (!bound && errno == EADDRINUSE && IsStaleSocket(path)) {
    ::unlink(path.c_str());
    bound = Bind(fd, address);
  }
  if (!bound) {
    const int error = errno;
    ::close(fd);
    struct stat info {};
    if (error == EADDRINUSE && lstat(path.c_str(), &info) == 0 && !S_ISSOCK(info.st_mode)) {
      throw DdeError("Cannot register DDE service " + path.filename().string() +
                     ": another file is in the way");
    }
    if (error == EADDRINUSE)
      throw DdeError("DDE service " + path.filename().string() + " is registered already");
    throw DdeError("Cannot register DDE service " + path.filename().string() + ": " +
                   std::strerror(error));
  }
  if (::listen(fd, kListenBacklog) != 0) {
    const int error = errno;
    ::close(fd);
    throw DdeError("Cannot register DDE service " + path.filename().string() + ": " +
                   std::strerror(error));
  }
  return fd;
}

int ConnectTo(const std::filesystem::path& path) {
  // Built before the socket, so a path that is too long throws while no descriptor is open.
  const sockaddr_un address = AddressOf(path);
  const int fd = NewSocket();
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    const int error = errno;
    ::close(fd);
    // Closing may overwrite errno, and IsStaleSocket decides by the error of the connect.
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace dalu::dde
