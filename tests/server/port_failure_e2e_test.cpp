// A port that does not open: the client gets "Can't open port" ($90) and the
// server's standard error says which device it tried and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "devicelink/device_codes.h"
#include "platform/forms/message_pump.h"
#include "tests/server/daluserv_process.h"
#include "tests/server/server_client.h"
#include "tests/support/test_env.h"

namespace dalu::server {
namespace {

struct PortCase {
  std::string port;
  std::string path;
  std::string reason;
};

TEST(PortFailureEndToEnd, EachPortThatDoesNotOpenAnswers90AndTheServerSaysWhy) {
  const std::filesystem::path directory = dalu::test::TestRoot() / "a-directory";
  std::filesystem::create_directories(directory);
  const std::filesystem::path locked = dalu::test::TestRoot() / "locked-tty";
  dalu::test::WriteFile(locked, "");
  chmod(locked.c_str(), 0);
  std::vector<PortCase> cases = {
      {"COM2", "/nonexistent/tty", "No such file or directory"},
      {"COM3", directory.string(), "Is a directory"},
      {"COM4", "/dev/null", "Inappropriate ioctl for device (not a terminal)"},
  };
  // Root opens a file whatever its mode: the layer's own test drops
  // privileges for this case.
  if (geteuid() != 0) cases.push_back({"COM5", locked.string(), "Permission denied; the user must be in the group"});
  std::string map = "[Ports]\r\n";
  for (const PortCase& c : cases) map += c.port + "=" + c.path + "\r\n";
  dalu::test::WriteFile("COMPORTS.INI", map);

  test::DaluservProcess server;
  server.CaptureStandardError();
  ASSERT_TRUE(server.Start());
  test::ServerClient client("OPENER");
  ASSERT_TRUE(client.Connect());
  for (const PortCase& c : cases) {
    EXPECT_EQ(client.Command("OpenDevice " + c.port), "90") << c.port;
    const std::string line = "Cannot open " + c.port + ": " + c.path + ": " + c.reason;
    EXPECT_TRUE(forms::PumpFor([&] { return server.StandardError().find(line) != std::string::npos; }, 10000))
        << "wanted: " << line << "\ngot: " << server.StandardError();
  }
  std::cout << server.StandardError();
}

}  // namespace
}  // namespace dalu::server
