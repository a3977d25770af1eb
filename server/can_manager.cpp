/*
 * Brings up a two-controller CAN card through a table of bound entry points and moves frames
 * between the card and registered filters. Init has to succeed before Poll or Send touch the card,
 * but filters can be added earlier because they are held here and not in the card. Poll reads one
 * record into a shared buffer, decodes its little-endian fields and calls the receivers whose
 * filter matches. Send passes the caller's bytes to the entry point chosen by controller number.
 */
#include "server/can_manager.h"

#include <algorithm>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace dalu::server {
namespace {

// The value of the bytes, least significant first.
std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  // Starting at the last byte makes it the most significant: the bytes 34 12 give 0x12 first, then
  // 0x1200 | 0x34 = 0x1234.
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) value = (value << 8) | *byte;
  return value;
}

std::uint32_t RecordValue(const std::array<std::uint8_t, 22>& record, std::size_t offset,
                          std::size_t count) {
  return LittleEndian(std::span(record).subspan(offset, count));
}

std::string Hex(std::uint32_t value) { return rtl::Format("%X", value); }

// The failure as the server tells it to the user: the message and what the
// library or the card said of it.
EDeviceError Failure(const std::string& message, const std::string& cause) {
  return EDeviceError(message, cause.empty() ? message : message + " (" + cause + ")");
}

}  // namespace

TCanManager::TCanManager(std::unique_ptr<TCanBinder> binder) : binder_(std::move(binder)) {}

TCanManager::~TCanManager() {
  if (ready_) binder_->FreeCanLibrary();
}

void TCanManager::Trace(const std::string& line) const {
  if (trace_) trace_(line);
}

void TCanManager::Check(std::int16_t result, const char* entryPoint) const {
  // Zero is success; any other result throws, so the first failing step ends Init and the later
  // ones do not run.
  if (result == 0) return;
  throw Failure(std::string(entryPoint) + ": " + std::to_string(result),
                points_.errorText != nullptr ? points_.errorText() : "");
}

void TCanManager::Init(const TCanInitParams& params) {
  Trace("CanManager.Init");
  if (ready_) throw rtl::Exception("CanManager already initialized");
  // loaded_ outlasts a failed Init: a retry repeats the card's set-up but binds the library again
  // only if the binding itself had failed.
  if (!loaded_) loaded_ = binder_->LoadCanLibrary(points_);
  if (!loaded_) throw Failure("Cannot load CAN_AC2.DLL", binder_->LoadFailure());
  const auto& [first, second] = params.controllers;
  Check(points_.initializeBoard(params.board), "INIPC_initialize_board");
  Check(points_.resetBoard(), "CANPC_reset_board");
  Check(points_.resetChip(), "CANPC_reset_chip");
  Check(points_.initializeChip(first.bitTiming[0], first.bitTiming[1], first.bitTiming[2],
                               first.bitTiming[3], first.bitTiming[4]),
        "CANPC_initialize_chip");
  Check(points_.initializeChip2(second.bitTiming[0], second.bitTiming[1], second.bitTiming[2],
                                second.bitTiming[3], second.bitTiming[4]),
        "CANPC_initialize_chip2");
  Check(points_.setAcceptance(first.acceptanceCodeStd, first.acceptanceMaskStd,
                              first.acceptanceCodeXtd, first.acceptanceMaskXtd),
        "CANPC_set_acceptance");
  Check(points_.setAcceptance2(second.acceptanceCodeStd, second.acceptanceMaskStd,
                               second.acceptanceCodeXtd, second.acceptanceMaskXtd),
        "CANPC_set_acceptance2");
  Check(points_.setMode(0, 0), "CANPC_set_mode");
  Check(points_.setMode2(0, 0), "CANPC_set_mode2");
  Check(points_.setOutputControl(0), "CANPC_set_output_control");
  Check(points_.setOutputControl2(0), "CANPC_set_output_control2");
  Check(points_.startChip(), "CANPC_start_chip");
  // Set last, so that a throw from a step above leaves Poll and Send inactive and Init free to be
  // called again.
  ready_ = true;
}

std::int16_t TCanManager::AddHandler(std::uint8_t controller, std::uint32_t identifier,
                                     std::uint32_t mask, TCanReceiver receiver) {
  if (controller != 1 && controller != 2) return -1;
  // Each controller has its own counter starting at 1, so a number identifies a filter only
  // together with its controller.
  const std::int16_t number = ++handlerCounters_[controller - 1];
  filters_[controller - 1].push_back({number, identifier, mask, std::move(receiver)});
  return number;
}

