/*
 * Runs a two-channel CAN card on Qt SerialBus devices. InitializeBoard reads the settings and
 * names the plugin and interface of each channel; Open then creates and connects a device, which
 * Send and Read use. A single instance holds the state for the whole process. ResetBoard closes
 * the connections but keeps the configuration and the ready flag, so the channels only need
 * opening again.
 */
#include "platform/can/can_card.h"

#include <cstring>

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>

#include "platform/can/can_ac2.h"
#include "platform/forms/message_pump.h"

namespace dalu::can {
namespace {

// How long a channel may take to reach its adapter (virtual buses connect
// over TCP).
constexpr std::int64_t kConnectTimeoutMs = 3000;

// Writes the low byte first, whatever the machine's byte order: 0x123 with a count of 4 becomes 23
// 01 00 00.
void PutLE(std::uint8_t* target, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) target[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

CanChannel::CanChannel() = default;

CanChannel::~CanChannel() { Close(); }

void CanChannel::Configure(const std::string& plugin, const std::string& interfaceName) {
  // An open device belongs to the old names, so it is closed before they change.
  Close();
  plugin_ = plugin;
  interface_ = interfaceName;
}

bool CanChannel::IsOpen() const {
  return device_ != nullptr && device_->state() == QCanBusDevice::ConnectedState;
}

CardResult CanChannel::Fail(CardResult result, const std::string& why) {
  openFailure_ = "plugin " + plugin_ + ", interface " + interface_ + ": " + why;
  // Destroys the device, so callers copy its error text into a string before they get here.
  device_.reset();
  return result;
}

CardResult CanChannel::Open() {
  openFailure_.clear();
  if (!Present()) return CardResult::Ok;
  if (IsOpen()) return CardResult::Ok;
  // A device that exists but is no longer connected is dropped before a new one is made.
  Close();
  QString error;
  // createDevice leaves ownership with the caller, so the result goes straight into the
  // unique_ptr.
  device_.reset(QCanBus::instance()->createDevice(QString::fromStdString(plugin_),
                                                  QString::fromStdString(interface_), &error));
  if (device_ == nullptr) return Fail(CardResult::NoSuchAdapter, error.toStdString());
  if (!device_->connectDevice()) return Fail(CardResult::CannotConnect, device_->errorString().toStdString());
  // connectDevice may return while the connection is still being made. The wait ends once the
  // state leaves Connecting, for better or worse, so IsOpen decides afterwards.
  forms::PumpFor([this] { return device_->state() != QCanBusDevice::ConnectingState; },
                 kConnectTimeoutMs);
  if (!IsOpen()) {
    const QString text = device_->errorString();
    // A plain timeout leaves the device without an error text, so one is made up here.
    return Fail(CardResult::CannotConnect,
                text.isEmpty() ? "no connection within " + std::to_string(kConnectTimeoutMs) + " ms" : text.toStdString());
  }
  return CardResult::Ok;
}

void CanChannel::Close() {
  if (device_ == nullptr) return;
  device_->disconnectDevice();
  device_.reset();
}

CardResult CanChannel::Send(std::uint32_t identifier, bool extended,
                            std::span<const std::uint8_t> data, bool remote) {
  if (!Present()) return CardResult::ChannelNotOpen;
  if (!IsOpen()) return CardResult::ChannelNotOpen;
  if (data.size() > 8) return CardResult::BadArgument;
  QCanBusFrame frame(identifier,
                     QByteArray(reinterpret_cast<const char*>(data.data()), int(data.size())));
  frame.setExtendedFrameFormat(extended);
  if (remote) frame.setFrameType(QCanBusFrame::RemoteRequestFrame);
  // Success means that the device took the frame, not that it has reached the bus.
  return device_->writeFrame(frame) ? CardResult::Ok : CardResult::CannotConnect;
}

std::int16_t CanChannel::Read(std::uint8_t* record, std::int16_t controller) {
  if (device_ == nullptr || device_->framesAvailable() == 0) return 0;
  const QCanBusFrame frame = device_->readFrame();
  // The frame has already been taken from the queue, and the record is left untouched.
  if (frame.frameType() != QCanBusFrame::DataFrame) return 2;
  const QByteArray payload = frame.payload();
  // A longer payload is cut to the record's data field: 12 bytes would be stored as 8.
  const auto length = static_cast<std::uint16_t>(std::min<qsizetype>(payload.size(), 8));
  // Zeroed first, so a short frame does not leave bytes of an earlier one behind its data.
  std::memset(record, 0, kCanRecordSize);
  PutLE(record + kCanRecordIdentifier, frame.frameId(), 4);
  PutLE(record + kCanRecordLength, length, 2);
  std::memcpy(record + kCanRecordData, payload.constData(), length);
  PutLE(record + kCanRecordController, static_cast<std::uint16_t>(controller), 2);
  return 1;
}

CanCard& CanCard::Instance() {
  static CanCard card;
  return card;
}

CardResult CanCard::InitializeBoard() {
  const CardSettings settings = ReadCardSettings();
  // Configure closes the channel, so initialising again drops open connections.
  for (int i = 0; i < 2; ++i) channels_[i].Configure(settings.plugin, settings.interfaces[i]);
  boardReady_ = true;
  return CardResult::Ok;
}

CardResult CanCard::ResetBoard() {
  if (!boardReady_) return CardResult::BoardNotInitialised;
  for (CanChannel& channel : channels_) channel.Close();
  return CardResult::Ok;
}

std::int16_t CanCard::Read(std::uint8_t* record) {
  // Channel 2 is asked only when channel 1 has nothing. A 2 from channel 1 also ends the call, so
  // the caller has to call again to reach further frames.
  for (std::int16_t controller = 1; controller <= 2; ++controller) {
    const std::int16_t result = Channel(controller).Read(record, controller);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace dalu::can
