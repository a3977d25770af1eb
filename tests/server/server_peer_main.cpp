// A client of the communication server in a process of its own, for the
// tests that kill a client: connects, prints its private topic on a line of
// its own, and then serves its conversations until it is killed. With
// "--start" it starts DALUSERV from its own directory when none answers, as
// the configuration program does.
#include <iostream>

#include <QCoreApplication>

#include "tests/server/server_client.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const std::string service = argc > 1 ? argv[1] : "SERVERPEER";
  const bool start = argc > 2 && std::string(argv[2]) == "--start";
  dalu::server::test::ServerClient client(service);
  if (start) client.SetProgramToStart("DALUSERV");
  if (!client.Connect()) {
    std::cout << "failed" << std::endl;
    return 1;
  }
  std::cout << client.PrivateTopic() << std::endl;
  return QCoreApplication::exec();
}
