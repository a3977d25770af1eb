/*
 * Opens real terminal lines on a pseudo-terminal and looks at them from its other side, so that
 * the settings are checked as the system holds them. The later tests cover the step before that:
 * how a COM number becomes a device path, and what the error says when that device is absent.
 */
#include "platform/dos/termios_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/dos/com_driver.h"
#include "platform/profile/com_ports.h"
#include "platform/rtl/exception.h"
#include "tests/sim/bootstrap/pty_bootstrap_server.h"
#include "tests/support/test_env.h"

namespace dalu::dos {
namespace {

LineSettings Settings(std::uint32_t baud, int dataBits, int stopBits, char parity) {
  LineSettings settings;
  ConfigureComLine(settings, baud, dataBits, stopBits, parity);
  return settings;
}

TEST(TermiosLine, SetsEveryRateOfTheTableAndGivesTheLineBack) {
  sim::PtyBootstrapServer pty{sim::BootstrapConfig{}};
  const sim::ObservedLine before = pty.CurrentLine();
  for (const std::uint32_t baud : {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600}) {
    TermiosLine line(pty.SlavePath(), Settings(baud, 8, 1, 'N'));
    const sim::ObservedLine set = pty.CurrentLine();
    EXPECT_EQ(set.baudRate, baud);
    EXPECT_EQ(set.dataBits, 8);
    EXPECT_EQ(set.stopBits, 1);
    EXPECT_FALSE(set.parity);
    EXPECT_TRUE(set.raw);
    // Closing must restore the earlier rate, and it also frees the exclusive port for the next
    // round.
    line.Close();
    EXPECT_EQ(pty.CurrentLine().baudRate, before.baudRate) << baud;
  }
}

TEST(TermiosLine, ThePortIsOpenedExclusively) {
  if (geteuid() == 0) GTEST_SKIP() << "the exclusive mode does not hold against root";
  sim::PtyBootstrapServer pty{sim::BootstrapConfig{}};
  TermiosLine first(pty.SlavePath(), Settings(9600, 8, 1, 'N'));
  EXPECT_THROW(TermiosLine(pty.SlavePath(), Settings(9600, 8, 1, 'N')), rtl::Exception);
  first.Close();
  // The same open succeeds once the first line is closed, so the refusal came from the exclusive
  // hold and not from the path.
  EXPECT_NO_THROW(TermiosLine(pty.SlavePath(), Settings(9600, 8, 1, 'N')));
}

TEST(ComPorts, MapFromComportsIniElseTheStandardDevices) {
  // COM1 stands in a foreign section and COM3 is empty, so both fall back to the standard device.
  // Spaces and letter case do not matter, and the first of two COM2 entries wins.
  test::WriteFile(
      "comports.ini",
      "; test map\n[Other]\nCOM1=/dev/wrong\n[ ports ]\n com2 = /dev/ttyUSB7 \nCOM2=/dev/second\nCOM3=\n");
  EXPECT_EQ(profile::ComPortPath(1), "/dev/ttyS0");
  EXPECT_EQ(profile::ComPortPath(2), "/dev/ttyUSB7");
  EXPECT_EQ(profile::ComPortPath(3), "/dev/ttyS2");
  EXPECT_EQ(profile::ComPortPath(4), "/dev/ttyS3");
}

TEST(ComPorts, OpeningAnAbsentDeviceNamesPortDeviceAndReason) {
  test::WriteFile("COMPORTS.INI", "[Ports]\nCOM2=/nonexistent/tty\n");
  try {
    OpenComPortLine(2, LineSettings{});
    FAIL() << "opened an absent device";
  } catch (const rtl::Exception& error) {
    EXPECT_EQ(error.Message(), "Can not open COM2 (/nonexistent/tty): No such file or directory");
  }
}

}  // namespace
}  // namespace dalu::dos
