#pragma once

#include <map>
#include <memory>
#include <string>

#include <QObject>

#include "tests/sim/can/can_front.h"

class QCanBusDevice;

namespace dalu::sim {

// The address of a virtual bus of one's own, "tcp://127.0.0.1:PORT" on a
// free port, to which the channel is appended ("/can0", "/can1"). Qt's
// virtual bus needs the address, not "localhost".
std::string NewVirtualBus();

// Simulated controllers as nodes on a CAN bus reached through Qt SerialBus
// (a virtual bus in tests): node n takes requests on $406 + 8n and replies
// on $606 + 8n.
class CanNodeBus : public QObject {
public:
  CanNodeBus(const std::string& plugin, const std::string& interfaceName);
  ~CanNodeBus() override;

  // Connects to the bus; answers false with the reason in `error`.
  bool Connect(std::string& error);
  // Puts a controller on the bus at the node (0..63).
  CanController& AddNode(int node, ControllerModel& model);
  CanController& Node(int node) { return *nodes_.at(node); }

private:
  void ReadFrames();
  void Send(int node, const std::vector<std::uint8_t>& data);

  std::string plugin_;
  std::string interface_;
  std::unique_ptr<QCanBusDevice> device_;
  std::map<int, std::unique_ptr<CanController>> nodes_;
};

}  // namespace dalu::sim
