#include "server/manager.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"
#include "server/dispatch.h"
#include "platform/rtl/flag_guard.h"

namespace dalu::server {

using rtl::FlagGuard;

using namespace devicelink;

namespace {

constexpr int kCanNodes = 64;
constexpr int kFirstCanAddress = 128;

// The address of the request's device; none when the node cannot be read
// (the dispatcher answers that).
std::optional<std::uint8_t> AddressOf(const TelegramLines& telegram) {
  try {
    return static_cast<std::uint8_t>(ReadHex(telegram[kNodeLine]) & 0xFF);
  } catch (const rtl::EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

TDaluManager::TDaluManager(DeviceOpener openCom, DeviceOpener openCan)
    : service_(kServiceName),
      announce_(service_, kAnnounceTopic),
      openCom_(std::move(openCom)),
      openCan_(std::move(openCan)) {
  announce_.SetOnExecuteMacro([this](dde::ConversationId, const std::string& text) { AnnounceMacro(text); });
  interpreter_.OnOpenCom = [this](std::uint8_t port) { return OpenCom(port); };
  interpreter_.OnOpenCan = [this](std::uint8_t controller) { return OpenCan(controller); };
  interpreter_.OnReport = [this](const std::string& line) { startupReport_.push_back(line); };
  table_.Install(0, 0, &interpreter_);
  interpreter_.RunStartupScript();
}

// The members go in reverse order: the handlers (closing their
// conversations), the CAN and COM devices (closing the ports), the table, and
// the service last.
TDaluManager::~TDaluManager() = default;

void TDaluManager::SetTrace(const TTraceSink& sink) {
  trace_ = sink;
  table_.SetTableTrace(sink);
}

void TDaluManager::Trace(const std::string& line) const {
  if (trace_) trace_(line);
}

// The client gets only "Can't open port"; why goes where a person looks for
// it: the server's standard error, and the debug window while it traces.
void TDaluManager::ReportOpenFailure(const std::string& port, const std::exception& failure) const {
  const auto* deviceError = dynamic_cast<const EDeviceError*>(&failure);
  const bool hasReason = deviceError != nullptr && !deviceError->Reason().empty();
  const std::string line = "Cannot open " + port + ": " + (hasReason ? deviceError->Reason() : failure.what());
  std::cerr << "daluserv: " << line << std::endl;
  Trace(line);
}

void TDaluManager::Wake() const {
  if (onWork_) onWork_();
}

void TDaluManager::AnnounceMacro(const std::string& text) {
  const TelegramLines lines = SplitTransportText(text);
  if (lines.size() < 2) return;
  const int number = ++handlerCounter_;
  handlers_.push_back(std::make_unique<TDaluHandler>(
      service_, number, lines[0], lines[1], [this](TelegramLines telegram) { ExecuteTelegram(std::move(telegram)); },
      [this] { Wake(); }));
  Wake();
}

void TDaluManager::ServeNextHandler() {
  if (pumping_) return;
  FlagGuard pumping(pumping_);
  if (pumpIndex_ >= handlers_.size()) {
    pumpIndex_ = 0;
    return;
  }
  TDaluHandler& handler = *handlers_[pumpIndex_];
  // A handler whose request is still running stays until the request is done.
  if (handler.CurrentState() == TDaluHandler::State::Closed && !handler.InRequest()) {
    const int number = handler.Number();
    handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(pumpIndex_));
    for (const auto& lane : comLanes_) {
      if (lane) lane->DropClient(number);
    }
    if (canLane_) canLane_->DropClient(number);
    if (handlers_.empty()) terminated_ = true;
  } else {
    handler.Step();
  }
  ++pumpIndex_;
}

bool TDaluManager::HasWork() const {
  return std::ranges::any_of(handlers_, [](const auto& handler) { return handler->HasWork(); });
}

void TDaluManager::ExecuteTelegram(TelegramLines telegram) {
  const std::optional<std::uint8_t> address = AddressOf(telegram);
  auto* entry = address ? dynamic_cast<TLaneEntry*>(table_.DeviceAt(*address)) : nullptr;
  if (entry == nullptr) {
    DispatchTelegram(table_, telegram);
    RouteReply(std::move(telegram));
    return;
  }
  const int client = HandlerNumberOf(telegram);
  const TDaluHandler* handler = FindHandler(client);
  entry->Lane().Submit(entry->Device(), table_.SubAddressAt(*address), client,
                       handler != nullptr ? handler->Presence() : nullptr, std::move(telegram),
                       [this](TelegramLines reply) { RouteReply(std::move(reply)); });
}

void TDaluManager::RouteReply(TelegramLines telegram) {
  for (const auto& handler : handlers_) {
    if (handler->TakeReply(telegram)) return;
  }
}

TAbstractDevice* TDaluManager::OpenOnLane(TDeviceLane& lane, const std::string& port, const DeviceOpener& opener,
                                          std::uint8_t number, bool nodesApart) const {
  try {
    return lane.Make([&] { return opener(number); }, nodesApart);
  } catch (const std::exception& failure) {
    ReportOpenFailure(port, failure);
    return nullptr;
  }
}

std::uint8_t TDaluManager::OpenCom(std::uint8_t port) {
  if (port < 1 || port > comLanes_.size()) return resPortUnknown;
  std::unique_ptr<TLaneEntry>& entry = comEntries_[port - 1];
  if (entry) return resOk;
  if (!openCom_) return resCantOpenPort;
  const std::string name = "COM" + std::to_string(port);
  auto lane = std::make_unique<TDeviceLane>(name);
  TAbstractDevice* device = OpenOnLane(*lane, name, openCom_, port, false);
  if (device == nullptr) return resCantOpenPort;
  comLanes_[port - 1] = std::move(lane);
  entry = std::make_unique<TLaneEntry>(*comLanes_[port - 1], *device);
  table_.Install(port, 0, entry.get());
  Trace("port " + name + " installed");
  return resOk;
}

// The nodes of controller 1 lie at 128..191. Those of controller 2 would lie
// at 256..319, past the one-byte address: the controller is opened, but no
// address is given to it, so that it can never replace the interpreter at 0
// or the COM ports.
std::uint8_t TDaluManager::OpenCan(std::uint8_t controller) {
  if (controller < 1 || controller > canEntries_.size()) return resPortUnknown;
  std::unique_ptr<TLaneEntry>& entry = canEntries_[controller - 1];
  const std::string name = "CAN" + std::to_string(controller);
  if (!entry) {
    if (!openCan_) return resCantOpenPort;
    if (!canLane_) canLane_ = std::make_unique<TDeviceLane>("CAN");
    // Each node of a controller is a controller of its own on the bus.
    TAbstractDevice* device = OpenOnLane(*canLane_, name, openCan_, controller, true);
    if (device == nullptr) return resCantOpenPort;
    entry = std::make_unique<TLaneEntry>(*canLane_, *device);
  }
  if (controller == 1) {
    for (int node = 0; node < kCanNodes; ++node) {
      table_.Install(static_cast<std::uint8_t>(kFirstCanAddress + node), static_cast<std::uint8_t>(node), entry.get());
    }
  }
  Trace("port " + name + " installed");
  return resOk;
}

std::vector<int> TDaluManager::HandlerNumbers() const {
  std::vector<int> numbers;
  for (const auto& handler : handlers_) numbers.push_back(handler->Number());
  return numbers;
}

const TDaluHandler* TDaluManager::FindHandler(int number) const {
  for (const auto& handler : handlers_) {
    if (handler->Number() == number) return handler.get();
  }
  return nullptr;
}

}  // namespace dalu::server
