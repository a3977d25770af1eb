/*
 * Tests the dalusim program from outside, as its users meet it: over its command input, its
 * pseudo-terminals and a CAN bus. Each test starts its own process and uses control commands to
 * set or inspect controller memory. The serial and CAN tests then read that same memory through
 * the other channel, which shows that both lead to the same controller.
 */
#include "tests/sim/controller/dalusim_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QCanBus>
#include <QCanBusDevice>

#include "platform/forms/message_pump.h"
#include "tests/sim/can/can_bus.h"
#include "tests/support/test_env.h"

namespace dalu::sim {
namespace {

// Talks to a slave path the way a serial port would.
class RawLine {
public:
  // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. Raw mode stops the
  // line discipline from echoing, translating or line-buffering the binary bytes.
  explicit RawLine(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
    termios settings{};
    tcgetattr(fd_, &settings);
    cfmakeraw(&settings);
    tcsetattr(fd_, TCSANOW, &settings);
  }
  ~RawLine() { close(fd_); }
  bool Ok() const { return fd_ >= 0; }
  void Write(std::vector<std::uint8_t> bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // Waits for at least `count` bytes but may return more, as one read takes up to 64. After 5
  // seconds of silence or a failed read it returns what it has, so a missing answer shows up as a
  // short vector.
  std::vector<std::uint8_t> Read(std::size_t count) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
      pollfd entry{fd_, POLLIN, 0};
      if (poll(&entry, 1, 5000) <= 0) break;
      std::uint8_t buffer[64];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
  }

private:
  int fd_;
};

TEST(Dalusim, ServesControllersWritesTheMapAndTakesCommands) {
  DalusimProcess sim;
  ASSERT_TRUE(sim.Start({"--controllers", "2", "--first-port", "3", "--comports", test::ProgramDir().string()}));
  const std::string com3 = sim.SlavePath("COM3");
  ASSERT_FALSE(com3.empty());
  EXPECT_FALSE(sim.SlavePath("COM4").empty());
  EXPECT_TRUE(sim.SlavePath("COM1").empty());
  const std::string map = test::ReadFile("COMPORTS.INI");
  EXPECT_NE(map.find("COM3=" + com3), std::string::npos);
  EXPECT_NE(map.find("COM4=" + sim.SlavePath("COM4")), std::string::npos);

  EXPECT_EQ(sim.Control("COM3 write 1000 1A2B 3C4D"), "ok");
  EXPECT_EQ(sim.Control("COM3 read 1000 2"), "ok 1A2B 3C4D");
  EXPECT_EQ(sim.Control("COM4 read 1000"), "ok 0");  // each controller has its own memory
  // Answers are hexadecimal without leading zeros: this word reads 200 for the default chip and
  // 100 when started with --chip 100.
  EXPECT_EQ(sim.Control("COM3 read 200686"), "ok 200");
  EXPECT_EQ(sim.Control("COM3 fault wrong-echo 1"), "ok");
  EXPECT_EQ(sim.Control("COM3 fault nonsense 1"), "error unknown fault nonsense");
  EXPECT_EQ(sim.Control("COM9 read 0"), "error no controller COM9");
  EXPECT_EQ(sim.Control("COM3 status"), "ok stopped=1 start=0 resets=0 stream=0");

  RawLine line(com3);
  ASSERT_TRUE(line.Ok());
  line.Write({':', 0x00, 0x00, 0x10, 0x00, 0x00, 0x00});
  EXPECT_EQ(line.Read(1), std::vector<std::uint8_t>{0x11});  // the armed wrong echo
  // Sent after the wrong echo before the frame is tried again. One fault was armed, so the second
  // echo is the right 0x10; the counters at the end show two frames and one U handshake.
  line.Write({'U'});
  line.Write({':', 0x00, 0x00, 0x10, 0x00, 0x00, 0x00});
  EXPECT_EQ(line.Read(1), std::vector<std::uint8_t>{0x10});
  line.Write({'!'});
  // The word written as 1A2B arrives high byte first, followed by its checksum 0x1A + 0x2B = 0x45.
  EXPECT_EQ(line.Read(3), (std::vector<std::uint8_t>{0x1A, 0x2B, 0x45}));
  EXPECT_EQ(sim.Control("COM3 seen"), "ok frames=2 handshakesU=1 blocks=0 resends=0 finals=0 resyncs=0 lastURun=1");
}

TEST(Dalusim, LoadsAFixtureAndRefusesBadOptions) {
  test::WriteFile("memory.txt", "200680 0064 4B58\n");
  DalusimProcess sim;
  ASSERT_TRUE(sim.Start({"--chip", "100", "--load", (test::ProgramDir() / "memory.txt").string()}));
  EXPECT_EQ(sim.Control("COM1 read 200680 2"), "ok 64 4B58");
  EXPECT_EQ(sim.Control("COM1 read 200686"), "ok 100");
  DalusimProcess bad;
  // Nine controllers from COM1 would pass COM8, so the program prints its usage and exits, and
  // Start returns false without a "ready".
  EXPECT_FALSE(bad.Start({"--controllers", "9"}));
}

TEST(Dalusim, PutsTheSameControllersOnACanBus) {
  const QString bus = QString::fromStdString(NewVirtualBus() + "/can0");
  // The test's end of the bus comes first, so the virtual bus lives here.
  QString error;
  std::unique_ptr<QCanBusDevice> drive(QCanBus::instance()->createDevice("virtualcan", bus, &error));
  ASSERT_NE(drive, nullptr) << error.toStdString();
  ASSERT_TRUE(drive->connectDevice());
  ASSERT_TRUE(forms::PumpFor([&] { return drive->state() == QCanBusDevice::ConnectedState; }, 5000));

  DalusimProcess sim;
  ASSERT_TRUE(sim.Start({"--controllers", "2", "--can", bus.toStdString()}));
  EXPECT_EQ(sim.Control("COM2 write 1000 1A2B"), "ok");
  // Asks again until the answer comes: the bus takes a moment to subscribe
  // a device that has just connected.
  const auto read = [&](std::uint32_t node) -> QByteArray {
    QByteArray reply;
    // At most 25 attempts of 200 ms each, about 5 seconds in all.
    for (int attempt = 0; attempt < 25 && reply.isEmpty(); ++attempt) {
      // For node 2 the request goes out as 0x406 + 16 = 0x416 and the reply is expected as 0x616.
      // The explicit length 4 is needed because the payload contains zero bytes, which would end a
      // plain C string.
      drive->writeFrame(QCanBusFrame(0x406 + 8 * node, QByteArray("\x10\x00\x10\x00", 4)));
      forms::PumpFor(
          [&] {
            // Drains all waiting frames and keeps those with this node's reply identifier.
            while (drive->framesAvailable() > 0) {
              const QCanBusFrame frame = drive->readFrame();
              if (frame.frameId() == 0x606 + 8 * node) reply = frame.payload();
            }
            return !reply.isEmpty();
          },
          200);
    }
    return reply;
  };
  // On CAN the word comes low byte first: 0x1A2B is 2B 1A, unlike on the serial line.
  EXPECT_EQ(read(2), QByteArray("\x10\x00\x2B\x1A", 4)) << "COM2 is node 2";
  EXPECT_EQ(read(1), QByteArray("\x10\x00\x00\x00", 4));
}

}  // namespace
}  // namespace dalu::sim
