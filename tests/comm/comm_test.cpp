/*
 * Checks the serial port functions on pseudo-terminals: a test writes a settings file that maps a
 * COM name to a device, opens the port by that name, and plays the far end of the line through the
 * terminal's master side. PseudoTerminal must be created before OpenedPort, since its constructor
 * writes the mapping that the open relies on; the port is then also closed before the terminal.
 * Further tests cover the port map, mode texts, and the codes and messages of opens that fail.
 */
#include "platform/comm/comm.h"
#include "platform/profile/com_ports.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_env.h"

namespace dalu::comm {
namespace {

// A pseudo-terminal whose slave side COM1 is mapped to.
class PseudoTerminal {
public:
  PseudoTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave side can be opened only after grantpt and unlockpt.
    grantpt(master);
    unlockpt(master);
    char name[128];
    ptsname_r(master, name, sizeof name);
    slave = name;
    // Replaces the settings file, so a mapping a test wrote earlier no longer counts.
    test::WriteFile("comports.ini", "[Ports]\r\nCOM1=" + slave + "\r\n");
  }
  ~PseudoTerminal() {
    // A test that closes the master itself to hang up the line sets it to -1, so that it is not
    // closed twice.
    if (master >= 0) close(master);
  }
  // Reads from the master until `count` bytes came or 5 s passed.
  std::vector<std::uint8_t> ReadMaster(std::size_t count) const {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
      pollfd entry{master, POLLIN, 0};
      // The 5 seconds start anew with each wait, so a slow but steady sender is not cut off. The
      // result may hold more than `count` bytes, because a read takes all that waits, up to 4096.
      if (poll(&entry, 1, 5000) <= 0) break;
      std::uint8_t buffer[4096];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
  }
  int master;
  std::string slave;
};

// Opens a port at 9600,N,8,1 and closes it at the end of the scope. A constructor cannot use
// ASSERT, so a failed open leaves a negative `id`, which the test must check before using the
// port.
struct OpenedPort {
  explicit OpenedPort(const char* name = "COM1") : id(OpenComm(name, 1024, 1024)) {
    DCB dcb;
    EXPECT_EQ(BuildCommDCB("COM1:9600,N,8,1", dcb), 0);
    dcb.Id = id;
    if (id >= 0) {
      EXPECT_EQ(SetCommState(dcb), 0);
    }
  }
  ~OpenedPort() {
    if (id >= 0) CloseComm(id);
  }
  int id;
};

// All 256 values, and so also the control characters that a terminal not in raw mode would
// swallow, translate or act on.
std::vector<std::uint8_t> AllBytes() {
  std::vector<std::uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// Port n stands for ttyS(n-1) unless the file names it. Only COM3 is mapped here, so COM2 keeps
// its default. The file name, section and key are written in another case than elsewhere, and with
// spaces around the equals sign.
TEST(CommPortMap, DefaultsToTtySAndFollowsComportsIni) {
  EXPECT_EQ(profile::ComPortPath(1), "/dev/ttyS0");
  EXPECT_EQ(profile::ComPortPath(8), "/dev/ttyS7");
  test::WriteFile("ComPorts.Ini", "[ports]\ncom3 = /dev/ttyUSB1\n");
  EXPECT_EQ(profile::ComPortPath(3), "/dev/ttyUSB1");
  EXPECT_EQ(profile::ComPortPath(2), "/dev/ttyS1");
}

TEST(BuildCommDCB, ReadsModeTexts) {
  DCB dcb;
  ASSERT_EQ(BuildCommDCB("COM1:9600,N,8,1", dcb), 0);
  EXPECT_EQ(dcb.BaudRate, 9600u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.ParityMode, Parity::None);
  EXPECT_EQ(dcb.Stop, StopBits::One);
  ASSERT_EQ(BuildCommDCB("COM2:19200,e,7,2", dcb), 0);
  EXPECT_EQ(dcb.BaudRate, 19200u);
  EXPECT_EQ(dcb.ByteSize, 7);
  EXPECT_EQ(dcb.ParityMode, Parity::Even);
  EXPECT_EQ(dcb.Stop, StopBits::Two);
  // Each text has one wrong part: rate, parity, data bits, stop bits, or the whole form. A refused
  // text must leave the rate in the DCB at its default of 9600.
  for (const char* bad : {"COM1:9601,N,8,1", "COM1:9600,X,8,1", "COM1:9600,N,9,1", "COM1:9600,N,8,3", "junk"}) {
    DCB kept;
    EXPECT_EQ(BuildCommDCB(bad, kept), -1) << bad;
    EXPECT_EQ(kept.BaudRate, 9600u);
  }
}

TEST(OpenComm, RefusesBadNamesMissingDevicesAndASecondOpen) {
  EXPECT_EQ(OpenComm("COM9", 1024, 1024), IE_BADID);
  EXPECT_EQ(OpenComm("LPT1", 1024, 1024), IE_BADID);
  // Port names count only in capitals.
  EXPECT_EQ(OpenComm("com1", 1024, 1024), IE_BADID);
  test::WriteFile("comports.ini", "[Ports]\nCOM2=/nonexistent/tty\n");
  EXPECT_EQ(OpenComm("COM2", 1024, 1024), IE_HARDWARE);
  PseudoTerminal pty;
  ASSERT_EQ(profile::ComPortPath(1), pty.slave);
  OpenedPort port;
  ASSERT_EQ(port.id, 0);
  EXPECT_EQ(OpenComm("COM1", 1024, 1024), IE_OPEN);
  // Exclusive for every other open of the device, whoever makes it.
  const int other = open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  // The system may already refuse this second open, which is just as good; if it lets it through,
  // as it can for a privileged user, the lock must still be held by the port.
  if (other >= 0) {
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
  }
  EXPECT_EQ(CloseComm(port.id), 0);
  EXPECT_EQ(CloseComm(port.id), IE_NOPEN);
  // Closing frees the port for a new open. The new id goes into `port`, whose destructor then
  // closes it.
  port.id = OpenComm("COM1", 1024, 1024);
  EXPECT_EQ(port.id, 0);
}

// Why a port did not open names the device and the failing call's reason.
TEST(OpenComm, TellsWhichDeviceDidNotOpenAndWhy) {
  const std::filesystem::path directory = test::TestRoot() / "a-directory";
  std::filesystem::create_directories(directory);
  struct Case {
    std::string path;
    std::string reason;
  };
  // The first two paths fail in the open itself. /dev/null opens, but is found not to be a
  // terminal when its settings are asked for.
  const Case cases[] = {
      {"/nonexistent/tty", "No such file or directory"},
      {directory.string(), "Is a directory"},
      {"/dev/null", "Inappropriate ioctl for device (not a terminal)"},
  };
  for (const Case& c : cases) {
    test::WriteFile("comports.ini", "[Ports]\nCOM2=" + c.path + "\n");
    EXPECT_LT(OpenComm("COM2", 1024, 1024), 0) << c.path;
    EXPECT_EQ(LastOpenFailure(), c.path + ": " + c.reason);
  }
  PseudoTerminal pty;
  OpenedPort port;
  ASSERT_GE(port.id, 0);
  // A successful open leaves no message behind.
  EXPECT_EQ(LastOpenFailure(), "");
  // A second program on the line: the lock keeps it off.
  const int held = open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(held, 0);
  CloseComm(port.id);
  // A flock lock belongs to the open file, not to the process, so this second descriptor shuts the
  // port out just as another program would.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  port.id = OpenComm("COM1", 1024, 1024);
  EXPECT_LT(port.id, 0);
  EXPECT_EQ(LastOpenFailure(), pty.slave + ": " + std::strerror(EWOULDBLOCK) +
                                   " (another program holds the port exclusively)");
  close(held);
}

// The reason of a failed open as an unprivileged user sees it: run in a
// child that drops root (or directly, for a test that is not root).
std::string FailureWithoutPrivileges() {
  // File permissions do not stop root, so root has to give up its rights first. That cannot be
  // undone within the process, hence the child, which sends the message back through a pipe.
  if (geteuid() != 0) {
    OpenComm("COM3", 1024, 1024);
    return LastOpenFailure();
  }
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // The unprivileged user must reach the settings file.
    for (const std::filesystem::path& dir : {test::TestRoot(), test::ProgramDir()}) chmod(dir.c_str(), 0755);
    chmod((test::ProgramDir() / "comports.ini").c_str(), 0644);
    std::string text = "cannot drop privileges";
    // The group goes first: once the user id is dropped, the process may no longer change its
    // group.
    if (setgid(65534) == 0 && setuid(65534) == 0) {
      OpenComm("COM3", 1024, 1024);
      text = LastOpenFailure();
    }
    (void)!write(pipeEnds[1], text.data(), text.size());
    // Leaves without running the exit handlers and destructors that the child inherited from the
    // test program.
    _exit(0);
  }
  // The parent must give up its own write end, or the loop below would never see the end of the
  // pipe.
  close(pipeEnds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return text;
}

TEST(OpenComm, APermissionDeniedNamesTheGroupOfTheDevice) {
  const std::filesystem::path device = test::TestRoot() / "locked-tty";
  test::WriteFile(device, "");
  chmod(device.c_str(), 0600);
  // Without root the test itself owns the file, and mode 0600 would still let it in; mode 0
  // refuses the owner too.
  if (geteuid() != 0) chmod(device.c_str(), 0);
  test::WriteFile("comports.ini", "[Ports]\nCOM3=" + device.string() + "\n");
  const std::string failure = FailureWithoutPrivileges();
  if (failure == "cannot drop privileges") GTEST_SKIP() << failure;
  struct stat status {};
  ASSERT_EQ(stat(device.c_str(), &status), 0);
  // The group is looked up from the file, since it depends on the account that runs the test.
  const group* owner = getgrgid(status.st_gid);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(failure, device.string() + ": Permission denied; the user must be in the group \"" +
                         owner->gr_name + "\" of the device");
  std::cout << "COM3 -> " << failure << '\n';
}

TEST(ReadWriteComm, EveryByteGoesThroughUnchangedBothWays) {
  PseudoTerminal pty;
  OpenedPort port;
  ASSERT_GE(port.id, 0);
  const std::vector<std::uint8_t> bytes = AllBytes();
  ASSERT_EQ(WriteComm(port.id, bytes), 256);
  EXPECT_EQ(pty.ReadMaster(256), bytes);

  std::uint8_t buffer[300];
  EXPECT_EQ(ReadComm(port.id, buffer), 0);  // nothing waits: no blocking
  ASSERT_EQ(write(pty.master, bytes.data(), bytes.size()), 256);
  COMSTAT status;
  // The bytes take a moment to cross the terminal; up to 100 rounds of 10 ms wait for the queue to
  // show all 256.
  for (int i = 0; i < 100 && status.cbInQue < 256; ++i) {
    GetCommError(port.id, status);
    usleep(10000);
  }
  EXPECT_EQ(status.cbInQue, 256u);
  std::vector<std::uint8_t> received;
  while (received.size() < 256) {
    // The span offers room for 255 bytes, one less than are waiting, so the queue cannot be
    // emptied by one read and the remainder must survive for the next.
    const int count = ReadComm(port.id, std::span(buffer, 255));
    ASSERT_GE(count, 0);
    ASSERT_LE(count, 255);
    received.insert(received.end(), buffer, buffer + count);
  }
  EXPECT_EQ(received, bytes);
}

TEST(ReadWriteComm, ALongWriteSendsEveryByteAcrossPartialWrites) {
  PseudoTerminal pty;
  OpenedPort port;
  ASSERT_GE(port.id, 0);
  // Far more than the terminal or a queue of 1024 bytes can hold, so the write can finish only
  // while the thread empties the master side.
  std::vector<std::uint8_t> data(200'000);
  // Steps by 7 modulo 256, so byte 37 is 259 - 256 = 3; a gap or a swap changes the values that
  // follow.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> received;
  std::thread reader([&] { received = pty.ReadMaster(data.size()); });
  EXPECT_EQ(WriteComm(port.id, data), static_cast<int>(data.size()));
  // `received` belongs to the thread until the join; only then may it be compared.
  reader.join();
  EXPECT_EQ(received, data);
}

TEST(ReadWriteComm, ALineErrorIsReportedNotTakenAsACount) {
  PseudoTerminal pty;
  OpenedPort port;
  ASSERT_GE(port.id, 0);
  close(pty.master);  // the line hangs up: reads fail
  pty.master = -1;
  std::uint8_t buffer[16];
  EXPECT_LT(ReadComm(port.id, buffer), 0);
  COMSTAT status;
  EXPECT_EQ(GetCommError(port.id, status) & CE_FRAME, CE_FRAME);
  // Asking for the error also clears it, so a second call finds none.
  EXPECT_EQ(GetCommError(port.id, status), 0);  // reported once
}

TEST(FlushComm, DropsTheReceiveQueue) {
  PseudoTerminal pty;
  OpenedPort port;
  ASSERT_GE(port.id, 0);
  ASSERT_EQ(write(pty.master, "abc", 3), 3);
  // Gives the three bytes time to reach the port; if they came after the flush, the read below
  // would find them.
  usleep(50000);
  EXPECT_EQ(FlushComm(port.id, 1), 0);
  std::uint8_t buffer[8];
  EXPECT_EQ(ReadComm(port.id, buffer), 0);
}

}  // namespace
}  // namespace dalu::comm
