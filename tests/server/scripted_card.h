#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "server/can_library.h"

namespace dalu::server::test {

// A CAN card behind the library's entry points, in process: it records every
// call, fails the entry point it is told to, hands out the frames a test
// queues, and lets a test answer each frame the server sends.
struct SentFrame {
  std::uint8_t controller;
  std::uint32_t identifier;
  std::vector<std::uint8_t> data;
  bool operator==(const SentFrame&) const = default;
};

class ScriptedCard {
public:
  static ScriptedCard& Instance();
  void Reset();

  // The entry point whose call answers `code` (by name), "" for none.
  void FailAt(const std::string& entryPoint, std::int16_t code);
  void Queue(std::uint8_t controller, std::uint32_t identifier, std::vector<std::uint8_t> data,
             std::int16_t readResult = 1);

  std::vector<std::string> calls;
  std::vector<SentFrame> sent;
  // Called for every frame sent; may queue replies.
  std::function<void(const SentFrame&)> onSend;

  // For the entry points.
  std::int16_t Call(const std::string& entryPoint);
  void Send(std::uint8_t controller, std::uint32_t identifier, std::int16_t length,
            const std::uint8_t* data);
  std::int16_t Read(std::uint8_t* record);

private:
  struct QueuedFrame {
    std::array<std::uint8_t, 22> record;
    std::int16_t result;
  };
  std::string failAt_;
  std::int16_t failCode_ = 0;
  std::deque<QueuedFrame> received_;
};

// Binds the scripted card; `available` false plays a missing library.
class ScriptedBinder : public TCanBinder {
public:
  explicit ScriptedBinder(bool* available = nullptr) : available_(available) {}
  bool LoadCanLibrary(TCanEntryPoints& points) override;
  void FreeCanLibrary() override { ++frees; }

  int loads = 0;
  int frees = 0;

private:
  bool* available_;
};

}  // namespace dalu::server::test
