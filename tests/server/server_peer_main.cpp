// A client of the communication server in a process of its own, for the
// tests that kill a client: connects, prints its private topic on a line of
// its own, and then serves its conversations until it is killed. With
// "--start" it starts DALUSERV from its own directory when none answers, as
// the configuration program does; with "--stream" it opens COM1, begins a
// stream there, sends one word and prints "streaming"; with "--block" it
// opens COM1, sends a read of 4096 bytes there without waiting for its
// reply and prints "reading".
#include <iostream>

#include <QCoreApplication>

#include "devicelink/device_codes.h"
#include "tests/server/server_client.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const std::string service = argc > 1 ? argv[1] : "SERVERPEER";
  const std::string mode = argc > 2 ? argv[2] : "";
  const bool start = mode == "--start";
  dalu::server::test::ServerClient client(service);
  if (start) client.SetProgramToStart("DALUSERV");
  if (!client.Connect()) {
    std::cout << "failed" << std::endl;
    return 1;
  }
  std::cout << client.PrivateTopic() << std::endl;
  if (mode == "--stream") {
    using namespace dalu::devicelink;
    client.Command("OpenDevice COM1");
    client.Request(BuildRequest(svcBeginStream, 1, "F1"));
    client.Request(BuildRequest(svcPutStreamWord, 1, "84000,1234"));
    std::cout << "streaming" << std::endl;
  }
  if (mode == "--block") {
    using namespace dalu::devicelink;
    client.Command("OpenDevice COM1");
    client.Send(BuildRequest(svcReadBlock, 1, "300000,1000"));
    std::cout << "reading" << std::endl;
  }
  return QCoreApplication::exec();
}
