#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devicelink/device_interface.h"
#include "platform/forms/scripted_prompts.h"
#include "shell/script_loader_model.h"
#include "tests/shell/model_device.h"
#include "tests/shell/package_text.h"

namespace dalu::shell::test {

// An installer model on a device interface whose controller is the memory
// model of the simulator; the modal window is a loop that ticks the model
// until it is finished, as its timer would.
class ScriptLoaderTest : public ::testing::Test {
protected:
  explicit ScriptLoaderTest(std::vector<std::string> parameters = {});

  // A fresh installer on the same device (nothing loaded yet).
  void NewLoader();
  // Writes the package into the program directory and installs it through
  // the open dialog of the install launch.
  void Install(const std::string& fileName, const std::string& text, const std::string& extension = "IPK");
  // The writes of every kind: stop, erase, flash, memory, start.
  std::vector<std::string> ChangingCalls() const;
  std::vector<std::uint8_t> FlashBytes(std::uint32_t address, std::size_t count) const;

  forms::ScriptedPrompts prompts;
  ModelDevice* device = nullptr;
  std::unique_ptr<devicelink::TDeviceInterface> interface;
  bool timerEnabled = false;
  int modalRuns = 0;
  // Runs when the window is shown, before its first tick.
  std::function<void()> whenShown;
  // What the window showed on each change: the gauge's value.
  std::vector<int> gauges;
  std::vector<std::string> actions;
  std::unique_ptr<TScriptLoaderModel> loader;
};

// How many times the gauge ran from 0 up to 100.
int FullGaugeRuns(const std::vector<int>& gauges);

}  // namespace dalu::shell::test
