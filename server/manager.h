#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dde/server.h"
#include "server/device_lane.h"
#include "server/handler.h"
#include "server/interpreter.h"
#include "server/multi_device.h"

namespace dalu::server {

// Makes the device of a COM port (1..8) or a CAN controller (1..2); throws
// when the port or the card cannot be opened. Called on the thread of the
// device's lane, where the device then lives.
using DeviceOpener = std::function<std::unique_ptr<TAbstractDevice>(std::uint8_t number)>;

// The server side of the DDE link: the service DALUSERV with its topic
// ANNOUNCE, one handler per announced client, the device address table with
// the command interpreter at address 0, and the COM and CAN devices, each
// line on a lane (a thread) of its own.
class TDaluManager {
public:
  static constexpr char kServiceName[] = "DALUSERV";
  static constexpr char kAnnounceTopic[] = "ANNOUNCE";

  // Registers the service (throws dde::DdeError when another server runs),
  // installs the interpreter and runs the start-up script. Without an opener
  // a port answers "Can't open port".
  explicit TDaluManager(DeviceOpener openCom = {}, DeviceOpener openCan = {});
  ~TDaluManager();
  TDaluManager(const TDaluManager&) = delete;
  TDaluManager& operator=(const TDaluManager&) = delete;

  // Set when removing a handler left the list empty: the server ends.
  bool Terminated() const { return terminated_; }

  void SetTrace(const TTraceSink& sink);
  void SetOnShowServer(std::function<void()> event) { interpreter_.OnShowServer = std::move(event); }
  void SetOnHideServer(std::function<void()> event) { interpreter_.OnHideServer = std::move(event); }
  // Told whenever a DDE event leaves the pump something to do.
  void SetOnWork(std::function<void()> event) { onWork_ = std::move(event); }

  // One step of the handler pump: one handler advanced (or removed when it
  // is closed), or the pass starts over. A nested call returns at once.
  void ServeNextHandler();
  // Whether the pump has work: a handler not serving, or replies waiting.
  bool HasWork() const;

  // Runs a request and routes its reply: on the lane of the device at its
  // address, or at once here (the interpreter, an empty address, a device
  // installed without a lane, a request that cannot be read).
  void ExecuteTelegram(TelegramLines telegram);
  // Offers a finished telegram to the handlers; freed when none takes it.
  void RouteReply(TelegramLines telegram);

  std::uint8_t OpenCom(std::uint8_t port);
  std::uint8_t OpenCan(std::uint8_t controller);

  TMultiDevice& DeviceTable() { return table_; }
  // The handlers' numbers in list order (for tests and traces).
  std::vector<int> HandlerNumbers() const;
  const TDaluHandler* FindHandler(int number) const;
  // Lines that the start-up script reported before any window existed.
  const std::vector<std::string>& StartupReport() const { return startupReport_; }

private:
  void AnnounceMacro(const std::string& text);
  // Makes a device on the lane; null (with the reason reported) when it
  // cannot be opened.
  TAbstractDevice* OpenOnLane(TDeviceLane& lane, const std::string& port, const DeviceOpener& opener,
                              std::uint8_t number, bool nodesApart) const;
  void Trace(const std::string& line) const;
  void ReportOpenFailure(const std::string& port, const std::exception& failure) const;
  void Wake() const;

  dde::Service service_;
  dde::ServerConversation announce_;
  bool terminated_ = false;
  TTraceSink trace_;
  std::function<void()> onWork_;
  DeviceOpener openCom_;
  DeviceOpener openCan_;
  TDaluInterpreter interpreter_;
  TMultiDevice table_;
  // One lane for each open COM port and one for the CAN card (both of its
  // controllers); the entries are what the table holds for their devices.
  std::array<std::unique_ptr<TDeviceLane>, 8> comLanes_;
  std::unique_ptr<TDeviceLane> canLane_;
  std::array<std::unique_ptr<TLaneEntry>, 8> comEntries_;
  std::array<std::unique_ptr<TLaneEntry>, 2> canEntries_;
  std::vector<std::unique_ptr<TDaluHandler>> handlers_;
  std::size_t pumpIndex_ = 0;
  bool pumping_ = false;
  int handlerCounter_ = 0;
  std::vector<std::string> startupReport_;
};

}  // namespace dalu::server
