#include "server/manager.h"

#include <algorithm>
#include <iostream>

#include "devicelink/device_codes.h"
#include "platform/rtl/exception.h"
#include "server/dispatch.h"
#include "platform/rtl/flag_guard.h"
#include "server/stream_owner.h"

namespace dalu::server {

using rtl::FlagGuard;

using namespace devicelink;

namespace {

constexpr int kCanNodes = 64;
constexpr int kFirstCanAddress = 128;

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
    DropStreamsOf(number);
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
  DispatchTelegram(table_, telegram);
  NoteStreamOwner(telegram);
  RouteReply(std::move(telegram));
}

void TDaluManager::NoteStreamOwner(const TelegramLines& reply) {
  try {
    const std::int32_t service = ReadHex(reply[kServiceLine]);
    if (service != svcBeginStream && service != svcEndStream) return;
    const auto address = static_cast<std::uint8_t>(ReadHex(reply[kNodeLine]) & 0xFF);
    TAbstractDevice* device = table_.DeviceAt(address);
    std::erase_if(streamOwners_, [&](const StreamOwner& owner) { return owner.device == device; });
    if (service == svcBeginStream && ResultOf(reply) == resOk && device != nullptr) {
      streamOwners_.push_back({device, table_.SubAddressAt(address), HandlerNumberOf(reply)});
    }
  } catch (const rtl::EConvertError&) {
    // A request the server could not read began no stream.
  }
}

void TDaluManager::DropStreamsOf(int handler) {
  std::vector<StreamOwner> dropped;
  std::erase_if(streamOwners_, [&](const StreamOwner& owner) {
    if (owner.handler != handler) return false;
    dropped.push_back(owner);
    return true;
  });
  for (const StreamOwner& owner : dropped) {
    if (auto* streams = dynamic_cast<TStreamDevice*>(owner.device)) streams->AbortStream(owner.node);
  }
}

void TDaluManager::RouteReply(TelegramLines telegram) {
  for (const auto& handler : handlers_) {
    if (handler->TakeReply(telegram)) return;
  }
}

std::uint8_t TDaluManager::OpenCom(std::uint8_t port) {
  if (port < 1 || port > comDevices_.size()) return resPortUnknown;
  std::unique_ptr<TAbstractDevice>& device = comDevices_[port - 1];
  if (device) return resOk;
  try {
    if (!openCom_) return resCantOpenPort;
    device = openCom_(port);
  } catch (const std::exception& failure) {
    device.reset();
    ReportOpenFailure("COM" + std::to_string(port), failure);
  }
  if (!device) return resCantOpenPort;
  table_.Install(port, 0, device.get());
  Trace("port COM" + std::to_string(port) + " installed");
  return resOk;
}

// The nodes of controller 1 lie at 128..191. Those of controller 2 would lie
// at 256..319, past the one-byte address: the controller is opened, but no
// address is given to it, so that it can never replace the interpreter at 0
// or the COM ports.
std::uint8_t TDaluManager::OpenCan(std::uint8_t controller) {
  if (controller < 1 || controller > canDevices_.size()) return resPortUnknown;
  std::unique_ptr<TAbstractDevice>& device = canDevices_[controller - 1];
  if (!device) {
    try {
      if (!openCan_) return resCantOpenPort;
      device = openCan_(controller);
    } catch (const std::exception& failure) {
      device.reset();
      ReportOpenFailure("CAN" + std::to_string(controller), failure);
    }
    if (!device) return resCantOpenPort;
  }
  if (controller == 1) {
    for (int node = 0; node < kCanNodes; ++node) {
      table_.Install(static_cast<std::uint8_t>(kFirstCanAddress + node), static_cast<std::uint8_t>(node), device.get());
    }
  }
  Trace("port CAN" + std::to_string(controller) + " installed");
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
