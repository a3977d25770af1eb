#include "tests/tools/grid_controllers.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "devicelink/device_codes.h"
#include "devicelink/server_connector.h"
#include <cstdio>
#include "tests/support/test_env.h"

namespace dalu::tools::test {
namespace {

class ConnectedLink : public devicelink::ServerConnector {
public:
  bool ConnectStep(const std::string&, const std::string&) override { return true; }
  std::uint8_t RegisterReceiver(Receiver) override { return 0; }
  void Execute(const devicelink::TelegramLines&) override {}
  bool LinkIsClosed() const override { return false; }
};

std::string Hex(std::int32_t address) {
  // 16 characters are enough: a 32-bit value has at most 8 digits.
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(address));
  return text;
}

// A list box as a plain list, sorted once asked to be.
class LineItems : public devicelink::ListBoxItems {
public:
  // Does not reorder lines already present; the next Add sorts them all.
  void SetSorted(bool sorted) override { sorted_ = sorted; }
  int IndexOf(const std::string& text) const override {
    const auto found = std::find(lines.begin(), lines.end(), text);
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
  }
  void Add(const std::string& text) override {
    lines.push_back(text);
    if (sorted_) std::sort(lines.begin(), lines.end());
  }
  void Delete(int index) override { lines.erase(lines.begin() + index); }

  std::vector<std::string> lines;

private:
  bool sorted_ = false;
};

}  // namespace

std::uint8_t FakeControllers::Answer(std::uint8_t node, std::int32_t address, const std::string& line) {
  // Logged before the checks, so failed transfers appear too. The hook also runs first, so it can
  // still change the outcome of this transfer.
  log.push_back(line);
  if (duringTransfer) duringTransfer();
  if (!names.contains(node)) return devicelink::resNodeNotInstalled;
  if (timeoutAt == std::make_pair(node, address)) return devicelink::resDeviceTimeout;
  return devicelink::resOk;
}

std::uint8_t FakeControllers::ReadValue(std::uint8_t node, std::int32_t address, std::int32_t& value) {
  const std::uint8_t result = Answer(node, address, "read " + std::to_string(node) + " " + Hex(address));
  // On failure value stays untouched. An address not yet in the map reads as 0 and is added.
  if (result == devicelink::resOk) value = memory[{node, address}];
  return result;
}

std::uint8_t FakeControllers::WriteValue(std::uint8_t node, std::int32_t address, std::int32_t value) {
  const std::uint8_t result =
      Answer(node, address, "write " + std::to_string(node) + " " + Hex(address) + " " + std::to_string(value));
  if (result == devicelink::resOk) memory[{node, address}] = value;
  return result;
}

// Neither logs nor runs the hook, and ignores the length limit.
std::uint8_t FakeControllers::GetDeviceName(std::uint8_t node, std::string& name, std::size_t) {
  const auto found = names.find(node);
  if (found == names.end()) return devicelink::resNodeNotInstalled;
  name = found->second;
  return devicelink::resOk;
}

OpenControllers::OpenControllers() {
  auto device = std::make_unique<FakeControllers>();
  // Taken before the move below; the interface owns the device, so this pointer is valid while the
  // interface lives.
  controllers = device.get();
  interface = std::make_unique<devicelink::TDeviceInterface>(
      devicelink::TDeviceInterface::Setup{dalu::test::ProgramDir() / "CORDALU.INI", {}, nullptr},
      std::make_unique<ConnectedLink>(), std::move(device));
  // At most ten steps, so an interface that never opens fails the check below instead of hanging.
  for (int step = 0; step < 10 && !interface->OpenStep(); ++step) {
  }
  EXPECT_TRUE(interface->Opened());
}

std::function<std::optional<std::vector<std::string>>(const std::function<void(devicelink::ListBoxItems&)>&)>
ScriptedDeviceBox::Choice() {
  // Captures this, so the box must outlive the returned function.
  return [this](const std::function<void(devicelink::ListBoxItems&)>& fill) {
    LineItems items;
    fill(items);
    shown.push_back(items.lines);
    // Running out of answers fails the test and then acts like Cancel.
    if (answers.empty()) {
      ADD_FAILURE() << "device box without an answer";
      return std::optional<std::vector<std::string>>();
    }
    std::optional<std::vector<std::string>> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };
}

}  // namespace dalu::tools::test