void TCanManager::RemoveHandler(std::uint8_t controller, std::int16_t number) {
  if (controller != 1 && controller != 2) return;
  std::erase_if(filters_[controller - 1],
                [number](const THandlerItem& item) { return item.number == number; });
}

bool TCanManager::Poll() {
  // A receiver that calls Poll gets false here; a nested read would overwrite record_ while the
  // outer call's data still points into it.
  if (!ready_ || polling_) return false;
  polling_ = true;
  struct Guard {
    bool& flag;
    // Clears the flag when a receiver throws as well; otherwise each later Poll would answer
    // false.
    ~Guard() { flag = false; }
  } guard{polling_};
  const std::int16_t result = points_.readAc(record_.data());
  // The record as read here: identifier in bytes 0 to 3, length in 4 and 5, data from byte 10,
  // controller number in 20 and 21.
  const auto controller = static_cast<std::uint8_t>(RecordValue(record_, 20, 2));
  if (result == 1 && (controller == 1 || controller == 2)) {
    const std::uint32_t identifier = RecordValue(record_, 0, 4);
    // Capped at 8, so a record that claims 12 bytes is delivered as 8 and receivers stay within
    // the data bytes.
    const auto length = static_cast<std::uint8_t>(std::min<std::uint32_t>(RecordValue(record_, 4, 2), 8));
    const std::uint8_t* data = record_.data() + 10;
    Trace("Incoming_Can_Event(" + std::to_string(controller) + "): Ident=" + Hex(identifier) +
          "; Data=" + BytesToHexList({data, length}));
    // A receiver may add or remove filters: deliver to a snapshot.
    const std::vector<THandlerItem> filters = filters_[controller - 1];
    for (const THandlerItem& filter : filters) {
      // Only bits set in the mask count: with filter 0x120 and mask 0x7F0, identifier 0x125
      // reduces to 0x120 and matches, while 0x135 reduces to 0x130 and does not. A mask of 0
      // accepts every identifier.
      if ((identifier & filter.mask) == (filter.identifier & filter.mask)) {
        filter.receiver(identifier, data, length);
      }
    }
  }
  // Any nonzero result answers true, even when no frame was delivered, so a caller that loops
  // until false also gets past such records.
  return result != 0;
}

bool TCanManager::Send(std::uint8_t controller, std::uint32_t identifier,
                       std::span<const std::uint8_t> data) {
  if (!ready_) return false;
  const auto length = static_cast<std::int16_t>(data.size());
  if (controller == 1) {
    points_.sendData(identifier, 0, length, data.data());
  } else {
    points_.sendData2(identifier, 0, length, data.data());
  }
  Trace("Outgoing_Can_Event(" + std::to_string(controller) + "): Ident=" + Hex(identifier) +
        "; Data=" + BytesToHexList(data));
  return true;
}

TCanManager& CanManager() {
  // Lives as long as the program and is never freed: the card library stays
  // loaded until the process ends.
  static TCanManager* manager =
      new TCanManager(std::make_unique<TCanLibraryBinder>(TCanLibraryBinder::DefaultPath()));
  return *manager;
}

void PutBytesLE(std::uint32_t value, std::span<std::uint8_t> buffer, std::size_t position,
                std::size_t count) {
  // Bytes beyond the buffer's end are dropped: 0x1234 with count 2 at the last position writes
  // just 0x34.
  for (std::size_t i = 0; i < count && position + i < buffer.size(); ++i) {
    buffer[position + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

std::uint32_t GetBytesLE(std::span<const std::uint8_t, 8> bytes, std::size_t position,
                         std::size_t count) {
  if (position >= bytes.size()) return 0;
  // The count is clipped to what is left of the 8 bytes: position 6 with count 4 reads two.
  return LittleEndian(std::span(bytes).subspan(position, std::min(count, bytes.size() - position)));
}

std::string BytesToHexList(std::span<const std::uint8_t> data) {
  std::string text;
  for (std::uint8_t byte : data) {
    if (!text.empty()) text += ',';
    text += rtl::Format("%.2X", byte);
  }
  return text;
}

}  // namespace dalu::server
