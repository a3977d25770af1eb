/*
 * Drives up to eight serial lines through termios behind small numeric ids. OpenComm claims a slot
 * in a shared table, and the other calls that take an id look up its descriptor there and refuse
 * an id that is not open. BuildCommDCB only parses a definition; nothing reaches the line until
 * SetCommState is called with the id filled in. Read and write failures collect in the slot until
 * GetCommError fetches them, while failures to open or configure leave a text for the calling
 * thread.
 */
#include "platform/comm/comm.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/profile/com_ports.h"

namespace dalu::comm {
namespace {

constexpr int kPortCount = 8;
// How long a write waits for room in the kernel's queue before it gives up
// on the line.
constexpr int kWriteStallMs = 5000;

// A descriptor of -1 marks a free slot. The error bits add up until GetCommError clears them, and
// the path is kept for messages.
struct OpenPort {
  int fd = -1;
  int errors = 0;
  std::string path;
};

// The index is the port's id, which is the COM number less one: COM1 is slot 0.
std::array<OpenPort, kPortCount> ports;
// Each thread opens its own ports, so each keeps its own reason.
thread_local std::string lastOpenFailure;

// Ids come from callers, so the range is tested before the table is indexed.
OpenPort* PortOf(int id) {
  if (id < 0 || id >= kPortCount || ports[id].fd < 0) return nullptr;
  return &ports[id];
}

// Takes "COM3" or "COM3:" and gives 3. Lower case is refused, and "COM10" fails on its length.
std::optional<int> PortNumber(const std::string& name) {
  std::string port = name.substr(0, name.find(':'));
  if (port.size() != 4 || port.compare(0, 3, "COM") != 0) return std::nullopt;
  if (port[3] < '1' || port[3] > '8') return std::nullopt;
  return port[3] - '0';
}

// termios takes rate codes, not numbers. BuildCommDCB also uses this table to tell whether a rate
// is allowed.
std::optional<speed_t> SpeedOf(std::uint32_t baud) {
  switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return std::nullopt;
  }
}

tcflag_t ByteSizeFlag(std::uint8_t size) {
  switch (size) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

bool WaitWritable(int fd) {
  pollfd entry{fd, POLLOUT, 0};
  int ready;
  do {
    // A signal starts the wait afresh with the full time.
    ready = poll(&entry, 1, kWriteStallMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (entry.revents & POLLOUT) != 0;
}

bool HungUp(int fd) {
  pollfd entry{fd, POLLIN, 0};
  // A zero timeout makes this a mere look at the line. poll reports these three conditions without
  // being asked for them.
  return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The name of the group that owns the device file, empty when it cannot be
// told.
std::string GroupOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {};
  group entry{};
  group* found = nullptr;
  char buffer[1024];
  // An unknown group gives a zero result with a null entry, so both are tested. The name lies in
  // the local buffer and is copied into the returned string.
  if (getgrgid_r(status.st_gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return {};
  return found->gr_name;
}

// A permission problem is the commonest reason that a user's tool cannot
// reach a serial line: the text says which group lets the user in.
void NoteFailure(const std::string& path, int error) {
  lastOpenFailure = path + ": " + std::strerror(error);
  if (error == EACCES || error == EPERM) {
    const std::string group = GroupOf(path);
    lastOpenFailure += group.empty() ? "; the user must be in the group of the device"
                                     : "; the user must be in the group \"" + group + "\" of the device";
  } else if (error == EBUSY || error == EWOULDBLOCK) {
    lastOpenFailure += " (another program holds the port exclusively)";
  } else if (error == ENOTTY) {
    lastOpenFailure += " (not a terminal)";
  }
}

}  // namespace

int BuildCommDCB(const std::string& definition, DCB& dcb) {
  const std::size_t colon = definition.find(':');
  // For "COM1:9600,N,8,1" the mode is "9600,N,8,1"; without a colon the whole text is the mode.
  std::string mode = colon == std::string::npos ? definition : definition.substr(colon + 1);
  unsigned baud = 0;
  char parity = 0;
  unsigned size = 0;
  char stop[4] = {};
  // All four fields must be present. The width of 3 leaves room for the terminating null in stop
  // and is just enough for "1.5".
  if (std::sscanf(mode.c_str(), " %u , %c , %u , %3s", &baud, &parity, &size, stop) != 4) return -1;
  if (!SpeedOf(baud) || size < 5 || size > 8) return -1;
  // Works on a copy, so a refused definition leaves the caller's DCB unchanged; fields that the
  // text does not name, such as Id, keep their values.
  DCB built = dcb;
  built.BaudRate = baud;
  built.ByteSize = static_cast<std::uint8_t>(size);
  switch (parity) {
    case 'N': case 'n': built.ParityMode = Parity::None; break;
    case 'O': case 'o': built.ParityMode = Parity::Odd; break;
    case 'E': case 'e': built.ParityMode = Parity::Even; break;
    case 'M': case 'm': built.ParityMode = Parity::Mark; break;
    case 'S': case 's': built.ParityMode = Parity::Space; break;
    default: return -1;
  }
  const std::string stopText = stop;
  if (stopText == "1") built.Stop = StopBits::One;
  else if (stopText == "1.5") built.Stop = StopBits::OneAndHalf;
  else if (stopText == "2") built.Stop = StopBits::Two;
  else return -1;
  dcb = built;
  return 0;
}

int OpenComm(const std::string& name, std::uint16_t, std::uint16_t) {
  const std::optional<int> number = PortNumber(name);
  if (!number) return IE_BADID;
  const int id = *number - 1;
  if (ports[id].fd >= 0) return IE_OPEN;
  const std::string path = profile::ComPortPath(*number);
  // O_NOCTTY keeps the line from becoming the process's controlling terminal, O_NONBLOCK keeps
  // open from waiting for a carrier and later calls from blocking, and O_CLOEXEC keeps child
  // processes from inheriting the port.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    NoteFailure(path, errno);
    return IE_HARDWARE;
  }
  // TIOCEXCL keeps other users off the line; the lock also keeps off other
  // programs of the same (root) user, which TIOCEXCL lets through.
  if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // The reason is noted before close, which may change errno.
    NoteFailure(path, errno);
    close(fd);
    return IE_OPEN;
  }
  ports[id] = OpenPort{fd, 0, path};
  lastOpenFailure.clear();
  return id;
}

int SetCommState(const DCB& dcb) {
  OpenPort* port = PortOf(dcb.Id);
  if (port == nullptr) return IE_NOPEN;
  const std::optional<speed_t> speed = SpeedOf(dcb.BaudRate);
  termios settings{};
  if (!speed) {
    lastOpenFailure = port->path + ": " + std::to_string(dcb.BaudRate) + " baud is not a rate of the line";
    return IE_DEFAULT;
  }
  // Starts from the line's present settings, so whatever is not changed below stays as it was.
  if (tcgetattr(port->fd, &settings) != 0) {
    NoteFailure(port->path, errno);
    return IE_DEFAULT;
  }
  // This also sets eight data bits and no parity, so it has to come before the DCB's values are
  // put in.
  cfmakeraw(&settings);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  // The character size is a field of several bits: without clearing it first, the new size would
  // mix with the old one.
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  // CLOCAL makes the line ignore the modem's control signals, and CREAD turns the receiver on.
  settings.c_cflag |= CLOCAL | CREAD | ByteSizeFlag(dcb.ByteSize);
  switch (dcb.ParityMode) {
    case Parity::None: break;
    case Parity::Odd: settings.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: settings.c_cflag |= PARENB; break;
    // With CMSPAR the parity bit is constant: 1 when PARODD is set (mark), 0 when it is not
    // (space).
    case Parity::Mark: settings.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case Parity::Space: settings.c_cflag |= PARENB | CMSPAR; break;
  }
  // termios knows only one or two stop bits, so one and a half is set as two.
  if (dcb.Stop != StopBits::One) settings.c_cflag |= CSTOPB;
  // With both values zero, a read returns at once with what has arrived, even if that is nothing.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, *speed);
  cfsetospeed(&settings, *speed);
  if (tcsetattr(port->fd, TCSANOW, &settings) != 0) {
    NoteFailure(port->path, errno);
    return IE_DEFAULT;
  }
  lastOpenFailure.clear();
  return 0;
}

int ReadComm(int id, std::span<std::uint8_t> buffer) {
  OpenPort* port = PortOf(id);
  if (port == nullptr) return IE_NOPEN;
  // A read of zero bytes would look the same as an empty line, so it is answered early.
  if (buffer.empty()) return 0;
  for (;;) {
    const ssize_t count = read(port->fd, buffer.data(), buffer.size());
    if (count > 0) return static_cast<int>(count);
    if (count < 0 && errno == EINTR) continue;
    // A raw line answers an empty read both when nothing waits and when it
    // has hung up; only the second is a line error.
    if ((count == 0 || errno == EAGAIN || errno == EWOULDBLOCK) && !HungUp(port->fd)) return 0;
    // The one bit that reads and writes use for a failed line, whatever the cause.
    port->errors |= CE_FRAME;
    return -1;
  }
}

int WriteComm(int id, std::span<const std::uint8_t> data) {
  OpenPort* port = PortOf(id);
  if (port == nullptr) return IE_NOPEN;
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t count = write(port->fd, data.data() + sent, data.size() - sent);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(port->fd)) {
      continue;
    } else {
      port->errors |= CE_FRAME;
      // Tells the failure and the progress in one number: -1 means that nothing was sent, -6 that
      // 5 bytes went out. The extra one keeps a failure at zero bytes apart from a success.
      return -static_cast<int>(sent) - 1;
    }
  }
  return static_cast<int>(sent);
}

int GetCommError(int id, COMSTAT& status) {
  status = {};
  OpenPort* port = PortOf(id);
  if (port == nullptr) return IE_NOPEN;
  int waiting = 0;
  // A count that cannot be had stays zero; the call still succeeds.
  if (ioctl(port->fd, FIONREAD, &waiting) == 0 && waiting > 0) status.cbInQue = static_cast<std::uint32_t>(waiting);
  int pending = 0;
  if (ioctl(port->fd, TIOCOUTQ, &pending) == 0 && pending > 0) status.cbOutQue = static_cast<std::uint32_t>(pending);
  const int errors = port->errors;
  // Fetching clears the bits, so each error is reported once.
  port->errors = 0;
  return errors;
}

int FlushComm(int id, int queue) {
  OpenPort* port = PortOf(id);
  if (port == nullptr) return IE_NOPEN;
  // Queue 0 discards unsent output; any other value discards unread input.
  return tcflush(port->fd, queue == 0 ? TCOFLUSH : TCIFLUSH) == 0 ? 0 : IE_DEFAULT;
}

int CloseComm(int id) {
  OpenPort* port = PortOf(id);
  if (port == nullptr) return IE_NOPEN;
  // Closing also gives up the lock taken in OpenComm, and the reset that follows makes the slot
  // free for another open.
  close(port->fd);
  *port = OpenPort{};
  return 0;
}

// Gives the calling thread's own text. A successful OpenComm or SetCommState clears it; a bad name
// or a port that is already open leaves it as it was.
std::string LastOpenFailure() { return lastOpenFailure; }

// The table keeps ownership of the descriptor, so callers may watch it but must leave closing to
// CloseComm.
int CommHandle(int id) {
  const OpenPort* port = PortOf(id);
  return port == nullptr ? -1 : port->fd;
}

}  // namespace dalu::comm
