/*
 * Puts simulated controllers on a Qt CAN bus. A received data frame is turned into a node number
 * and handed to that node's controller, whose replies come back through a callback that writes
 * them to the same device. Connect has to succeed before frames flow, and a running Qt event loop
 * delivers both incoming frames and delayed replies.
 */
#include "tests/sim/can/can_bus.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QTcpServer>
#include <QTimer>

#include "platform/forms/message_pump.h"

namespace dalu::sim {
namespace {

constexpr std::uint32_t kRequestBase = 0x406;
constexpr std::uint32_t kReplyBase = 0x606;

}  // namespace

std::string NewVirtualBus() {
  QTcpServer probe;
  // Port 0 lets the system choose a free port; the probe closes on return, which frees that port
  // for the bus.
  probe.listen(QHostAddress::LocalHost, 0);
  return "tcp://127.0.0.1:" + std::to_string(probe.serverPort());
}

CanNodeBus::CanNodeBus(const std::string& plugin, const std::string& interfaceName)
    : plugin_(plugin), interface_(interfaceName) {}

CanNodeBus::~CanNodeBus() {
  if (device_ != nullptr) device_->disconnectDevice();
}

bool CanNodeBus::Connect(std::string& error) {
  QString reason;
  device_.reset(QCanBus::instance()->createDevice(QString::fromStdString(plugin_),
                                                  QString::fromStdString(interface_), &reason));
  if (device_ == nullptr) {
    error = reason.toStdString();
    return false;
  }
  connect(device_.get(), &QCanBusDevice::framesReceived, this, [this] { ReadFrames(); });
  if (!device_->connectDevice()) {
    error = device_->errorString().toStdString();
    return false;
  }
  // connectDevice can return true while the connection is still being made. The outcome is
  // therefore read from the device state after the wait, which also covers a wait that ran out.
  forms::PumpFor([this] { return device_->state() != QCanBusDevice::ConnectingState; }, 5000);
  if (device_->state() != QCanBusDevice::ConnectedState) {
    error = "cannot connect to " + interface_;
    return false;
  }
  return true;
}

CanController& CanNodeBus::AddNode(int node, ControllerModel& model) {
  auto controller = std::make_unique<CanController>(
      model, [this, node](std::vector<std::uint8_t> data, int delayMs) {
        // An undelayed reply goes out inside the Receive call. A delayed one keeps its own copy of
        // the data, and having this object as the timer's context drops it if the bus is destroyed
        // first.
        if (delayMs == 0) return Send(node, data);
        QTimer::singleShot(delayMs, this, [this, node, data] { Send(node, data); });
      });
  CanController& added = *controller;
  // Adding a node number again destroys the earlier controller and ends references to it.
  nodes_[node] = std::move(controller);
  return added;
}

void CanNodeBus::ReadFrames() {
  while (device_->framesAvailable() > 0) {
    const QCanBusFrame frame = device_->readFrame();
    if (frame.frameType() != QCanBusFrame::DataFrame || frame.hasExtendedFrameFormat()) continue;
    const std::uint32_t identifier = frame.frameId();
    // The lower bound comes first because the subtraction is unsigned: 0x3FE would wrap to
    // 0xFFFFFFF8, a multiple of 8. 0x40E gives 8 and so node 1, answered on 0x60E.
    if (identifier < kRequestBase || (identifier - kRequestBase) % 8 != 0) continue;
    const auto node = static_cast<int>((identifier - kRequestBase) / 8);
    const auto found = nodes_.find(node);
    if (found == nodes_.end()) continue;
    const QByteArray payload = frame.payload();
    found->second->Receive(std::span(reinterpret_cast<const std::uint8_t*>(payload.constData()),
                                     static_cast<std::size_t>(payload.size())));
  }
}

void CanNodeBus::Send(int node, const std::vector<std::uint8_t>& data) {
  device_->writeFrame(QCanBusFrame(
      kReplyBase + 8 * static_cast<std::uint32_t>(node),
      QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()))));
}

}  // namespace dalu::sim
