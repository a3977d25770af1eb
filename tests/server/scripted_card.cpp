/*
 * Plays a CAN library in process. The entry points are plain functions, which carry no object, so
 * they all reach one shared card through Card(); ScriptedBinder puts them into the table that the
 * server calls through. Frames sent are noted and shown to onSend, which may queue answers, and
 * these wait in order until ReadAc fetches them. As the card outlives a single test, its state
 * carries over until Reset.
 */
#include "tests/server/scripted_card.h"

#include <algorithm>

namespace dalu::server::test {
namespace {

ScriptedCard& Card() { return ScriptedCard::Instance(); }

std::int16_t InitializeBoard(std::int16_t board) {
  return Card().Call("INIPC_initialize_board(" + std::to_string(board) + ")");
}
std::int16_t ResetBoard() { return Card().Call("CANPC_reset_board"); }
std::int16_t ResetChip() { return Card().Call("CANPC_reset_chip"); }
std::string Args(std::initializer_list<long long> values) {
  std::string text = "(";
  // The text is longer than 1 as soon as a value follows the bracket, so the comma comes before
  // all values but the first: 1 and 2 give "(1,2)".
  for (long long value : values) text += (text.size() > 1 ? "," : "") + std::to_string(value);
  return text + ")";
}
std::int16_t InitializeChip(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d,
                            std::int16_t e) {
  return Card().Call("CANPC_initialize_chip" + Args({a, b, c, d, e}));
}
std::int16_t InitializeChip2(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d,
                             std::int16_t e) {
  return Card().Call("CANPC_initialize_chip2" + Args({a, b, c, d, e}));
}
std::int16_t SetMode(std::int16_t a, std::int16_t b) { return Card().Call("CANPC_set_mode" + Args({a, b})); }
std::int16_t SetMode2(std::int16_t a, std::int16_t b) { return Card().Call("CANPC_set_mode2" + Args({a, b})); }
std::int16_t SetOutputControl(std::int16_t a) { return Card().Call("CANPC_set_output_control" + Args({a})); }
std::int16_t SetOutputControl2(std::int16_t a) { return Card().Call("CANPC_set_output_control2" + Args({a})); }
std::int16_t SetAcceptance(std::uint16_t a, std::uint16_t b, std::uint32_t c, std::uint32_t d) {
  // The list holds long long, so the unsigned 32-bit values keep their size and do not turn
  // negative in the text.
  return Card().Call("CANPC_set_acceptance" + Args({a, b, c, d}));
}
std::int16_t SetAcceptance2(std::uint16_t a, std::uint16_t b, std::uint32_t c, std::uint32_t d) {
  return Card().Call("CANPC_set_acceptance2" + Args({a, b, c, d}));
}
std::int16_t EnableAck() { return Card().Call("CANPC_enable_fifo_transmit_ack"); }
std::int16_t EnableAck2() { return Card().Call("CANPC_enable_fifo_transmit_ack2"); }
std::int16_t StartChip() { return Card().Call("CANPC_start_chip"); }
// Data frames bypass Call: they appear in sent and not in calls, and FailAt has no effect on them.
std::int16_t SendData(std::uint32_t id, std::int16_t, std::int16_t length, const std::uint8_t* data) {
  Card().Send(1, id, length, data);
  return 0;
}
std::int16_t SendData2(std::uint32_t id, std::int16_t, std::int16_t length, const std::uint8_t* data) {
  Card().Send(2, id, length, data);
  return 0;
}
std::int16_t SendRemote(std::uint32_t, std::int16_t, std::int16_t) { return Card().Call("CANPC_send_remote"); }
std::int16_t SendRemote2(std::uint32_t, std::int16_t, std::int16_t) { return Card().Call("CANPC_send_remote2"); }
std::int16_t ReadAc(std::uint8_t* record) { return Card().Read(record); }

// Stores the low byte first, whatever the byte order of the host: 0x123 in four bytes becomes 23
// 01 00 00.
void PutLE(std::uint8_t* target, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) target[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

ScriptedCard& ScriptedCard::Instance() {
  static ScriptedCard card;
  return card;
}

// Assigning a fresh card also drops onSend, the failure setting and the frames not yet read.
// References to the instance stay valid.
void ScriptedCard::Reset() { *this = ScriptedCard(); }

// Holds a single entry point; a second call replaces the first.
void ScriptedCard::FailAt(const std::string& entryPoint, std::int16_t code) {
  failAt_ = entryPoint;
  failCode_ = code;
}

void ScriptedCard::Queue(std::uint8_t controller, std::uint32_t identifier,
                         std::vector<std::uint8_t> data, std::int16_t readResult) {
  // The empty braces zero the record, so the bytes not filled below read as 0.
  QueuedFrame frame{{}, readResult};
  PutLE(frame.record.data(), identifier, 4);
  // The length field takes the full size of the data, while at most 8 bytes are copied. The record
  // holds the identifier at 0, the length at 4, the data from 10 and the controller at 20.
  PutLE(frame.record.data() + 4, static_cast<std::uint32_t>(data.size()), 2);
  std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 8), frame.record.begin() + 10);
  PutLE(frame.record.data() + 20, controller, 2);
  received_.push_back(frame);
}

std::int16_t ScriptedCard::Call(const std::string& entryPoint) {
  calls.push_back(entryPoint);
  // Cuts off the arguments, so "CANPC_set_mode(0,1)" is compared as "CANPC_set_mode". Without a
  // bracket, find gives npos and the whole text remains.
  const std::string name = entryPoint.substr(0, entryPoint.find('('));
  return name == failAt_ ? failCode_ : 0;
}

void ScriptedCard::Send(std::uint8_t controller, std::uint32_t identifier, std::int16_t length,
                        const std::uint8_t* data) {
  SentFrame frame{controller, identifier, std::vector<std::uint8_t>(data, data + length)};
  sent.push_back(frame);
  // The callback gets the local frame and not the element in sent, because a further send from
  // inside it could move the vector's elements.
  if (onSend) onSend(frame);
}

std::int16_t ScriptedCard::Read(std::uint8_t* record) {
  // With no frame waiting the answer is 0 and the record stays untouched. Otherwise the caller's
  // buffer must have room for 22 bytes.
  if (received_.empty()) return 0;
  const QueuedFrame frame = received_.front();
  received_.pop_front();
  std::copy(frame.record.begin(), frame.record.end(), record);
  return frame.result;
}

bool ScriptedBinder::LoadCanLibrary(TCanEntryPoints& points) {
  ++loads;
  // The flag is read anew at each attempt, so a test can let the library appear or vanish in
  // between. A null pointer means it is there.
  if (available_ != nullptr && !*available_) return false;
  // The order must follow the members of TCanEntryPoints. Several functions share a signature, so
  // a swapped pair would still compile.
  points = {InitializeBoard, ResetBoard,     ResetChip,        InitializeChip,    InitializeChip2,
            SetMode,         SetMode2,       SetOutputControl, SetOutputControl2, SetAcceptance,
            SetAcceptance2,  EnableAck,      EnableAck2,       StartChip,         SendData,
            SendData2,       SendRemote,     SendRemote2,      ReadAc};
  return true;
}

}  // namespace dalu::server::test
